#include "platform/wintypes.h"

#include <gtest/gtest.h>

// COLORREF keeps red in the low byte; records on disk rely on 32-bit LONG/DWORD.
TEST(Wintypes, ColorrefAndWordPacking) {
  constexpr COLORREF c = RGB(0x12, 0x34, 0x56);
  EXPECT_EQ(c, 0x00563412u);
  EXPECT_EQ(GetRValue(c), 0x12);
  EXPECT_EQ(GetGValue(c), 0x34);
  EXPECT_EQ(GetBValue(c), 0x56);
  EXPECT_EQ(MAKELONG(0xBEEF, 0xDEAD), 0xDEADBEEFu);
  EXPECT_EQ(LOWORD(0xDEADBEEFu), 0xBEEF);
  EXPECT_EQ(HIWORD(0xDEADBEEFu), 0xDEAD);
  static_assert(sizeof(LONG) == 4 && sizeof(DWORD) == 4 && sizeof(WORD) == 2);
}
