#include "mpa_synth.h"

#include <cmath>
#include <cstring>

#include <immintrin.h>

// The DCT's helpers take and return eight-float vectors only where they
// are inlined into the code built for AVX2, so the note that such values
// would pass differently between functions built without it does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace mpa_detail {
namespace {

// The standard's synthesis window D[0..256] in units of 2^-16; the other
// half follows by symmetry (negated except at multiples of 64).
const int32_t WINDOW_HALF[257] = {
    0,      -1,     -1,     -1,     -1,     -1,     -1,     -2,     -2,     -2,     -2,     -3,     -3,     -4,
    -4,     -5,     -5,     -6,     -7,     -7,     -8,     -9,     -10,    -11,    -13,    -14,    -16,    -17,
    -19,    -21,    -24,    -26,    -29,    -31,    -35,    -38,    -41,    -45,    -49,    -53,    -58,    -63,
    -68,    -73,    -79,    -85,    -91,    -97,    -104,   -111,   -117,   -125,   -132,   -139,   -147,   -154,
    -161,   -169,   -176,   -183,   -190,   -196,   -202,   -208,   213,    218,    222,    225,    227,    228,
    228,    227,    224,    221,    215,    208,    200,    189,    177,    163,    146,    127,    106,    83,
    57,     29,     -2,     -36,    -72,    -111,   -153,   -197,   -244,   -294,   -347,   -401,   -459,   -519,
    -581,   -645,   -711,   -779,   -848,   -919,   -991,   -1064,  -1137,  -1210,  -1283,  -1356,  -1428,  -1498,
    -1567,  -1634,  -1698,  -1759,  -1817,  -1870,  -1919,  -1962,  -2001,  -2032,  -2057,  -2075,  -2085,  -2087,
    -2080,  -2063,  2037,   2000,   1952,   1893,   1822,   1739,   1644,   1535,   1414,   1280,   1131,   970,
    794,    605,    402,    185,    -45,    -288,   -545,   -814,   -1095,  -1388,  -1692,  -2006,  -2330,  -2663,
    -3004,  -3351,  -3705,  -4063,  -4425,  -4788,  -5153,  -5517,  -5879,  -6237,  -6589,  -6935,  -7271,  -7597,
    -7910,  -8209,  -8491,  -8755,  -8998,  -9219,  -9416,  -9585,  -9727,  -9838,  -9916,  -9959,  -9966,  -9935,
    -9863,  -9750,  -9592,  -9389,  -9139,  -8840,  -8492,  -8092,  -7640,  -7134,  6574,   5959,   5288,   4561,
    3776,   2935,   2037,   1082,   70,     -998,   -2122,  -3300,  -4533,  -5818,  -7154,  -8540,  -9975,  -11455,
    -12980, -14548, -16155, -17799, -19478, -21189, -22929, -24694, -26482, -28289, -30112, -31947, -33791, -35640,
    -37489, -39336, -41176, -43006, -44821, -46617, -48390, -50137, -51853, -53534, -55178, -56778, -58333, -59838,
    -61289, -62684, -64019, -65290, -66494, -67629, -68692, -69679, -70590, -71420, -72169, -72835, -73415, -73908,
    -74313, -74630, -74856, -74992, 75038,
};

double window_value(int n) {
  if (n <= 256) return WINDOW_HALF[n] / 65536.0;
  int i = 512 - n;
  return (i % 64 != 0 ? -WINDOW_HALF[i] : WINDOW_HALF[i]) / 65536.0;
}

struct synth_tables {
  // Butterfly factors 1 / (2 cos((2k + 1) pi / 2N)) of the fast DCT, for
  // N = 32, 16, 8, 4, 2 one after another (16 + 8 + 4 + 2 + 1 values).
  float dct[31];
  // The standard's synthesis window D, in the order the output step reads it.
  alignas(64) float window[512];
};

synth_tables make_tables() {
  synth_tables t{};
  int pos = 0;
  for (int n = 32; n >= 2; n /= 2)
    for (int k = 0; k < n / 2; ++k) t.dct[pos++] = float(0.5 / std::cos((2 * k + 1) * M_PI / (2.0 * n)));
  for (int n = 0; n < 512; ++n) t.window[n] = float(window_value(n));
  return t;
}

const synth_tables& tables() {
  static const synth_tables t = make_tables();
  return t;
}

// The DCT works on vectors of four values (one block) or of eight (two
// blocks side by side, a group of four from each): the same steps, each
// shuffle within the groups of four.
using float4 = float __attribute__((vector_size(16)));
using float8 = float __attribute__((vector_size(32)));

template <class V>
constexpr bool TWO_BLOCKS = sizeof(V) == 32;

// Lane i of a group's shuffle pattern (0-3 from the first vector, 4-7 from
// the second) for group g of two-block vectors.
template <int I, int G>
constexpr int LANE = I < 4 ? 4 * G + I : 8 + 4 * G + (I - 4);

// The same shuffle in every group of four.
template <int I0, int I1, int I2, int I3, class V>
[[gnu::always_inline]] inline V shuffle4(V a, V b) {
  if constexpr (TWO_BLOCKS<V>)
    return __builtin_shufflevector(a, b, LANE<I0, 0>, LANE<I1, 0>, LANE<I2, 0>, LANE<I3, 0>, LANE<I0, 1>, LANE<I1, 1>,
                                   LANE<I2, 1>, LANE<I3, 1>);
  else
    return __builtin_shufflevector(a, b, I0, I1, I2, I3);
}

template <class V>
[[gnu::always_inline]] inline V reversed(V v) {
  return shuffle4<3, 2, 1, 0>(v, v);
}

// [a1, a2, a3, b0] in each group (b zero: [a1, a2, a3, 0]).
template <class V>
[[gnu::always_inline]] inline V shifted_down(V a, V b = V{}) {
  return shuffle4<1, 2, 3, 4>(a, b);
}

// Four factors, in every group.
template <class V>
[[gnu::always_inline]] inline V factors4(const float* f) {
  float4 v;
  std::memcpy(&v, f, sizeof v);
  if constexpr (TWO_BLOCKS<V>)
    return __builtin_shufflevector(v, v, 0, 1, 2, 3, 0, 1, 2, 3);
  else
    return v;
}

// One mirrored pair of a halving step of the DCT: x gets the sums
// x + reversed(y), y the differences times the step's factors.
template <class V>
[[gnu::always_inline]] inline void halve(V& x, V& y, const float* factors) {
  const V r = reversed(y);
  const V sums = x + r;
  y = (x - r) * factors4<V>(factors);
  x = sums;
}

// The blocks of four and of two values that fit one group: both halving
// steps, and the recombination of the block of four (blocks of two need
// none): [p0 .. p3] becomes [y0, y2 + y3, y1, y3].
template <class V>
[[gnu::always_inline]] inline void small_blocks(V& v, V f4, V f2) {
  V r = reversed(v);
  const V s4 = v + r, d4 = (v - r) * f4;  // [p0 + p3, p1 + p2, ..], [(p0 - p3) c0, (p1 - p2) c1, ..]
  v = shuffle4<0, 1, 4, 5>(s4, d4);
  r = shuffle4<1, 0, 3, 2>(v, v);
  const V sums = v + r, diffs = (r - v) * f2;
  v = shuffle4<0, 5, 2, 7>(sums, diffs);               // [s0, d1, s2, d3]
  const V hi = shuffle4<2, 3, 4, 4>(v, V{});           // its upper half moved down
  v = shuffle4<0, 4, 1, 5>(v, hi + shifted_down(hi));  // [y0, y2 + y3, y1, y3]
}

// The recombinations: a block's halves hold the DCTs of the sums (ya) and
// of the differences (yb); the block becomes ya[i] interleaved with
// yb[i] + yb[i + 1] (0 past the end). `next` is the vector after yb's
// (zero at the end of the block).
template <class V>
[[gnu::always_inline]] inline void join_pair(V& a, V& b, V ya, V yb, V next) {
  const V sums = yb + shifted_down(yb, next);
  a = shuffle4<0, 4, 1, 5>(ya, sums);
  b = shuffle4<2, 6, 3, 7>(ya, sums);
}

// out[m] = sum in[k] cos(pi m (2k + 1) / 64), by halving (Lee's method):
// five halving steps down to single values, then four recombinations, on
// the 32 values held in eight registers. The halving steps leave the
// blocks' vectors in the order x0, x1, x3, x2, x7, x6, x4, x5.
template <class V>
[[gnu::always_inline]] inline void dct32(const V* in, V* y) {
  const float* f = tables().dct;
  V x0 = in[0], x1 = in[1], x2 = in[2], x3 = in[3], x4 = in[4], x5 = in[5], x6 = in[6], x7 = in[7];
  halve(x0, x7, f);  // N = 32
  halve(x1, x6, f + 4);
  halve(x2, x5, f + 8);
  halve(x3, x4, f + 12);
  halve(x0, x3, f + 16);  // N = 16
  halve(x1, x2, f + 20);
  halve(x7, x4, f + 16);
  halve(x6, x5, f + 20);
  halve(x0, x1, f + 24);  // N = 8
  halve(x3, x2, f + 24);
  halve(x7, x6, f + 24);
  halve(x4, x5, f + 24);
  const float f4s[4] = {f[28], f[29], 0.0f, 0.0f}, f2s[4] = {f[30], f[30], f[30], f[30]};
  const V f4 = factors4<V>(f4s), f2 = factors4<V>(f2s), zero = V{};
  small_blocks(x0, f4, f2);
  small_blocks(x1, f4, f2);
  small_blocks(x2, f4, f2);
  small_blocks(x3, f4, f2);
  small_blocks(x4, f4, f2);
  small_blocks(x5, f4, f2);
  small_blocks(x6, f4, f2);
  small_blocks(x7, f4, f2);
  join_pair(x0, x1, x0, x1, zero);  // blocks of 8
  join_pair(x3, x2, x3, x2, zero);
  join_pair(x7, x6, x7, x6, zero);
  join_pair(x4, x5, x4, x5, zero);
  V a0, a1, a2, a3;  // blocks of 16
  join_pair(a0, a1, x0, x3, x2);
  join_pair(a2, a3, x1, x2, zero);
  x0 = a0, x1 = a1, x3 = a2, x2 = a3;
  join_pair(a0, a1, x7, x4, x5);
  join_pair(a2, a3, x6, x5, zero);
  x7 = a0, x6 = a1, x4 = a2, x5 = a3;
  join_pair(y[0], y[1], x0, x7, x6);  // the whole block
  join_pair(y[2], y[3], x1, x6, x4);
  join_pair(y[4], y[5], x3, x4, x5);
  join_pair(y[6], y[7], x2, x5, zero);
}

[[gnu::always_inline]] inline void load_block(const float* in, float4* x) { std::memcpy(x, in, 8 * sizeof(float4)); }

// Two blocks side by side: group q of each in vector q.
[[gnu::always_inline]] inline void load_blocks(const float* a, const float* b, float8* x) {
  float4 lo[8], hi[8];
  load_block(a, lo);
  load_block(b, hi);
  for (int q = 0; q < 8; ++q) x[q] = __builtin_shufflevector(lo[q], hi[q], 0, 1, 2, 3, 4, 5, 6, 7);
}

[[gnu::always_inline]] inline void split_blocks(const float8* y, float4* a, float4* b) {
  for (int q = 0; q < 8; ++q) {
    a[q] = __builtin_shufflevector(y[q], y[q], 0, 1, 2, 3);
    b[q] = __builtin_shufflevector(y[q], y[q], 4, 5, 6, 7);
  }
}

// The standard's 64-value matrixing vector V from the 32-point DCT Y in
// y: V[i] = Y[16 + i] (i < 16), 0 (16), -Y[48 - i] (17 ... 48), -Y[i - 48]
// (49 ... 63).
[[gnu::always_inline]] inline void expand(const float4* y, float* v) {
  for (int q = 0; q < 8; ++q) {
    const float4 r = -reversed(y[7 - q]);
    std::memcpy(v + 17 + 4 * q, &r, sizeof r);
  }
  for (int q = 0; q < 4; ++q) {
    const float4 n = -y[q];
    std::memcpy(v + 4 * q, &y[4 + q], sizeof n);
    std::memcpy(v + 48 + 4 * q, &n, sizeof n);
  }
  v[16] = 0.0f;
}

// Saturated and truncated toward zero, four sums at a time: the sums are
// clamped while still doubles, so that no conversion overflows.
inline __m128i pcm4(__m128d a, __m128d b) {
  const __m128d top = _mm_set1_pd(32767.0), bottom = _mm_set1_pd(-32768.0);
  a = _mm_min_pd(_mm_max_pd(a, bottom), top);
  b = _mm_min_pd(_mm_max_pd(b, bottom), top);
  return _mm_unpacklo_epi64(_mm_cvttpd_epi32(a), _mm_cvttpd_epi32(b));
}

// Eight samples `stride` apart, taken straight from the register (reading
// them back from memory right after a wide store would stall).
inline void store_strided(__m128i v, int16_t* out, int stride) {
  out[0] = int16_t(_mm_extract_epi16(v, 0));
  out[stride] = int16_t(_mm_extract_epi16(v, 1));
  out[2 * stride] = int16_t(_mm_extract_epi16(v, 2));
  out[3 * stride] = int16_t(_mm_extract_epi16(v, 3));
  out[4 * stride] = int16_t(_mm_extract_epi16(v, 4));
  out[5 * stride] = int16_t(_mm_extract_epi16(v, 5));
  out[6 * stride] = int16_t(_mm_extract_epi16(v, 6));
  out[7 * stride] = int16_t(_mm_extract_epi16(v, 7));
}

void store_pcm_sse2(const double* sum, int16_t* out, int stride) {
  for (int q = 0; q < 4; ++q) {
    const __m128i lo = pcm4(_mm_loadu_pd(sum + 8 * q), _mm_loadu_pd(sum + 8 * q + 2));
    const __m128i hi = pcm4(_mm_loadu_pd(sum + 8 * q + 4), _mm_loadu_pd(sum + 8 * q + 6));
    const __m128i pcm = _mm_packs_epi32(lo, hi);
    if (stride == 1)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8 * q), pcm);
    else
      store_strided(pcm, out + 8 * q * stride, stride);
  }
}

