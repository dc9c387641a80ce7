/*
 * Plays one unit of a video with an effect applied, decoding on a worker thread and sending
 * pictures and positions to the dialog's windows. The run opens everything in start, loops in
 * frames and undoes it in end, which is reached only if start succeeded. Pictures are paced by the
 * clock when there is no sound; otherwise sound packets are fed up to each picture's time. The
 * loop ends early when either g_playing or the panel's own stop flag says so. panel_playback holds
 * the configuration for the thread and handles messages while joining it.
 */
#include "videoedit/panel_playback.h"

#include "shared/command_codes.h"
#include "engine/audio_sink.h"
#include "engine/frame_reader.h"
#include "engine/playback_source.h"
#include "engine/unit_playback.h"
#include "engine/wave_out.h"
#include "project/codec_binding.h"
#include "project/media_probe_internal.h"

#include "effects/veffect_render.h"
#include "flash/flash_adpcm.h"
#include "layer3/mpa_kit.h"

#include "platform/winuser.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <vector>

namespace {

// The decode buffer until the decoder has told the picture's size.
constexpr int FIRST_DECODE_BYTES = 1440000;

class effect_run {
public:
  // The unit table is indexed right here, so effect_playback_run checks the numbers first. The
  // configuration and the stop flag are held by reference and must outlive the run.
  effect_run(const effect_playback_config& c, const std::atomic<std::uint8_t>& stop)
      : c_(c), stop_(stop), unit_(g_unit_table[c.unit]) {}
  int run();

private:
  bool start();
  void frames();
  void end();
  bool running() const { return g_playing != 0 && stop_.load() == 0; }
  static void send(HWND to, UINT code, LPARAM argument) {
    if (to) SendMessageA(to, WM_EDITCMD, code, argument);
  }
  void show(int f, int bytes);
  void feed_sound(int t);
  void report_second(int time_ms);

