// Output of a decoded picture: the optional deblocking pass into the
// post-processing picture, then conversion into one of the output layouts.
#include <emmintrin.h>
#include <tmmintrin.h>

#include <algorithm>
#include <cstring>

#include "mpeg4_postproc.h"
#include "mpeg4_simd.h"
#include "mpeg4_state.h"

namespace m4v {
namespace {

struct yuv_view {
  const std::uint8_t* y;
  const std::uint8_t* cb;
  const std::uint8_t* cr;
  int y_pitch, c_pitch;
};

// BT.601 studio range in the converters' 16-bit fixed point: each term is
// (value << 3) x constant, keeping the upper 16 bits.
int fixed_term(int value, int constant) { return ((value * 8) * constant) >> 16; }

// Every term of the conversion for each sample value, and the clamp to
// 0..255 as a table over the sums' whole range.
struct rgb_terms {
  static constexpr int LOW = 512;  // the clamp table's index of the sum 0
  int luma[256], red_v[256], green_u[256], green_v[256], blue_u[256];
  std::uint8_t clamp[1536];
  rgb_terms() {
    for (int i = 0; i < 256; ++i) {
      luma[i] = fixed_term(std::max(i - 16, 0), 9576);
      red_v[i] = fixed_term(i - 128, 13123);
      green_u[i] = fixed_term(i - 128, 3218);
      green_v[i] = fixed_term(i - 128, 6686);
      blue_u[i] = fixed_term(i - 128, 16591);
    }
    for (int i = 0; i < 1536; ++i) clamp[i] = static_cast<std::uint8_t>(std::clamp(i - LOW, 0, 255));
  }
};

const rgb_terms& terms() {
  static const rgb_terms t;
  return t;
}

// One row of pixels, two at a time sharing their chroma terms, from pixel
// `from` on; `put` stores the pixel at x.
template <typename Put>
void rgb_row(const std::uint8_t* ly, const std::uint8_t* cb, const std::uint8_t* cr, int from, int w, Put put) {
  const rgb_terms& t = terms();
  const std::uint8_t* clamp = t.clamp + rgb_terms::LOW;
  for (int x = from; x < w; x += 2) {
    const int red = t.red_v[cr[x / 2]], green = t.green_u[cb[x / 2]] + t.green_v[cr[x / 2]], blue = t.blue_u[cb[x / 2]];
    for (int k = x; k < x + 2 && k < w; ++k) {
      const int luma = t.luma[ly[k]];
      put(k, clamp[luma + red], clamp[luma - green], clamp[luma + blue]);
    }
  }
}

// ---- sixteen pixels at a time ----------------------------------------------
// The same terms as rgb_row, as the upper halves of 16-bit products
// ((value << 3) x constant >> 16).

__m128i all16(int v) { return _mm_set1_epi16(static_cast<short>(v)); }

// The chroma terms of sixteen pixels from x (even): eight samples, each
// serving two pixels, in the lanes of pixels x..x+7 and x+8..x+15. Two rows
// share them.
struct chroma_terms {
  __m128i red[2], green[2], blue[2];
};

chroma_terms chroma_terms_at(const std::uint8_t* cb, const std::uint8_t* cr, int x) {
  auto centred = [x](const std::uint8_t* c) {
    const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(c + x / 2));
    return _mm_slli_epi16(_mm_sub_epi16(_mm_unpacklo_epi8(bytes, _mm_setzero_si128()), all16(128)), 3);
  };
  const __m128i u = centred(cb), v = centred(cr);
  const __m128i red = _mm_mulhi_epi16(v, all16(13123)), blue = _mm_mulhi_epi16(u, all16(16591));
  const __m128i green = _mm_add_epi16(_mm_mulhi_epi16(u, all16(3218)), _mm_mulhi_epi16(v, all16(6686)));
  return {{_mm_unpacklo_epi16(red, red), _mm_unpackhi_epi16(red, red)},
          {_mm_unpacklo_epi16(green, green), _mm_unpackhi_epi16(green, green)},
          {_mm_unpacklo_epi16(blue, blue), _mm_unpackhi_epi16(blue, blue)}};
}

// Sixteen pixels from x as clamped B, G and R bytes.
struct sixteen_bgr {
  __m128i b, g, r;
};

sixteen_bgr bgr_at(const std::uint8_t* ly, int x, const chroma_terms& c) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ly + x));
  __m128i r[2], g[2], b[2];
  for (int k = 0; k < 2; ++k) {
    const __m128i y = k ? _mm_unpackhi_epi8(bytes, _mm_setzero_si128()) : _mm_unpacklo_epi8(bytes, _mm_setzero_si128());
    const __m128i luma = _mm_mulhi_epi16(_mm_slli_epi16(_mm_subs_epu16(y, all16(16)), 3), all16(9576));
    r[k] = _mm_add_epi16(luma, c.red[k]);
    g[k] = _mm_sub_epi16(luma, c.green[k]);
    b[k] = _mm_add_epi16(luma, c.blue[k]);
  }
  return {_mm_packus_epi16(b[0], b[1]), _mm_packus_epi16(g[0], g[1]), _mm_packus_epi16(r[0], r[1])};
}

