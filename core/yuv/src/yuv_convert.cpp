#include "yuv/yuv_convert.h"

#include <immintrin.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <mutex>
#include <vector>

namespace {

// ---- the tables ---------------------------------------------------------------------

// BT.601 studio-range weights (per unit of 0 .. 1 channels): the integer
// tables hold i / 255 x weight in 16.16 fixed point, truncated, so that the
// 0 .. 255 channels span the whole studio range (white is Y 235). The
// full-range float tables hold i x weight.
constexpr double W_RY = 65.481, W_GY = 128.553, W_BY = 24.966, W_RU = 37.797, W_GU = 74.203, W_112 = 112.0,
                 W_GV = 93.786, W_BV = 18.214;
constexpr float F_RY = 0.299f, F_GY = 0.587f, F_BY = 0.114f, F_RU = 0.1684f, F_GU = 0.3316f, F_GV = 0.4187f,
                F_BV = 0.0813f;

constexpr int int_entry(int i, double weight) { return static_cast<int>(i * weight * 65536.0 / 255.0); }

// Added before the integer conversion's shift: the results are rounded to
// the nearest level, not truncated (which would darken every picture by
// half a level).
constexpr int HALF = 1 << 15;

struct int_tables {
  int ry[256], gy[256], by[256], ru[256], gu[256], b112[256], gv[256], bv[256];
};
struct float_tables {
  float ry[256], gy[256], by[256], ru[256], gu[256], gv[256], bv[256];
};

int_tables g_int;
float_tables g_float;
std::once_flag g_int_once, g_float_once;

const int_tables& int_ready() {
  std::call_once(g_int_once, [] {
    for (int i = 0; i < 256; ++i) {
      g_int.ry[i] = int_entry(i, W_RY);
      g_int.gy[i] = int_entry(i, W_GY);
      g_int.by[i] = int_entry(i, W_BY);
      g_int.ru[i] = int_entry(i, W_RU);
      g_int.gu[i] = int_entry(i, W_GU);
      g_int.b112[i] = int_entry(i, W_112);
      g_int.gv[i] = int_entry(i, W_GV);
      g_int.bv[i] = int_entry(i, W_BV);
    }
  });
  return g_int;
}

const float_tables& float_ready() {
  std::call_once(g_float_once, [] {
    for (int i = 0; i < 256; ++i) {
      const float f = static_cast<float>(i);
      g_float.ry[i] = f * F_RY;
      g_float.gy[i] = f * F_GY;
      g_float.by[i] = f * F_BY;
      g_float.ru[i] = f * F_RU;
      g_float.gu[i] = f * F_GU;
      g_float.gv[i] = f * F_GV;
      g_float.bv[i] = f * F_BV;
    }
  });
  return g_float;
}

// The vector kernel computes the integer table entries instead of looking
// them up: entry i = whole x i + ((i x fraction) >> 16), where fraction is a
// 16-bit multiplier whose product's high half is the truncated remainder.
// The check below proves this for every entry of every table.
struct int_weight {
  int whole;
  unsigned fraction;
};

constexpr int_weight WI_RY{16828, 57265}, WI_GY{33038, 40960}, WI_BY{6416, 23582}, WI_RU{9713, 64040},
    WI_GU{19070, 30277}, WI_112{28784, 28785}, WI_GV{24103, 24232}, WI_BV{4681, 4548};

constexpr bool reproduces(int_weight w, double weight) {
  for (int i = 0; i < 256; ++i)
    if (w.whole * i + static_cast<int>((static_cast<unsigned>(i) * w.fraction) >> 16) != int_entry(i, weight))
      return false;
  return true;
}
static_assert(reproduces(WI_RY, W_RY) && reproduces(WI_GY, W_GY) && reproduces(WI_BY, W_BY) &&
                  reproduces(WI_RU, W_RU) && reproduces(WI_GU, W_GU) && reproduces(WI_112, W_112) &&
                  reproduces(WI_GV, W_GV) && reproduces(WI_BV, W_BV),
              "the vector kernel's weights give the integer tables");

unsigned char clamp_byte(int v) { return static_cast<unsigned char>(v < 0 ? 0 : v > 255 ? 255 : v); }

// Where red and blue sit in a 3-byte pixel.
struct byte_order {
  int r, b;
};
constexpr byte_order BGR{2, 0}, RGB{0, 2};

// ---- two rows, portable -------------------------------------------------------------------

// The integer conversion of columns [from, width) of two rows of blue,
// green, red bytes: Y of both rows and each 2 x 2 block's averaged U and V
// (chroma column x / 2), each rounded. from is even.
void int_rows_portable(const int_tables& t, const unsigned char* const rows[2], int from, int width,
                       int* const y_rows[2], int* u_out, int* v_out) {
  for (int x = from; x < width; x += 2) {
    int u_sum = 0, v_sum = 0;
    for (int r = 0; r < 2; ++r) {
      for (int dx = 0; dx < 2; ++dx) {
        const unsigned char* p = rows[r] + 3 * (x + dx);
        const int b = p[0], g = p[1], red = p[2];
        y_rows[r][x + dx] = (t.ry[red] + t.gy[g] + t.by[b] + 16 * 65536 + HALF) >> 16;
        u_sum += (t.b112[b] - t.gu[g] - t.ru[red] + 128 * 65536 + HALF) >> 16;
        v_sum += (t.b112[red] - t.gv[g] - t.bv[b] + 128 * 65536 + HALF) >> 16;
      }
    }
    u_out[x / 2] = (u_sum + 2) >> 2;
    v_out[x / 2] = (v_sum + 2) >> 2;
  }
}

struct yuv_sample {
  int y, u, v;
};

// The float conversion of one pixel. Every table entry is a multiple of
// 2^-27 below 256, so these double sums are exact: the truncation sees the
// exact sum of the entries.
yuv_sample float_pixel(const float_tables& t, const unsigned char* p, byte_order order) {
  const int b = p[order.b], g = p[1], r = p[order.r];
  yuv_sample s;
  s.y = static_cast<int>(static_cast<double>(t.ry[r]) + t.gy[g] + t.by[b]);
  s.u = static_cast<int>((b >> 1) - (static_cast<double>(t.ru[r]) + t.gu[g]) + 128.0);
  s.v = static_cast<int>((r >> 1) - static_cast<double>(t.gv[g]) - t.bv[b] + 128.0);
  return s;
}

// The float conversion of columns [from, width) of two rows: Y bytes of both
// rows and the blocks' U and V bytes, each the average of its four pixels'.
void float_rows_portable(const float_tables& t, const unsigned char* const rows[2], int from, int width,
                         unsigned char* const y_rows[2], unsigned char* u_out, unsigned char* v_out, byte_order order) {
  for (int x = from; x < width; x += 2) {
    const yuv_sample a = float_pixel(t, rows[0] + 3 * x, order), b = float_pixel(t, rows[0] + 3 * x + 3, order);
    const yuv_sample c = float_pixel(t, rows[1] + 3 * x, order), d = float_pixel(t, rows[1] + 3 * x + 3, order);
    y_rows[0][x] = clamp_byte(a.y);
    y_rows[0][x + 1] = clamp_byte(b.y);
    y_rows[1][x] = clamp_byte(c.y);
    y_rows[1][x + 1] = clamp_byte(d.y);
    u_out[x / 2] = clamp_byte((a.u + b.u + c.u + d.u) / 4);
    v_out[x / 2] = clamp_byte((a.v + b.v + c.v + d.v) / 4);
  }
}

// ---- two rows, AVX2 ---------------------------------------------------------------------

// Shuffles that pick one channel of 8 pixels (24 bytes) out of two 16-byte
// loads, bytes 0-15 and bytes 8-23: the byte of channel k of pixel j is
// 3j + k, in the first load below 16 and in the second at 3j + k - 8.
struct channel_picks {
  alignas(16) signed char first[3][16], second[3][16];      // channel k of pixel j to byte j (8 bytes)
  alignas(32) signed char first16[3][32], second16[3][32];  // to 16-bit lane j, both halves alike
};

constexpr channel_picks make_picks() {
  channel_picks m{};
  for (int k = 0; k < 3; ++k) {
    for (int j = 0; j < 16; ++j) m.first[k][j] = m.second[k][j] = -1;
    for (int j = 0; j < 32; ++j) m.first16[k][j] = m.second16[k][j] = -1;
    for (int j = 0; j < 8; ++j) {
      const int at = 3 * j + k;
      const auto a = static_cast<signed char>(at < 16 ? at : -1), c = static_cast<signed char>(at < 16 ? -1 : at - 8);
      m.first[k][j] = a, m.second[k][j] = c;
      m.first16[k][2 * j] = m.first16[k][16 + 2 * j] = a;
      m.second16[k][2 * j] = m.second16[k][16 + 2 * j] = c;
    }
  }
  return m;
}
constexpr channel_picks PICKS = make_picks();

#define ZARV_AVX2 __attribute__((target("avx2")))

ZARV_AVX2 inline __m128i load128(const unsigned char* at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// Channel k of the 8 pixels in each half, a holding their bytes 0-15 and c
// their bytes 8-23, as 16-bit lanes.
ZARV_AVX2 inline __m256i pick16(__m256i a, __m256i c, int k) {
  return _mm256_or_si256(
      _mm256_shuffle_epi8(a, _mm256_load_si256(reinterpret_cast<const __m256i*>(PICKS.first16[k]))),
      _mm256_shuffle_epi8(c, _mm256_load_si256(reinterpret_cast<const __m256i*>(PICKS.second16[k]))));
}

struct channels16 {
  __m256i b, g, r;  // 16-bit lanes: pixels 0-7 in the low half, 8-15 in the high half
};

// 16 pixels (48 bytes) as three vectors of 16-bit channel values.
ZARV_AVX2 inline channels16 load16(const unsigned char* p) {
  const __m256i a = _mm256_inserti128_si256(_mm256_castsi128_si256(load128(p)), load128(p + 24), 1);
  const __m256i c = _mm256_inserti128_si256(_mm256_castsi128_si256(load128(p + 8)), load128(p + 32), 1);
  return {pick16(a, c, 0), pick16(a, c, 1), pick16(a, c, 2)};
}

// Two 16-bit weights for _mm256_madd_epi16 over (first, second) lane pairs.
ZARV_AVX2 inline __m256i weight_pair(int first, int second) {
  return _mm256_set1_epi32(static_cast<int>((static_cast<unsigned>(second) << 16) | (first & 0xFFFF)));
}

// The truncated remainder of each channel value's table entry.
ZARV_AVX2 inline __m256i remainder16(__m256i channel, int_weight w) {
  return _mm256_mulhi_epu16(channel, _mm256_set1_epi16(static_cast<short>(w.fraction)));
}

// Half h of 16-bit lanes as 32-bit lanes, in the order of the pairs that
// _mm256_unpacklo/hi_epi16 make: pixels 0-3 and 8-11, or 4-7 and 12-15.
ZARV_AVX2 inline __m256i widen16(__m256i v, int h) {
  return h ? _mm256_unpackhi_epi16(v, _mm256_setzero_si256()) : _mm256_unpacklo_epi16(v, _mm256_setzero_si256());
}

// The integer conversion of the first columns of two rows, 16 at a time;
// returns the number of columns done.
ZARV_AVX2 int int_rows_avx2(const unsigned char* const rows[2], int width, int* const y_rows[2], int* u_out,
                            int* v_out) {
  // Y = R x 16828 + G x (16519 + 16519) + B x 6416 + the remainders; the
  // weights of a pair are 16-bit.
  const __m256i y_rg = weight_pair(WI_RY.whole, WI_GY.whole / 2),
                y_gb = weight_pair(WI_GY.whole - WI_GY.whole / 2, WI_BY.whole);
  const __m256i u_gb = weight_pair(-WI_GU.whole, WI_112.whole), u_rg = weight_pair(-WI_RU.whole, 0);
  const __m256i v_rg = weight_pair(WI_112.whole, -WI_GV.whole), v_gb = weight_pair(0, -WI_BV.whole);
  const __m256i y_base = _mm256_set1_epi32(16 * 65536 + HALF), c_base = _mm256_set1_epi32(128 * 65536 + HALF);
  const __m256i two = _mm256_set1_epi32(2);
  int x = 0;
  for (; x + 16 <= width; x += 16) {
    __m256i u_sum[2] = {}, v_sum[2] = {};  // per pixel of both rows, halves as below
    for (int r = 0; r < 2; ++r) {
      const channels16 c = load16(rows[r] + 3 * x);
      const __m256i rg[2] = {_mm256_unpacklo_epi16(c.r, c.g), _mm256_unpackhi_epi16(c.r, c.g)};
      const __m256i gb[2] = {_mm256_unpacklo_epi16(c.g, c.b), _mm256_unpackhi_epi16(c.g, c.b)};
      const __m256i fy =
          _mm256_add_epi16(_mm256_add_epi16(remainder16(c.r, WI_RY), remainder16(c.g, WI_GY)), remainder16(c.b, WI_BY));
      const __m256i fu = _mm256_add_epi16(remainder16(c.g, WI_GU), remainder16(c.r, WI_RU));
      const __m256i fv = _mm256_add_epi16(remainder16(c.g, WI_GV), remainder16(c.b, WI_BV));
      const __m256i fu_plus = remainder16(c.b, WI_112), fv_plus = remainder16(c.r, WI_112);
      __m256i y[2];
      for (int h = 0; h < 2; ++h) {
        const __m256i ys =
            _mm256_add_epi32(_mm256_add_epi32(_mm256_madd_epi16(rg[h], y_rg), _mm256_madd_epi16(gb[h], y_gb)),
                             _mm256_add_epi32(widen16(fy, h), y_base));
        const __m256i us = _mm256_sub_epi32(
            _mm256_add_epi32(_mm256_add_epi32(_mm256_madd_epi16(gb[h], u_gb), _mm256_madd_epi16(rg[h], u_rg)),
                             _mm256_add_epi32(c_base, widen16(fu_plus, h))),
            widen16(fu, h));
        const __m256i vs = _mm256_sub_epi32(
            _mm256_add_epi32(_mm256_add_epi32(_mm256_madd_epi16(rg[h], v_rg), _mm256_madd_epi16(gb[h], v_gb)),
                             _mm256_add_epi32(c_base, widen16(fv_plus, h))),
            widen16(fv, h));
        y[h] = _mm256_srai_epi32(ys, 16);
        u_sum[h] = _mm256_add_epi32(u_sum[h], _mm256_srai_epi32(us, 16));
        v_sum[h] = _mm256_add_epi32(v_sum[h], _mm256_srai_epi32(vs, 16));
      }
      int* out = y_rows[r] + x;
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_permute2x128_si256(y[0], y[1], 0x20));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 8), _mm256_permute2x128_si256(y[0], y[1], 0x31));
    }
    // Adjacent pixels' sums come out in column order.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(u_out + x / 2),
                        _mm256_srai_epi32(_mm256_add_epi32(_mm256_hadd_epi32(u_sum[0], u_sum[1]), two), 2));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(v_out + x / 2),
                        _mm256_srai_epi32(_mm256_add_epi32(_mm256_hadd_epi32(v_sum[0], v_sum[1]), two), 2));
  }
  return x;
}

