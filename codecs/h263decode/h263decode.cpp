// h263decode: plain H.263 decoder over libavcodec. h263de_frame writes a
// DIB-shaped picture (bottom row first, rows padded to 4 bytes),
// h263de_framebgr the same rows top first; neither writes beyond capacity.
#include "av_video_decoder.h"
#include "codecs/codec_api.h"
#include "picture_convert.h"
#include "platform/wintypes.h"

#include <type_traits>

namespace {

codecs::av_video_decoder g_decoder;
codecs::picture_converter g_converter;

int decode_into(const unsigned char* data, int length, unsigned char* out, int capacity,
                codecs::picture_layout layout) {
  if (!out || capacity <= 0) return -1;
  const AVFrame* pic = g_decoder.decode(data, length);
  if (!pic) return -1;
  return g_converter.convert(pic, layout, out, capacity);
}

}  // namespace

ZARV_EXPORT int h263de_init() { return g_decoder.open(AV_CODEC_ID_H263) ? 0 : -1; }

ZARV_EXPORT int h263de_exit() {
  g_decoder.close();
  return 0;
}

ZARV_EXPORT int h263de_frame(const unsigned char* data, int length, unsigned char* out, int capacity) {
  return decode_into(data, length, out, capacity, codecs::picture_layout::bgr24_padded_bottom);
}

ZARV_EXPORT int h263de_framebgr(const unsigned char* data, int length, unsigned char* out, int capacity) {
  return decode_into(data, length, out, capacity, codecs::picture_layout::bgr24_padded);
}

static_assert(std::is_same_v<decltype(&h263de_init), h263de_init_fn>);
static_assert(std::is_same_v<decltype(&h263de_exit), h263de_exit_fn>);
static_assert(std::is_same_v<decltype(&h263de_frame), h263de_frame_fn>);
static_assert(std::is_same_v<decltype(&h263de_framebgr), h263de_framebgr_fn>);
