// The Flash ADPCM decoder's edges on hand-made packets: short headers, a
// full packet, the sign-only code and clamping.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "flash/flash_adpcm.h"
#include "zarvtest/files.h"

namespace {

using zarvtest::bytes;

// Packs (value, bit count) fields most significant bit first.
bytes pack_bits(const std::vector<std::pair<unsigned, int>>& fields) {
  bytes out;
  int used = 0;
  for (auto [value, n] : fields)
    for (int i = n - 1; i >= 0; --i) {
      if (used % 8 == 0) out.push_back(0);
      if ((value >> i) & 1u) out.back() |= static_cast<std::uint8_t>(0x80 >> (used % 8));
      ++used;
    }
  return out;
}

TEST(flash_adpcm, packets_too_short_for_a_header_give_nothing) {
  std::vector<short> out(16);
  const unsigned char one = 0x40;
  EXPECT_EQ(flvadpcm_decode(&one, 1, 1, out.data()), 0);
  EXPECT_EQ(flvadpcm_decode(&one, 0, 1, out.data()), 0);
  const bytes two_channels_short = pack_bits({{2, 2}, {100, 16}, {10, 6}, {5, 16}});
  EXPECT_EQ(flvadpcm_decode(two_channels_short.data(), static_cast<int>(two_channels_short.size()), 2, out.data()), 0);
  // More channels than the decoder's state holds are refused.
  EXPECT_EQ(flvadpcm_decode(two_channels_short.data(), static_cast<int>(two_channels_short.size()), 3, out.data()), 0);
}

// 2 + 22 header bits and 4095 codes of 4 bits take 16404 bits, 2050.5
// bytes: the packet ends after 4096 samples and the last 4 bits stay unread.
TEST(flash_adpcm, a_full_mono_packet_yields_4096_samples) {
  bytes packet(2051, 0x11);
  packet[0] = 0x80;  // code size field 2: 4-bit codes
  std::vector<short> out(5000);
  flvadpcm_reset();
  EXPECT_EQ(flvadpcm_decode(packet.data(), 2051, 1, out.data()), 4096);
}

TEST(flash_adpcm, sign_only_code_and_clamping) {
  std::vector<short> out(8);
  // 4-bit codes, sample 1000, step index 20 (step 50): the code with only
  // the sign bit subtracts what is left of the step after three halvings.
  // The packet's last 4 bits make one more code.
  bytes p = pack_bits({{2, 2}, {1000, 16}, {20, 6}, {8, 4}, {0, 4}});
  ASSERT_EQ(flvadpcm_decode(p.data(), static_cast<int>(p.size()), 1, out.data()), 3);
  EXPECT_EQ(out[0], 1000);
  EXPECT_EQ(out[1], 1000 - (50 >> 3));
  // 32760 plus the largest difference of step 88 clamps to 32767, and
  // -32760 minus it to -32768.
  p = pack_bits({{2, 2}, {32760, 16}, {63, 6}, {7, 4}, {0, 4}});
  ASSERT_EQ(flvadpcm_decode(p.data(), static_cast<int>(p.size()), 1, out.data()), 3);
  EXPECT_EQ(out[1], 32767);
  p = pack_bits({{2, 2}, {static_cast<unsigned>(-32760) & 0xffff, 16}, {63, 6}, {15, 4}, {0, 4}});
  ASSERT_EQ(flvadpcm_decode(p.data(), static_cast<int>(p.size()), 1, out.data()), 3);
  EXPECT_EQ(out[1], -32768);
}

}  // namespace
