// The MP4 and 3GP engine: zarvmp4decode reads the samples one at a time by
// index; h263decode, xvidcore or zarvx264decode decode the pictures into
// the player's video window, zarvamr_decode or zarvaac_decode the sound
// into the PCM output queue, which paces the loop. Without sound each
// picture keeps its own duration. The seek slider counts seconds.
#include "mp4_playback.h"

#include "shared/player_bindings.h"
#include "engine_frame.h"
#include "engines.h"
#include "pcm_queue.h"
#include "picture_clock.h"
#include "shared/playback_state.h"

#include "platform/kernel.h"
#include "yuv/yuv_convert.h"
#include "video/preview_window.h"
#include "video/video_output.h"

#include <xvid.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int PCM_BYTES = 30000;
// The PCM size counted for one AMR frame: 160 mono samples of 16 bits.
constexpr int AMR_PCM_BYTES = 320;
// These match what mp4_getvideonum returns. The range check in the play thread relies on the three
// values being contiguous.
constexpr int VIDEO_H263 = 1, VIDEO_MPEG4 = 2, VIDEO_H264 = 3;
constexpr int SOUND_NONE = 0, SOUND_AMR_NB = 1, SOUND_AMR_WB = 2, SOUND_AAC = 3;

// The array initialiser makes all five bind calls before any result is tested, so an early failure
// does not skip the later ones. The caller answers a failure with unbind_all. The H.264 decoder is
// not part of this set.
bool bind_all() {
  const int results[] = {bind_zarvmp4decode(), bind_h263decode(), bind_zarvaac_decode(), bind_zarvamr_decode(),
                         bind_xvidcore()};
  return std::all_of(std::begin(results), std::end(results), [](int r) { return r == 0; });
}

void unbind_all() {
  unbind_zarvmp4decode();
  unbind_h263decode();
  unbind_zarvaac_decode();
  unbind_zarvamr_decode();
  unbind_xvidcore();
}

// The picture decoders of the three video kinds.
struct video_decoder {
  int kind = 0;
  int width = 0, height = 0;
  void* xvid = nullptr;
  std::vector<unsigned char> carry;  // MPEG-4 bytes not yet consumed

  // For MPEG-4 the configuration bytes are put into the carry after this call and reach the
  // decoder with the first sample.
  void open(int k, int w, int h) {
    kind = k;
    width = w;
    height = h;
    if (kind == VIDEO_H263) {
      g_h263decode.h263de_init();
    } else if (kind == VIDEO_MPEG4) {
      xvid_gbl_init_t init{};
      init.version = XVID_MAKE_VERSION(1, 0, 0);
      g_xvidcore.xvid_global(nullptr, XVID_GBL_INIT, &init, nullptr);
      xvid_dec_create_t create{};
      create.version = XVID_MAKE_VERSION(1, 0, 0);
      create.width = w;
      create.height = h;
      g_xvidcore.xvid_decore(nullptr, XVID_DEC_CREATE, &create, nullptr);
      // This handle is the decoder instance that each later decode and the final destroy must pass
      // back.
      xvid = create.handle;
    } else if (kind == VIDEO_H264) {
      g_zarvx264decode.zarv264decode_init(w, h);
    }
  }

  void close() {
    if (kind == VIDEO_H263) g_h263decode.h263de_exit();
    if (kind == VIDEO_MPEG4 && xvid != nullptr) g_xvidcore.xvid_decore(xvid, XVID_DEC_DESTROY, nullptr, nullptr);
    if (kind == VIDEO_H264) g_zarvx264decode.zarv264decode_close();
    xvid = nullptr;
  }

  // The sample's picture as packed 4:2:2 in `frame`; false for none.
  // The last MPEG-4 picture waits in the carry for a next sample that never
  // comes: decoded on its own at the end.
  bool flush(std::vector<unsigned char>& frame) {
    // An MPEG-4 start code takes four bytes, so a shorter rest cannot hold a picture.
    if (kind != VIDEO_MPEG4 || carry.size() < 4) return false;
    // With a length of zero nothing is appended, and decode works on the carry alone. The dummy
    // byte only supplies a valid pointer.
    unsigned char none = 0;
    return decode(&none, 0, frame);
  }