// Channel k of 8 pixels (a: their bytes 0-15, c: bytes 8-23) as 32-bit lanes.
ZARV_AVX2 inline __m256i pick8(__m128i a, __m128i c, int k) {
  return _mm256_cvtepu8_epi32(
      _mm_or_si128(_mm_shuffle_epi8(a, _mm_load_si128(reinterpret_cast<const __m128i*>(PICKS.first[k]))),
                   _mm_shuffle_epi8(c, _mm_load_si128(reinterpret_cast<const __m128i*>(PICKS.second[k])))));
}

// A table entry i x weight (single precision, as the tables hold it) split
// into its whole part and its remainder in units of 2^-27: every entry is
// a multiple of 2^-27 below 256, so both parts are exact.
struct fixed_entry {
  __m256i whole, rest;
};

ZARV_AVX2 inline fixed_entry float_entry(__m256 channel, float weight) {
  const __m256 e = _mm256_mul_ps(channel, _mm256_set1_ps(weight));
  const __m256i whole = _mm256_cvttps_epi32(e);
  const __m256 rest = _mm256_mul_ps(_mm256_sub_ps(e, _mm256_cvtepi32_ps(whole)), _mm256_set1_ps(134217728.0f));
  return {whole, _mm256_cvtps_epi32(rest)};
}

