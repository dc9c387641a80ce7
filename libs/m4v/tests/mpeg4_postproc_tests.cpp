// The deblocking filters against their formulas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "mpeg4_postproc.h"

using namespace m4v;

namespace {

std::vector<std::uint8_t> filtered(std::vector<std::uint8_t> s, bool dc_mode, int qp) {
  filter_segment(s.data() + 1, 1, dc_mode, qp);  // s[0] is s0, s[1] is s1
  return s;
}

TEST(deblocking, default_mode_moves_the_edge_pixels_toward_each_other) {
  // h = -10, a0 = 60, a1 = a2 = 0, d = (300 + 32) >> 6 = 5.
  const auto out = filtered({100, 100, 100, 100, 100, 120, 120, 120, 120, 120}, false, 10);
  EXPECT_EQ(out, (std::vector<std::uint8_t>{100, 100, 100, 100, 105, 115, 120, 120, 120, 120}));
  // An edge step of 8 x QP or more is a real edge: left alone.
  const auto sharp = filtered({0, 0, 0, 0, 0, 200, 200, 200, 200, 200}, false, 10);
  EXPECT_EQ(sharp[4], 0);
  EXPECT_EQ(sharp[5], 200);
}

TEST(deblocking, dc_offset_mode_smooths_a_flat_segment) {
  // (sum of b_k x p_(n+k) + 8) >> 4 with the outer pixels standing in past the ends.
  const auto out = filtered({50, 50, 50, 50, 50, 52, 52, 52, 52, 52}, true, 10);
  EXPECT_EQ(out, (std::vector<std::uint8_t>{50, 50, 50, 51, 51, 51, 52, 52, 52, 52}));
  // |s1 - s8| of 2 x QP or more: nothing.
  const auto steep = filtered({50, 50, 50, 50, 50, 70, 70, 70, 70, 70}, true, 10);
  EXPECT_EQ(steep[4], 50);
}

// The DC-offset filter as first written: each tap's place looked up, the
// outer values standing in past s1 and s8.
std::vector<std::uint8_t> dc_offset_reference(std::vector<std::uint8_t> s, int qp) {
  if (std::abs(s[1] - s[8]) >= 2 * qp) return s;
  int p[10];
  for (int n = 0; n < 10; ++n) p[n] = s[n];
  const int left = std::abs(p[0] - p[1]) < qp ? p[0] : p[1];
  const int right = std::abs(p[8] - p[9]) < qp ? p[9] : p[8];
  static constexpr int weight[9] = {1, 1, 2, 2, 4, 2, 2, 1, 1};
  for (int n = 1; n <= 8; ++n) {
    int sum = 0;
    for (int k = -4; k <= 4; ++k) {
      const int m = n + k;
      sum += weight[k + 4] * (m < 1 ? left : m > 8 ? right : p[m]);
    }
    s[n] = static_cast<std::uint8_t>((sum + 8) >> 4);
  }
  return s;
}

TEST(deblocking, dc_offset_mode_matches_the_tap_by_tap_sums_on_random_segments) {
  unsigned seed = 2024;
  auto next = [&] { return seed = seed * 1103515245u + 12345u, static_cast<int>(seed >> 16); };
  for (int i = 0; i < 200000; ++i) {
    // Near-flat segments (the mode's own), with outer values near or far.
    const int base = next() % 256, spread = 1 + next() % 40, qp = 1 + next() % 31;
    std::vector<std::uint8_t> seg(10);
    for (auto& v : seg) v = static_cast<std::uint8_t>(std::clamp(base + next() % spread - spread / 2, 0, 255));
    const std::vector<std::uint8_t> want = dc_offset_reference(seg, qp);
    ASSERT_EQ(filtered(seg, true, qp), want) << "segment " << i << ", qp " << qp;
  }
}

TEST(deblocking, filter_sets_by_level) {
  const int levels[] = {0, 1, 9, 10, 19, 20, 29, 30, 39, 40, 49, 50, 100};
  const int sets[] = {0, 1, 1, 3, 3, 19, 19, 23, 23, 31, 31, 63, 63};
  for (int i = 0; i < 13; ++i) EXPECT_EQ(filters_for_level(levels[i]), sets[i]) << "level " << levels[i];
}

TEST(deblocking, horizontal_edges_from_row_8_on_and_narrow_planes_unfiltered) {
  auto st = std::make_unique<decoder_state>();
  std::fill(std::begin(st->qscale), std::end(st->qscale), 11);
  const int w = 16, h = 16;
  std::vector<std::uint8_t> src(w * h), dst(w * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) src[y * w + x] = y < 8 ? 100 : 120;
  deblock_plane(src.data(), w, dst.data(), w, h, false, true, 4, *st);
  for (int x = 0; x < w; ++x) {
    for (int y : {0, 1, 2, 3, 12, 13, 14, 15}) EXPECT_EQ(dst[y * w + x], src[y * w + x]) << x << "," << y;
    EXPECT_GT(dst[7 * w + x], 100);  // the edge at row 8 was smoothed
    EXPECT_LT(dst[8 * w + x], 120);
  }
  // A plane 8 pixels wide has no vertical edge to filter.
  std::vector<std::uint8_t> narrow(8 * 8), out(8 * 8);
  for (int i = 0; i < 64; ++i) narrow[i] = static_cast<std::uint8_t>(i % 8 < 4 ? 100 : 120);
  deblock_plane(narrow.data(), 8, out.data(), 8, 8, true, false, 4, *st);
  EXPECT_EQ(out, narrow);
}

}  // namespace
