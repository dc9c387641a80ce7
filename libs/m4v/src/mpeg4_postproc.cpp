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

__m128i pick(__m128i mask, __m128i a, __m128i b) {
  return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}
__m128i abs16(__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v)); }
__m128i all16(int v) { return _mm_set1_epi16(static_cast<short>(v)); }

// 0xFFFF in the 16-bit lanes (values 0..255) where |a - b| <= 1: a - b + 1
// lies in 0..2, which offset by 0x8000 are the three lowest signed values.
__m128i near_lanes(__m128i a, __m128i b) {
  const __m128i offset = _mm_add_epi16(_mm_sub_epi16(a, b), all16(0x8001));
  return _mm_cmpgt_epi16(all16(-32765), offset);
}

// The flat pairs (neighbours differing by at most 1) of s1..s8 in each
// lane, negated: p holds places s0..s9.
__m128i flat_pairs_negated(const __m128i p[10]) {
  __m128i counts = _mm_setzero_si128();
  for (int n = 1; n < 8; ++n) counts = _mm_add_epi16(counts, near_lanes(p[n], p[n + 1]));
  return counts;
}

// filter_segment's DC-offset mode over eight segments in 16-bit lanes: p
// holds places s0..s9, out gets s1..s8, each lane kept as it was where its
// s1 and s8 differ by 2 x qp or more.
void dc_offset_lanes(const __m128i p[10], int qp, __m128i out[8]) {
  auto distance = [](__m128i a, __m128i b) { return _mm_or_si128(_mm_subs_epu16(a, b), _mm_subs_epu16(b, a)); };
  const __m128i one_qp = all16(qp), two_qp = all16(2 * qp);
  const __m128i apply = _mm_cmplt_epi16(distance(p[1], p[8]), two_qp);
  const __m128i left = pick(_mm_cmplt_epi16(distance(p[0], p[1]), one_qp), p[0], p[1]);
  const __m128i right = pick(_mm_cmplt_epi16(distance(p[8], p[9]), one_qp), p[9], p[8]);
  __m128i q[16];  // as in filter_segment: q[m + 3] stands for place m
  for (int m = 0; m < 4; ++m) q[m] = left, q[12 + m] = right;
  for (int n = 1; n <= 8; ++n) q[n + 3] = p[n];
  // Weights 1 1 2 2 4 2 2 1 1 are a window of nine, one of five and twice
  // the centre: both windows slide one place per output.
  __m128i nine = _mm_add_epi16(_mm_slli_epi16(left, 2), all16(8));  // with the rounding
  for (int k = 4; k <= 8; ++k) nine = _mm_add_epi16(nine, q[k]);
  __m128i five = _mm_add_epi16(_mm_add_epi16(left, left), _mm_add_epi16(q[4], _mm_add_epi16(q[5], q[6])));
  for (int n = 1; n <= 8; ++n) {
    const __m128i* c = q + n + 3;
    if (n > 1) {
      nine = _mm_add_epi16(nine, _mm_sub_epi16(c[4], c[-5]));
      five = _mm_add_epi16(five, _mm_sub_epi16(c[2], c[-3]));
    }
    const __m128i sum = _mm_add_epi16(_mm_add_epi16(nine, five), _mm_add_epi16(c[0], c[0]));
    out[n - 1] = pick(apply, _mm_srli_epi16(sum, 4), p[n]);
  }
}