// The four groups of four pixels as 32-bit B, G, R, 0.
void bgr0_of(const sixteen_bgr& p, __m128i out[4]) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i bg[2] = {_mm_unpacklo_epi8(p.b, p.g), _mm_unpackhi_epi8(p.b, p.g)};
  const __m128i r0[2] = {_mm_unpacklo_epi8(p.r, zero), _mm_unpackhi_epi8(p.r, zero)};
  for (int k = 0; k < 2; ++k) {
    out[2 * k] = _mm_unpacklo_epi16(bg[k], r0[k]);
    out[2 * k + 1] = _mm_unpackhi_epi16(bg[k], r0[k]);
  }
}

// Four 32-bit pixels B, G, R, 0 as twelve bytes B, G, R from byte 0 on
// (bytes 12..15 zero).
__m128i packed_bgr(__m128i bgr0) {
  const __m128i even = _mm_set_epi32(0, 0x00FFFFFF, 0, 0x00FFFFFF);  // pixels 0 and 2 stay
  const __m128i odd = _mm_set_epi32(0x0000FFFF, static_cast<int>(0xFF000000), 0x0000FFFF,
                                    static_cast<int>(0xFF000000));  // pixels 1 and 3 one byte down
  const __m128i six = _mm_or_si128(_mm_and_si128(bgr0, even), _mm_and_si128(_mm_srli_epi64(bgr0, 8), odd));
  const __m128i low_six = _mm_set_epi32(0, 0, 0x0000FFFF, -1);
  return _mm_or_si128(_mm_and_si128(six, low_six), _mm_srli_si128(_mm_andnot_si128(low_six, six), 2));
}

// The output layouts of sixteen pixels, BYTES bytes each.
struct bgr32_layout {
  static constexpr int BYTES = 4;
  static void store(const sixteen_bgr& p, std::uint8_t* o) {
    __m128i four[4];
    bgr0_of(p, four);
    for (int k = 0; k < 4; ++k) _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 16 * k), four[k]);
  }
};

struct bgr24_layout {
  static constexpr int BYTES = 3;
  static void store(const sixteen_bgr& p, std::uint8_t* o) {
    __m128i four[4], c[4];
    bgr0_of(p, four);
    for (int k = 0; k < 4; ++k) c[k] = packed_bgr(four[k]);
    // Four groups of twelve bytes as three stores of sixteen.
    __m128i* out = reinterpret_cast<__m128i*>(o);
    _mm_storeu_si128(out, _mm_or_si128(c[0], _mm_slli_si128(c[1], 12)));
    _mm_storeu_si128(out + 1, _mm_or_si128(_mm_srli_si128(c[1], 4), _mm_slli_si128(c[2], 8)));
    _mm_storeu_si128(out + 2, _mm_or_si128(_mm_srli_si128(c[2], 8), _mm_slli_si128(c[3], 4)));
  }
};

