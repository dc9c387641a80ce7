#include "platform/heap.h"

#include <cstdlib>

HANDLE GetProcessHeap() {
  static int heap;
  return &heap;
}

LPVOID HeapAlloc(HANDLE, DWORD flags, std::size_t bytes) {
  // A request of 0 bytes still gives a pointer of its own, as on Windows.
  const std::size_t size = bytes == 0 ? 1 : bytes;
  return (flags & HEAP_ZERO_MEMORY) != 0 ? std::calloc(1, size) : std::malloc(size);
}

BOOL HeapFree(HANDLE, DWORD, LPVOID memory) {
  std::free(memory);
  return TRUE;
}