// The same with the sums read as they were stored, four at a time.
__attribute__((target("avx2"))) inline void store_pcm_avx2(const double* sum, int16_t* out, int stride) {
  const __m256d top = _mm256_set1_pd(32767.0), bottom = _mm256_set1_pd(-32768.0);
  for (int q = 0; q < 4; ++q) {
    const __m256d a = _mm256_min_pd(_mm256_max_pd(_mm256_loadu_pd(sum + 8 * q), bottom), top);
    const __m256d b = _mm256_min_pd(_mm256_max_pd(_mm256_loadu_pd(sum + 8 * q + 4), bottom), top);
    const __m128i pcm = _mm_packs_epi32(_mm256_cvttpd_epi32(a), _mm256_cvttpd_epi32(b));
    if (stride == 1)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8 * q), pcm);
    else
      store_strided(pcm, out + 8 * q * stride, stride);
  }
}

}  // namespace

void synth_dct32(const float* in, float* out) {
  float4 x[8], y[8];
  load_block(in, x);
  dct32(x, y);
  std::memcpy(out, y, sizeof y);
}

int16_t synth_to_pcm(double sum) {
  if (sum > 32767.0) return 32767;
  if (sum < -32768.0) return -32768;
  return int16_t(sum);  // truncation toward zero
}

