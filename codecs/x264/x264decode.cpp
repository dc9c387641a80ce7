// zarvx264decode: H.264 decoder over libavcodec for streams in start-code
// form. decode writes 24-bit pictures, decodeyuv packed YUY2 for the
// preview overlay; either without data (null, length 0) gives the next
// picture the decoder holds back (a stream with B-pictures gives each some
// frames late). These calls have no capacity argument: the
// callers size their buffers by the picture size the decoder reported, so once a size has been reported a picture of
// another size is refused.
#include "av_video_decoder.h"
#include "codecs/codec_api.h"
#include "picture_convert.h"
#include "platform/wintypes.h"

#include <type_traits>

namespace {

struct decoder_state {
  codecs::av_video_decoder decoder;
  codecs::picture_converter converter;
  int width = 0;  // size of the pictures handed out; 0 before the first
  int height = 0;
};
decoder_state g_dec;

int decode_into(const unsigned char* data, int length, unsigned char* out, codecs::picture_layout layout) {
  if (!g_dec.decoder.is_open() && !g_dec.decoder.open(AV_CODEC_ID_H264)) return -1;
  // No data at all (null, 0): the next picture the decoder holds back for
  // reordering. An empty packet of a stream (a buffer, 0) gives nothing.
  const AVFrame* pic = !data && length == 0 && out ? g_dec.decoder.drain() : g_dec.decoder.decode(data, length);
  if (!out) return 0;  // parameter sets only: nothing to show
  if (!pic) return -1;
  if (g_dec.width > 0 && (pic->width != g_dec.width || pic->height != g_dec.height)) return -1;
  const int n = g_dec.converter.convert(pic, layout, out, codecs::picture_bytes(layout, pic->width, pic->height));
  if (n < 0) return -1;
  g_dec.width = pic->width;
  g_dec.height = pic->height;
  return n;
}

}  // namespace

// The size is only a hint: the stream carries its own.
ZARV_EXPORT int zarv264decode_init(int width, int height) {
  g_dec.width = g_dec.height = 0;
  return g_dec.decoder.open(AV_CODEC_ID_H264) ? 0 : -1;
}

ZARV_EXPORT int zarv264decode_close() {
  g_dec.decoder.close();
  g_dec.width = g_dec.height = 0;
  return 0;
}

ZARV_EXPORT int zarv264decode_decode(const unsigned char* data, int length, unsigned char* out) {
  return decode_into(data, length, out, codecs::picture_layout::bgr24_packed);
}

ZARV_EXPORT int zarv264decode_decodeyuv(const unsigned char* data, int length, unsigned char* out) {
  return decode_into(data, length, out, codecs::picture_layout::yuy2);
}

ZARV_EXPORT int zarv264decode_getwh(int* width, int* height) {
  if (!width || !height) return -1;
  *width = g_dec.width;
  *height = g_dec.height;
  return g_dec.width > 0 ? 0 : -1;
}

static_assert(std::is_same_v<decltype(&zarv264decode_init), zarv264decode_init_fn>);
static_assert(std::is_same_v<decltype(&zarv264decode_close), zarv264decode_close_fn>);
static_assert(std::is_same_v<decltype(&zarv264decode_decode), zarv264decode_decode_fn>);
static_assert(std::is_same_v<decltype(&zarv264decode_decodeyuv), zarv264decode_decodeyuv_fn>);
static_assert(std::is_same_v<decltype(&zarv264decode_getwh), zarv264decode_getwh_fn>);
