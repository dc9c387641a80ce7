// The synthesis output stage: truncation, saturation and a clean start.
#include "mpa_synth.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace mpa_detail;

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
  std::memset(&ch, 0x7F, sizeof ch);  // stale state
  synth_reset(ch);
  const float zeros[SUBBANDS] = {};
  int16_t out[64];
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
  auto next = [&] { return float(int32_t(seed = seed * 1664525u + 1013904223u) >> 8) / 1024.0f; };
  for (auto& block : ch.ring)
    for (float& v : block) v = next();
  for (float& w : window) w = next() / 65536.0f;
  for (ch.offset = 0; ch.offset < 16; ++ch.offset) {
    double a[32], b[32];
    window_sums_sse2(ch, window, a);
    window_sums_avx2(ch, window, b);
    for (int j = 0; j < 32; ++j) ASSERT_EQ(a[j], b[j]) << j;
  }
}
