#include "mpeg4_idct.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "mpeg4_simd.h"

namespace m4v {
namespace {

// cos(i * pi / 16) * sqrt(2) * 2^14, rounded; the DC weight is one less
// than 2^14 so that a flat block rounds like the rest.
constexpr int W1 = 22725, W2 = 21407, W3 = 19266, W4 = 16383, W5 = 12873, W6 = 8867, W7 = 4520;
constexpr int ROW_SHIFT = 11;
constexpr int COL_SHIFT = 20;
constexpr int ROW_ROUNDING = 1 << (ROW_SHIFT - 1);
// The column rounding rides on the DC term: W4 x (col[0] + 32).
constexpr int COL_ROUNDING = W4 * ((1 << (COL_SHIFT - 1)) / W4);
// The vector path's range for coefficients and row results: 32-bit sums of
// eight such products cannot overflow.
constexpr int FAST_MIN = -16384, FAST_MAX = 16383;

// A row with only its DC is the DC x 8 throughout, kept in 16 bits.
std::int16_t dc_row_value(std::int16_t dc) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(dc * 8)); }

// The even and odd halves of one 1-D transform of x[0], x[step], ...,
// x[7 * step]; 64-bit so that no input, however corrupt, overflows them.
template <typename T>
void butterfly_sums(const T* x, int step, std::int64_t rounding, std::int64_t a[4], std::int64_t b[4]) {
  const std::int64_t x0 = x[0], x1 = x[step], x2 = x[2 * step], x3 = x[3 * step];
  const std::int64_t x4 = x[4 * step], x5 = x[5 * step], x6 = x[6 * step], x7 = x[7 * step];
  a[0] = W4 * x0 + W2 * x2 + W4 * x4 + W6 * x6 + rounding;
  a[1] = W4 * x0 + W6 * x2 - W4 * x4 - W2 * x6 + rounding;
  a[2] = W4 * x0 - W6 * x2 - W4 * x4 + W2 * x6 + rounding;
  a[3] = W4 * x0 - W2 * x2 + W4 * x4 - W6 * x6 + rounding;
  b[0] = W1 * x1 + W3 * x3 + W5 * x5 + W7 * x7;
  b[1] = W3 * x1 - W7 * x3 - W1 * x5 - W5 * x7;
  b[2] = W5 * x1 - W1 * x3 + W7 * x5 + W3 * x7;
  b[3] = W7 * x1 - W5 * x3 + W3 * x5 - W1 * x7;
}

// Row pass results before they are cut to 16 bits.
void row_results(const std::int16_t* row, std::int64_t out[8]) {
  if (!(row[1] | row[2] | row[3] | row[4] | row[5] | row[6] | row[7])) {
    std::fill(out, out + 8, dc_row_value(row[0]));
    return;
  }
  std::int64_t a[4], b[4];
  butterfly_sums(row, 1, ROW_ROUNDING, a, b);
  for (int i = 0; i < 4; ++i) {
    out[i] = (a[i] + b[i]) >> ROW_SHIFT;
    out[7 - i] = (a[i] - b[i]) >> ROW_SHIFT;
  }
}

// The transform of a block with only its DC: row 0 is the DC x 8, the other
// rows are zero, and every column then yields the same value.
std::int16_t dc_only_value(std::int16_t dc) {
  return static_cast<std::int16_t>((W4 * std::int64_t{dc_row_value(dc)} + COL_ROUNDING) >> COL_SHIFT);
}

std::uint8_t clip_pixel(std::int64_t v) { return static_cast<std::uint8_t>(std::clamp<std::int64_t>(v, 0, 255)); }

