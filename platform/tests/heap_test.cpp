/*
 * Checks the process heap: one fixed handle, zeroed blocks on request, and harmless edge cases.
 */
#include "platform/heap.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(ProcessHeap, ZeroFilledWhenAskedAndFreedOnce) {
  HANDLE heap = GetProcessHeap();
  ASSERT_NE(heap, nullptr);
  EXPECT_EQ(heap, GetProcessHeap());
  auto* zeros = static_cast<unsigned char*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, 4096));
  ASSERT_NE(zeros, nullptr);
  for (int i = 0; i < 4096; ++i) ASSERT_EQ(zeros[i], 0) << i;
  std::memset(zeros, 0xAB, 4096);
  EXPECT_TRUE(HeapFree(heap, 0, zeros));
  // A block of no bytes is still a real pointer, distinct from failure, and is freed like others.
  void* empty = HeapAlloc(heap, 0, 0);
  EXPECT_NE(empty, nullptr);
  EXPECT_TRUE(HeapFree(heap, 0, empty));
  EXPECT_TRUE(HeapFree(heap, 0, nullptr));
}

}  // namespace