void synth_reset(synth_channel& ch) {
  std::memset(ch.ring, 0, sizeof ch.ring);
  ch.offset = 0;
}

// The window sums of one block: out[j] sums, over the 16 stored blocks a
// (newest first), the window times V[j] of the even blocks and V[32 + j]
// of the odd ones; products in single precision, sums in double, each
// accumulator a register of its own.
void window_sums_sse2(const synth_channel& ch, const float* window, double* out) {
  for (int half = 0; half < 32; half += 16) {
    __m128d s0 = _mm_setzero_pd(), s1 = s0, s2 = s0, s3 = s0, s4 = s0, s5 = s0, s6 = s0, s7 = s0;
    for (int a = 0; a < 16; ++a) {
      const float* v = ch.ring[(ch.offset + a) & 15] + 32 * (a & 1) + half;
      const float* w = window + 64 * (a >> 1) + 32 * (a & 1) + half;
      const __m128 p0 = _mm_mul_ps(_mm_loadu_ps(v), _mm_loadu_ps(w));
      const __m128 p1 = _mm_mul_ps(_mm_loadu_ps(v + 4), _mm_loadu_ps(w + 4));
      const __m128 p2 = _mm_mul_ps(_mm_loadu_ps(v + 8), _mm_loadu_ps(w + 8));
      const __m128 p3 = _mm_mul_ps(_mm_loadu_ps(v + 12), _mm_loadu_ps(w + 12));
      s0 = _mm_add_pd(s0, _mm_cvtps_pd(p0));
      s1 = _mm_add_pd(s1, _mm_cvtps_pd(_mm_movehl_ps(p0, p0)));
      s2 = _mm_add_pd(s2, _mm_cvtps_pd(p1));
      s3 = _mm_add_pd(s3, _mm_cvtps_pd(_mm_movehl_ps(p1, p1)));
      s4 = _mm_add_pd(s4, _mm_cvtps_pd(p2));
      s5 = _mm_add_pd(s5, _mm_cvtps_pd(_mm_movehl_ps(p2, p2)));
      s6 = _mm_add_pd(s6, _mm_cvtps_pd(p3));
      s7 = _mm_add_pd(s7, _mm_cvtps_pd(_mm_movehl_ps(p3, p3)));
    }
    // Stored one by one: gathering them in an array first would move the
    // sums out of registers for the whole loop.
    double* o = out + half;
    _mm_storeu_pd(o, s0);
    _mm_storeu_pd(o + 2, s1);
    _mm_storeu_pd(o + 4, s2);
    _mm_storeu_pd(o + 6, s3);
    _mm_storeu_pd(o + 8, s4);
    _mm_storeu_pd(o + 10, s5);
    _mm_storeu_pd(o + 12, s6);
    _mm_storeu_pd(o + 14, s7);
  }
}