// Truncated (for these positive sums: the floor of) k - (a + b), k whole.
ZARV_AVX2 inline __m256i floor_of_difference(__m256i k, fixed_entry a, fixed_entry b) {
  const __m256i rest = _mm256_add_epi32(_mm256_add_epi32(a.rest, b.rest), _mm256_set1_epi32((1 << 27) - 1));
  return _mm256_sub_epi32(_mm256_sub_epi32(k, _mm256_add_epi32(a.whole, b.whole)), _mm256_srli_epi32(rest, 27));
}

struct float_samples8 {
  __m256i y, u, v;  // 32-bit lanes, pixels 0-7 in order
};

// The float conversion of 8 pixels (24 bytes) with the results of
// float_pixel: the table entries i x weight in single precision, and the
// exact truncation of their sums, here in fixed point.
ZARV_AVX2 inline float_samples8 float8(const unsigned char* p, byte_order order) {
  const __m128i a = load128(p), c = load128(p + 8);
  const __m256i b = pick8(a, c, order.b), g = pick8(a, c, 1), r = pick8(a, c, order.r);
  const __m256 bf = _mm256_cvtepi32_ps(b), gf = _mm256_cvtepi32_ps(g), rf = _mm256_cvtepi32_ps(r);
  const fixed_entry ry = float_entry(rf, F_RY), gy = float_entry(gf, F_GY), by = float_entry(bf, F_BY);
  const __m256i y_rest = _mm256_add_epi32(_mm256_add_epi32(ry.rest, gy.rest), by.rest);
  const __m256i y =
      _mm256_add_epi32(_mm256_add_epi32(_mm256_add_epi32(ry.whole, gy.whole), by.whole), _mm256_srli_epi32(y_rest, 27));
  const __m256i centre = _mm256_set1_epi32(128);
  const __m256i u = floor_of_difference(_mm256_add_epi32(_mm256_srli_epi32(b, 1), centre), float_entry(rf, F_RU),
                                        float_entry(gf, F_GU));
  const __m256i v = floor_of_difference(_mm256_add_epi32(_mm256_srli_epi32(r, 1), centre), float_entry(gf, F_GV),
                                        float_entry(bf, F_BV));
  return {y, u, v};
}

