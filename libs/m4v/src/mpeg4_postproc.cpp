// The deblocking filters of the post-processing pass: across vertical and
// horizontal block edges, in the default mode or the DC-offset mode that
// flat areas take.
#include "mpeg4_postproc.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace m4v {

// One segment s0..s9 across a block edge between s4 and s5, reached through
// a step (1 across vertical edges, the pitch across horizontal ones).
void filter_segment(std::uint8_t* s, std::ptrdiff_t step, bool dc_mode, int qp) {
  auto at = [&](int n) -> int { return s[(n - 1) * step]; };  // at(1) is s1
  if (dc_mode) {
    if (std::abs(at(1) - at(8)) >= 2 * qp) return;
    // s1..s8 padded with the edge values four places on each side:
    // q[m + 3] stands for place m of -3..12.
    const int s0 = at(0), s9 = at(9);
    int q[16];
    for (int n = 1; n <= 8; ++n) q[n + 3] = at(n);
    const int left = std::abs(s0 - q[4]) < qp ? s0 : q[4];
    const int right = std::abs(q[11] - s9) < qp ? s9 : q[11];
    for (int m = 0; m < 4; ++m) q[m] = left, q[12 + m] = right;
    // Weights 1 1 2 2 4 2 2 1 1 over places n - 4 .. n + 4.
    for (int n = 1; n <= 8; ++n) {
      const int* c = q + n + 3;
      const int sum = c[-4] + c[-3] + 2 * (c[-2] + c[-1]) + 4 * c[0] + 2 * (c[1] + c[2]) + c[3] + c[4];
      s[(n - 1) * step] = static_cast<std::uint8_t>((sum + 8) >> 4);
    }
    return;
  }
  const int h = (at(4) - at(5)) / 2;
  if (h == 0) return;
  const int a0 = 2 * (at(3) - at(6)) - 5 * (at(4) - at(5));
  if (std::abs(a0) >= 8 * qp) return;
  const int a1 = 2 * at(1) - 5 * at(2) + 5 * at(3) - 2 * at(4);
  const int a2 = 2 * at(5) - 5 * at(6) + 5 * at(7) - 2 * at(8);
  const int diff = std::abs(a0) - std::min(std::abs(a1), std::abs(a2));
  if (diff <= 0) return;
  const int d = (5 * diff + 32) >> 6;
  if (d <= 0) return;
  int dd;
  if (h > 0 && a0 < 0) {
    dd = std::min(d, h);
  } else if (h < 0 && a0 > 0) {
    dd = std::max(-d, h);
  } else {
    return;
  }
  s[3 * step] = static_cast<std::uint8_t>(at(4) - dd);
  s[4 * step] = static_cast<std::uint8_t>(at(5) + dd);
}

namespace {

__m128i eight_bytes(const std::uint8_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }

// 0xFF in the byte lanes where |a - b| <= 1.
__m128i near_lanes(__m128i a, __m128i b) {
  const __m128i diff = _mm_or_si128(_mm_subs_epu8(a, b), _mm_subs_epu8(b, a));
  return _mm_cmpeq_epi8(_mm_subs_epu8(diff, _mm_set1_epi8(1)), _mm_setzero_si128());
}

// The sum of the byte lanes' counts.
int lane_total(__m128i counts) {
  const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
  return _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8));
}

// The flat pairs (neighbours differing by at most 1) of s1..s8 in each of
// four rows, s1 at `s` (s9 is read and left out).
int flat_pairs_across(const std::uint8_t* s, int pitch) {
  const __m128i seven = _mm_set_epi8(0, 0, 0, 0, 0, 0, 0, 0, 0, -1, -1, -1, -1, -1, -1, -1);
  __m128i counts = _mm_setzero_si128();
  for (int r = 0; r < 4; ++r, s += pitch)
    counts = _mm_sub_epi8(counts, _mm_and_si128(near_lanes(eight_bytes(s), eight_bytes(s + 1)), seven));
  return lane_total(counts);
}

// The flat pairs down each of eight columns of eight rows from `s`.
int flat_pairs_down(const std::uint8_t* s, int pitch) {
  __m128i counts = _mm_setzero_si128();
  for (int n = 0; n < 7; ++n, s += pitch)
    counts = _mm_sub_epi8(counts, near_lanes(eight_bytes(s), eight_bytes(s + pitch)));
  return lane_total(_mm_unpacklo_epi64(counts, _mm_setzero_si128()));
}