// The same sums eight products at a time, on processors with AVX2.
__attribute__((target("avx2"))) void window_sums_avx2(const synth_channel& ch, const float* window, double* out) {
  __m256d s0 = _mm256_setzero_pd(), s1 = s0, s2 = s0, s3 = s0, s4 = s0, s5 = s0, s6 = s0, s7 = s0;
  for (int a = 0; a < 16; ++a) {
    const float* v = ch.ring[(ch.offset + a) & 15] + 32 * (a & 1);
    const float* w = window + 64 * (a >> 1) + 32 * (a & 1);
    const __m256 p0 = _mm256_mul_ps(_mm256_loadu_ps(v), _mm256_loadu_ps(w));
    const __m256 p1 = _mm256_mul_ps(_mm256_loadu_ps(v + 8), _mm256_loadu_ps(w + 8));
    const __m256 p2 = _mm256_mul_ps(_mm256_loadu_ps(v + 16), _mm256_loadu_ps(w + 16));
    const __m256 p3 = _mm256_mul_ps(_mm256_loadu_ps(v + 24), _mm256_loadu_ps(w + 24));
    s0 = _mm256_add_pd(s0, _mm256_cvtps_pd(_mm256_castps256_ps128(p0)));
    s1 = _mm256_add_pd(s1, _mm256_cvtps_pd(_mm256_extractf128_ps(p0, 1)));
    s2 = _mm256_add_pd(s2, _mm256_cvtps_pd(_mm256_castps256_ps128(p1)));
    s3 = _mm256_add_pd(s3, _mm256_cvtps_pd(_mm256_extractf128_ps(p1, 1)));
    s4 = _mm256_add_pd(s4, _mm256_cvtps_pd(_mm256_castps256_ps128(p2)));
    s5 = _mm256_add_pd(s5, _mm256_cvtps_pd(_mm256_extractf128_ps(p2, 1)));
    s6 = _mm256_add_pd(s6, _mm256_cvtps_pd(_mm256_castps256_ps128(p3)));
    s7 = _mm256_add_pd(s7, _mm256_cvtps_pd(_mm256_extractf128_ps(p3, 1)));
  }
  _mm256_storeu_pd(out, s0);
  _mm256_storeu_pd(out + 4, s1);
  _mm256_storeu_pd(out + 8, s2);
  _mm256_storeu_pd(out + 12, s3);
  _mm256_storeu_pd(out + 16, s4);
  _mm256_storeu_pd(out + 20, s5);
  _mm256_storeu_pd(out + 24, s6);
  _mm256_storeu_pd(out + 28, s7);
}