// 8 ints to 8 bytes, each limited to 0 .. 255.
ZARV_AVX2 inline __m128i bytes8(__m256i v) {
  const __m128i words = _mm_packs_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
  return _mm_packus_epi16(words, words);
}

// The 2 x 2 block averages of per-pixel sums of two rows (columns 0-7 and
// 8-15): adjacent sums in column order, divided by 4 (the samples are not
// negative, so the shift is the division).
ZARV_AVX2 inline __m256i block_average8(__m256i left, __m256i right) {
  return _mm256_srli_epi32(_mm256_permute4x64_epi64(_mm256_hadd_epi32(left, right), 0xD8), 2);
}

// The float conversion of the first columns of two rows, 16 at a time;
// returns the number of columns done.
ZARV_AVX2 int float_rows_avx2(const unsigned char* const rows[2], int width, unsigned char* const y_rows[2],
                              unsigned char* u_out, unsigned char* v_out, byte_order order) {
  int x = 0;
  for (; x + 16 <= width; x += 16) {
    __m256i u_sum[2] = {}, v_sum[2] = {};  // per pixel of both rows: columns 0-7, 8-15
    for (int r = 0; r < 2; ++r) {
      for (int h = 0; h < 2; ++h) {
        const float_samples8 s = float8(rows[r] + 3 * (x + 8 * h), order);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(y_rows[r] + x + 8 * h), bytes8(s.y));
        u_sum[h] = _mm256_add_epi32(u_sum[h], s.u);
        v_sum[h] = _mm256_add_epi32(v_sum[h], s.v);
      }
    }
    _mm_storel_epi64(reinterpret_cast<__m128i*>(u_out + x / 2), bytes8(block_average8(u_sum[0], u_sum[1])));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(v_out + x / 2), bytes8(block_average8(v_sum[0], v_sum[1])));
  }
  return x;
}

