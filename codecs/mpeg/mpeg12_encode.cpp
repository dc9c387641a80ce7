// mpeg12_encode: MPEG-1/2 video encoder over libavcodec, set up from the
// editor's 312-byte parameter block. Pictures come out in the order they
// go in (no B pictures); the encoder keeps one picture back, so a call
// returns the picture before its own and the close returns the last.
#include "av_video_encoder.h"
#include "bytes/byte_order.h"
#include "codecs/codec_api.h"
#include "platform/wintypes.h"

#include <cstring>
#include <type_traits>

namespace {

struct encoder_state {
  codecs::av_video_encoder encoder;
  int width = 0;
  int height = 0;
  int vbv_bytes = 0;  // no coded picture is larger than the VBV buffer
};
encoder_state g_enc;

int field(const unsigned char* block, int offset) { return read_le32_signed(block + offset); }

// Display aspect of the block's aspect code (1 square pixels, 2 4:3,
// 3 16:9) as the pixel aspect of a width x height picture.
AVRational pixel_aspect(int code, int width, int height) {
  switch (code) {
    case 2: return av_d2q(4.0 * height / (3.0 * width), 255);
    case 3: return av_d2q(16.0 * height / (9.0 * width), 255);
    default: return AVRational{1, 1};
  }
}

}  // namespace

ZARV_EXPORT int mpeg_eninit(const unsigned char* params) {
  g_enc.encoder.close();
  if (!params) return -1;
  const int p_pictures = field(params, 4);
  const bool mpeg1 = field(params, 8) == 1;
  const int width = field(params, 12), height = field(params, 16);
  const int aspect = field(params, 20);
  const int bit_rate = field(params, 28), vbv = field(params, 32);
  if (width <= 0 || height <= 0 || (width & 1) || (height & 1) || width > 4096 || height > 4096) return -1;
  // The picture rate by its MPEG frame-rate code: 3 is the 25 of the PAL
  // sizes, 4 the 29.97 of NTSC; anything else the 23.976 of film.
  const int rate_code = field(params, 24);
  const AVRational rate = rate_code == 3   ? AVRational{25, 1}
                          : rate_code == 4 ? AVRational{30000, 1001}
                                           : AVRational{24000, 1001};
  const bool ok = g_enc.encoder.open(mpeg1 ? AV_CODEC_ID_MPEG1VIDEO : AV_CODEC_ID_MPEG2VIDEO, width, height, rate,
                                     [&](AVCodecContext* c) {
                                       // A group of pictures spans the P pictures asked for, three pictures apart.
                                       c->gop_size = p_pictures > 0 && p_pictures < 100 ? 3 * (p_pictures + 1) : 12;
                                       c->bit_rate = bit_rate > 0 ? bit_rate : 1150000;
                                       // MPEG-1 runs at its constant rate, the one its
                                       // sequence header states (a VCD's 1,150,000 bit/s);
                                       // MPEG-2 may rise to twice its mean.
                                       c->rc_max_rate = mpeg1 ? c->bit_rate : 2 * c->bit_rate;
                                       if (mpeg1) c->rc_min_rate = c->bit_rate;
                                       c->rc_buffer_size = (vbv > 0 && vbv <= 2000 ? vbv : 20) * 16384;
                                       c->sample_aspect_ratio = pixel_aspect(aspect, width, height);
                                     });
  if (!ok) return -1;
  g_enc.width = width;
  g_enc.height = height;
  g_enc.vbv_bytes = (vbv > 0 && vbv <= 2000 ? vbv : 20) * 2048;
  return 0;
}

ZARV_EXPORT int mpeg_encode2(const unsigned char* i420, int size, unsigned char* out, int capacity, int* a, int* b) {
  if (a) *a = 0;
  if (b) *b = 0;
  if (!g_enc.encoder.is_open() || !i420 || !out || capacity <= 0) return -1;
  const int w = g_enc.width, h = g_enc.height;
  if (size < w * h * 3 / 2) return -1;
  AVFrame* pic = g_enc.encoder.picture();
  if (!pic) return -1;
  const unsigned char* planes[3] = {i420, i420 + w * h, i420 + w * h + (w / 2) * (h / 2)};
  for (int p = 0; p < 3; ++p) {
    const int pw = p ? w / 2 : w, ph = p ? h / 2 : h;
    for (int y = 0; y < ph; ++y) std::memcpy(pic->data[p] + y * pic->linesize[p], planes[p] + y * pw, pw);
  }
  const int n = g_enc.encoder.encode(false, out, capacity);
  return n < 0 ? 0 : n;
}

// The first call of the old single-call interface is the same operation.
ZARV_EXPORT int mpeg_encode1(const unsigned char* i420, int size, unsigned char* out, int capacity, int* a, int* b) {
  return mpeg_encode2(i420, size, out, capacity, a, b);
}

// Ends the stream: the picture the encoder still holds and the sequence end
// code, at most the VBV buffer's size and 4 bytes.
ZARV_EXPORT int mpeg_enclose(unsigned char* out) {
  if (!out || !g_enc.encoder.is_open()) return -1;
  int n = g_enc.encoder.flush(out, g_enc.vbv_bytes);
  if (n < 0) n = 0;
  static const unsigned char SEQUENCE_END[4] = {0x00, 0x00, 0x01, 0xB7};
  std::memcpy(out + n, SEQUENCE_END, 4);
  g_enc.encoder.close();
  return n + 4;
}

// The other coding paths of the interface are not used by the programs.
ZARV_EXPORT int mpeg_encode(const unsigned char* i420, int size, unsigned char* out, int capacity) { return -1; }
ZARV_EXPORT int mpeg_encode_screen(const unsigned char* i420, int size, unsigned char* out, int capacity) { return -1; }
ZARV_EXPORT int mpeg_encode_mpeg(const unsigned char* i420, int size, unsigned char* out, int capacity) { return -1; }

static_assert(std::is_same_v<decltype(&mpeg_eninit), mpeg_eninit_fn>);
static_assert(std::is_same_v<decltype(&mpeg_encode2), mpeg_encode2_fn>);
static_assert(std::is_same_v<decltype(&mpeg_encode1), mpeg_encode1_fn>);
static_assert(std::is_same_v<decltype(&mpeg_enclose), mpeg_enclose_fn>);
static_assert(std::is_same_v<decltype(&mpeg_encode), mpeg_encode_fn>);
static_assert(std::is_same_v<decltype(&mpeg_encode_screen), mpeg_encode_screen_fn>);
static_assert(std::is_same_v<decltype(&mpeg_encode_mpeg), mpeg_encode_mpeg_fn>);