  const effect_playback_config& c_;
  const std::atomic<std::uint8_t>& stop_;
  unit_rec& unit_;
  unit_streams streams_;
  slot_views views_;
  unit_index_store store_;
  bool has_sound_ = false, ring_ = false, bound_aac_ = false;
  frame_reader video_;
  sound_decoder sound_;
  mpa_handle* own_mpa_ = nullptr;
  std::vector<unsigned char> decode_, packet_;
  std::unique_ptr<Crgbimage> picture_;
  int audio_index_ = 0;
  int last_second_ = -1;
};

int effect_run::run() {
  if (!start()) return -1;
  frames();
  end();
  return 0;
}

bool effect_run::start() {
  if (!unit_views(c_.unit, views_, store_)) return false;
  const infile_rec& file = g_infile_table[c_.video_file];
  if (!unit_streams_open(unit_, file, streams_)) return false;
  if (codec_load_sh263dec() < 0) return false;
  if (codec_load_zarvvpdecode() < 0) {
    // end() does not run after a failed start, so the decoder already loaded has to be freed on
    // the spot.
    codec_free_sh263dec();
    return false;
  }
  // A failure to load this one does not stop the run. It is not freed in end(), so a later run can
  // find it bound.
  if (!zarvx264decode_binding.module) codec_load_zarvx264decode();
  const int format = media_sound_format(file.media_kind);
  const int channels = streams_.channels, rate = streams_.rate;
  // A zero channel count or rate means no sound, and the product is taken in 64 bits so that it
  // cannot overflow. The format check applies only to the source's own sound.
  has_sound_ = static_cast<long long>(channels) * rate > 10 &&
               (unit_.sound_kind != AUDIOSRC_SOURCE || sound_format_playable(format));
  // A sound device that cannot be opened leaves the pictures to the clock.
  if (has_sound_) has_sound_ = ring_ = wave_out_open(pcm_wave_format(rate, channels)) == 0;
  g_playing = 1;
  // Without the block the run goes on silently, but ring_ stays set so that end() still closes the
  // sound device.
  if (!pcm_block_allocate(PCM_BLOCK_BYTES)) has_sound_ = false;
  g_audio_to_waveout = 1;
  g_audio_to_encoder = 0;
  audio_sink_set_source(0, 0);
  const int codec = media_video_codec(file.media_kind);
  video_.start(codec, views_.video.avc_config, views_.video.avc_config_len);
  // For H.264 a picture size of 3000000 bytes gives 4 * 3000000 / 3 + 2000 = 4002000. One of
  // 900000 gives 1202000, so the default of 1440000 stays.
  long long first = FIRST_DECODE_BYTES;
  if (codec == FLVCODEC_H264)
    first =
        std::max(first, 4 * h264_stream_picture_bytes(views_.video.avc_config, views_.video.avc_config_len) / 3 + 2000);
  // When memory runs out the buffer is left empty. frames() then returns at once and end() still
  // cleans up.
  try {
    decode_.assign(static_cast<std::size_t>(first), 0);
  } catch (const std::bad_alloc&) { decode_.clear(); }
  // The caller's handle is used if one is given, otherwise the run's own. end() makes the same
  // choice when it closes it.
  mpa_handle** mpa = c_.mpa ? c_.mpa : &own_mpa_;
  mpa_open(mpa, 0, 0, 0, 1);
  bound_aac_ = codec_load_zarvaac_decode() >= 0;
  sound_.kind = unit_.sound_kind;
  sound_.format = format;
  sound_.channels = channels;
  sound_.mpa = *mpa;
  sound_.packed_pcm = false;
  if (unit_.sound_kind == AUDIOSRC_SOURCE && views_.audio.aac_config_len > 0)
    sound_.start_aac(views_.audio.aac_config, views_.audio.aac_config_len);
  view_scroll_to_entry(views_.video, unit_.video_start);
  flvadpcm_reset();
  audio_index_ = unit_.audio_start;
  send(c_.clip_window, CMD_EDIT_PLAYBACK, 1);
  if (c_.unit_frame_count) *c_.unit_frame_count = unit_.video_end - unit_.video_start;
  // The dialog leaves its range editing on that message and keeps the flag
  // as it was: a stop asked for meanwhile still ends the run.
  send(c_.state_target, CMD_EDIT_PLAYBACK, 1);
  return true;
}

void effect_run::show(int f, int bytes) {
  // The size is known only after decoding, so the first picture goes into the default buffer and
  // the image is made here. The resize keeps the bytes already decoded, which are read just below.
  if (!picture_) {
    int w = 0, h = 0;
    if (!video_.picture_size(w, h)) return;
    try {
      picture_ = std::make_unique<Crgbimage>(w, h, 0);
      // Room for exactly the decoder's rows from now on.
      decode_.resize(static_cast<std::size_t>(Crgbimage::stride_for(w)) * h + 2000);
    } catch (const std::bad_alloc&) {
      picture_.reset();
      return;
    }
  }
  if (!picture_from_rows(*picture_, decode_.data(), bytes)) return;
  const veffect_rec* e = c_.effect;
  if (e != nullptr && f >= e->start_frame && f < e->end_frame) {
    const playback_view& v = views_.video;
    // Position and length are counted in frames: frame 130 of an effect starting at 100 has
    // position 30 within the unit's length.
    int pos = f - e->start_frame, len = unit_.video_end - unit_.video_start;
    if (e->kind == VEFFECT_SECOND_VIDEO) {
      const int start = std::clamp(e->start_frame, 0, v.video_count - 1);
      // A second video gets its position in milliseconds instead: entries at 4000 and 5200 ms give
      // 1200. Its length is the effect's own frame count.
      pos = v.video[f].time_ms - v.video[start].time_ms;
      len = e->end_frame - e->start_frame;
    }
    veffect_apply(*e, 0, *picture_, pos, len);
  }
  // The window gets a borrowed pointer. The same image is overwritten by the next frame, so it
  // must be used or copied during the message.
  send(c_.frame_target, CMD_EDIT_SHOW_FRAME, reinterpret_cast<LPARAM>(picture_.get()));
}

void effect_run::report_second(int time_ms) {
  playback_show_second(c_.clip_status, last_second_, time_ms, g_infile_table[c_.video_file].duration_s);
}

void effect_run::feed_sound(int t) {
  const playback_view& a = views_.audio;
  while (audio_index_ >= 0 && audio_index_ < a.audio_count && running()) {
    const aidx_entry_rec& e = a.audio[audio_index_];
    // Packets earlier than t, counted from the unit's sound start, are played: with a start of
    // 2000 ms and t of 80, one at 2079 goes out and one at 2080 waits for a later picture.
    if (static_cast<long long>(e.time_ms) - unit_.audio_start_ms >= t) break;
    if (!read_packet(streams_.sound, e.offset, e.length, packet_, PACKET_LIMIT)) break;
    sound_.decode(packet_.data(), e.length, e);
    if (g_pcm_block_len > 0) audio_sink_write(nullptr, 1.0);
    ++audio_index_;
    if (audio_index_ >= a.sel_start) send(a.hwnd, CMD_EDIT_POSITION, audio_index_);
  }
}

void effect_run::frames() {
  if (decode_.empty()) return;
  const playback_view& v = views_.video;
  // Decoding has to begin at a key frame, because the frames after it are built on earlier ones.
  int f = key_frame_at_or_before(v, unit_.video_start);
  // Without a key frame before it the unit starts at its own first frame.
  if (f < 0) f = std::clamp(unit_.video_start, 0, v.video_count);
  DWORD tick = 0;
  int previous_t = 0;
  video_.begin(streams_.source.get(), v.video, v.video_count, f);
  while (f < unit_.video_end && f < v.video_count && running()) {
    const vidx_entry_rec& entry = v.video[f];
    // Entries at or before the unit's start time give t of 0 or less, for example 1960 - 2000 =
    // -40. They are decoded without waiting, sound or a position report.
    const int t = entry.time_ms - unit_.video_start_ms;
    if (!has_sound_) tick = GetTickCount();
    // An entry that cannot be sought is skipped and the loop goes on, whereas an unreadable
    // picture ends it.
    if (entry.offset >= 0 && std::fseek(streams_.source.get(), entry.offset, SEEK_SET) == 0) {
      report_second(entry.time_ms);
      if (f >= unit_.video_start && t > 0) send(c_.position_window, CMD_EDIT_POSITION, f - unit_.video_start);
      // Once the image exists the buffer is its rows plus 2000 bytes, so the decoder is offered
      // the rows plus 10: 230400 bytes of rows give 230410.
      const int capacity = static_cast<int>(decode_.size()) - (picture_ ? 1990 : 0);
      const int n = video_.picture(f, decode_.data(), capacity);
      if (n == FRAME_UNREADABLE) break;
      if (n > 0) show(f, n);
    }
    if (t > 0) {
      if (!has_sound_) {
        wait_for_frame_time(tick, t, previous_t);
      } else {
        feed_sound(t);
      }
    }
    ++f;
  }
}

void effect_run::end() {
  send(c_.clip_window, CMD_EDIT_PLAYBACK, 2);
  streams_ = unit_streams{};
  picture_.reset();
  playback_set_text(c_.clip_status, TEXT_PLAY_END);
  mpa_handle** mpa = c_.mpa ? c_.mpa : &own_mpa_;
  mpa_close(*mpa);
  *mpa = nullptr;
  // ring_ is tested rather than has_sound_, which may have been cleared after the device was
  // opened.
  if (ring_) wave_out_close();
  pcm_block_free();
  video_.stop();
  codec_free_sh263dec();
  codec_free_zarvvpdecode();
  sound_.stop();
  if (bound_aac_) codec_free_zarvaac_decode();
  // The flag falls before the last message, so the dialog hears of the end when everything is
  // released and g_playing is already 0.
  g_playing = 0;
  send(c_.state_target, CMD_EDIT_PLAYBACK, 2);
}

}  // namespace