// filter_segment's default mode over eight segments in 16-bit lanes: p
// holds places s0..s9, out gets s1..s8 of which only s4 and s5 can change.
void default_mode_lanes(const __m128i p[10], int qp, __m128i out[8]) {
  const __m128i zero = _mm_setzero_si128();
  auto times5 = [](__m128i v) { return _mm_add_epi16(_mm_slli_epi16(v, 2), v); };
  auto twice_less_five = [&](__m128i a, __m128i b, __m128i c, __m128i d) {  // 2 (a - d) - 5 (b - c)
    return _mm_sub_epi16(_mm_slli_epi16(_mm_sub_epi16(a, d), 1), times5(_mm_sub_epi16(b, c)));
  };
  const __m128i step = _mm_sub_epi16(p[4], p[5]);
  const __m128i h = _mm_srai_epi16(_mm_sub_epi16(step, _mm_srai_epi16(step, 15)), 1);  // step / 2, as C divides
  const __m128i a0 = twice_less_five(p[3], p[4], p[5], p[6]);
  const __m128i a1 = twice_less_five(p[1], p[2], p[3], p[4]);
  const __m128i a2 = twice_less_five(p[5], p[6], p[7], p[8]);
  const __m128i abs_a0 = abs16(a0);
  const __m128i diff = _mm_sub_epi16(abs_a0, _mm_min_epi16(abs16(a1), abs16(a2)));
  const __m128i d = _mm_srai_epi16(_mm_add_epi16(times5(diff), all16(32)), 6);
  const __m128i down = _mm_and_si128(_mm_cmpgt_epi16(h, zero), _mm_cmplt_epi16(a0, zero));
  const __m128i up = _mm_and_si128(_mm_cmplt_epi16(h, zero), _mm_cmpgt_epi16(a0, zero));
  const __m128i apply = _mm_and_si128(_mm_cmplt_epi16(abs_a0, all16(8 * qp)), _mm_cmpgt_epi16(d, zero));
  const __m128i dd = _mm_and_si128(apply, _mm_or_si128(_mm_and_si128(down, _mm_min_epi16(d, h)),
                                                       _mm_and_si128(up, _mm_max_epi16(_mm_sub_epi16(zero, d), h))));
  for (int n = 1; n <= 8; ++n) out[n - 1] = p[n];
  out[3] = _mm_sub_epi16(p[4], dd);
  out[4] = _mm_add_epi16(p[5], dd);
}

// Whether any of s1..s8 changed.
bool changed(const __m128i p[10], const __m128i out[8]) {
  __m128i any = _mm_setzero_si128();
  for (int n = 1; n <= 8; ++n) any = _mm_or_si128(any, _mm_xor_si128(p[n], out[n - 1]));
  return _mm_movemask_epi8(_mm_cmpeq_epi8(any, _mm_setzero_si128())) != 0xFFFF;
}

// Eight rows of sixteen bytes as the sixteen columns' 16-bit lanes (lane r
// from row r).
void columns_of(const __m128i r[8], __m128i col[16]) {
  __m128i a[8], b[4];
  for (int k = 0; k < 4; ++k) {  // byte pairs of rows 2k and 2k + 1
    a[k] = _mm_unpacklo_epi8(r[2 * k], r[2 * k + 1]);
    a[k + 4] = _mm_unpackhi_epi8(r[2 * k], r[2 * k + 1]);
  }
  for (int half = 0; half < 2; ++half) {  // columns 0..7, then 8..15
    const __m128i* ah = a + 4 * half;
    b[0] = _mm_unpacklo_epi16(ah[0], ah[1]);  // columns 0..3 of rows 0..3
    b[1] = _mm_unpackhi_epi16(ah[0], ah[1]);  // columns 4..7 of rows 0..3
    b[2] = _mm_unpacklo_epi16(ah[2], ah[3]);  // the same of rows 4..7
    b[3] = _mm_unpackhi_epi16(ah[2], ah[3]);
    const __m128i pairs[4] = {_mm_unpacklo_epi32(b[0], b[2]), _mm_unpackhi_epi32(b[0], b[2]),
                              _mm_unpacklo_epi32(b[1], b[3]), _mm_unpackhi_epi32(b[1], b[3])};
    for (int m = 0; m < 4; ++m) {  // each holds two whole columns
      col[8 * half + 2 * m] = _mm_unpacklo_epi8(pairs[m], _mm_setzero_si128());
      col[8 * half + 2 * m + 1] = _mm_unpackhi_epi8(pairs[m], _mm_setzero_si128());
    }
  }
}

// Whether the bytes `mask` picks are zero.
bool zero_where(__m128i v, __m128i mask) {
  return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(v, mask), _mm_setzero_si128())) == 0xFFFF;
}

