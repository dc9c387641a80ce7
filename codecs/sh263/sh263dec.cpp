// sh263dec: Sorenson H.263 (FLV video codec 2) decoder over libavcodec.
// Display mode 0 gives 24-bit pictures, mode 1 packed YUY2, both top row
// first, never more than the caller's capacity.
#include "av_video_decoder.h"
#include "codecs/codec_api.h"
#include "picture_convert.h"
#include "platform/wintypes.h"

#include <type_traits>

namespace {

// Decodes one coded picture a call and converts it straight into the caller's buffer, all on one
// process-wide state that holds the decoder, the converter, the chosen layout and the last size.
// Init has to come first, and the display mode after it, because init puts the layout back to
// 24-bit. The size getters give 0 until a picture has been both decoded and converted.
struct decoder_state {
  codecs::av_video_decoder decoder;
  codecs::picture_converter converter;
  codecs::picture_layout layout = codecs::picture_layout::bgr24_packed;
  int width = 0;
  int height = 0;
};
decoder_state g_dec;

}  // namespace

ZARV_EXPORT int sh263de_init() {
  g_dec.width = g_dec.height = 0;
  g_dec.layout = codecs::picture_layout::bgr24_packed;
  return g_dec.decoder.open(AV_CODEC_ID_FLV1) ? 0 : -1;
}

ZARV_EXPORT int sh263de_setdispmode(int mode) {
  // Mode values other than 1 fall back to 24-bit, so this call has no failing input.
  g_dec.layout = mode == 1 ? codecs::picture_layout::yuy2 : codecs::picture_layout::bgr24_packed;
  return 0;
}

ZARV_EXPORT int sh263de_frame(const unsigned char* data, int length, unsigned char* out, int capacity) {
  if (!out || capacity <= 0) return -1;
  const AVFrame* pic = g_dec.decoder.decode(data, length);
  if (!pic) return -1;
  const int n = g_dec.converter.convert(pic, g_dec.layout, out, capacity);
  if (n < 0) return -1;
  // Set only once the conversion has succeeded: a failed call leaves the previous picture's size
  // in place.
  g_dec.width = pic->width;
  g_dec.height = pic->height;
  return n;
}

ZARV_EXPORT int sh263de_getwidth() { return g_dec.width; }
ZARV_EXPORT int sh263de_getheight() { return g_dec.height; }

ZARV_EXPORT int sh263de_exit() {
  g_dec.decoder.close();
  return 0;
}

static_assert(std::is_same_v<decltype(&sh263de_init), sh263de_init_fn>);
static_assert(std::is_same_v<decltype(&sh263de_setdispmode), sh263de_setdispmode_fn>);
static_assert(std::is_same_v<decltype(&sh263de_frame), sh263de_frame_fn>);
static_assert(std::is_same_v<decltype(&sh263de_getwidth), sh263de_getwidth_fn>);
static_assert(std::is_same_v<decltype(&sh263de_getheight), sh263de_getheight_fn>);
static_assert(std::is_same_v<decltype(&sh263de_exit), sh263de_exit_fn>);
