// zarvaac_decode: AAC decoder over libavcodec for raw frames described by
// an AudioSpecificConfig. Output is 16-bit interleaved PCM of at most two
// channels (more are mixed down), so one frame never exceeds 8192 bytes.
#include "codecs/codec_api.h"
#include "platform/wintypes.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libswresample/swresample.h>
}

#include <cstring>
#include <type_traits>
#include <vector>

namespace {

struct decoder_state {
  AVCodecContext* ctx = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  SwrContext* swr = nullptr;
  int rate = 0;  // of the config: the PCM handed out keeps this rate
  int out_channels = 0;
  std::vector<std::uint8_t> padded;
  ~decoder_state() {  // a library unloaded before its close call leaves nothing behind
    avcodec_free_context(&ctx);
    av_frame_free(&frame);
    av_packet_free(&packet);
    swr_free(&swr);
  }
};
decoder_state g_dec;

constexpr int MAX_FRAME_SAMPLES = 2048;  // per channel (HE-AAC doubles 1024)

// Sample rate and channel count of an AudioSpecificConfig; false when it
// is too short or names no rate or channel configuration.
bool parse_config(const unsigned char* c, int length, int* rate, int* channels) {
  static const int RATES[13] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                22050, 16000, 12000, 11025, 8000,  7350};
  long long bits = 0;
  auto take = [&](int n) {
    int v = 0;
    for (int i = 0; i < n; ++i, ++bits) {
      if (bits / 8 >= length) return -1;
      v = (v << 1) | ((c[bits / 8] >> (7 - bits % 8)) & 1);
    }
    return v;
  };
  int object = take(5);
  if (object == 31) object = 32 + take(6);
  const int index = take(4);
  if (object < 0 || index < 0) return false;
  *rate = index == 15 ? take(24) : index < 13 ? RATES[index] : -1;
  *channels = take(4);
  return *rate > 0 && *channels > 0;
}

void close_decoder() {
  avcodec_free_context(&g_dec.ctx);
  av_frame_free(&g_dec.frame);
  av_packet_free(&g_dec.packet);
  swr_free(&g_dec.swr);
}

}  // namespace

ZARV_EXPORT int aacdecodebuf_init(const unsigned char* config, int length, int frame_ms, int default_rate,
                                  int* sample_rate, int* channels) {
  close_decoder();
  if (!config || length <= 0 || length > 1024) return -1;
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_AAC);
  if (!codec) return -1;
  av_log_set_level(AV_LOG_FATAL);  // failures are results, not log lines
  g_dec.ctx = avcodec_alloc_context3(codec);
  g_dec.frame = av_frame_alloc();
  g_dec.packet = av_packet_alloc();
  if (!g_dec.ctx || !g_dec.frame || !g_dec.packet) {
    close_decoder();
    return -1;
  }
  g_dec.ctx->extradata = static_cast<std::uint8_t*>(av_mallocz(length + AV_INPUT_BUFFER_PADDING_SIZE));
  if (!g_dec.ctx->extradata) {
    close_decoder();
    return -1;
  }
  std::memcpy(g_dec.ctx->extradata, config, static_cast<std::size_t>(length));
  g_dec.ctx->extradata_size = length;
  int rate = 0, config_channels = 0;
  if (!parse_config(config, length, &rate, &config_channels) || avcodec_open2(g_dec.ctx, codec, nullptr) < 0) {
    close_decoder();
    return -1;
  }
  g_dec.rate = rate;
  g_dec.out_channels = config_channels >= 2 ? 2 : 1;
  if (sample_rate) *sample_rate = rate;
  if (channels) *channels = g_dec.out_channels;
  return 0;
}

// frame_samples is the callers' fixed hint; the output size follows from
// the frame itself.
ZARV_EXPORT int aacbuf_decode(const unsigned char* data, int length, int frame_samples, short* pcm) {
  if (!g_dec.ctx || !data || length <= 0 || !pcm) return -1;
  g_dec.padded.assign(static_cast<std::size_t>(length) + AV_INPUT_BUFFER_PADDING_SIZE, 0);
  std::memcpy(g_dec.padded.data(), data, static_cast<std::size_t>(length));
  av_packet_unref(g_dec.packet);
  g_dec.packet->data = g_dec.padded.data();
  g_dec.packet->size = length;
  av_frame_unref(g_dec.frame);
  if (avcodec_send_packet(g_dec.ctx, g_dec.packet) < 0) return -1;
  if (avcodec_receive_frame(g_dec.ctx, g_dec.frame) < 0) return -1;
  AVFrame* f = g_dec.frame;
  if (f->nb_samples <= 0 || f->nb_samples > MAX_FRAME_SAMPLES) return -1;
  if (!g_dec.swr) {
    AVChannelLayout out_layout;
    av_channel_layout_default(&out_layout, g_dec.out_channels);
    if (swr_alloc_set_opts2(&g_dec.swr, &out_layout, AV_SAMPLE_FMT_S16, f->sample_rate, &f->ch_layout,
                            static_cast<AVSampleFormat>(f->format), f->sample_rate, 0, nullptr) < 0 ||
        swr_init(g_dec.swr) < 0) {
      swr_free(&g_dec.swr);
      return -1;
    }
  }
  std::uint8_t* out[1] = {reinterpret_cast<std::uint8_t*>(pcm)};
  const int got =
      swr_convert(g_dec.swr, out, MAX_FRAME_SAMPLES, const_cast<const std::uint8_t**>(f->extended_data), f->nb_samples);
  if (got < 0) return -1;
  return got * g_dec.out_channels * 2;
}

ZARV_EXPORT int aacdecodebuf_close() {
  close_decoder();
  return 0;
}

// The file-based entries are not used by the programs.
ZARV_EXPORT int aacdecode_init(const char* path) { return -1; }
ZARV_EXPORT int aac_decode(short* pcm, int capacity) { return -1; }
ZARV_EXPORT int get_mp4info(int* sample_rate, int* channels) { return -1; }
ZARV_EXPORT int aacdecode_close() { return 0; }

static_assert(std::is_same_v<decltype(&aacdecodebuf_init), aacdecodebuf_init_fn>);
static_assert(std::is_same_v<decltype(&aacbuf_decode), aacbuf_decode_fn>);
static_assert(std::is_same_v<decltype(&aacdecodebuf_close), aacdecodebuf_close_fn>);
static_assert(std::is_same_v<decltype(&aacdecode_init), aacdecode_init_fn>);
static_assert(std::is_same_v<decltype(&aac_decode), aac_decode_fn>);
static_assert(std::is_same_v<decltype(&get_mp4info), get_mp4info_fn>);
static_assert(std::is_same_v<decltype(&aacdecode_close), aacdecode_close_fn>);
