// wave_enmp3: MP3 encoder over libmp3lame, constant, variable or average
// bit rate as the init call asks. The callers treat every output as whole
// MPEG audio frames starting with a sync byte, so LAME's output is kept
// back until each frame is complete and handed out frame by frame.
#include "codecs/codec_api.h"
#include "mpeg_audio_frame.h"
#include "platform/wintypes.h"

#include <lame/lame.h>

#include <cstring>
#include <type_traits>
#include <vector>

namespace {

struct encoder_state {
  lame_global_flags* lame = nullptr;
  int channels = 0;
  int capacity = 0;                   // the output capacity handed to the caller
  std::vector<std::uint8_t> pending;  // LAME output not yet handed out
  std::vector<std::uint8_t> scratch;
  ~encoder_state() {  // a library unloaded before its close call leaves nothing behind
    if (lame) lame_close(lame);
  }
};
encoder_state g_enc;

constexpr int FRAME_SAMPLES = 1152;  // per channel, MPEG-1 Layer III

void close_encoder() {
  if (g_enc.lame) lame_close(g_enc.lame);
  g_enc.lame = nullptr;
  g_enc.pending.clear();
}

// Common set-up; configure sets the rate control. Returns 0 or -1.
template <typename F>
int init(int* samples, int* capacity, int sample_rate, int kbps, int channels, F configure) {
  close_encoder();
  if (!samples || !capacity || channels < 1 || channels > 2 || sample_rate <= 0) return -1;
  g_enc.lame = lame_init();
  if (!g_enc.lame) return -1;
  lame_set_in_samplerate(g_enc.lame, sample_rate);
  lame_set_out_samplerate(g_enc.lame, sample_rate);
  lame_set_num_channels(g_enc.lame, channels);
  lame_set_mode(g_enc.lame, channels == 1 ? MONO : JOINT_STEREO);
  lame_set_brate(g_enc.lame, kbps);
  lame_set_bWriteVbrTag(g_enc.lame, 0);  // a stream has no place for it
  configure(g_enc.lame);
  if (lame_init_params(g_enc.lame) < 0) {
    close_encoder();
    return -1;
  }
  g_enc.channels = channels;
  *samples = FRAME_SAMPLES * channels;
  // LAME's worst case for one block (1.25 x samples + 7200), plus one
  // frame of the largest size that may be waiting from the block before.
  g_enc.capacity = FRAME_SAMPLES * 5 / 4 + 7200 + codecs::MAX_MPEG_AUDIO_FRAME;
  *capacity = g_enc.capacity;
  g_enc.scratch.assign(static_cast<std::size_t>(g_enc.capacity), 0);
  return 0;
}

// Hands out the whole frames waiting, as many as fit into the capacity;
// a frame not complete yet waits for the next call.
int take_frames(unsigned char* out) {
  auto& pending = g_enc.pending;
  std::size_t pos = 0, written = 0;
  while (pos < pending.size()) {
    const int n = codecs::mpeg_audio_frame_length(pending.data() + pos, pending.size() - pos);
    if (n < 0) {  // not a frame header: skip to the next sync
      ++pos;
      continue;
    }
    if (n == 0 || pos + n > pending.size() || written + n > static_cast<std::size_t>(g_enc.capacity)) break;
    std::memcpy(out + written, pending.data() + pos, static_cast<std::size_t>(n));
    written += static_cast<std::size_t>(n);
    pos += static_cast<std::size_t>(n);
  }
  pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(pos));
  return static_cast<int>(written);
}

}  // namespace

ZARV_EXPORT int wave_enmp3init_new(int* samples, int* capacity, int sample_rate, int kbps, int channels, int version) {
  return init(samples, capacity, sample_rate, kbps, channels, [](lame_global_flags* l) { lame_set_VBR(l, vbr_off); });
}

ZARV_EXPORT int wave_enmp3init_vbr(int* samples, int* capacity, int sample_rate, int kbps, int channels, int version,
                                   int quality, int min_kbps, int max_kbps) {
  return init(samples, capacity, sample_rate, kbps, channels, [&](lame_global_flags* l) {
    lame_set_VBR(l, vbr_default);
    lame_set_VBR_q(l, quality < 0 ? 0 : quality > 9 ? 9 : quality);
    if (min_kbps > 0) lame_set_VBR_min_bitrate_kbps(l, min_kbps);
    if (max_kbps > 0) lame_set_VBR_max_bitrate_kbps(l, max_kbps);
  });
}

ZARV_EXPORT int wave_enmp3init_abr(int* samples, int* capacity, int sample_rate, int kbps, int channels, int version,
                                   int abr_kbps) {
  return init(samples, capacity, sample_rate, kbps, channels, [&](lame_global_flags* l) {
    lame_set_VBR(l, vbr_abr);
    lame_set_VBR_mean_bitrate_kbps(l, abr_kbps);
  });
}

ZARV_EXPORT int wave_enmp3code(const short* pcm, int samples, unsigned char* out) {
  if (!g_enc.lame || !pcm || !out || samples <= 0) return -1;
  const int per_channel = samples / g_enc.channels;
  if (per_channel > FRAME_SAMPLES) return -1;  // more than the block the caller was given
  int n = g_enc.channels == 1
              ? lame_encode_buffer(g_enc.lame, pcm, pcm, per_channel, g_enc.scratch.data(),
                                   static_cast<int>(g_enc.scratch.size()))
              : lame_encode_buffer_interleaved(g_enc.lame, const_cast<short*>(pcm), per_channel, g_enc.scratch.data(),
                                               static_cast<int>(g_enc.scratch.size()));
  if (n < 0) return -1;
  g_enc.pending.insert(g_enc.pending.end(), g_enc.scratch.begin(), g_enc.scratch.begin() + n);
  return take_frames(out);
}

ZARV_EXPORT int wave_enmp3end(unsigned char* out) {
  if (!g_enc.lame || !out) return -1;
  const int n = lame_encode_flush(g_enc.lame, g_enc.scratch.data(), static_cast<int>(g_enc.scratch.size()));
  if (n > 0) g_enc.pending.insert(g_enc.pending.end(), g_enc.scratch.begin(), g_enc.scratch.begin() + n);
  const int bytes = take_frames(out);
  close_encoder();
  return bytes;
}

// The stream carries no VBR header frame (see init).
ZARV_EXPORT int wave_enmp3_vbrheader(unsigned char* out) { return -1; }

static_assert(std::is_same_v<decltype(&wave_enmp3init_new), wave_enmp3init_new_fn>);
static_assert(std::is_same_v<decltype(&wave_enmp3init_vbr), wave_enmp3init_vbr_fn>);
static_assert(std::is_same_v<decltype(&wave_enmp3init_abr), wave_enmp3init_abr_fn>);
static_assert(std::is_same_v<decltype(&wave_enmp3code), wave_enmp3code_fn>);
static_assert(std::is_same_v<decltype(&wave_enmp3end), wave_enmp3end_fn>);
static_assert(std::is_same_v<decltype(&wave_enmp3_vbrheader), wave_enmp3_vbrheader_fn>);