// The reference transform: every block, any coefficient values.
template <bool add>
void idct_scalar(std::int16_t block[64], std::uint8_t* dst, std::ptrdiff_t pitch) {
  for (int r = 0; r < 8; ++r) {
    std::int64_t out[8];
    row_results(block + 8 * r, out);
    for (int i = 0; i < 8; ++i) block[8 * r + i] = static_cast<std::int16_t>(out[i]);
  }
  for (int c = 0; c < 8; ++c) {
    std::int64_t a[4], b[4];
    butterfly_sums(block + c, 8, COL_ROUNDING, a, b);
    for (int i = 0; i < 4; ++i) {
      std::uint8_t& top = dst[i * pitch + c];
      std::uint8_t& bottom = dst[(7 - i) * pitch + c];
      const std::int64_t t = (a[i] + b[i]) >> COL_SHIFT, u = (a[i] - b[i]) >> COL_SHIFT;
      top = clip_pixel(add ? top + t : t);
      bottom = clip_pixel(add ? bottom + u : u);
    }
  }
}

#if defined(__SSE2__)
// ---- vector transform ----------------------------------------------------
// Each pass works on eight 1-D transforms at once, one per 16-bit lane:
// v[k] holds input k of every transform. The products are summed in 32 bits
// through pmaddwd on interleaved pairs (x0, x2), (x4, x6), (x1, x3), (x5, x7).

[[gnu::always_inline]] inline __m128i pair(int a, int b) {
  return _mm_set1_epi32(static_cast<int>((static_cast<std::uint32_t>(b) << 16) | static_cast<std::uint16_t>(a)));
}

[[gnu::always_inline]] inline void transpose(__m128i v[8]) {
  const __m128i t0 = _mm_unpacklo_epi16(v[0], v[1]), t1 = _mm_unpackhi_epi16(v[0], v[1]);
  const __m128i t2 = _mm_unpacklo_epi16(v[2], v[3]), t3 = _mm_unpackhi_epi16(v[2], v[3]);
  const __m128i t4 = _mm_unpacklo_epi16(v[4], v[5]), t5 = _mm_unpackhi_epi16(v[4], v[5]);
  const __m128i t6 = _mm_unpacklo_epi16(v[6], v[7]), t7 = _mm_unpackhi_epi16(v[6], v[7]);
  const __m128i u0 = _mm_unpacklo_epi32(t0, t2), u1 = _mm_unpackhi_epi32(t0, t2);
  const __m128i u2 = _mm_unpacklo_epi32(t1, t3), u3 = _mm_unpackhi_epi32(t1, t3);
  const __m128i u4 = _mm_unpacklo_epi32(t4, t6), u5 = _mm_unpackhi_epi32(t4, t6);
  const __m128i u6 = _mm_unpacklo_epi32(t5, t7), u7 = _mm_unpackhi_epi32(t5, t7);
  v[0] = _mm_unpacklo_epi64(u0, u4);
  v[1] = _mm_unpackhi_epi64(u0, u4);
  v[2] = _mm_unpacklo_epi64(u1, u5);
  v[3] = _mm_unpackhi_epi64(u1, u5);
  v[4] = _mm_unpacklo_epi64(u2, u6);
  v[5] = _mm_unpackhi_epi64(u2, u6);
  v[6] = _mm_unpacklo_epi64(u3, u7);
  v[7] = _mm_unpackhi_epi64(u3, u7);
}

// The weights of each pair: a[i] sums (x0, x2) and (x4, x6), b[i] sums
// (x1, x3) and (x5, x7); output i is a[i] + b[i], output 7 - i a[i] - b[i].
constexpr int EVEN_WEIGHTS[4][4] = {{W4, W2, W4, W6}, {W4, W6, -W4, -W2}, {W4, -W6, -W4, W2}, {W4, -W2, W4, -W6}};
constexpr int ODD_WEIGHTS[4][4] = {{W1, W3, W5, W7}, {W3, -W7, -W1, -W5}, {W5, -W1, W7, W3}, {W7, -W5, W3, -W1}};

// The 32-bit sum of two interleaved pairs with their weights.
[[gnu::always_inline]] inline __m128i weighted(__m128i p, __m128i q, const int w[4]) {
  return _mm_add_epi32(_mm_madd_epi16(p, pair(w[0], w[1])), _mm_madd_epi16(q, pair(w[2], w[3])));
}