namespace {

using window_sums_fn = void (*)(const synth_channel&, const float*, double*);
using store_pcm_fn = void (*)(const double*, int16_t*, int);

// One block's DCT output y into the ring, then its window sums into 32
// samples `stride` apart.
template <window_sums_fn SUMS, store_pcm_fn STORE>
[[gnu::always_inline]] inline void finish_block(synth_channel& ch, const float4* y, int16_t* pcm, int stride) {
  expand(y, ch.ring[ch.offset]);
  double sum[32];
  SUMS(ch, tables().window, sum);
  STORE(sum, pcm, stride);
  ch.offset = (ch.offset - 1) & 15;
}

// n blocks of one channel, `block_step` floats apart, each giving 32
// samples `stride` apart from pcm on, `pcm_step` samples after the last
// block's. With PAIRS the DCTs run two blocks at a time.
template <window_sums_fn SUMS, store_pcm_fn STORE, bool PAIRS>
[[gnu::always_inline]] inline void synth_run(synth_channel& ch, const float* blocks, int n, int block_step,
                                             int16_t* pcm, int pcm_step, int stride) {
  int b = 0;
  if constexpr (PAIRS) {
    for (; b + 2 <= n; b += 2, blocks += 2 * block_step, pcm += 2 * pcm_step) {
      float8 x[8], y[8];
      load_blocks(blocks, blocks + block_step, x);
      dct32(x, y);
      float4 first[8], second[8];
      split_blocks(y, first, second);
      finish_block<SUMS, STORE>(ch, first, pcm, stride);
      finish_block<SUMS, STORE>(ch, second, pcm + pcm_step, stride);
    }
  }
  for (; b < n; ++b, blocks += block_step, pcm += pcm_step) {
    float4 x[8], y[8];
    load_block(blocks, x);
    dct32(x, y);
    finish_block<SUMS, STORE>(ch, y, pcm, stride);
  }
}

}  // namespace

