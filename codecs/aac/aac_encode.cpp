// zarvaac_encode: AAC-LC and AAC Main encoder over libavcodec's own AAC encoder. One
// block of 1024 samples a channel in, at most one raw AAC frame out; the
// AudioSpecificConfig for the MP4 track comes from init.
#include "av_coder_objects.h"
#include "codecs/codec_api.h"
#include "platform/wintypes.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <cstring>
#include <type_traits>

namespace {

struct encoder_state {
  AVCodecContext* ctx = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  std::int64_t next_pts = 0;
  ~encoder_state() {  // a library unloaded before its close call leaves nothing behind
    codecs::av_free_coder_objects(ctx, frame, packet);
  }
};
encoder_state g_enc;

constexpr int FRAME_SAMPLES = 1024;

void close_encoder() { codecs::av_free_coder_objects(g_enc.ctx, g_enc.frame, g_enc.packet); }

}  // namespace

// bit_rate in bit/s, or kbit/s when below 1000. The quality argument is
// the callers' fixed choice; aac_type 1 gives AAC Main, any other AAC-LC.
ZARV_EXPORT int aacbuf_init(int sample_rate, int channels, int bit_rate, int quality, int aac_type, const char* name,
                            unsigned char* config, int* config_length) {
  close_encoder();
  if (sample_rate <= 0 || channels < 1 || channels > 2) return -1;
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
  if (!codec) return -1;
  av_log_set_level(AV_LOG_FATAL);  // the programs see failures as results, not as log lines
  g_enc.ctx = avcodec_alloc_context3(codec);
  g_enc.frame = av_frame_alloc();
  g_enc.packet = av_packet_alloc();
  if (!g_enc.ctx || !g_enc.frame || !g_enc.packet) {
    close_encoder();
    return -1;
  }
  AVCodecContext* c = g_enc.ctx;
  c->sample_rate = sample_rate;
  av_channel_layout_default(&c->ch_layout, channels);
  c->sample_fmt = AV_SAMPLE_FMT_FLTP;
  c->bit_rate = bit_rate > 0 ? (bit_rate < 1000 ? bit_rate * 1000 : bit_rate) : 64000 * channels;
  c->time_base = AVRational{1, sample_rate};
  c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;  // the config goes to the track, not into each frame
  // Type 1 is AAC Main (with prediction); every other type is written as
  // Low Complexity, the only other profile the encoder makes.
  c->profile = aac_type == 1 ? FF_PROFILE_AAC_MAIN : FF_PROFILE_AAC_LOW;
  if (avcodec_open2(c, codec, nullptr) < 0 || c->frame_size != FRAME_SAMPLES) {
    close_encoder();
    return -1;
  }
  if (!codecs::av_audio_frame_buffers(g_enc.frame, c)) {
    close_encoder();
    return -1;
  }
  if (config && config_length) {
    const int n = c->extradata_size <= 64 ? c->extradata_size : 0;
    if (n > 0) std::memcpy(config, c->extradata, static_cast<std::size_t>(n));
    *config_length = n;
  }
  g_enc.next_pts = 0;
  return FRAME_SAMPLES * channels;
}

ZARV_EXPORT int aacbuf_encode(const short* pcm, int bytes, unsigned char* out, int capacity, int* duration,
                              int* frames) {
  if (duration) *duration = 0;
  if (frames) *frames = 0;
  if (!g_enc.ctx || !pcm || !out || bytes < 0) return -1;
  if (av_frame_make_writable(g_enc.frame) < 0) return -1;
  const int channels = g_enc.ctx->ch_layout.nb_channels;
  const int given = bytes / (2 * channels) < FRAME_SAMPLES ? bytes / (2 * channels) : FRAME_SAMPLES;
  for (int ch = 0; ch < channels; ++ch) {
    float* plane = reinterpret_cast<float*>(g_enc.frame->data[ch]);
    for (int i = 0; i < FRAME_SAMPLES; ++i) plane[i] = i < given ? pcm[i * channels + ch] / 32768.0f : 0.0f;
  }
  g_enc.frame->pts = g_enc.next_pts;
  g_enc.next_pts += FRAME_SAMPLES;
  if (avcodec_send_frame(g_enc.ctx, g_enc.frame) < 0) return -1;
  const int r = avcodec_receive_packet(g_enc.ctx, g_enc.packet);
  if (r == AVERROR(EAGAIN)) return 0;  // the encoder's start-up delay
  if (r < 0) return -1;
  int n = g_enc.packet->size;
  if (n > capacity) n = 0;  // would not fit: nothing is written
  if (n > 0) std::memcpy(out, g_enc.packet->data, static_cast<std::size_t>(n));
  av_packet_unref(g_enc.packet);
  if (n > 0) {
    if (duration) *duration = FRAME_SAMPLES;
    if (frames) *frames = 1;
  }
  return n;
}

ZARV_EXPORT int aacbuf_close() {
  close_encoder();
  return 0;
}

// The file-based entries are not used by the programs.
ZARV_EXPORT int aac_init(int sample_rate, int channels, int bit_rate) { return -1; }
ZARV_EXPORT int aac_encode(const short* pcm, int bytes, unsigned char* out, int capacity) { return -1; }
ZARV_EXPORT int aac_close() { return 0; }

static_assert(std::is_same_v<decltype(&aacbuf_init), aacbuf_init_fn>);
static_assert(std::is_same_v<decltype(&aacbuf_encode), aacbuf_encode_fn>);
static_assert(std::is_same_v<decltype(&aacbuf_close), aacbuf_close_fn>);
static_assert(std::is_same_v<decltype(&aac_init), aac_init_fn>);
static_assert(std::is_same_v<decltype(&aac_encode), aac_encode_fn>);
static_assert(std::is_same_v<decltype(&aac_close), aac_close_fn>);