  // True means that a picture is ready in the frame; after false the caller simply goes on to the
  // next sample. The sample must be writable, because the H.264 path rewrites it in place.
  bool decode(unsigned char* sample, int bytes, std::vector<unsigned char>& frame) {
    if (kind == VIDEO_H263) {
      // A DIB of B, G, R bottom-up rows, through the work buffer into 4:2:2.
      unsigned char* work = pvw_work_buffer();
      const int n = g_h263decode.h263de_frame(sample, bytes, frame.data(), int(frame.size()));
      if (n <= 10 || work == nullptr) return false;
      // DIB rows are padded to a multiple of four bytes: a width of 178 gives 534 bytes of pixels
      // and a row of 536.
      const std::size_t dib = std::size_t((width * 3 + 3) & ~3) * height;
      // The conversion writes its result into the frame, so its source has to be moved out first.
      // The copy is bounded by both the DIB size and the bytes delivered.
      std::memcpy(work, frame.data(), std::min(dib, std::size_t(n)));
      return pvw_bgr_to_yuy2(width, height, work, frame.data(), 0) == 0;
    }
    if (kind == VIDEO_MPEG4) {
      carry.insert(carry.end(), sample, sample + bytes);
      xvid_dec_frame_t f{};
      f.version = XVID_MAKE_VERSION(1, 0, 0);
      f.bitstream = carry.data();
      f.length = int(carry.size());
      f.output.csp = XVID_CSP_YUY2;
      f.output.plane[0] = frame.data();
      f.output.stride[0] = width * 2;
      xvid_dec_stats_t stats{};
      stats.version = XVID_MAKE_VERSION(1, 0, 0);
      const int used = g_xvidcore.xvid_decore(xvid, XVID_DEC_DECODE, &f, &stats);
      // The decoder may stop before the end of its input: with 1000 bytes carried and 900 used,
      // 100 stay in front of the next sample. A negative error result is clamped to 0 and drops
      // nothing.
      carry.erase(carry.begin(), carry.begin() + std::clamp(used, 0, int(carry.size())));
      // Xvid reports a positive type for a coded picture, zero for nothing and a negative one for
      // a VOL header. A call that only consumes headers therefore yields no picture, and the
      // picture data behind them waits for the next call.
      return stats.type > 0;
    }
    mp4_length_prefixes_to_start_codes(sample, bytes);
    return g_zarvx264decode.zarv264decode_decodeyuv(sample, bytes, frame.data()) > 10;
  }
};

}  // namespace

// Prefix and start code are both four bytes, so the sample is converted in place and keeps its
// size: 00 00 00 05 and five bytes become 00 00 00 01 and the same five bytes.
void mp4_length_prefixes_to_start_codes(unsigned char* sample, int bytes) {
  if (bytes < 4) return;
  const std::uint32_t first = std::uint32_t(sample[0]) << 24 | sample[1] << 16 | sample[2] << 8 | sample[3];
  if (first <= 1) return;  // already in start-code form
  for (int at = 0; at + 4 <= bytes;) {
    const std::uint32_t n =
        std::uint32_t(sample[at]) << 24 | sample[at + 1] << 16 | sample[at + 2] << 8 | sample[at + 3];
    sample[at] = sample[at + 1] = sample[at + 2] = 0;
    sample[at + 3] = 1;
    // The unsigned comparison comes before the cast, so a huge length can neither turn negative
    // nor move the position past the end. In a 20-byte sample, two units of 6 bytes move it to 10
    // and then 20, which ends the loop.
    if (n > std::uint32_t(bytes - at - 4)) break;
    at += 4 + int(n);
  }
}

// The frame type sits in bits 3 to 6 of the first byte, and the added 1 counts that byte itself.
// 0x3C gives type 7, so 30 + 1 = 31 bytes. The result is at least 1, which lets the caller divide
// by it.
int amr_frame_bytes(unsigned char first) {
  static constexpr int SIZES[16] = {12, 13, 15, 17, 18, 20, 25, 30, 5, 0, 0, 0, 0, 0, 0, 0};
  return SIZES[(first >> 3) & 0x0F] + 1;
}

// The first frame's size is applied to the whole sample: 62 bytes starting with 0x3C are two
// frames of 31 and give 640 bytes of PCM. A shorter rest is ignored, and decoding stops before a
// frame that would exceed the capacity.
int amr_decode_sample(const unsigned char* sample, int bytes, unsigned char* pcm, int capacity) {
  if (bytes <= 0) return 0;
  const int frame = amr_frame_bytes(sample[0]);
  int out = 0;
  for (int k = 0; k < bytes / frame && out + AMR_PCM_BYTES <= capacity; ++k) {
    g_zarvamr_decode.amr_decode(sample + k * frame, frame, reinterpret_cast<short*>(pcm + out));
    out += AMR_PCM_BYTES;
  }
  return out;
}