#undef ZARV_AVX2

std::atomic<bool> vector_kernels{__builtin_cpu_supports("avx2") != 0};

// ---- whole pictures -------------------------------------------------------------------------

void int_rows(const unsigned char* const rows[2], int width, int* const y_rows[2], int* u_out, int* v_out) {
  const int_tables& t = int_ready();
  const int done = vector_kernels ? int_rows_avx2(rows, width, y_rows, u_out, v_out) : 0;
  int_rows_portable(t, rows, done, width, y_rows, u_out, v_out);
}

void float_rows(const unsigned char* const rows[2], int width, unsigned char* const y_rows[2], unsigned char* u_out,
                unsigned char* v_out, byte_order order) {
  const float_tables& t = float_ready();
  const int done = vector_kernels ? float_rows_avx2(rows, width, y_rows, u_out, v_out, order) : 0;
  float_rows_portable(t, rows, done, width, y_rows, u_out, v_out, order);
}

const unsigned char* source_row(const unsigned char* pixels, int width, int height, int y, int top_down) {
  if (top_down) return pixels + static_cast<std::size_t>(y) * 3 * width;
  const std::size_t stride = static_cast<std::size_t>((3 * width + 3) & ~3);
  return pixels + static_cast<std::size_t>(height - 1 - y) * stride;
}

