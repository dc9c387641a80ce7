// wave_enmp2: MPEG-1 Layer II encoder over libavcodec's own, at a constant
// bit rate: the sound that VCD, SVCD and DVD players take. One block of
// 1152 samples a channel in, one whole Layer II frame out (the encoder has
// no delay: each block gives its own frame).
#include "av_coder_objects.h"
#include "codecs/codec_api.h"
#include "platform/wintypes.h"

#include <cstring>
#include <type_traits>

namespace {

struct encoder_state {
  AVCodecContext* ctx = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  std::int64_t next_pts = 0;
  int capacity = 0;
  ~encoder_state() {  // a library unloaded before its close call leaves nothing behind
    codecs::av_free_coder_objects(ctx, frame, packet);
  }
};
encoder_state g_enc;

constexpr int FRAME_SAMPLES = 1152;
// Largest Layer II frame: 384 kbit/s at 32 kHz with padding.
constexpr int MAX_FRAME_BYTES = 144 * 384000 / 32000 + 1;

void close_encoder() { codecs::av_free_coder_objects(g_enc.ctx, g_enc.frame, g_enc.packet); }

// The frame the encoder has for the block it was given: its bytes, 0 for
// none, -1 on failure.
int receive(unsigned char* out) {
  const int r = avcodec_receive_packet(g_enc.ctx, g_enc.packet);
  if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return 0;
  if (r < 0) return -1;
  int n = g_enc.packet->size;
  if (n > g_enc.capacity) n = 0;
  if (n > 0) std::memcpy(out, g_enc.packet->data, static_cast<std::size_t>(n));
  av_packet_unref(g_enc.packet);
  return n;
}

}  // namespace

ZARV_EXPORT int wave_enmp2init(int* samples, int* capacity, int sample_rate, int kbps, int channels) {
  close_encoder();
  if (!samples || !capacity || sample_rate <= 0 || channels < 1 || channels > 2 || kbps <= 0) return -1;
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MP2);
  if (!codec) return -1;
  if (!codecs::av_alloc_coder_objects(codec, g_enc.ctx, g_enc.frame, g_enc.packet)) {
    close_encoder();
    return -1;
  }
  AVCodecContext* c = g_enc.ctx;
  c->sample_rate = sample_rate;
  av_channel_layout_default(&c->ch_layout, channels);
  c->sample_fmt = AV_SAMPLE_FMT_S16;
  c->bit_rate = static_cast<std::int64_t>(kbps) * 1000;
  c->time_base = AVRational{1, sample_rate};
  if (avcodec_open2(c, codec, nullptr) < 0 || c->frame_size != FRAME_SAMPLES) {
    close_encoder();
    return -1;
  }
  if (!codecs::av_audio_frame_buffers(g_enc.frame, c)) {
    close_encoder();
    return -1;
  }
  g_enc.next_pts = 0;
  g_enc.capacity = MAX_FRAME_BYTES;
  *samples = FRAME_SAMPLES * channels;
  *capacity = MAX_FRAME_BYTES;
  return 0;
}

// samples: 16-bit values of all channels, at most one block; a short block
// is filled with silence.
ZARV_EXPORT int wave_enmp2code(const short* pcm, int samples, unsigned char* out) {
  if (!g_enc.ctx || !pcm || !out || samples <= 0) return -1;
  const int channels = g_enc.ctx->ch_layout.nb_channels;
  if (samples > FRAME_SAMPLES * channels || av_frame_make_writable(g_enc.frame) < 0) return -1;
  auto* data = reinterpret_cast<short*>(g_enc.frame->data[0]);
  std::memcpy(data, pcm, static_cast<std::size_t>(samples) * 2);
  std::memset(data + samples, 0, static_cast<std::size_t>(FRAME_SAMPLES * channels - samples) * 2);
  g_enc.frame->pts = g_enc.next_pts;
  g_enc.next_pts += FRAME_SAMPLES;
  if (avcodec_send_frame(g_enc.ctx, g_enc.frame) < 0) return -1;
  return receive(out);
}

// What the encoder still holds (nothing, for Layer II), then the close.
ZARV_EXPORT int wave_enmp2end(unsigned char* out) {
  if (!g_enc.ctx || !out) return -1;
  int n = 0;
  if (avcodec_send_frame(g_enc.ctx, nullptr) >= 0) n = receive(out);
  close_encoder();
  return n < 0 ? 0 : n;
}

static_assert(std::is_same_v<decltype(&wave_enmp2init), wave_enmp2init_fn>);
static_assert(std::is_same_v<decltype(&wave_enmp2code), wave_enmp2code_fn>);
static_assert(std::is_same_v<decltype(&wave_enmp2end), wave_enmp2end_fn>);