// Byte shuffles spreading B, G and R over the three 16-byte parts of
// sixteen 24-bit pixels: SPREAD[part][channel][byte] is the pixel whose
// channel lands there, or -128 (none).
struct spread_table {
  alignas(16) std::int8_t index[3][3][16];
};
constexpr spread_table make_spread() {
  spread_table t{};
  for (int part = 0; part < 3; ++part)
    for (int channel = 0; channel < 3; ++channel)
      for (int j = 0; j < 16; ++j) {
        const int n = 16 * part + j;
        t.index[part][channel][j] = static_cast<std::int8_t>(n % 3 == channel ? n / 3 : -128);
      }
  return t;
}
constexpr spread_table SPREAD = make_spread();

struct bgr24_ssse3_layout {
  static constexpr int BYTES = 3;
  __attribute__((target("ssse3"))) static void store(const sixteen_bgr& p, std::uint8_t* o) {
    const __m128i channel[3] = {p.b, p.g, p.r};
    for (int part = 0; part < 3; ++part) {
      __m128i bytes = _mm_setzero_si128();
      for (int c = 0; c < 3; ++c)
        bytes = _mm_or_si128(
            bytes,
            _mm_shuffle_epi8(channel[c], _mm_load_si128(reinterpret_cast<const __m128i*>(SPREAD.index[part][c]))));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 16 * part), bytes);
    }
  }
};

// 16-bit pixels: the top five bits of B, G and R from bit 0 on; in RGB565
// green takes six bits, its lowest 0.
template <bool FIVE_SIX_FIVE>
struct rgb16_layout {
  static constexpr int BYTES = 2;
  static void store(const sixteen_bgr& p, std::uint8_t* o) {
    const __m128i zero = _mm_setzero_si128(), top5 = _mm_set1_epi8(static_cast<char>(0xF8));
    const __m128i g = _mm_and_si128(p.g, top5), r = _mm_and_si128(p.r, top5);
    for (int k = 0; k < 2; ++k) {
      auto half = [&](__m128i v) { return k ? _mm_unpackhi_epi8(v, zero) : _mm_unpacklo_epi8(v, zero); };
      const __m128i blue_green =
          _mm_or_si128(_mm_srli_epi16(half(p.b), 3), _mm_slli_epi16(half(g), FIVE_SIX_FIVE ? 3 : 2));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 16 * k),
                       _mm_or_si128(blue_green, _mm_slli_epi16(half(r), FIVE_SIX_FIVE ? 8 : 7)));
    }
  }
};

// One or two rows sharing a chroma row, sixteen pixels at a time; returns
// the first pixel left for rgb_row.
template <typename Layout>
int vector_rows(const std::uint8_t* const ly[2], const std::uint8_t* cb, const std::uint8_t* cr, int w, int rows,
                std::uint8_t* const o[2]) {
  int x = 0;
  for (; x + 16 <= w; x += 16) {
    const chroma_terms c = chroma_terms_at(cb, cr, x);
    for (int k = 0; k < rows; ++k) Layout::store(bgr_at(ly[k], x, c), o[k] + Layout::BYTES * x);
  }
  return x;
}

__attribute__((target("ssse3"), flatten)) int vector_rows_bgr24_ssse3(const std::uint8_t* const ly[2],
                                                                      const std::uint8_t* cb, const std::uint8_t* cr,
                                                                      int w, int rows, std::uint8_t* const o[2]) {
  return vector_rows<bgr24_ssse3_layout>(ly, cb, cr, w, rows, o);
}

