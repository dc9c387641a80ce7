// zarvvpdecode: VP6 as carried in FLV (video codec 4) over libavcodec. Each
// packet starts with the FLV crop byte (pixels to cut off the right and
// the bottom); libavcodec takes it as the decoder's extradata, so the
// decoder is reopened when it changes.
#include "av_video_decoder.h"
#include "codecs/codec_api.h"
#include "picture_convert.h"
#include "platform/wintypes.h"

#include <type_traits>

namespace {

struct decoder_state {
  codecs::av_video_decoder decoder;
  codecs::picture_converter converter;
  int crop = -1;  // crop byte the decoder was opened with; -1 none yet
  int width = 0;
  int height = 0;
};
decoder_state g_dec;

}  // namespace

ZARV_EXPORT int vpdecode_init() {
  g_dec.decoder.close();
  g_dec.crop = -1;
  g_dec.width = g_dec.height = 0;
  return avcodec_find_decoder(AV_CODEC_ID_VP6F) ? 0 : -1;
}

ZARV_EXPORT int vpdecode_close() {
  g_dec.decoder.close();
  g_dec.crop = -1;
  return 0;
}

ZARV_EXPORT int vpdecode_getvideo(const unsigned char* data, int length, unsigned char* out, int capacity) {
  if (!data || length < 2 || !out || capacity <= 0) return -1;
  if (data[0] != g_dec.crop || !g_dec.decoder.is_open()) {
    if (!g_dec.decoder.open(AV_CODEC_ID_VP6F, {data[0]})) return -1;
    g_dec.crop = data[0];
  }
  const AVFrame* pic = g_dec.decoder.decode(data + 1, length - 1);
  if (!pic) return -1;
  const int n = g_dec.converter.convert(pic, codecs::picture_layout::bgr24_packed, out, capacity);
  if (n < 0) return -1;
  g_dec.width = pic->width;
  g_dec.height = pic->height;
  return n;
}

ZARV_EXPORT int vpdecode_getpicsize(int* width, int* height) {
  if (!width || !height) return -1;
  *width = g_dec.width;
  *height = g_dec.height;
  return g_dec.width > 0 ? 0 : -1;
}

static_assert(std::is_same_v<decltype(&vpdecode_init), vpdecode_init_fn>);
static_assert(std::is_same_v<decltype(&vpdecode_close), vpdecode_close_fn>);
static_assert(std::is_same_v<decltype(&vpdecode_getvideo), vpdecode_getvideo_fn>);
static_assert(std::is_same_v<decltype(&vpdecode_getpicsize), vpdecode_getpicsize_fn>);