// filter_segment's DC-offset mode over up to eight segments in 16-bit
// lanes: p holds places s0..s9, out gets s1..s8, each lane kept as it was
// where its s1 and s8 differ by 2 x qp or more.
void dc_offset_lanes(const __m128i p[10], int qp, __m128i out[8]) {
  auto distance = [](__m128i a, __m128i b) { return _mm_or_si128(_mm_subs_epu16(a, b), _mm_subs_epu16(b, a)); };
  auto pick = [](__m128i mask, __m128i a, __m128i b) {
    return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
  };
  const __m128i one_qp = _mm_set1_epi16(static_cast<short>(qp)), two_qp = _mm_set1_epi16(static_cast<short>(2 * qp));
  const __m128i apply = _mm_cmplt_epi16(distance(p[1], p[8]), two_qp);
  const __m128i left = pick(_mm_cmplt_epi16(distance(p[0], p[1]), one_qp), p[0], p[1]);
  const __m128i right = pick(_mm_cmplt_epi16(distance(p[8], p[9]), one_qp), p[9], p[8]);
  __m128i q[16];  // as in filter_segment: q[m + 3] stands for place m
  for (int m = 0; m < 4; ++m) q[m] = left, q[12 + m] = right;
  for (int n = 1; n <= 8; ++n) q[n + 3] = p[n];
  for (int n = 1; n <= 8; ++n) {
    const __m128i* c = q + n + 3;
    const __m128i twice = _mm_add_epi16(_mm_add_epi16(c[-2], c[-1]), _mm_add_epi16(c[1], c[2]));
    __m128i sum = _mm_add_epi16(_mm_add_epi16(c[-4], c[-3]), _mm_add_epi16(c[3], c[4]));
    sum = _mm_add_epi16(sum, _mm_add_epi16(_mm_slli_epi16(twice, 1), _mm_slli_epi16(c[0], 2)));
    sum = _mm_srli_epi16(_mm_add_epi16(sum, _mm_set1_epi16(8)), 4);
    out[n - 1] = pick(apply, sum, p[n]);
  }
}

// The DC-offset mode down eight columns, s1 of the first at `s`.
void dc_offset_columns(std::uint8_t* s, int pitch, int qp) {
  const __m128i zero = _mm_setzero_si128();
  __m128i p[10], out[8];
  for (int n = 0; n < 10; ++n) p[n] = _mm_unpacklo_epi8(eight_bytes(s + (n - 1) * pitch), zero);
  dc_offset_lanes(p, qp, out);
  for (int n = 1; n <= 8; ++n)
    _mm_storel_epi64(reinterpret_cast<__m128i*>(s + (n - 1) * pitch), _mm_packus_epi16(out[n - 1], zero));
}

// The vertical block edges of a strip of 4 rows starting at `row`.
void filter_vertical_edges(std::uint8_t* plane, int pitch, int w, int row, int mb_shift, const decoder_state& st) {
  for (int x = 8; x + 4 < w; x += 8) {  // s0 and s9 must lie inside the plane
    std::uint8_t* s = plane + row * pitch + x - 4;
    const int flat = flat_pairs_across(s, pitch);
    const int qp = st.qscale[(row >> mb_shift) * MAX_MB_COLS + (x >> mb_shift)];
    for (int r = 0; r < 4; ++r) filter_segment(s + r * pitch, 1, flat >= 16, qp);
  }
}

// The horizontal edge at `edge` (rows edge - 4 .. edge + 3 exist).
void filter_horizontal_edge(std::uint8_t* plane, int pitch, int w, int edge, int strip_row, int mb_shift,
                            const decoder_state& st) {
  for (int x = 0; x + 8 <= w; x += 8) {
    std::uint8_t* s = plane + (edge - 4) * pitch + x;
    const int flat = flat_pairs_down(s, pitch);
    const int qp = st.qscale[(strip_row >> mb_shift) * MAX_MB_COLS + (x >> mb_shift)];
    if (flat >= 33) {
      dc_offset_columns(s, pitch, qp);
      continue;
    }
    for (int c = 0; c < 8; ++c) filter_segment(s + c, pitch, false, qp);
  }
}

}  // namespace

void deblock_plane(const std::uint8_t* src, int src_pitch, std::uint8_t* dst, int w, int h, bool vertical,
                   bool horizontal, int mb_shift, const decoder_state& st) {
  for (int row = 0; row < h; row += 4) {
    const int rows = std::min(4, h - row);
    for (int r = 0; r < rows; ++r)
      std::memcpy(dst + (row + r) * w, src + (row + r) * src_pitch, static_cast<std::size_t>(w));
    if (rows < 4) break;
    if (vertical && w > 8) filter_vertical_edges(dst, w, w, row, mb_shift, st);
    // The first strip of a lower block has now been copied: filter its top edge.
    if (horizontal && row % 8 == 4 && row > 9) filter_horizontal_edge(dst, w, w, row - 4, row, mb_shift, st);
  }
}

int filters_for_level(int level) {
  if (level <= 0) return 0;
  if (level < 10) return 1;
  if (level < 20) return 3;
  if (level < 30) return 19;
  if (level < 40) return 23;
  if (level < 50) return 31;
  return 63;
}

}  // namespace m4v