int put_vector_rows(const std::uint8_t* const ly[2], const std::uint8_t* cb, const std::uint8_t* cr, int w, int rows,
                    int format, simd_level level, std::uint8_t* const o[2]) {
  if (level < simd_level::sse2) return 0;
  switch (format) {
    case MPEG4DEC_FORMAT_RGB32:
    case MPEG4DEC_FORMAT_RGB32_TOPDOWN: return vector_rows<bgr32_layout>(ly, cb, cr, w, rows, o);
    case MPEG4DEC_FORMAT_RGB24:
    case MPEG4DEC_FORMAT_RGB24_TOPDOWN:
      return level >= simd_level::ssse3 ? vector_rows_bgr24_ssse3(ly, cb, cr, w, rows, o)
                                        : vector_rows<bgr24_layout>(ly, cb, cr, w, rows, o);
    case MPEG4DEC_FORMAT_RGB555:
    case MPEG4DEC_FORMAT_RGB555_TOPDOWN: return vector_rows<rgb16_layout<false>>(ly, cb, cr, w, rows, o);
    default: return vector_rows<rgb16_layout<true>>(ly, cb, cr, w, rows, o);
  }
}

// Pixels from..w-1 of one row, one at a time.
void put_rgb_tail(const std::uint8_t* ly, const std::uint8_t* cb, const std::uint8_t* cr, int from, int w, int format,
                  std::uint8_t* o) {
  switch (format) {
    case MPEG4DEC_FORMAT_RGB32:
    case MPEG4DEC_FORMAT_RGB32_TOPDOWN:
      rgb_row(ly, cb, cr, from, w, [o](int k, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        std::uint8_t* p = o + 4 * k;
        p[0] = b, p[1] = g, p[2] = r, p[3] = 0;
      });
      break;
    case MPEG4DEC_FORMAT_RGB24:
    case MPEG4DEC_FORMAT_RGB24_TOPDOWN:
      rgb_row(ly, cb, cr, from, w, [o](int k, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        std::uint8_t* p = o + 3 * k;
        p[0] = b, p[1] = g, p[2] = r;
      });
      break;
    case MPEG4DEC_FORMAT_RGB555:
    case MPEG4DEC_FORMAT_RGB555_TOPDOWN:
      rgb_row(ly, cb, cr, from, w, [o](int k, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        const unsigned v = (b >> 3) | ((g >> 3) << 5) | ((r >> 3) << 10);
        o[2 * k] = static_cast<std::uint8_t>(v), o[2 * k + 1] = static_cast<std::uint8_t>(v >> 8);
      });
      break;
    default:  // RGB565: green keeps its top 5 bits, so its lowest bit is 0
      rgb_row(ly, cb, cr, from, w, [o](int k, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        const unsigned v = (b >> 3) | ((g >> 3) << 6) | ((r >> 3) << 11);
        o[2 * k] = static_cast<std::uint8_t>(v), o[2 * k + 1] = static_cast<std::uint8_t>(v >> 8);
      });
      break;
  }
}

// Sixteen pixels of 4:2:2 as Y0 U Y1 V (YUY2) or U Y0 V Y1 (UYVY).
void store_yuv422(const std::uint8_t* ly, const std::uint8_t* cb, const std::uint8_t* cr, int x, bool yuy2,
                  std::uint8_t* o) {
  const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ly + x));
  const __m128i uv = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(cb + x / 2)),
                                       _mm_loadl_epi64(reinterpret_cast<const __m128i*>(cr + x / 2)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(o), yuy2 ? _mm_unpacklo_epi8(y, uv) : _mm_unpacklo_epi8(uv, y));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 16), yuy2 ? _mm_unpackhi_epi8(y, uv) : _mm_unpackhi_epi8(uv, y));
}

int rgb_bytes(int format) {
  switch (format) {
    case MPEG4DEC_FORMAT_RGB32:
    case MPEG4DEC_FORMAT_RGB32_TOPDOWN: return 4;
    case MPEG4DEC_FORMAT_RGB24:
    case MPEG4DEC_FORMAT_RGB24_TOPDOWN: return 3;
    default: return 2;
  }
}

bool bottom_up(int format) { return format >= MPEG4DEC_FORMAT_RGB32 && format <= MPEG4DEC_FORMAT_RGB565; }