bool even_picture(int width, int height, const void* pixels, const void* output) {
  return pixels && output && width > 0 && height > 0 && ((width | height) & 1) == 0;
}

int to_yuy2(int width, int height, const unsigned char* pixels, unsigned char* output, int top_down, byte_order order) {
  if (!even_picture(width, height, pixels, output)) return -1;
  const std::size_t w = static_cast<std::size_t>(width);
  // Planar rows first, then interleaved: Y0 U Y1 V, both rows of a block
  // with the block's U and V.
  std::vector<unsigned char> planar(3 * w);
  unsigned char* y_rows[2] = {planar.data(), planar.data() + w};
  unsigned char* u_row = planar.data() + 2 * w;
  unsigned char* v_row = u_row + w / 2;
  for (int y = 0; y < height; y += 2) {
    const unsigned char* rows[2] = {source_row(pixels, width, height, y, top_down),
                                    source_row(pixels, width, height, y + 1, top_down)};
    float_rows(rows, width, y_rows, u_row, v_row, order);
    for (int r = 0; r < 2; ++r) {
      unsigned char* out = output + (static_cast<std::size_t>(y) + r) * 2 * w;
      for (std::size_t cx = 0; cx < w / 2; ++cx) {
        out[4 * cx] = y_rows[r][2 * cx];
        out[4 * cx + 1] = u_row[cx];
        out[4 * cx + 2] = y_rows[r][2 * cx + 1];
        out[4 * cx + 3] = v_row[cx];
      }
    }
  }
  return 0;
}

}  // namespace

