#include "picture_convert.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>

extern "C" {
#include <libswscale/swscale.h>
}

namespace codecs {

namespace {

AVPixelFormat format_of(picture_layout layout) {
  return layout == picture_layout::yuy2 ? AV_PIX_FMT_YUYV422 : AV_PIX_FMT_BGR24;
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
  SwsContext* sws = context(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), frame->width,
                            frame->height, format_of(layout));
  if (!sws) return -1;
  int stride = picture_row_bytes(layout, frame->width);
  std::uint8_t* start = out;
  if (layout == picture_layout::bgr24_padded_bottom) {
    // Bottom row first: write the rows upwards from the end of the buffer.
    start = out + static_cast<long long>(stride) * (frame->height - 1);
    stride = -stride;
  }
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
