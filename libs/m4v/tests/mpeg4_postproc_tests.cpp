// The deblocking filters against their formulas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <utility>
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

// The deblocking of a plane as first written, scalar, with the segment
// filter above for the DC-offset mode.
namespace first_written {

void segment(std::uint8_t* s, std::ptrdiff_t step, bool dc_mode, int qp) {
  auto at = [&](int n) -> int { return s[(n - 1) * step]; };
  if (dc_mode) {
    std::vector<std::uint8_t> seg(10);
    for (int n = 0; n < 10; ++n) seg[n] = static_cast<std::uint8_t>(at(n));
    seg = dc_offset_reference(seg, qp);
    for (int n = 1; n <= 8; ++n) s[(n - 1) * step] = seg[n];
    return;
  }
  filter_segment(s, step, false, qp);  // the default mode is unchanged
}

int flat_pairs(const std::uint8_t* s, std::ptrdiff_t step) {
  int count = 0;
  for (int n = 0; n < 7; ++n) count += std::abs(s[n * step] - s[(n + 1) * step]) <= 1;
  return count;
}

void plane(const std::uint8_t* src, int src_pitch, std::uint8_t* dst, int w, int h, bool vertical, bool horizontal,
           int mb_shift, const decoder_state& st) {
  for (int row = 0; row < h; row += 4) {
    const int rows = std::min(4, h - row);
    for (int r = 0; r < rows; ++r)
      std::memcpy(dst + (row + r) * w, src + (row + r) * src_pitch, static_cast<std::size_t>(w));
    if (rows < 4) break;
    if (vertical && w > 8)
      for (int x = 8; x + 4 < w; x += 8) {
        int flat = 0;
        for (int r = 0; r < 4; ++r) flat += flat_pairs(dst + (row + r) * w + x - 4, 1);
        const int qp = st.qscale[(row >> mb_shift) * MAX_MB_COLS + (x >> mb_shift)];
        for (int r = 0; r < 4; ++r) segment(dst + (row + r) * w + x - 4, 1, flat >= 16, qp);
      }
    if (horizontal && row % 8 == 4 && row > 9) {
      const int edge = row - 4;
      for (int x = 0; x + 8 <= w; x += 8) {
        int flat = 0;
        for (int c = 0; c < 8; ++c) flat += flat_pairs(dst + (edge - 4) * w + x + c, w);
        const int qp = st.qscale[(row >> mb_shift) * MAX_MB_COLS + (x >> mb_shift)];
        for (int c = 0; c < 8; ++c) segment(dst + (edge - 4) * w + x + c, w, flat >= 33, qp);
      }
    }
  }
}

}  // namespace first_written

TEST(deblocking, planes_are_filtered_as_first_written) {
  auto st = std::make_unique<decoder_state>();
  unsigned seed = 77;
  auto next = [&] { return seed = seed * 1103515245u + 12345u, static_cast<int>(seed >> 16); };
  for (auto& q : st->qscale) q = static_cast<std::remove_reference_t<decltype(q)>>(1 + next() % 31);
  // Sizes with a last vertical edge 5 to 7 pixels from the right (45, 47,
  // 95), a lone strip of four rows at the bottom (30, 37, 22, 51, 12) and
  // odd chroma-like widths.
  const std::pair<int, int> sizes[] = {{72, 56}, {44, 30}, {8, 8},   {176, 144}, {45, 37},
                                       {47, 22}, {95, 51}, {18, 12}, {9, 16}};
  for (const auto& [w, h] : sizes)
    for (int trial = 0; trial < 30; ++trial) {
      // Patterns by trial: blocks of a flat base with a little noise (the
      // DC-offset mode's ground), some with sharp detail; ramps with a
      // moderate texture and small steps between blocks (the default
      // mode's); blocks of one value with sparse specks (segments of one
      // value but for one place, which must not pass for flat ones).
      const int pattern = trial % 3;
      const int pitch = w + 5;
      std::vector<std::uint8_t> src(static_cast<std::size_t>(pitch) * h);
      std::vector<int> base((w / 8 + 1) * (h / 8 + 1));
      for (auto& b : base) b = pattern == 1 ? 100 + next() % 40 : next() % 256;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const int b = base[(y / 8) * (w / 8 + 1) + x / 8];
          int noise = 0;
          if (pattern == 0) noise = b % 5 == 0 ? next() % 120 : next() % 3;
          if (pattern == 1) noise = (x % 8) * 3 + next() % 6;
          if (pattern == 2) noise = next() % 30 == 0 ? next() % 7 - 2 : 1;
          src[y * pitch + x] = static_cast<std::uint8_t>(std::clamp(b + noise - 1, 0, 255));
        }
      for (int flags = 1; flags < 4; ++flags)
        for (int mb_shift : {3, 4}) {
          std::vector<std::uint8_t> got(static_cast<std::size_t>(w) * h), want(got.size());
          deblock_plane(src.data(), pitch, got.data(), w, h, flags & 1, flags & 2, mb_shift, *st);
          first_written::plane(src.data(), pitch, want.data(), w, h, flags & 1, flags & 2, mb_shift, *st);
          ASSERT_EQ(got, want) << w << "x" << h << ", trial " << trial << ", flags " << flags << ", shift " << mb_shift;
        }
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
