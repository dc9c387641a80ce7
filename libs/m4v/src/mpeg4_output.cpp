// Output of a decoded picture: the optional deblocking pass into the
// post-processing picture, then conversion into one of the output layouts.
#include <emmintrin.h>

#include <algorithm>
#include <cstring>

#include "mpeg4_postproc.h"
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

// Eight pixels from x (even) as 32-bit B, G, R, 0: the same terms, as the
// upper halves of 16-bit products ((value << 3) x constant >> 16).
void eight_bgr0(const std::uint8_t* ly, const std::uint8_t* cb, const std::uint8_t* cr, int x, std::uint8_t* out) {
  const __m128i zero = _mm_setzero_si128();
  auto chroma = [&](const std::uint8_t* c) {
    std::int32_t four;
    std::memcpy(&four, c + x / 2, 4);
    const __m128i bytes = _mm_cvtsi32_si128(four);
    const __m128i twice = _mm_unpacklo_epi8(_mm_unpacklo_epi8(bytes, bytes), zero);
    return _mm_slli_epi16(_mm_sub_epi16(twice, _mm_set1_epi16(128)), 3);
  };
  const __m128i u = chroma(cb), v = chroma(cr);
  const __m128i y = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(ly + x)), zero);
  const __m128i luma = _mm_mulhi_epi16(_mm_slli_epi16(_mm_subs_epu16(y, _mm_set1_epi16(16)), 3), _mm_set1_epi16(9576));
  const __m128i r = _mm_add_epi16(luma, _mm_mulhi_epi16(v, _mm_set1_epi16(13123)));
  const __m128i g = _mm_sub_epi16(_mm_sub_epi16(luma, _mm_mulhi_epi16(u, _mm_set1_epi16(3218))),
                                  _mm_mulhi_epi16(v, _mm_set1_epi16(6686)));
  const __m128i b = _mm_add_epi16(luma, _mm_mulhi_epi16(u, _mm_set1_epi16(16591)));
  const __m128i bg = _mm_unpacklo_epi8(_mm_packus_epi16(b, zero), _mm_packus_epi16(g, zero));
  const __m128i r0 = _mm_unpacklo_epi8(_mm_packus_epi16(r, zero), zero);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi16(bg, r0));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_unpackhi_epi16(bg, r0));
}

void put_rgb_row(const std::uint8_t* ly, const std::uint8_t* cb, const std::uint8_t* cr, int w, int format,
                 std::uint8_t* o) {
  int x = 0;
  switch (format) {
    case MPEG4DEC_FORMAT_RGB32:
    case MPEG4DEC_FORMAT_RGB32_TOPDOWN:
      for (; x + 8 <= w; x += 8) eight_bgr0(ly, cb, cr, x, o + 4 * x);
      rgb_row(ly, cb, cr, x, w, [o](int k, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        std::uint8_t* p = o + 4 * k;
        p[0] = b, p[1] = g, p[2] = r, p[3] = 0;
      });
      break;
    case MPEG4DEC_FORMAT_RGB24:
    case MPEG4DEC_FORMAT_RGB24_TOPDOWN:
      for (; x + 8 <= w; x += 8) {
        alignas(16) std::uint8_t four[32];
        eight_bgr0(ly, cb, cr, x, four);
        std::uint8_t* p = o + 3 * x;
        // Four bytes at a time, each overwriting the next pixel's first byte
        // but the last.
        for (int k = 0; k < 7; ++k) std::memcpy(p + 3 * k, four + 4 * k, 4);
        std::memcpy(p + 21, four + 28, 3);
      }
      rgb_row(ly, cb, cr, x, w, [o](int k, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        std::uint8_t* p = o + 3 * k;
        p[0] = b, p[1] = g, p[2] = r;
      });
      break;
    case MPEG4DEC_FORMAT_RGB555:
    case MPEG4DEC_FORMAT_RGB555_TOPDOWN:
      rgb_row(ly, cb, cr, 0, w, [o](int x, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        const unsigned v = (b >> 3) | ((g >> 3) << 5) | ((r >> 3) << 10);
        o[2 * x] = static_cast<std::uint8_t>(v), o[2 * x + 1] = static_cast<std::uint8_t>(v >> 8);
      });
      break;
    default:  // RGB565: green keeps its top 5 bits, so its lowest bit is 0
      rgb_row(ly, cb, cr, 0, w, [o](int x, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        const unsigned v = (b >> 3) | ((g >> 3) << 6) | ((r >> 3) << 11);
        o[2 * x] = static_cast<std::uint8_t>(v), o[2 * x + 1] = static_cast<std::uint8_t>(v >> 8);
      });
      break;
  }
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
  if (format == MPEG4DEC_FORMAT_YUY2 || format == MPEG4DEC_FORMAT_UYVY) {
    const bool yuy2 = format == MPEG4DEC_FORMAT_YUY2;
    for (int y = 0; y < h; ++y) {
      const std::uint8_t* ly = v.y + y * v.y_pitch;
      const std::uint8_t* cb = v.cb + (y / 2) * v.c_pitch;
      const std::uint8_t* cr = v.cr + (y / 2) * v.c_pitch;
      std::uint8_t* o = out + static_cast<std::ptrdiff_t>(y) * 2 * stride;
      for (int x = 0; x + 1 < w; x += 2, o += 4) {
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
  for (int y = 0; y < h; ++y) {
    const int out_row = bottom_up(format) ? h - 1 - y : y;
    std::uint8_t* o = out + static_cast<std::ptrdiff_t>(out_row) * row_bytes;
    const std::uint8_t* ly = v.y + y * v.y_pitch;
    const std::uint8_t* cb = v.cb + (y / 2) * v.c_pitch;
    const std::uint8_t* cr = v.cr + (y / 2) * v.c_pitch;
    put_rgb_row(ly, cb, cr, w, format, o);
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
