#include "videoedit/timeline_levels.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>

namespace {

int z_uncompress(unsigned char* out, unsigned long* out_len, const unsigned char* in, unsigned long in_len) {
  uLongf len = *out_len;
  const int rc = ::uncompress(out, &len, in, in_len);
  *out_len = len;
  return rc == Z_OK ? 0 : -1;
}

std::vector<std::uint8_t> packed(const std::vector<std::int16_t>& pcm) {
  uLongf len = compressBound(pcm.size() * 2);
  std::vector<std::uint8_t> out(len);
  compress(out.data(), &len, reinterpret_cast<const Bytef*>(pcm.data()), pcm.size() * 2);
  out.resize(len);
  return out;
}

// A stereo packet of 4608 bytes whose left samples in quarter q are
// +-(q + 1) x 1000 and right samples -(q + 1) x 300.
std::vector<std::int16_t> stereo_quarters() {
  std::vector<std::int16_t> pcm(2304);
  for (int s = 0; s < 1152; ++s) {
    const int q = s / 288;
    pcm[2 * s] = static_cast<std::int16_t>((s % 2 ? -1 : 1) * (q + 1) * 1000);
    pcm[2 * s + 1] = static_cast<std::int16_t>(-(q + 1) * 300);
  }
  return pcm;
}

TEST(TimelineLevels, ColumnsAreTheMeanLoudnessOfTheirSamples) {
  std::vector<timeline_chunk> chunks(2);
  chunks[0].payload = packed(stereo_quarters());
  chunks[1].payload = packed(std::vector<std::int16_t>(2304, -32768));
  const timeline_level_max max = timeline_build_levels(chunks, 0, 2, 4, {false, 44100, 2}, z_uncompress);
  // 4608 bytes at zoom 4: 288 samples a column, one quarter each.
  ASSERT_EQ(chunks[0].columns(), 4);
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(chunks[0].left[c], (c + 1) * 1000);
    EXPECT_EQ(chunks[0].right[c], (c + 1) * 300);
  }
  EXPECT_EQ(chunks[1].left[0], 32767);  // full-scale negative samples stay in range
  EXPECT_EQ(max.left, 32767);

  // At zoom 8 each column covers 144 samples: two columns per quarter.
  timeline_build_levels(chunks, 0, 1, 8, {false, 44100, 2}, z_uncompress);
  ASSERT_EQ(chunks[0].columns(), 8);
  EXPECT_EQ(chunks[0].left[6], 4000);
  EXPECT_EQ(chunks[0].left[1], 1000);
}

TEST(TimelineLevels, SilenceAndMissingSoundKeepTheFloorAndTheirColumns) {
  std::vector<timeline_chunk> silent(3);
  const timeline_level_max max = timeline_build_levels(silent, 0, 3, 5, {true, 0, 1}, z_uncompress);
  for (const timeline_chunk& c : silent) {
    ASSERT_EQ(c.columns(), 5);
    for (int v : c.left) EXPECT_EQ(v, 0);
  }
  EXPECT_EQ(max.left, TIMELINE_LEVEL_FLOOR);
  EXPECT_EQ(max.right, TIMELINE_LEVEL_FLOOR);

  // Sound whose PCM has not arrived keeps the columns it had; a payload that
  // does not decompress counts as none; a rate of 0 gives zero columns.
  std::vector<timeline_chunk> waiting(3);
  waiting[0].left = {7, 7};
  waiting[0].right = {7, 7};
  waiting[1].payload = {1, 2, 3, 4, 5};
  waiting[1].left = {9};
  waiting[1].right = {9};
  waiting[2].payload = packed(stereo_quarters());
  timeline_build_levels(waiting, 0, 3, 4, {false, 0, 2}, z_uncompress);
  EXPECT_EQ(waiting[0].columns(), 2);
  EXPECT_EQ(waiting[1].columns(), 1);
  ASSERT_EQ(waiting[2].columns(), 4);
  EXPECT_EQ(waiting[2].left[3], 0);
  // A range past the chunks is cut to them.
  timeline_build_levels(waiting, -3, 99, 4, {false, 44100, 2}, z_uncompress);
  EXPECT_EQ(waiting[2].left[3], 4000);
}

}  // namespace