void yuv_int_tables_init() { int_ready(); }
void yuv_float_tables_init() { float_ready(); }

int rgb24_to_yuv420_int(int width, int height, const unsigned char* pixels, int* output, int v_first, int stride) {
  if (!even_picture(width, height, pixels, output)) return 0;
  if (stride <= 0) stride = 3 * width;
  const std::size_t luma = static_cast<std::size_t>(width) * height, chroma = luma / 4;
  int* u_plane = output + luma + (v_first ? chroma : 0);
  int* v_plane = output + luma + (v_first ? 0 : chroma);
  // Two rows at a time: the four pixels of each 2 x 2 block give their Y
  // values and the block's averaged U and V.
  for (int y = 0; y < height; y += 2) {
    const unsigned char* rows[2] = {pixels + static_cast<std::size_t>(y) * stride,
                                    pixels + static_cast<std::size_t>(y + 1) * stride};
    int* y_rows[2] = {output + static_cast<std::size_t>(y) * width, output + static_cast<std::size_t>(y + 1) * width};
    const std::size_t chroma_row = static_cast<std::size_t>(y / 2) * (width / 2);
    int_rows(rows, width, y_rows, u_plane + chroma_row, v_plane + chroma_row);
  }
  return 1;
}

int rgb24_to_i420(int width, int height, const unsigned char* pixels, unsigned char* output, int top_down) {
  if (!even_picture(width, height, pixels, output)) return -1;
  const std::size_t luma = static_cast<std::size_t>(width) * height;
  unsigned char* u_plane = output + luma;
  unsigned char* v_plane = u_plane + luma / 4;
  for (int y = 0; y < height; y += 2) {
    const unsigned char* rows[2] = {source_row(pixels, width, height, y, top_down),
                                    source_row(pixels, width, height, y + 1, top_down)};
    unsigned char* y_rows[2] = {output + static_cast<std::size_t>(y) * width,
                                output + static_cast<std::size_t>(y + 1) * width};
    const std::size_t chroma_row = static_cast<std::size_t>(y / 2) * (width / 2);
    float_rows(rows, width, y_rows, u_plane + chroma_row, v_plane + chroma_row, BGR);
  }
  return 0;
}

int rgb24_to_yuy2(int width, int height, const unsigned char* pixels, unsigned char* output, int top_down) {
  return to_yuy2(width, height, pixels, output, top_down, BGR);
}

int rgb24_rgb_to_yuy2(int width, int height, const unsigned char* pixels, unsigned char* output, int top_down) {
  return to_yuy2(width, height, pixels, output, top_down, RGB);
}

void yuy2_to_bgr24(int width, int height, const std::uint8_t* yuy2, std::uint8_t* output) {
  auto to_byte = [](float v) { return static_cast<std::uint8_t>(std::clamp(static_cast<int>(v), 0, 255)); };
  const std::size_t row_bytes = static_cast<std::size_t>((3 * width + 3) & ~3);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* s = yuy2 + static_cast<std::size_t>(y) * width * 2;
    std::uint8_t* o = output + static_cast<std::size_t>(y) * row_bytes;
    for (int x = 0; x < width; ++x, o += 3) {
      const std::uint8_t* pair = s + (x / 2) * 4;
      const float luma = pair[(x & 1) * 2], cb = pair[1] - 128.0f, cr = pair[3] - 128.0f;
      o[0] = to_byte(luma + 1.772f * cb + 0.5f);
      o[1] = to_byte(luma - 0.344f * cb - 0.714f * cr + 0.5f);
      o[2] = to_byte(luma + 1.402f * cr + 0.5f);
    }
  }
}

bool yuv_convert_use_vector_kernels(bool on) {
  return vector_kernels.exchange(on && __builtin_cpu_supports("avx2") != 0);
}