// The inverse: eight columns' lanes stored as eight bytes from `at` of each row.
void store_columns(const __m128i col[8], std::uint8_t* const rows[8], int at) {
  __m128i t[4], v[4], w[4];
  for (int m = 0; m < 4; ++m) t[m] = _mm_packus_epi16(col[2 * m], col[2 * m + 1]);
  v[0] = _mm_unpacklo_epi8(t[0], t[1]);  // columns 0 and 2, row by row
  v[1] = _mm_unpackhi_epi8(t[0], t[1]);  // columns 1 and 3
  v[2] = _mm_unpacklo_epi8(t[2], t[3]);
  v[3] = _mm_unpackhi_epi8(t[2], t[3]);
  w[0] = _mm_unpacklo_epi8(v[0], v[1]);  // columns 0..3 of rows 0..3
  w[1] = _mm_unpackhi_epi8(v[0], v[1]);  // columns 0..3 of rows 4..7
  w[2] = _mm_unpacklo_epi8(v[2], v[3]);  // columns 4..7 of rows 0..3
  w[3] = _mm_unpackhi_epi8(v[2], v[3]);
  const __m128i two_rows[4] = {_mm_unpacklo_epi32(w[0], w[2]), _mm_unpackhi_epi32(w[0], w[2]),
                               _mm_unpacklo_epi32(w[1], w[3]), _mm_unpackhi_epi32(w[1], w[3])};
  for (int k = 0; k < 4; ++k) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(rows[2 * k] + at), two_rows[k]);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(rows[2 * k + 1] + at), _mm_srli_si128(two_rows[k], 8));
  }
}

// The flat pairs of s1..s8 in four rows, s1 of each at rows[r] + at.
int flat_pairs_across(std::uint8_t* const rows[4], int at) {
  int count = 0;
  for (int r = 0; r < 4; ++r)
    for (int n = at; n < at + 7; ++n) count += std::abs(rows[r][n] - rows[r][n + 1]) <= 1;
  return count;
}

// The sum of four 32-bit lanes.
int total_of(__m128i sums) {
  sums = _mm_add_epi32(sums, _mm_srli_si128(sums, 8));
  return _mm_cvtsi128_si32(_mm_add_epi32(sums, _mm_srli_si128(sums, 4)));
}

// The vertical block edges of eight rows, two strips of four with a
// decision each (rows[4..7] may repeat rows[0..3] for a lone strip). Both
// strips lie in one macroblock row (qp_row is a multiple of 8, a
// macroblock at least 8 rows high), so they share each edge's quantiser.
void filter_vertical_edges(std::uint8_t* const rows[8], bool lone, int w, int qp_row, int mb_shift,
                           const decoder_state& st) {
  const std::uint8_t* qscale = st.qscale + (qp_row >> mb_shift) * MAX_MB_COLS;
  for (int x = 8; x + 4 < w; x += 8) {  // s0 and s9 must lie inside the plane
    const int qp = qscale[x >> mb_shift];
    if (x + 8 > w) {  // the sixteen bytes read below would pass the row's end
      for (int strip = 0; strip < (lone ? 4 : 8); strip += 4) {
        const bool dc = flat_pairs_across(rows + strip, x - 4) >= 16;
        for (int r = strip; r < strip + 4; ++r) filter_segment(rows[r] + x - 4, 1, dc, qp);
      }
      continue;
    }
    // A segment of one value is left as it is by either mode: flat areas
    // (most of many pictures) take no filtering.
    __m128i r[8], steps = _mm_setzero_si128();
    for (int k = 0; k < 8; ++k) {
      r[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k] + x - 8));
      steps = _mm_or_si128(steps, _mm_xor_si128(r[k], _mm_srli_si128(r[k], 1)));
    }
    if (zero_where(steps, _mm_set_epi8(0, 0, 0, 0, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 0, 0))) continue;
    __m128i col[16], out[8], other[8];
    columns_of(r, col);
    const __m128i* p = col + 3;  // s0 is column 3
    // Each strip's total in the first lane of its half, then spread over the half.
    const __m128i pair_sums = _mm_madd_epi16(flat_pairs_negated(p), all16(-1));
    const __m128i totals = _mm_add_epi32(pair_sums, _mm_srli_si128(pair_sums, 4));
    const __m128i dc = _mm_shuffle_epi32(_mm_cmpgt_epi32(totals, _mm_set1_epi32(15)), _MM_SHUFFLE(2, 2, 0, 0));
    const int dc_lanes = _mm_movemask_epi8(dc);
    if (dc_lanes == 0xFFFF) {
      dc_offset_lanes(p, qp, out);
    } else {
      default_mode_lanes(p, qp, out);
      if (dc_lanes) {
        dc_offset_lanes(p, qp, other);
        for (int n = 0; n < 8; ++n) out[n] = pick(dc, other[n], out[n]);
      }
    }
    if (changed(p, out)) store_columns(out, rows, x - 4);
  }
}