void synth_run_sse2(synth_channel& ch, const float* blocks, int n, int block_step, int16_t* pcm, int pcm_step,
                    int stride) {
  synth_run<window_sums_sse2, store_pcm_sse2, false>(ch, blocks, n, block_step, pcm, pcm_step, stride);
}

// The same operations, in the three-operand encoding, the DCTs of two
// blocks at a time and the window sums eight products at a time.
__attribute__((target("avx2"))) void synth_run_avx2(synth_channel& ch, const float* blocks, int n, int block_step,
                                                    int16_t* pcm, int pcm_step, int stride) {
  synth_run<window_sums_avx2, store_pcm_avx2, true>(ch, blocks, n, block_step, pcm, pcm_step, stride);
}

namespace {

void run(synth_channel& ch, const float* blocks, int n, int block_step, int16_t* pcm, int pcm_step, int stride) {
  static const auto chosen = __builtin_cpu_supports("avx2") ? synth_run_avx2 : synth_run_sse2;
  chosen(ch, blocks, n, block_step, pcm, pcm_step, stride);
}

}  // namespace

void synth_block(synth_channel& ch, const float* subbands, int16_t* out, int stride) {
  run(ch, subbands, 1, 0, out, 0, stride);
}

void synth_mono(synth_channel& ch, const float (*blocks)[SUBBANDS], int16_t* pcm, int n) {
  run(ch, blocks[0], n, SUBBANDS, pcm, 32, 1);
}

// The channels are independent: each into a buffer of its own, then the
// two interleaved.
void synth_stereo(synth_channel* ch, const float (*left)[SUBBANDS], const float (*right)[SUBBANDS], int16_t* pcm,
                  int n) {
  alignas(16) int16_t mono[2][36 * 32];
  run(ch[0], left[0], n, SUBBANDS, mono[0], 32, 1);
  run(ch[1], right[0], n, SUBBANDS, mono[1], 32, 1);
  for (int i = 0; i < 32 * n; i += 8) {
    const __m128i l = _mm_load_si128(reinterpret_cast<const __m128i*>(mono[0] + i));
    const __m128i r = _mm_load_si128(reinterpret_cast<const __m128i*>(mono[1] + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pcm + 2 * i), _mm_unpacklo_epi16(l, r));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pcm + 2 * i + 8), _mm_unpackhi_epi16(l, r));
  }
}

}  // namespace mpa_detail
