#include "picture_convert.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cstddef>
#include <cstring>

extern "C" {
#include <libswscale/swscale.h>
}

namespace codecs {

namespace {

AVPixelFormat format_of(picture_layout layout) {
  return layout == picture_layout::yuy2 ? AV_PIX_FMT_YUYV422 : AV_PIX_FMT_BGR24;
}

// BT.601 studio-range YUV to 0 .. 255 red, green and blue in 16.16 fixed
// point, rounded to the nearest level, each chroma sample standing for its
// whole 2 x 2 block. That is the inverse of the encoders' conversion
// (studio range, rounded, each block's chroma averaged): a picture taken
// through both comes back as it was, but for colours outside 0 .. 255.
// (swscale's fast path rounds coarsely, and its interpolated chroma comes
// back blurred by the averaging.)
constexpr int fixed_16(double v) { return static_cast<int>(v * 65536.0 + 0.5); }
constexpr double LUMA = 255.0 / 219.0, CHROMA = 255.0 / 224.0;
constexpr int K_Y = fixed_16(LUMA), K_RV = fixed_16(1.402 * CHROMA), K_GU = fixed_16(0.344136 * CHROMA),
              K_GV = fixed_16(0.714136 * CHROMA), K_BU = fixed_16(1.772 * CHROMA);
// The luma term's offset (black at 16, and the half for rounding) and the
// chroma terms' (chroma 128 is no colour).
constexpr int Y_BASE = (1 << 15) - 16 * K_Y, R_BASE = -128 * K_RV, G_BASE = 128 * (K_GU + K_GV), B_BASE = -128 * K_BU;

std::uint8_t level_of(int fixed) { return static_cast<std::uint8_t>(std::clamp(fixed >> 16, 0, 255)); }

void studio_pixels_portable(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v, int from, int width,
                            std::uint8_t* out) {
  for (int x = from; x < width; ++x) {
    const int c = x >> 1, luma = y[x] * K_Y + Y_BASE;
    out[3 * x] = level_of(luma + u[c] * K_BU + B_BASE);
    out[3 * x + 1] = level_of(luma - u[c] * K_GU - v[c] * K_GV + G_BASE);
    out[3 * x + 2] = level_of(luma + v[c] * K_RV + R_BASE);
  }
}

#if defined(__x86_64__)
#define ZARV_AVX2 __attribute__((target("avx2")))

// 8 bytes as 32-bit lanes.
ZARV_AVX2 inline __m256i load8(const std::uint8_t* at) {
  return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at)));
}

// The same arithmetic, 16 pixels (8 chroma samples) a step; returns the
// pixels done (a multiple of 16, from 0).
ZARV_AVX2 int studio_pixels_avx2(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v, int width,
                                 std::uint8_t* out) {
  // Chroma samples 0-3, or 4-7, each to its two pixels.
  const __m256i pairs[2] = {_mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3), _mm256_setr_epi32(4, 4, 5, 5, 6, 6, 7, 7)};
  // Per 128-bit half: blue 0-3, green 0-3, red 0-3 to B G R of 4 pixels.
  const __m256i interleave = _mm256_setr_epi8(0, 4, 8, 1, 5, 9, 2, 6, 10, 3, 7, 11, -1, -1, -1, -1, 0, 4, 8, 1, 5, 9, 2,
                                              6, 10, 3, 7, 11, -1, -1, -1, -1);
  const __m256i k_y = _mm256_set1_epi32(K_Y), k_rv = _mm256_set1_epi32(K_RV), k_gu = _mm256_set1_epi32(K_GU),
                k_gv = _mm256_set1_epi32(K_GV), k_bu = _mm256_set1_epi32(K_BU);
  const __m256i y_base = _mm256_set1_epi32(Y_BASE), r_base = _mm256_set1_epi32(R_BASE),
                g_base = _mm256_set1_epi32(G_BASE), b_base = _mm256_set1_epi32(B_BASE);
  int x = 0;
  for (; x + 16 <= width; x += 16) {
    // The chroma terms of the 8 samples, shared by their pixel pairs.
    const __m256i cu = load8(u + x / 2), cv = load8(v + x / 2);
    const __m256i tb = _mm256_add_epi32(_mm256_mullo_epi32(cu, k_bu), b_base);
    const __m256i tg =
        _mm256_sub_epi32(g_base, _mm256_add_epi32(_mm256_mullo_epi32(cu, k_gu), _mm256_mullo_epi32(cv, k_gv)));
    const __m256i tr = _mm256_add_epi32(_mm256_mullo_epi32(cv, k_rv), r_base);
    for (int half = 0; half < 2; ++half) {
      const int at_x = x + 8 * half;
      const __m256i luma = _mm256_add_epi32(_mm256_mullo_epi32(load8(y + at_x), k_y), y_base);
      const __m256i b = _mm256_add_epi32(luma, _mm256_permutevar8x32_epi32(tb, pairs[half]));
      const __m256i g = _mm256_add_epi32(luma, _mm256_permutevar8x32_epi32(tg, pairs[half]));
      const __m256i r = _mm256_add_epi32(luma, _mm256_permutevar8x32_epi32(tr, pairs[half]));
      // Both packs saturate: together the limit to 0 .. 255.
      const __m256i bg = _mm256_packs_epi32(_mm256_srai_epi32(b, 16), _mm256_srai_epi32(g, 16));
      const __m256i r0 = _mm256_packs_epi32(_mm256_srai_epi32(r, 16), _mm256_setzero_si256());
      const __m256i bytes = _mm256_shuffle_epi8(_mm256_packus_epi16(bg, r0), interleave);
      const __m128i low = _mm256_castsi256_si128(bytes), high = _mm256_extracti128_si256(bytes, 1);
      std::uint8_t* at = out + 3 * at_x;
      _mm_storeu_si128(reinterpret_cast<__m128i*>(at), low);  // its last 4 bytes are written over next
      _mm_storel_epi64(reinterpret_cast<__m128i*>(at + 12), high);
      const int last = _mm_cvtsi128_si32(_mm_srli_si128(high, 8));
      std::memcpy(at + 20, &last, 4);
    }
  }
  return x;
}