UINT mp4_play_thread(LPVOID) {
  const playback_run_end run_end;
  if (!bind_all()) {
    unbind_all();
    g_play_running = 0;
    return 0;
  }
  const zarvmp4decode_bindings& m = g_zarvmp4decode;
  g_play_length = unsigned(std::clamp<std::int64_t>(platform_file_length(g_play_path), 0, INT32_MAX));
  m.mp4de_close();
  int video_samples = 0, largest = 0, sound_samples = 0, largest_sound = 0;
  // A failed open is folded into kind 0, so the range check below rejects it together with unknown
  // video kinds.
  const int video_kind = m.mp4de_init(g_play_path) < 0 ? 0 : m.mp4_getvideonum(&video_samples, &largest);
  // zarvx264decode is bound at the player's start; without it H.264 is not played.
  if (video_kind < VIDEO_H263 || video_kind > VIDEO_H264 ||
      (video_kind == VIDEO_H264 && g_zarvx264decode.module == nullptr)) {
    m.mp4de_close();
    unbind_all();
    g_play_running = 0;
    return 0;
  }
  int width = 0, height = 0, video_rate = 0, channels = 0, rate = 0, sound_rate = 0;
  double fps = 0, video_ms = 0, sound_ms = 0;
  // The 32 spare zero bytes let the H.264 decoder be given config_len + 32 bytes later: at most
  // 1024 + 32, exactly the buffer's size.
  std::vector<unsigned char> config(1024 + 32, 0);
  const int config_len =
      std::clamp(m.mp4_getvideo(&width, &height, &fps, &video_rate, &video_ms, config.data()), 0, 1024);
  if (!stream_picture_fits(width, height)) {  // a damaged track header: no picture buffer from it
    m.mp4de_close();
    unbind_all();
    g_play_running = 0;
    return 0;
  }
  const int sound_kind = m.mp4_getaudionum(&sound_samples, &largest_sound);
  if (sound_kind != SOUND_NONE) m.mp4_getaudio(&channels, &rate, &sound_rate, &sound_ms);
  g_play_seconds = int(std::max(video_ms, sound_ms) * 0.001);
  video_decoder video;
  video.open(video_kind, width, height);
  // The MPEG-4 stream's headers (its VOL) are in the track's configuration,
  // not in its samples: they go first.
  if (video_kind == VIDEO_MPEG4 && config_len > 0) video.carry.assign(config.begin(), config.begin() + config_len);
  bool sound = false;
  if (sound_kind == SOUND_AMR_NB || sound_kind == SOUND_AMR_WB) {
    channels = 1;
    g_zarvamr_decode.amrdecode_init();
  } else if (sound_kind == SOUND_AAC) {
    unsigned char aac_config[1024];
    const int n = m.mp4_getmp4aconfig(aac_config, sizeof aac_config);
    // A rate of 0 fails the test below, so a sound track that cannot be set up leaves the film
    // playing silently.
    if (n <= 0 || g_zarvaac_decode.aacdecodebuf_init(aac_config, n, 1000, 44100, &rate, &channels) < 0) rate = 0;
  }
  if (sound_kind != SOUND_NONE && channels * rate > 0) {
    const int ch = std::clamp(channels, 1, 2);
    const WAVEFORMATEX fmt{WAVE_FORMAT_PCM, WORD(ch), DWORD(rate), DWORD(rate * ch * 2), WORD(ch * 2), 16, 0};
    sound = pcm_queue_open(fmt) == 0 && pcm_buffer_alloc(PCM_BYTES);
    if (sound) {
      effects_begin(rate, ch);
      pcm_queue_set_volume();
    }
  }
  if (video_window_open(0, 0, width, height, g_play_path) != 0) {
    player_status_format("视频窗口创建失败%s", g_play_path);
    g_play_running = 0;
    g_video_hwnd = nullptr;
    if (sound) pcm_queue_close();
    video.close();
    m.mp4de_close();
    unbind_all();
    pcm_buffer_free();
    return UINT(-10);
  }
  // Sized for padded rows of three bytes a pixel, because the H.263 decoder writes its DIB here
  // first. At 176x144 that is 76032 bytes plus 32, while the 4:2:2 picture needs only 50688.
  std::vector<unsigned char> frame(std::size_t((width * 3 + 3) & ~3) * height + 32, 0);
  DWORD paced = timeGetTime();
  pvw_yuv_tables_init();
  // One buffer serves both tracks, so the larger maximum counts. A largest sample of 5000 bytes
  // gives 2 * (8192 + 32) = 16448.
  const std::size_t sample_bytes =
      2 * (std::size_t(std::max(largest, largest_sound) < 8000 ? 8192 : std::max(largest, largest_sound)) + 32);
  std::vector<unsigned char> sample(sample_bytes, 0);
  seek_slider_range(g_play_seconds);
  g_video_desc.width = width;
  g_video_desc.height = height;
  if (video_kind == VIDEO_H264 && config_len > 0)
    g_zarvx264decode.zarv264decode_decode(config.data(), config_len + 32, frame.data());
  g_play_paused = 0;
  g_grab_kind = 3;
  int video_index = 0, sound_index = 0, last_second = -1;
  // The sound starts at -1, below the video's 0, so the first sample read is a sound sample when
  // there is one.
  int last_video_ts = 0, last_sound_ts = -1;
  const bool sound_samples_left = sound && sound_samples > 0;
  // With sound a picture is shown when the sound of its time has played.
  const std::size_t frame_bytes = std::size_t(width) * std::size_t(height) * 2;
  sound_clock clock;
  timed_pictures pictures(clock, present_held_frame);
  // The callback holds a reference to the local picture queue and must be removed before this
  // function returns.
  if (sound) pcm_queue_while_waiting([&pictures] { pictures.show_due(); });
  while (g_play_running == 1) {
    if (g_play_paused == 1) {
      Sleep(10);
      continue;
    }
    // Seeks are served for H.263 pictures, whose every sample stands alone.
    const unsigned request = g_seek_request.load();
    if (video_kind == VIDEO_H263 && request > 0 && request < unsigned(std::max(g_play_seconds.load(), 0))) {
      // The position is scaled to sample indices: second 30 of 120 is 0.25, so 3000 pictures
      // continue at index 750 and 6000 sound samples at 1500.
      const double at = double(request) / g_play_seconds;
      video_index = int(at * video_samples);
      sound_index = int(at * sound_samples);
      g_seek_request = 0;
      g_seek_dragging = 0;
      // Held pictures and the clock still belong to the old position, so both start afresh.
      pictures.clear();
      clock.reset();
    }
    const bool video_done = video_index >= video_samples;
    // Sound is read until its time stamp reaches that of the last picture read: after a picture at
    // 40, stamps 0, 20 and 40 are read before the next picture. Once the pictures are used up, the
    // remaining sound follows.
    if (sound_samples_left && sound_index < sound_samples && (last_sound_ts < last_video_ts || video_done)) {
      int ts = 0, length = 0;
      const int bytes = m.mp4_readaudio(sample.data(), sound_index, &ts, &length);
      // Advancing before the result is checked means that an unreadable sample is skipped and not
      // tried again forever.
      ++sound_index;
      if (bytes > 0) {
        last_sound_ts = ts;
        clock.sound_stamped(ts);
        const int pcm = sound_kind == SOUND_AAC ? g_zarvaac_decode.aacbuf_decode(sample.data(), bytes, length,
                                                                                 reinterpret_cast<short*>(g_pcm_buf))
                                                : amr_decode_sample(sample.data(), bytes, g_pcm_buf, g_pcm_buf_size);
        play_pcm(g_pcm_buf, std::clamp(pcm, 0, g_pcm_buf_size));
      }
      continue;
    }
    // The sound after the last picture has played too.
    if (video_done) break;
    // Clearing the buffer leaves no bytes of an earlier, longer sample behind the new one.
    std::fill(sample.begin(), sample.end(), 0);
    int ts = 0, duration = 0, key = 0;
    const int bytes = m.mp4_readvideo(sample.data(), video_index, &ts, &duration, &key);
    ++video_index;
    last_video_ts = ts;
    if (bytes > 0 && video.decode(sample.data(), bytes, frame)) {
      report_play_second(int(clock.played_ms(ts) / 1000), last_second);
      if (g_play_running == 0) break;
      // With sound, the picture queue does the presenting, and this branch never reaches the
      // direct output and the sleep below.
      if (sound) {
        if (!pictures.push(ts, frame.data(), std::min(frame_bytes, frame.size()))) break;
        continue;
      }
      if (video_present_frame(frame.data()) != 0) break;
      // Without sound (or once it has all played) each picture keeps its duration.
      if (!sound || sound_index >= sound_samples) {
        // The time already spent on reading, decoding and showing is deducted: 15 ms of a 40 ms
        // picture leave a sleep of 25. The unsigned difference stays right when timeGetTime wraps
        // around.
        const DWORD spent = timeGetTime() - paced;
        if (long(spent) < duration) Sleep(DWORD(duration - long(spent)));
        paced = timeGetTime();
      }
    }
  }
  // The held pictures go out while the window, the sound queue and the callback still exist.
  pictures.drain();
  pcm_queue_while_waiting(nullptr);
  // The flushed picture is the last of the stream, so it follows the drain. It is left out when
  // playback was stopped.
  if (g_play_running == 1 && video.flush(frame)) video_present_frame(frame.data());
  video.close();
  if (sound_kind == SOUND_AMR_NB || sound_kind == SOUND_AMR_WB) g_zarvamr_decode.amrdecode_close();
  if (sound_kind == SOUND_AAC) g_zarvaac_decode.aacdecodebuf_close();
  m.mp4de_close();
  player_status_format("播放%s结束", g_play_path);
  if (sound) pcm_queue_close();
  // The decoders and the demuxer are closed through functions of these libraries, so unbinding has
  // to come after those calls.
  unbind_all();
  video_window_close();
  effects_end();
  pcm_buffer_free();
  g_play_running = 0;
  g_play_paused = 0;
  seek_slider_pos(0);
  return 0;
}
