// sh263en: Sorenson H.263 (FLV video codec 2) encoder over libavcodec's flv
// encoder. The caller hands each picture as 32-bit planes (Y, then V, then
// U) and owns a work buffer the size of a padded 24-bit picture.
#include "av_video_encoder.h"
#include "picture_convert.h"
#include "codecs/codec_api.h"
#include "platform/wintypes.h"

#include <type_traits>

namespace {

struct encoder_state {
  codecs::av_video_encoder encoder;
  int width = 0;
  int height = 0;
};
encoder_state g_enc;

// Fixed quantiser: the callers set no bit rate; 4 keeps pictures clean at
// a moderate size.
constexpr int QUANTISER = 4;

void copy_plane(const int* src, int width, int height, std::uint8_t* dst, int stride) {
  for (int y = 0; y < height; ++y) {
    codecs::pack_int_samples(src, dst, static_cast<std::size_t>(width));
    src += width;
    dst += stride;
  }
}

}  // namespace

ZARV_EXPORT int sh263en_init(int width, int height) {
  g_enc.width = width;
  g_enc.height = height;
  const bool ok = g_enc.encoder.open(AV_CODEC_ID_FLV1, width, height, AVRational{25, 1}, [](AVCodecContext* c) {
    c->gop_size = 1 << 20;  // key pictures only when the caller asks
    c->flags |= AV_CODEC_FLAG_QSCALE;
    c->global_quality = FF_QP2LAMBDA * QUANTISER;
  });
  return ok ? 0 : -1;
}

ZARV_EXPORT int sh263en_frame(const int* yuv, int key, unsigned char* out) {
  if (!yuv || !out || !g_enc.encoder.is_open()) return -1;
  AVFrame* pic = g_enc.encoder.picture();
  if (!pic) return -1;
  const int w = g_enc.width, h = g_enc.height;
  const int cw = w / 2, ch = h / 2;
  const int* v_plane = yuv + static_cast<long long>(w) * h;
  const int* u_plane = v_plane + static_cast<long long>(cw) * ch;
  copy_plane(yuv, w, h, pic->data[0], pic->linesize[0]);
  copy_plane(u_plane, cw, ch, pic->data[1], pic->linesize[1]);
  copy_plane(v_plane, cw, ch, pic->data[2], pic->linesize[2]);
  const long long capacity = static_cast<long long>((3 * w + 3) & ~3) * h;
  const int n = g_enc.encoder.encode(key != 0, out, capacity);
  return n < 0 ? 0 : n;
}

// A skipped picture is simply not coded: nothing to write.
ZARV_EXPORT int sh263en_skipframe(unsigned char* out) { return 0; }

ZARV_EXPORT int sh263en_exit() {
  g_enc.encoder.close();
  return 0;
}

static_assert(std::is_same_v<decltype(&sh263en_init), sh263en_init_fn>);
static_assert(std::is_same_v<decltype(&sh263en_frame), sh263en_frame_fn>);
static_assert(std::is_same_v<decltype(&sh263en_skipframe), sh263en_skipframe_fn>);
static_assert(std::is_same_v<decltype(&sh263en_exit), sh263en_exit_fn>);