int effect_playback_run(const effect_playback_config& config, const std::atomic<std::uint8_t>& stop) {
  if (config.unit < 0 || config.unit >= g_unit_count || config.video_file < 0 || config.video_file >= g_infile_count)
    return -1;
  return effect_run(config, stop).run();
}

// ---- the thread ------------------------------------------------------------------------------

DWORD WINAPI panel_playback::thread_main(LPVOID self) {
  auto& p = *static_cast<panel_playback*>(self);
  p.result_ = effect_playback_run(p.config_, p.stop_);
  // The result is written before the flag is cleared, so whoever sees alive() turn false can read
  // it.
  p.running_ = 0;
  return 0;
}

bool panel_playback::alive() const { return running_.load() != 0; }

bool panel_playback::start(const effect_playback_config& config) {
  // A playback started elsewhere also blocks this one, since g_playing is shared.
  if (alive() || g_playing != 0) return false;
  join();
  // The run keeps only a reference to its configuration, so it is copied into the object and must
  // not change while the thread lives.
  config_ = config;
  stop_ = 0;
  running_ = 1;
  DWORD id = 0;
  thread_ = CreateThread(nullptr, 0, thread_main, this, 0, &id);
  if (thread_ == nullptr) running_ = 0;
  return thread_ != nullptr;
}

void panel_playback::join() { platform_join_pumping(thread_); }

void panel_playback::stop() {
  if (thread_ == nullptr) return;
  stop_ = 1;
  // The run sends messages to windows and waits for each answer, so a plain wait on their thread
  // could block both sides.
  join();
}
