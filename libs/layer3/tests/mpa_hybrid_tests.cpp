// The hybrid filter bank's long-block transform against the definition of
// the 36-point inverse MDCT, and its two vector builds against each other.
#include "mpa_hybrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using namespace mpa_detail;

namespace {

// The window of block types 0 (normal), 1 (start) and 3 (stop).
double window(int type, int i) {
  // A half sine over all 36 points; the start window keeps its rising half and the stop window its
  // falling half.
  const double normal = std::sin(M_PI / 36 * (i + 0.5));
  if (type == 1) {
    if (i < 18) return normal;
    if (i < 24) return 1.0;
    // The short sine starts at its middle here: i = 24 gives sin(pi/12 * 6.5), just past the peak,
    // and it falls towards zero by i = 29.
    return i < 30 ? std::sin(M_PI / 12 * (i - 18 + 0.5)) : 0.0;
  }
  if (type == 3) {
    if (i < 6) return 0.0;
    if (i < 12) return std::sin(M_PI / 12 * (i - 6 + 0.5));
    return i < 18 ? 1.0 : normal;
  }
  return normal;
}

// Fills 31 * 18 = 558 lines and leaves the top subband zero. The shift by 12 keeps a signed 20-bit
// value, which a float holds exactly.
std::vector<float> random_lines(uint32_t seed) {
  std::vector<float> lines(576, 0.0f);
  for (int i = 0; i < 31 * 18; ++i) lines[size_t(i)] = float(int32_t(seed = seed * 1664525u + 1013904223u) >> 12);
  return lines;
}

}  // namespace

// Two granules of long blocks: the first from silence, the second with no
// lines, so that it gives the first one's overlap alone.
TEST(hybrid, long_blocks_match_the_inverse_mdct) {
  for (int type : {0, 1, 3}) {
    granule_channel_info g{};
    g.window_switching = type != 0;
    g.block_type = type;
    const std::vector<float> lines = random_lines(77u + unsigned(type));
    const std::vector<float> silence(576, 0.0f);
    float overlap[18][SUBBANDS] = {};
    float first[18][SUBBANDS], second[18][SUBBANDS];
    // Both calls share overlap, so their order matters: this one leaves behind the second half
    // that the next one returns.
    hybrid_transform(g, lines.data(), overlap, 31, first);
    hybrid_transform(g, silence.data(), overlap, 31, second);
    for (int sb = 0; sb < SUBBANDS; ++sb) {
      double x[36] = {}, largest = 0;
      // Subband 31 is skipped, so x and largest stay 0 and its output must be silent to within
      // 1e-3.
      for (int i = 0; i < 36 && sb < 31; ++i) {
        for (int k = 0; k < 18; ++k)
          x[i] += lines[size_t(18 * sb + k)] * std::cos(M_PI / 72 * (2 * i + 19) * (2 * k + 1));
        largest = std::max(largest, std::fabs(x[i]));
      }
      for (int i = 0; i < 18; ++i) {
        // Negative only when both are odd: subband 3 flips sample 5 but not sample 4.
        const double flip = (sb & i & 1) ? -1.0 : 1.0;  // frequency inversion
        EXPECT_NEAR(first[i][sb], flip * x[i] * window(type, i), 1e-5 * largest + 1e-3)
            << type << " " << sb << " " << i;
        EXPECT_NEAR(second[i][sb], flip * x[18 + i] * window(type, 18 + i), 1e-5 * largest + 1e-3)
            << type << " " << sb << " " << i;
      }
    }
  }
}

TEST(hybrid, vector_builds_of_the_long_transform_agree) {
  if (!__builtin_cpu_supports("avx2")) GTEST_SKIP() << "no AVX2 here";
  // Each build carries its own overlap through the rounds.
  float overlap_a[18][SUBBANDS] = {}, overlap_b[18][SUBBANDS] = {};
  for (int round = 0; round < 4; ++round) {
    const std::vector<float> lines = random_lines(1000u + unsigned(round));
    // Gives 31, 26, 21 and 16 subbands, hence 4, 4, 3 and 2 groups of eight, with block types 0,
    // 1, 3 and 1.
    const int subbands = 31 - 5 * round;
    float a[18][SUBBANDS], b[18][SUBBANDS];
    long_groups_sse2(lines.data(), overlap_a, (subbands + 7) / 8, subbands, round % 4 == 2 ? 3 : round % 2, a);
    long_groups_avx2(lines.data(), overlap_b, (subbands + 7) / 8, subbands, round % 4 == 2 ? 3 : round % 2, b);
    // Compares whole groups, so with 26 subbands columns 26 to 31 must agree too.
    for (int i = 0; i < 18; ++i)
      for (int sb = 0; sb < 8 * ((subbands + 7) / 8); ++sb) {
        // Exact equality: a build that rounds differently can fail here.
        ASSERT_EQ(a[i][sb], b[i][sb]) << round << " " << i << " " << sb;
        ASSERT_EQ(overlap_a[i][sb], overlap_b[i][sb]) << round << " " << i << " " << sb;
      }
  }
}