// The horizontal edge at `edge` (rows edge - 5 .. edge + 4 exist).
void filter_horizontal_edge(std::uint8_t* plane, int pitch, int w, int edge, int qp_row, int mb_shift,
                            const decoder_state& st) {
  const std::uint8_t* qscale = st.qscale + (qp_row >> mb_shift) * MAX_MB_COLS;
  for (int x = 0; x + 8 <= w; x += 8) {
    std::uint8_t* s = plane + (edge - 4) * pitch + x;  // s1 of eight columns
    __m128i bytes[10], steps = _mm_setzero_si128();
    for (int n = 0; n < 10; ++n) {
      bytes[n] = eight_bytes(s + (n - 1) * pitch);
      steps = _mm_or_si128(steps, _mm_xor_si128(bytes[n], bytes[0]));
    }
    if (zero_where(steps, _mm_set_epi32(0, 0, -1, -1))) continue;  // columns of one value each
    __m128i p[10], out[8];
    for (int n = 0; n < 10; ++n) p[n] = _mm_unpacklo_epi8(bytes[n], _mm_setzero_si128());
    const int qp = qscale[x >> mb_shift];
    const bool dc = total_of(_mm_madd_epi16(flat_pairs_negated(p), all16(-1))) >= 33;
    if (dc) {
      dc_offset_lanes(p, qp, out);
    } else {
      default_mode_lanes(p, qp, out);
    }
    // The default mode changes only the rows on either side of the edge.
    const int first = dc ? 1 : 4, last = dc ? 8 : 5;
    for (int n = first; n <= last; ++n)
      _mm_storel_epi64(reinterpret_cast<__m128i*>(s + (n - 1) * pitch), _mm_packus_epi16(out[n - 1], out[n - 1]));
  }
}

}  // namespace

void deblock_plane(const std::uint8_t* src, int src_pitch, std::uint8_t* dst, int w, int h, bool vertical,
                   bool horizontal, int mb_shift, const decoder_state& st) {
  // Rows below the last whole strip of four are copied unfiltered.
  const int filtered_rows = h / 4 * 4;
  auto copy_rows = [&](int from, int to) {
    for (int y = from; y < to; ++y) std::memcpy(dst + y * w, src + y * src_pitch, static_cast<std::size_t>(w));
  };
  for (int row = 0; row < filtered_rows; row += 8) {
    const bool lone = row + 8 > filtered_rows;  // one strip of four rows left
    copy_rows(row, row + (lone ? 4 : 8));
    if (vertical && w > 8) {
      std::uint8_t* rows[8];
      for (int r = 0; r < 8; ++r) rows[r] = dst + (row + (lone ? r % 4 : r)) * w;
      filter_vertical_edges(rows, lone, w, row, mb_shift, st);
    }
    // The edge at `row` once the strip below it (row + 4 on) is filtered.
    if (horizontal && !lone && row >= 8) filter_horizontal_edge(dst, w, w, row, row + 4, mb_shift, st);
  }
  copy_rows(filtered_rows, h);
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
