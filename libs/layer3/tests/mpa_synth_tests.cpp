// The synthesis output stage: truncation, saturation and a clean start.
#include "mpa_synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using namespace mpa_detail;

// The pairs sit where truncation, rounding and clamping differ. -1.9 must give -1, where flooring
// would give -2, and -32767.5 must give -32767, where flooring would give -32768. 40000.7 lies
// beyond the 16-bit range and has to stop at 32767 instead of wrapping.
TEST(synthesis, sums_are_truncated_toward_zero_and_saturated) {
  const struct {
    double sum;
    int16_t pcm;
  } cases[] = {{40000.7, 32767}, {-40000.7, -32768}, {1.9, 1},           {-1.9, -1},
               {32767.9, 32767}, {-32768.9, -32768}, {-32767.5, -32767}, {0.0, 0}};
  for (const auto& c : cases) EXPECT_EQ(synth_to_pcm(c.sum), c.pcm) << c.sum;
}

TEST(synthesis, silence_after_a_reset_gives_zeros) {
  synth_channel ch;
  // Floats made of 0x7F bytes are huge but finite, so ring contents that survive the reset would
  // show up in the output.
  std::memset(&ch, 0x7F, sizeof ch);  // stale state
  synth_reset(ch);
  const float zeros[SUBBANDS] = {};
  int16_t out[64];
  // Each sample starts as 0x5555, so a zero found later must have been written by synth_block.
  std::memset(out, 0x55, sizeof out);
  for (int b = 0; b < 20; ++b) {
    synth_block(ch, zeros, out, 2);
    for (int j = 0; j < 32; ++j) ASSERT_EQ(out[2 * j], 0);
  }
  // The stride leaves the other channel's positions alone.
  EXPECT_EQ(out[1], 0x5555);
}

TEST(synthesis, full_scale_subband_input_saturates) {
  synth_channel ch;
  synth_reset(ch);
  float loud[SUBBANDS] = {};
  // This is 131072 in each subband, four times 16-bit full scale. Either rail counts as a hit, in
  // any of the 16 blocks.
  for (float& v : loud) v = 4.0f * 32768.0f;
  int16_t out[32];
  bool hit_top = false;
  for (int b = 0; b < 16; ++b) {
    synth_block(ch, loud, out, 1);
    for (int16_t v : out) hit_top |= v == 32767 || v == -32768;
  }
  EXPECT_TRUE(hit_top);
}

TEST(synthesis, vector_builds_of_the_window_sums_agree) {
  if (!__builtin_cpu_supports("avx2")) GTEST_SKIP() << "no AVX2 here";
  synth_channel ch;
  float window[512];
  uint32_t seed = 12345;
  // The fixed seed makes a failure repeatable. The shift leaves a signed 24-bit integer, which a
  // float holds exactly, so values run from -8192 up to just below 8192.
  auto next = [&] { return float(int32_t(seed = seed * 1664525u + 1013904223u) >> 8) / 1024.0f; };
  for (auto& block : ch.ring)
    for (float& v : block) v = next();
  for (float& w : window) w = next() / 65536.0f;
  // The loop variable is the channel's own offset, so both builds are compared from each of the 16
  // ring positions.
  for (ch.offset = 0; ch.offset < 16; ++ch.offset) {
    double a[32], b[32];
    window_sums_sse2(ch, window, a);
    window_sums_avx2(ch, window, b);
    // Equality is exact, with no tolerance: the builds must round alike, not just come close.
    for (int j = 0; j < 32; ++j) ASSERT_EQ(a[j], b[j]) << j;
  }
}

TEST(synthesis, dct_matches_its_definition) {
  uint32_t seed = 99;
  auto next = [&] { return float(int32_t(seed = seed * 1664525u + 1013904223u) >> 8) / 256.0f; };
  for (int round = 0; round < 20; ++round) {
    float in[32], out[32];
    for (float& v : in) v = next();
    synth_dct32(in, out);
    // No cosine exceeds 1 in size, so the sum of input magnitudes bounds each output. The
    // tolerance scales with it: a sum of 1000 allows an error of 0.01.
    double bound = 0;  // of every output
    for (float v : in) bound += std::fabs(v);
    for (int m = 0; m < 32; ++m) {
      double want = 0;
      for (int k = 0; k < 32; ++k) want += in[k] * std::cos(M_PI * m * (2 * k + 1) / 64);
      EXPECT_NEAR(out[m], want, 1e-5 * bound) << "output " << m;
    }
  }
}

// The portable and the AVX2 build of the whole synthesis (DCT, ring,
// window sums, samples) give the same samples, over runs of odd and even
// lengths that cycle the ring more than once.
TEST(synthesis, vector_builds_of_the_synthesis_agree) {
  if (!__builtin_cpu_supports("avx2")) GTEST_SKIP() << "no AVX2 here";
  // Each build keeps its own channel through all the runs, so a difference in the state left by
  // one run can surface in a later one.
  synth_channel a, b;
  synth_reset(a);
  synth_reset(b);
  uint32_t seed = 4321;
  auto next = [&] { return float(int32_t(seed = seed * 1664525u + 1013904223u) >> 8) / 512.0f; };
  for (int n : {18, 5, 36, 1, 12, 18}) {
    std::vector<float> blocks(size_t(32 * n));
    for (float& v : blocks) v = next();
    // Both buffers start with the same fill, so slots that neither build writes compare equal and
    // a stray write by one of them fails.
    std::vector<int16_t> pa(size_t(64 * n), 0x1111), pb(size_t(64 * n), 0x1111);
    synth_run_sse2(a, blocks.data(), n, 32, pa.data(), 64, 2);
    synth_run_avx2(b, blocks.data(), n, 32, pb.data(), 64, 2);
    ASSERT_EQ(pa, pb) << n << " blocks";
  }
}