// One pass over v in place; results are saturated to 16 bits. Each pair of
// outputs is finished before the next starts, so that the work fits in the
// sixteen vector registers.
template <int shift>
[[gnu::always_inline]] inline void vector_pass(__m128i v[8], int rounding_value) {
  const __m128i rounding = _mm_set1_epi32(rounding_value);
  const __m128i p02[2] = {_mm_unpacklo_epi16(v[0], v[2]), _mm_unpackhi_epi16(v[0], v[2])};
  const __m128i p46[2] = {_mm_unpacklo_epi16(v[4], v[6]), _mm_unpackhi_epi16(v[4], v[6])};
  const __m128i p13[2] = {_mm_unpacklo_epi16(v[1], v[3]), _mm_unpackhi_epi16(v[1], v[3])};
  const __m128i p57[2] = {_mm_unpacklo_epi16(v[5], v[7]), _mm_unpackhi_epi16(v[5], v[7])};
  for (int i = 0; i < 4; ++i) {
    __m128i sum[2], difference[2];
    for (int h = 0; h < 2; ++h) {
      const __m128i a = _mm_add_epi32(weighted(p02[h], p46[h], EVEN_WEIGHTS[i]), rounding);
      const __m128i b = weighted(p13[h], p57[h], ODD_WEIGHTS[i]);
      sum[h] = _mm_srai_epi32(_mm_add_epi32(a, b), shift);
      difference[h] = _mm_srai_epi32(_mm_sub_epi32(a, b), shift);
    }
    v[i] = _mm_packs_epi32(sum[0], sum[1]);
    v[7 - i] = _mm_packs_epi32(difference[0], difference[1]);
  }
}

// Bits set outside the fast range in any lane of v: x ^ (x >> 15) folds
// negative values onto 0..32767, and the range is that below 2^14.
[[gnu::always_inline]] inline __m128i out_of_range_bits(const __m128i v[8]) {
  __m128i acc = _mm_setzero_si128();
  for (int i = 0; i < 8; ++i) acc = _mm_or_si128(acc, _mm_xor_si128(v[i], _mm_srai_epi16(v[i], 15)));
  return _mm_and_si128(acc, _mm_set1_epi16(static_cast<short>(0xC000)));
}
[[gnu::always_inline]] inline bool in_fast_range(const __m128i v[8]) {
  return _mm_movemask_epi8(_mm_cmpeq_epi8(out_of_range_bits(v), _mm_setzero_si128())) == 0xFFFF;
}

// The row pass on the transposed block (lane r = row r); false when a row
// result leaves the fast range.
[[gnu::always_inline]] inline bool vector_rows(__m128i v[8]) {
  __m128i ac = v[1];
  for (int i = 2; i < 8; ++i) ac = _mm_or_si128(ac, v[i]);
  const __m128i dc_only = _mm_cmpeq_epi16(ac, _mm_setzero_si128());
  const __m128i dc = _mm_slli_epi16(v[0], 3);
  vector_pass<ROW_SHIFT>(v, ROW_ROUNDING);
  for (int i = 0; i < 8; ++i) v[i] = _mm_or_si128(_mm_and_si128(dc_only, dc), _mm_andnot_si128(dc_only, v[i]));
  return in_fast_range(v);
}

// The whole transform into v (row r of the result in v[r]); false, with the
// block untouched, when the block needs the scalar transform.
// The whole transform of v in place (row r of the result in v[r]); false,
// with v meaningless, when the block needs the scalar transform.
[[gnu::always_inline]] inline bool idct_vector(__m128i v[8]) {
  if (!in_fast_range(v)) return false;
  transpose(v);
  if (!vector_rows(v)) return false;
  transpose(v);
  vector_pass<COL_SHIFT>(v, COL_ROUNDING);
  return true;
}

