/*
 * Pins the byte order of the field readers and writers with values whose bytes differ, so that a
 * swapped or dropped byte changes the result.
 */
#include "bytes/byte_order.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace {

// The top bit is set in all four bytes, so the signed readers must give negative values whichever
// byte they take as the highest.
constexpr std::uint8_t FIELD[4] = {0x81, 0x92, 0xA3, 0xB4};

// The readers are usable in constant expressions.
static_assert(read_le16(FIELD) == 0x9281);
static_assert(read_be32(FIELD) == 0x8192A3B4u);

TEST(ByteOrder, LittleEndianReads) {
  EXPECT_EQ(read_le16(FIELD), 0x9281);
  EXPECT_EQ(read_le32(FIELD), 0xB4A39281u);
  EXPECT_EQ(read_le16_signed(FIELD), static_cast<std::int16_t>(0x9281));
  EXPECT_LT(read_le16_signed(FIELD), 0);
  EXPECT_EQ(read_le32_signed(FIELD), static_cast<std::int32_t>(0xB4A39281u));
  EXPECT_LT(read_le32_signed(FIELD), 0);
}

TEST(ByteOrder, BigEndianReads) {
  EXPECT_EQ(read_be16(FIELD), 0x8192);
  EXPECT_EQ(read_be24(FIELD), 0x8192A3u);
  EXPECT_EQ(read_be32(FIELD), 0x8192A3B4u);
}

TEST(ByteOrder, WritersLayOutWhatTheReadersRead) {
  std::array<std::uint8_t, 4> b{};
  write_le16(b.data(), 0xBEEF);
  // The zeros behind the value show that the 16-bit writer touches two bytes only.
  EXPECT_EQ(b, (std::array<std::uint8_t, 4>{0xEF, 0xBE, 0, 0}));
  write_le32(b.data(), 0x01020304);
  EXPECT_EQ(b, (std::array<std::uint8_t, 4>{4, 3, 2, 1}));
  EXPECT_EQ(read_le32(b.data()), 0x01020304u);
  // Clears what the 32-bit write left, so that the zeros checked below mean untouched bytes again.
  b.fill(0);
  write_be16(b.data(), 0xBEEF);
  EXPECT_EQ(b, (std::array<std::uint8_t, 4>{0xBE, 0xEF, 0, 0}));
  write_be24(b.data(), 0xA1B2C3);
  EXPECT_EQ(b, (std::array<std::uint8_t, 4>{0xA1, 0xB2, 0xC3, 0}));
  write_be32(b.data(), 0x01020304);
  EXPECT_EQ(b, (std::array<std::uint8_t, 4>{1, 2, 3, 4}));
  EXPECT_EQ(read_be32(b.data()), 0x01020304u);
}

}  // namespace