void convert(const yuv_view& v, int w, int h, int format, std::uint8_t* out, int stride) {
  const int cw = w / 2, ch = h / 2;
  if (format == MPEG4DEC_FORMAT_PLANAR) {
    for (int y = 0; y < h; ++y) std::memcpy(out + y * stride, v.y + y * v.y_pitch, static_cast<std::size_t>(w));
    std::uint8_t* cr = out + stride * h;
    std::uint8_t* cb = out + stride * h * 5 / 4;
    for (int y = 0; y < ch; ++y) {
      std::memcpy(cr + y * (stride / 2), v.cr + y * v.c_pitch, static_cast<std::size_t>(cw));
      std::memcpy(cb + y * (stride / 2), v.cb + y * v.c_pitch, static_cast<std::size_t>(cw));
    }
    return;
  }
  const simd_level level = simd_level_in_use();
  if (format == MPEG4DEC_FORMAT_YUY2 || format == MPEG4DEC_FORMAT_UYVY) {
    const bool yuy2 = format == MPEG4DEC_FORMAT_YUY2;
    for (int y = 0; y < h; ++y) {
      const std::uint8_t* ly = v.y + y * v.y_pitch;
      const std::uint8_t* cb = v.cb + (y / 2) * v.c_pitch;
      const std::uint8_t* cr = v.cr + (y / 2) * v.c_pitch;
      std::uint8_t* o = out + static_cast<std::ptrdiff_t>(y) * 2 * stride;
      int x = 0;
      if (level >= simd_level::sse2)
        for (; x + 16 <= w; x += 16, o += 32) store_yuv422(ly, cb, cr, x, yuy2, o);
      for (; x + 1 < w; x += 2, o += 4) {
        if (yuy2) {
          o[0] = ly[x], o[1] = cb[x / 2], o[2] = ly[x + 1], o[3] = cr[x / 2];
        } else {
          o[0] = cb[x / 2], o[1] = ly[x], o[2] = cr[x / 2], o[3] = ly[x + 1];
        }
      }
    }
    return;
  }
  // RGB rows are padded to whole 32-bit words, as the rows of a DIB.
  const int bpp = rgb_bytes(format);
  const int row_bytes = (w * bpp + 3) & ~3;
  for (int y = 0; y < h; y += 2) {  // the two rows of each chroma row
    const int rows = std::min(2, h - y);
    const std::uint8_t* ly[2];
    std::uint8_t* o[2];
    for (int k = 0; k < rows; ++k) {
      ly[k] = v.y + (y + k) * v.y_pitch;
      o[k] = out + static_cast<std::ptrdiff_t>(bottom_up(format) ? h - 1 - y - k : y + k) * row_bytes;
    }
    const std::uint8_t* cb = v.cb + (y / 2) * v.c_pitch;
    const std::uint8_t* cr = v.cr + (y / 2) * v.c_pitch;
    const int x = put_vector_rows(ly, cb, cr, w, rows, format, level, o);
    for (int k = 0; k < rows; ++k) put_rgb_tail(ly[k], cb, cr, x, w, format, o[k]);
  }
}

}  // namespace

void render_picture(const picture& pic, decoder_state& st, std::uint8_t* pp_block, void* out, int stride) {
  const int w = st.width, h = st.height;
  yuv_view v{pic.y.origin, pic.cb.origin, pic.cr.origin, pic.y.pitch, pic.cb.pitch};
  if (st.pp_filters && pp_block) {
    const int f = st.pp_filters;
    std::uint8_t* y = pp_block;
    std::uint8_t* cb = pp_block + w * h;
    std::uint8_t* cr = cb + (w / 2) * (h / 2);
    deblock_plane(pic.y.origin, pic.y.pitch, y, w, h, f & 1, f & 2, 4, st);
    deblock_plane(pic.cb.origin, pic.cb.pitch, cb, w / 2, h / 2, f & 4, f & 8, 3, st);
    deblock_plane(pic.cr.origin, pic.cr.pitch, cr, w / 2, h / 2, f & 4, f & 8, 3, st);
    v = {y, cb, cr, w, w / 2};
  }
  convert(v, w, h, st.output_format, static_cast<std::uint8_t*>(out), stride);
}

}  // namespace m4v