// Whether the block's only non-zero coefficient is the DC.
[[gnu::always_inline]] inline bool dc_only(const __m128i v[8]) {
  __m128i ac = _mm_andnot_si128(_mm_cvtsi32_si128(0xFFFF), v[0]);
  for (int i = 1; i < 8; ++i) ac = _mm_or_si128(ac, v[i]);
  return _mm_movemask_epi8(_mm_cmpeq_epi8(ac, _mm_setzero_si128())) == 0xFFFF;
}

[[gnu::always_inline]] inline void store_rows(std::uint8_t* dst, std::ptrdiff_t pitch, __m128i two_rows) {
  _mm_storel_epi64(reinterpret_cast<__m128i*>(dst), two_rows);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + pitch), _mm_srli_si128(two_rows, 8));
}

[[gnu::always_inline]] inline __m128i load_pixels(const std::uint8_t* src) {
  return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(src)), _mm_setzero_si128());
}

// Writes (or adds to) the eight pixel rows from the 16-bit rows v[r].
template <bool add>
[[gnu::always_inline]] inline void output_rows(const __m128i v[8], std::uint8_t* dst, std::ptrdiff_t pitch) {
  for (int r = 0; r < 8; r += 2, dst += 2 * pitch) {
    __m128i top = v[r], bottom = v[r + 1];
    if (add) {
      top = _mm_adds_epi16(top, load_pixels(dst));
      bottom = _mm_adds_epi16(bottom, load_pixels(dst + pitch));
    }
    store_rows(dst, pitch, _mm_packus_epi16(top, bottom));
  }
}

template <bool add>
bool idct_sse2(const std::int16_t block[64], std::uint8_t* dst, std::ptrdiff_t pitch) {
  __m128i v[8];
  for (int r = 0; r < 8; ++r) v[r] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 8 * r));
  if (dc_only(v)) {
    // Flat blocks are common in intra pictures: one value throughout.
    const __m128i value = _mm_set1_epi16(dc_only_value(block[0]));
    const __m128i flat[8] = {value, value, value, value, value, value, value, value};
    output_rows<add>(flat, dst, pitch);
    return true;
  }
  if (!idct_vector(v)) return false;
  output_rows<add>(v, dst, pitch);
  return true;
}
#endif

std::atomic<std::uint64_t> g_fallbacks{0};

template <bool add>
void idct(std::int16_t block[64], std::uint8_t* dst, std::ptrdiff_t pitch) {
#if defined(__SSE2__)
  if (simd_level_in_use() >= simd_level::sse2) {
    if (idct_sse2<add>(block, dst, pitch)) return;
    g_fallbacks.fetch_add(1, std::memory_order_relaxed);
  }
#endif
  idct_scalar<add>(block, dst, pitch);
}

}  // namespace

void clear_block(std::int16_t block[64]) {
#if defined(__SSE2__)
  for (int i = 0; i < 64; i += 8) _mm_store_si128(reinterpret_cast<__m128i*>(block + i), _mm_setzero_si128());
#else
  std::fill_n(block, 64, std::int16_t{0});
#endif
}

void idct_put(std::int16_t block[64], std::uint8_t* dst, std::ptrdiff_t pitch) { idct<false>(block, dst, pitch); }
void idct_add(std::int16_t block[64], std::uint8_t* dst, std::ptrdiff_t pitch) { idct<true>(block, dst, pitch); }

std::uint64_t idct_fallback_count() { return g_fallbacks.load(std::memory_order_relaxed); }

bool idct_block_fits_vector_path(const std::int16_t block[64]) {
  if (std::all_of(block + 1, block + 64, [](std::int16_t v) { return v == 0; })) return true;  // the flat shortcut
  auto fits = [](std::int64_t v) { return v >= FAST_MIN && v <= FAST_MAX; };
  if (!std::all_of(block, block + 64, fits)) return false;
  for (int r = 0; r < 8; ++r) {
    std::int64_t out[8];
    row_results(block + 8 * r, out);
    if (!std::all_of(out, out + 8, fits)) return false;
  }
  return true;
}

}  // namespace m4v