bool have_avx2() {
  static const bool yes = [] {
    __builtin_cpu_init();  // may run before the run-time library's own start-up
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return yes;
}
#endif

// One row of blue, green, red pixels from its luma row and chroma rows.
void studio_row_to_bgr(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v, int width,
                       std::uint8_t* out) {
  int done = 0;
#if defined(__x86_64__)
  if (have_avx2()) done = studio_pixels_avx2(y, u, v, width, out);
#endif
  studio_pixels_portable(y, u, v, done, width, out);
}

void studio_to_bgr(const AVFrame* frame, std::uint8_t* start, int stride) {
  for (int row = 0; row < frame->height; ++row) {
    const std::uint8_t* y = frame->data[0] + static_cast<std::ptrdiff_t>(row) * frame->linesize[0];
    const std::uint8_t* u = frame->data[1] + static_cast<std::ptrdiff_t>(row >> 1) * frame->linesize[1];
    const std::uint8_t* v = frame->data[2] + static_cast<std::ptrdiff_t>(row >> 1) * frame->linesize[2];
    studio_row_to_bgr(y, u, v, frame->width, start + static_cast<std::ptrdiff_t>(row) * stride);
  }
}

}  // namespace

picture_converter::~picture_converter() { sws_freeContext(ctx_); }

SwsContext* picture_converter::context(int sw, int sh, AVPixelFormat sf, int dw, int dh, AVPixelFormat df) {
  ctx_ = sws_getCachedContext(ctx_, sw, sh, sf, dw, dh, df, SWS_BILINEAR, nullptr, nullptr, nullptr);
  return ctx_;
}

int picture_row_bytes(picture_layout layout, int width) {
  switch (layout) {
    case picture_layout::bgr24_packed: return 3 * width;
    case picture_layout::bgr24_padded:
    case picture_layout::bgr24_padded_bottom: return (3 * width + 3) & ~3;
    case picture_layout::yuy2: return 2 * width;
  }
  return 0;
}

void pack_int_samples(const int* src, std::uint8_t* dst, std::size_t n) {
  std::size_t i = 0;
#if defined(__SSE2__)
  // Both packs saturate, first to 16 bits and then to 0 .. 255: together
  // the limit of every 32-bit value.
  for (; i + 16 <= n; i += 16) {
    const __m128i* in = reinterpret_cast<const __m128i*>(src + i);
    const __m128i low = _mm_packs_epi32(_mm_loadu_si128(in), _mm_loadu_si128(in + 1));
    const __m128i high = _mm_packs_epi32(_mm_loadu_si128(in + 2), _mm_loadu_si128(in + 3));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(low, high));
  }
#endif
  for (; i < n; ++i) dst[i] = static_cast<std::uint8_t>(std::clamp(src[i], 0, 255));
}

long long picture_bytes(picture_layout layout, int width, int height) {
  return static_cast<long long>(picture_row_bytes(layout, width)) * height;
}

int picture_converter::convert(const AVFrame* frame, picture_layout layout, std::uint8_t* out, long long capacity) {
  if (!frame || !out || frame->width <= 0 || frame->height <= 0) return -1;
  const long long bytes = picture_bytes(layout, frame->width, frame->height);
  if (bytes > capacity || bytes > 0x7FFFFFFF) return -1;
  int stride = picture_row_bytes(layout, frame->width);
  std::uint8_t* start = out;
  if (layout == picture_layout::bgr24_padded_bottom) {
    // Bottom row first: write the rows upwards from the end of the buffer.
    start = out + static_cast<long long>(stride) * (frame->height - 1);
    stride = -stride;
  }
  if (frame->format == AV_PIX_FMT_YUV420P && frame->color_range != AVCOL_RANGE_JPEG && layout != picture_layout::yuy2) {
    studio_to_bgr(frame, start, stride);
    return static_cast<int>(bytes);
  }
  SwsContext* sws = context(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), frame->width,
                            frame->height, format_of(layout));
  if (!sws) return -1;
  std::uint8_t* dst[4] = {start, nullptr, nullptr, nullptr};
  int dst_stride[4] = {stride, 0, 0, 0};
  if (sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, dst_stride) != frame->height) return -1;
  return static_cast<int>(bytes);
}

bool picture_converter::scale_into(const std::uint8_t* const src_planes[4], const int src_strides[4],
                                   AVPixelFormat src_format, int src_width, int src_height, AVFrame* dst) {
  SwsContext* sws =
      context(src_width, src_height, src_format, dst->width, dst->height, static_cast<AVPixelFormat>(dst->format));
  if (!sws) return false;
  return sws_scale(sws, src_planes, src_strides, 0, src_height, dst->data, dst->linesize) == dst->height;
}

}  // namespace codecs
