// The exported interface: the library's entry points by name, the choice
// of decoder and the refusal of blocks that cannot be decoded.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zarvnibble.h"
#include "zarvtest/library.h"

namespace {

TEST(nibble_library, exports_its_three_entry_points_by_name) {
  // The library sits beside the test program.
  const zarvtest::program_library lib("zarvnibble");
  ASSERT_TRUE(lib.loaded()) << dlerror();
  for (const char* name : {"zarv_adpcm_init", "zarv_adpcm_close", "zarv_adpcm_decode"})
    EXPECT_NE(lib.symbol(name), nullptr) << name;
  // The decoders' inner functions stay hidden (by their C++ names).
  EXPECT_EQ(lib.symbol("_Z15flvadpcm_decodePKhiiPs"), nullptr);
  EXPECT_EQ(lib.symbol("_Z16ima_block_decodePKhiiPs"), nullptr);
}

TEST(nibble_interface, init_selects_a_decoder_and_reports_it) {
  EXPECT_EQ(zarv_adpcm_init(0x11), 17);
  EXPECT_EQ(zarv_adpcm_init(512), 511);
  EXPECT_EQ(zarv_adpcm_init(99999), 0);
  EXPECT_EQ(zarv_adpcm_init(99980), 0);
  EXPECT_EQ(zarv_adpcm_init(2), 2);
  // An unknown value leaves the Microsoft decoder selected.
  EXPECT_EQ(zarv_adpcm_init(5000), 5000);
  std::vector<unsigned char> block(14, 0);
  std::vector<short> out(64);
  EXPECT_EQ(zarv_adpcm_decode(block.data(), 14, out.data(), 0, 16, 1), 2 * (2 + 14));
  zarv_adpcm_close();
  EXPECT_EQ(zarv_adpcm_decode(block.data(), 14, out.data(), 0, 16, 1), 2 * (2 + 14));
}

TEST(nibble_interface, tags_without_a_decoder_write_nothing) {
  zarv_adpcm_init(85);
  std::vector<unsigned char> block(100, 0x55);
  std::vector<short> out(400, 7);
  EXPECT_EQ(zarv_adpcm_decode(block.data(), 100, out.data(), 0, 16, 2), 0);
  EXPECT_EQ(out[0], 7);
}

TEST(nibble_interface, blocks_too_short_for_their_headers_are_refused) {
  struct short_case {
    int mode, channels, len;
  };
  const short_case cases[] = {
      {2, 1, 6},  {2, 2, 13},  {17, 1, 3}, {17, 2, 7},
      {97, 2, 7}, {98, 2, 15}, {0, 2, 1},  {17, 3, 64},  // three channels do not fit the channel records
  };
  std::vector<unsigned char> block(64, 0x33);
  std::vector<short> out(512);
  for (const short_case& c : cases) {
    SCOPED_TRACE(c.mode);
    zarv_adpcm_init(c.mode);
    EXPECT_EQ(zarv_adpcm_decode(block.data(), c.len, out.data(), 0, 16, c.channels), -1);
  }
  // A Microsoft block naming a coefficient set the table does not hold.
  zarv_adpcm_init(2);
  block[0] = 7;
  EXPECT_EQ(zarv_adpcm_decode(block.data(), 64, out.data(), 0, 16, 1), -1);
}

TEST(nibble_interface, microsoft_delta_stays_bounded_on_hostile_data) {
  // Delta 32767 and nibbles of the largest adaptation factor: without a
  // bound the delta would overflow after a dozen nibbles.
  std::vector<unsigned char> block(2048, 0x88);
  block[0] = 0;
  block[1] = 0xff;
  block[2] = 0x7f;
  zarv_adpcm_init(2);
  std::vector<short> out(8192);
  EXPECT_EQ(zarv_adpcm_decode(block.data(), 2048, out.data(), 0, 16, 1), 8168);
  EXPECT_EQ(out[4083], -32768);
}

TEST(nibble_interface, unknown_tag_gives_the_first_samples_once) {
  EXPECT_EQ(zarv_adpcm_init(0), 0);
  const unsigned char block[] = {200, 100, 50, 50};
  std::vector<short> out(8);
  EXPECT_EQ(zarv_adpcm_decode(block, 4, out.data(), 0, 16, 2), 4);
  EXPECT_EQ(out[0], (200 - 128) * 128);
  EXPECT_EQ(out[1], (100 - 128) * 128);
  EXPECT_EQ(zarv_adpcm_decode(block, 4, out.data(), 0, 16, 2), 0);
}

TEST(nibble_interface, yamaha_starts_from_predictor_0_and_step_127) {
  zarv_adpcm_init(32);
  const unsigned char block[] = {0x07};  // nibbles 7 then 0
  std::vector<short> out(2);
  ASSERT_EQ(zarv_adpcm_decode(block, 1, out.data(), 0, 16, 1), 4);
  EXPECT_EQ(out[0], 127 * 15 / 8);
  const int step = (127 * 614) >> 8;
  EXPECT_EQ(out[1], 127 * 15 / 8 + step * 1 / 8);
}

}  // namespace
