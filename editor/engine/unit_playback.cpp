/*
 * Plays one edit unit in the preview window and sends its sound to the wave output. Each entry
 * point fills a unit_play_config and runs a unit_play on the calling thread: start() opens the
 * streams, codecs and buffers, frames() steps through the video index, and end() releases
 * everything. For each frame the loop decodes and shows the picture, then either feeds the sound
 * due by that frame's time or, without sound, waits for that time. The caller's atomic flags and
 * the global g_playing carry pause and stop requests into the loop and tell others when the
 * playback is over.
 */
#include "engine/unit_playback.h"

#include "shared/command_codes.h"
#include "effects/audio_effects.h"
#include "engine/audio_sink.h"
#include "engine/frame_reader.h"
#include "engine/preview_popup.h"
#include "engine/wave_out.h"
#include "project/codec_binding.h"
#include "project/media_probe_internal.h"
#include "project/window_globals.h"

#include "flash/flash_adpcm.h"
#include "layer3/mpa_kit.h"
#include "yuv/yuv_convert.h"

#include "platform/commctrl.h"
#include "platform/winuser.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

void playback_set_text(HWND control, const char* text) {
  // A caller without a status line passes null, so the playback code reports without testing for
  // one.
  if (control == nullptr) return;
  SendMessageA(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
  InvalidateRect(control, nullptr, TRUE);
}

// Integer division picks the second: 2999 ms is second 2 and 3000 ms is second 3. Starting
// last_second at -1 makes second 0 count as new. The -1 result lets the caller skip its other
// once-a-second work.
int playback_show_second(HWND control, int& last_second, int time_ms, int duration_s) {
  const int second = time_ms / 1000;
  if (second == last_second) return -1;
  last_second = second;
  char text[128];
  std::snprintf(text, sizeof text, TEXT_PLAYING_SECOND, second, duration_s);
  playback_set_text(control, text);
  return second;
}

namespace {

// An effect choice is a single number: an index from 0 up runs that effect alone, so both special
// values stay below 0.
constexpr int EFFECTS_ALL = -1;
constexpr int EFFECTS_NONE = -2;
// The decode buffer until the picture's size is known.
constexpr int FIRST_DECODE_BYTES = 1440000;

// What one playback of a unit is: the unit, where its entries come from,
// which of its effects run, and whom it reports to.
struct unit_play_config {
  int unit = -1;
  int file = -1;  // the source's record: sound format, rate, channels, duration
  playback_view video, audio;
  // busy and paused are used without a null test, so a caller must set both; stop may stay null.
  std::atomic<std::uint8_t>* busy = nullptr;
  std::atomic<std::uint8_t>* paused = nullptr;
  const std::atomic<std::uint8_t>* stop = nullptr;
  // Points at the caller's own handle variable: start() opens the decoder through it, and end()
  // closes it and sets it back to null.
  mpa_handle** mpa = nullptr;
  HWND window = nullptr;  // CMD_EDIT_PLAYBACK
  HWND status_label = nullptr;
  HWND slider = nullptr;
  bool per_second = false;  // the per-second texts, slider and play position
  int video_effects = EFFECTS_ALL;
  int audio_effects = EFFECTS_ALL;
  bool packed_pcm = true;              // an MP3 sound entry's packed PCM replaces decoding
  // Pictures on this route go from the decoder to the window without passing apply_video_effects,
  // so set it only together with EFFECTS_NONE for the video.
  bool h264_yuy2 = false;              // H.264 pictures straight from the decoder as YUY2
  pending_aeffect* pending = nullptr;  // applied to every packet, the unit's list left out
  unit_rec* unit_copy = nullptr;       // played instead of the table's unit (an editor's working copy)
};

// One object serves one playback. Its members carry what start() acquired over to end(), and flags
// such as ring_ and bound_aac_ record which steps succeeded, so that end() undoes just those.
class unit_play {
public:
  // The config is kept by reference and must outlive the object. unit_ is a reference too, so the
  // run-time words written during playback land in the copy or in the table's record, whichever is
  // played.
  explicit unit_play(const unit_play_config& c) : c_(c), unit_(c.unit_copy ? *c.unit_copy : g_unit_table[c.unit]) {}
  int run();

private:
  bool start();
  void frames();
  void end();
  // Tested before each frame and before each sound entry, so a stop also takes effect in the
  // middle of a long run of sound.
  bool running() const { return g_playing != 0 && c_.busy->load() != 0 && !stop_asked(c_.stop); }
  void report_second(int f, int time_ms);
  void send(HWND to, UINT code, LPARAM argument) {
    if (to) SendMessageA(to, WM_EDITCMD, code, argument);
  }
  // A decoded frame: false when the playback must end.
  bool picture(int f, int bytes);
  bool present(const unsigned char* yuy2, int w, int h);
  void feed_sound(int t);
  void apply_pending();
  // Sets failed_ as well as the text, because end() would otherwise replace the message with the
  // normal closing one.
  void fail(const char* text) {
    failed_ = true;
    playback_set_text(c_.status_label, text);
  }

  const unit_play_config& c_;
  unit_rec& unit_;
  unit_streams streams_;
  int channels_ = 0, rate_ = 0;
  bool has_sound_ = false;  // channels x rate above 10
  bool ring_ = false;
  bool bound_video_ = false, bound_aac_ = false;
  frame_reader video_;
  sound_decoder sound_;
  audio_effect_run audio_fx_;
  std::vector<unsigned char> decode_, packet_, yuy2_, scratch_;
  // The size the decoder is told, which is smaller than decode_ once the first picture has sized
  // the buffer.
  int capacity_ = 0;
  std::unique_ptr<Crgbimage> picture_;
  int width_ = 0, height_ = 0;
  bool shown_ = false;
  int last_second_ = -1;
  int audio_index_ = 0;
  // Counted in bytes of PCM, not in samples or milliseconds.
  int pending_position_ = 0;
  bool failed_ = false;
};

int unit_play::run() {
  // end() does not run after a failed start(), so start() has to undo its own codec loads before
  // it returns false.
  if (!start()) return 0;
  frames();
  end();
  return 0;
}

// There are two kinds of failure. Before busy is set, it returns false and nothing is reported.
// After that, it only sets failed_ and still returns true, so that frames() returns at once and
// end() releases what was acquired.
bool unit_play::start() {
  const infile_rec& file = g_infile_table[c_.file];
  if (!unit_streams_open(unit_, file, streams_)) return false;
  channels_ = streams_.channels;
  rate_ = streams_.rate;
  if (codec_load_sh263dec() < 0) return false;
  if (codec_load_zarvvpdecode() < 0) {
    codec_free_sh263dec();
    return false;
  }
  bound_video_ = true;
  // Loaded only when not yet bound; end() does not free it, so a later playback finds it in place.
  if (!zarvx264decode_binding.module) codec_load_zarvx264decode();
  // Own sound of a format the threads cannot play is no sound: the frames
  // are then paced by their times.
  const int format = media_sound_format(file.media_kind);
  // The product is taken in 64 bits so that odd header values cannot overflow an int. Stereo at
  // 44100 gives 88200 and counts as sound; a rate or channel count of 0 gives 0 and the unit plays
  // silently. The format test applies only to the source's own sound.
  has_sound_ = static_cast<long long>(channels_) * rate_ > 10 &&
               (unit_.sound_kind != AUDIOSRC_SOURCE || sound_format_playable(format));
  if (has_sound_) {
    const int opened = wave_out_open(pcm_wave_format(rate_, channels_));
    ring_ = opened == 0;
    if (opened == WAVE_OUT_NO_MEMORY) failed_ = true;
  }
  c_.busy->store(1);
  g_playing = 1;
  // A pause left over from an earlier playback would hold the loop at its first frame.
  c_.paused->store(0);
  if (!pcm_block_allocate(PCM_BLOCK_BYTES)) failed_ = true;
  g_audio_to_waveout = 1;
  g_audio_to_encoder = 0;
  audio_sink_set_source(0, 0);  // previews play the source's own format
  const int codec = media_video_codec(file.media_kind);
  video_.start(codec, c_.video.avc_config, c_.video.avc_config_len);
  // H.264 may need more than the default. A picture size of 3000000 bytes gives 4000000 + 2000 =
  // 4002000, while 1000000 gives 1335333, so the default of 1440000 stays.
  long long first = FIRST_DECODE_BYTES;
  if (codec == FLVCODEC_H264)
    first = std::max(first, 4 * h264_stream_picture_bytes(c_.video.avc_config, c_.video.avc_config_len) / 3 + 2000);
  try {
    decode_.assign(static_cast<std::size_t>(first), 0);
  } catch (const std::bad_alloc&) { failed_ = true; }
  capacity_ = static_cast<int>(decode_.size());
  mpa_open(c_.mpa, 0, 0, 0, 1);
  bound_aac_ = codec_load_zarvaac_decode() >= 0;
  sound_.kind = unit_.sound_kind;
  sound_.format = format;
  sound_.channels = channels_;
  // Must follow mpa_open, which is given the address of this handle.
  sound_.mpa = *c_.mpa;
  sound_.packed_pcm = c_.packed_pcm;
  if (unit_.sound_kind == AUDIOSRC_SOURCE && c_.audio.aac_config_len > 0)
    sound_.start_aac(c_.audio.aac_config, c_.audio.aac_config_len);
  view_scroll_to_entry(c_.video, c_.video.sel_start);
  yuv_float_tables_init();
  flvadpcm_reset();
  send(c_.window, CMD_EDIT_PLAYBACK, 1);
  audio_index_ = unit_.audio_start;
  audio_fx_.begin(unit_);
  // Clears the marks of an earlier playback, so each video effect begins anew.
  for (int k = 0; k < unit_.veffect_count && unit_.veffects; ++k) unit_.veffects[k].started = 0;
  veffect_video_cache_load_all(c_.unit);
  // The steps above only set failed_; the text is shown here once for all of them.
  if (failed_) fail(TEXT_NO_MEMORY);
  return true;
}

void unit_play::report_second(int f, int time_ms) {
  if (!c_.per_second) return;
  const int second = playback_show_second(c_.status_label, last_second_, time_ms, g_infile_table[c_.file].duration_s);
  if (second < 0) return;
  send(g_main_hwnd, CMD_MAIN_PLAY_POSITION, second);
  if (c_.slider) SendMessageA(c_.slider, TBM_SETPOS, TRUE, f);
}

bool unit_play::present(const unsigned char* yuy2, int w, int h) {
  const int r = pvw_present_frame(yuy2, w, h);
  return r == PVW_PRESENTED;
}

// True means carry on, not that something was shown: a picture of unknown size, one before the
// selection or one that fails to convert is passed over and the loop continues.
bool unit_play::picture(int f, int bytes) {
  const bool shown_part = f >= c_.video.sel_start;
  if (!picture_) {
    // The first picture sizes the window and the buffers.
    int w = 0, h = 0;
    if (!video_.picture_size(w, h)) return true;
    width_ = w;
    height_ = h;
    try {
      picture_ = std::make_unique<Crgbimage>(w, h, 0);
      yuy2_.assign(static_cast<std::size_t>(w) * h * 2, 0);
      // The first picture lies in the provisional buffer, so it is converted, or copied on the
      // YUY2 route, before the swap below replaces that buffer.
      if (!c_.h264_yuy2 || video_.codec() != FLVCODEC_H264) picture_from_rows(*picture_, decode_.data(), bytes);
      std::vector<unsigned char> next(static_cast<std::size_t>(Crgbimage::stride_for(w)) * h + 2000, 0);
      if (c_.h264_yuy2 && video_.codec() == FLVCODEC_H264)
        std::memcpy(next.data(), decode_.data(), std::min<std::size_t>(next.size(), w * h * 2));
      decode_.swap(next);
    } catch (const std::bad_alloc&) {
      fail(TEXT_NO_MEMORY);
      return false;
    }
    // The buffer is stride x height + 2000 bytes, so the decoder is offered stride x height + 10
    // and the other 1990 stay in reserve.
    capacity_ = static_cast<int>(decode_.size()) - 1990;
    shown_ = pvw_show(0, 0, w & ~1, h & ~1, unit_.source_path) == 0;
  } else if (!c_.h264_yuy2 || video_.codec() != FLVCODEC_H264) {
    if (!picture_from_rows(*picture_, decode_.data(), bytes)) return true;
  }
  // Frames between the key frame and the selection are decoded only because later ones build on
  // them.
  if (!shown_part) return true;
  // YUY2 stores pixels in pairs, so odd sizes are rounded down: 321 x 241 is shown as 320 x 240.
  const int w = width_ & ~1, h = height_ & ~1;
  if (c_.h264_yuy2 && video_.codec() == FLVCODEC_H264) {
    // A full picture takes two bytes per pixel, 153600 for 320 x 240. A shorter one is skipped and
    // the previous picture stays.
    if (bytes < width_ * height_ * 2 || w != width_) return true;
    return present(decode_.data(), w, h);
  }
  if (c_.video_effects != EFFECTS_NONE)
    apply_video_effects(unit_, f, c_.video.video[f].time_ms, *picture_, c_.video_effects);
  if (picture_to_yuy2(*picture_, yuy2_.data(), scratch_) != 0) return true;
  return present(yuy2_.data(), w, h);
}

// Feeds the sound entries that begin before t, in milliseconds from the unit's start. With
// audio_start_ms 5000 and t 200, entries up to 5199 are written and the one at 5200 waits for a
// later frame.
void unit_play::feed_sound(int t) {
  while (audio_index_ >= 0 && audio_index_ < c_.audio.audio_count && running()) {
    const aidx_entry_rec& e = c_.audio.audio[audio_index_];
    if (static_cast<long long>(e.time_ms) - unit_.audio_start_ms >= t) break;
    // Leaving here does not advance audio_index_, so the next frame tries the same entry again.
    if (!read_packet(streams_.sound, e.offset, e.length, packet_, PACKET_LIMIT)) break;
    sound_.decode(packet_.data(), e.length, e);
    if (g_pcm_block_len > 0) {
      // A pending effect takes the place of the unit's own list; the two are never applied to the
      // same block.
      if (c_.pending != nullptr)
        apply_pending();
      else if (c_.audio_effects != EFFECTS_NONE)
        audio_fx_.apply(unit_, audio_index_, rate_, channels_, c_.audio_effects);
      audio_sink_write(nullptr, 1.0);
    }
    ++audio_index_;
    if (audio_index_ >= c_.audio.sel_start) send(c_.audio.hwnd, CMD_EDIT_POSITION, audio_index_);
  }
}

// The pending effect in 4096-byte pieces (the last piece takes up to
// 8191), its position growing from the unit's start.
void unit_play::apply_pending() {
  pending_aeffect& p = *c_.pending;
  for (int off = 0; off < g_pcm_block_len;) {
    // A remainder above 8192 bytes gives up 4096; anything smaller goes whole, which avoids a tiny
    // last piece. A block of 10000 bytes is handled as 4096 and then 5904.
    const int left = g_pcm_block_len - off;
    const int piece = left - 4096 > 4096 ? 4096 : left;
    aeffect_apply(p.effect, reinterpret_cast<short*>(g_pcm_block + off), piece, pending_position_, p.range_length,
                  p.taps, p.tap_count, p.left, p.right, p.rate, p.channels);
    pending_position_ += piece;
    off += piece;
  }
}

void unit_play::frames() {
  if (failed_) return;
  const playback_view& v = c_.video;
  // Decoding has to begin at a key frame. With the selection at frame 57 and a key frame at 50,
  // frames 50 to 56 are decoded but not shown. Without a key frame it starts at the selection,
  // held within 0 and the entry count.
  int f = key_frame_at_or_before(v, v.sel_start);
  if (f < 0) f = std::max(0, std::min(v.sel_start, v.video_count));
  DWORD tick = 0;
  int previous_t = 0;
  video_.begin(streams_.source.get(), v.video, v.video_count, f);
  // The loop ends at the unit's end, not at the selection's, and running() is tested ahead of the
  // pause, so a stop also ends a paused playback.
  while (f < unit_.video_end && f < v.video_count && running()) {
    if (c_.paused->load()) {
      Sleep(10);  // holds the frame: nothing advances while paused
      continue;
    }
    const vidx_entry_rec& entry = v.video[f];
    // When the seek fails only the picture is left out; the timing and the sound below still go
    // on.
    const bool seek_ok = entry.offset >= 0 && std::fseek(streams_.source.get(), entry.offset, SEEK_SET) == 0;
    if (!has_sound_) tick = GetTickCount();
    if (seek_ok) {
      report_second(f, entry.time_ms);
      if (f >= v.sel_start) send(v.hwnd, CMD_EDIT_POSITION, f);
      const bool yuy2 = c_.h264_yuy2 && video_.codec() == FLVCODEC_H264;
      const int n = video_.picture(f, decode_.data(), capacity_, yuy2);
      // An unreadable frame or a refused picture ends the playback. Other results of 0 or less
      // just mean no picture for this entry.
      if (n == FRAME_UNREADABLE || (n > 0 && !picture(f, n))) break;
    }
    // Time from the unit's start: an entry at 8120 in a unit starting at 8000 gives 120. Entries
    // at or before the start give 0 or less and neither wait nor feed sound.
    const int t = entry.time_ms - unit_.video_start_ms;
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

// Runs after every successful start(), including one that set failed_, so each release must cope
// with a playback that never showed a frame.
void unit_play::end() {
  send(c_.window, CMD_EDIT_PLAYBACK, 2);
  streams_ = unit_streams{};
  picture_.reset();
  if (!failed_) playback_set_text(c_.status_label, TEXT_PLAY_END);
  mpa_close(*c_.mpa);
  *c_.mpa = nullptr;
  if (ring_) wave_out_close();
  pcm_block_free();
  video_.stop();
  if (bound_video_) {
    codec_free_sh263dec();
    codec_free_zarvvpdecode();
  }
  sound_.stop();
  if (bound_aac_) codec_free_zarvaac_decode();
  pvw_release();
  veffect_video_cache_free_all(c_.unit);
  if (c_.per_second && c_.slider) SendMessageA(c_.slider, TBM_SETPOS, TRUE, 0);
  // Last: whoever waits for the flags finds the preview window gone too.
  g_playing = 0;
  c_.busy->store(0);
}

// The unit whose slot is the window's; -1 when there is none.
int unit_of_slot(int slot) {
  for (int u = 0; u < g_unit_count; ++u)
    if (g_unit_table[u].slot == slot) return u;
  return -1;
}

}  // namespace

// ---- the unit playback -----------------------------------------------------------------------------

int preview_window_unit_run(window_unit_play& p) {
  const int u = unit_of_slot(p.slot);
  if (u < 0 || p.file_index < 0 || p.file_index >= g_infile_count) return 0;
  unit_play_config c;
  c.unit = u;
  c.file = p.file_index;
  c.video = p.video_view;
  c.audio = p.audio_view;
  c.busy = p.busy;
  c.paused = p.paused;
  c.stop = p.stop;
  c.mpa = p.mpa;
  c.window = p.window;
  c.status_label = p.status_label;
  c.slider = p.slider;
  c.per_second = true;
  unit_play(c).run();
  return 0;
}

// The playback works on the flags and decoder handle inside the player through pointers, so the
// player must stay alive until the thread has been joined.
DWORD WINAPI preview_unit_thread(LPVOID parameter) {
  auto& p = *static_cast<unit_player*>(parameter);
  window_unit_play play;
  play.slot = p.slot;
  play.file_index = p.file_index;
  play.video_view = p.video_view;
  play.audio_view = p.audio_view;
  play.window = p.window;
  play.status_label = p.status_label;
  play.slider = p.slider;
  play.busy = &p.busy;
  play.paused = &p.paused;
  play.stop = &p.stop;
  play.mpa = &p.mpa;
  return static_cast<DWORD>(preview_window_unit_run(play));
}

bool unit_playback_start(unit_player& p) {
  if (p.busy.load() || g_playing == 1) return false;
  // The last thread may have ended without being joined. Joining first disposes of it, and
  // clearing stop only afterwards keeps its stop request in force until it is gone.
  unit_playback_join(p);
  p.stop = 0;
  DWORD id = 0;
  p.thread = CreateThread(nullptr, 0, preview_unit_thread, &p, 0, &id);
  return p.thread != nullptr;
}

// The playback thread uses SendMessageA, which returns only when the receiving thread has handled
// the message. A join that did not handle messages could leave both threads waiting for each
// other.
void unit_playback_join(unit_player& p) { platform_join_pumping(p.thread); }

void unit_playback_stop(unit_player& p) {
  // Clearing busy alone is not enough: a thread still inside start() would set it to 1 again,
  // while the stop request survives and ends the loop at its first test.
  p.stop = 1;
  p.busy = 0;
  unit_playback_join(p);
}

// ---- the effect previews -------------------------------------------------------------------------------

namespace {

// Unit u as a job plays it: its views, its source's record (`file` when
// that is in the table, else the unit's own) and the job's flags; false
// for a unit or source outside the tables.
bool job_play_config(const preview_job& job, int u, int file, unit_play_config& c, unit_index_store& store) {
  // Fills everything the jobs have in common. It leaves mpa unset, so the caller must point it at
  // a handle before playing. The caller also owns the store given to unit_views and keeps it until
  // the run is over.
  slot_views views;
  if (u < 0 || u >= g_unit_count || !unit_views(u, views, store)) return false;
  const unit_rec& unit = g_unit_table[u];
  c.unit = u;
  c.file = file >= 0 && file < g_infile_count ? file : unit.file_index;
  // The last resort, when neither the job's file nor the unit's own index is in the table: look
  // the source up by its path.
  if (c.file < 0 || c.file >= g_infile_count) c.file = infile_find(unit.source_path);
  if (c.file < 0) return false;
  c.video = views.video;
  c.audio = views.audio;
  c.busy = job.busy;
  c.paused = job.paused;
  c.stop = job.stop;
  c.status_label = job.status_label;
  c.window = job.window;
  return true;
}

// The effect preview's unit, its views and its flags; false for a unit or
// effect outside the tables.
bool effect_preview_config(preview_job& job, int effect, int count_of_unit, unit_play_config& c,
                           unit_index_store& store) {
  return effect >= 0 && effect < count_of_unit && job_play_config(job, job.unit, job.file, c, store);
}

// The unit's range as the selections, as the window would put it back
// before playing, whatever the views select now.
void select_unit_range(unit_play_config& c, const unit_rec& unit) {
  c.video.sel_start = unit.video_start;
  c.video.sel_end = unit.video_end;
  c.audio.sel_start = unit.audio_start;
  c.audio.sel_end = unit.audio_end;
}

}  // namespace

int preview_slot_unit_run(preview_job& job) {
  const int u = unit_of_slot(job.play_slot);
  unit_play_config c;
  unit_index_store store;
  if (!job_play_config(job, u, -1, c, store)) return 0;
  select_unit_range(c, g_unit_table[u]);
  // A job has no decoder of its own, so a local handle serves for this one run; run() returns only
  // after end() has closed it.
  mpa_handle* mpa = nullptr;
  c.mpa = &mpa;
  c.per_second = true;
  unit_play(c).run();
  return 0;
}

int preview_aeffect_run(preview_job& job) {
  // Tested here because the table is indexed for its effect count before effect_preview_config
  // makes the same check.
  if (job.unit < 0 || job.unit >= g_unit_count) return -1;
  unit_play_config c;
  unit_index_store store;
  if (!effect_preview_config(job, job.aeffect, g_unit_table[job.unit].aeffect_count, c, store)) return -1;
  mpa_handle* mpa = nullptr;
  c.mpa = &mpa;
  c.video_effects = EFFECTS_NONE;
  c.audio_effects = job.aeffect;
  c.h264_yuy2 = true;
  unit_play(c).run();
  return 0;
}

int preview_pending_aeffect_run(preview_job& job, pending_aeffect& effect) {
  unit_play_config c;
  unit_index_store store;
  if (!job_play_config(job, job.unit, job.file, c, store)) return -1;
  // Plays from the unit's start, whatever is selected in the slot's views.
  select_unit_range(c, g_unit_table[job.unit]);
  mpa_handle* mpa = nullptr;
  c.mpa = &mpa;
  c.video_effects = EFFECTS_NONE;
  c.pending = &effect;
  c.h264_yuy2 = true;
  c.per_second = true;
  unit_play(c).run();
  return 0;
}

int preview_veffect_run(preview_job& job) {
  if (job.unit < 0 || job.unit >= g_unit_count) return -1;
  unit_play_config c;
  unit_index_store store;
  if (!effect_preview_config(job, job.veffect, g_unit_table[job.unit].veffect_count, c, store)) return -1;
  mpa_handle* mpa = nullptr;
  c.mpa = &mpa;
  c.video_effects = job.veffect;
  c.audio_effects = EFFECTS_NONE;
  // MP3 entries are decoded here rather than replaced by their packed PCM.
  c.packed_pcm = false;
  unit_play(c).run();
  return 0;
}

int preview_unit_copy_run(preview_job& job, unit_rec& copy) {
  if (job.unit < 0 || job.unit >= g_unit_count) return -1;
  unit_play_config c;
  unit_index_store store;
  if (!job_play_config(job, job.unit, job.file, c, store)) return -1;
  mpa_handle* mpa = nullptr;
  c.mpa = &mpa;
  // Only the record is swapped: c.unit still names the table's unit, which supplies the views and
  // the key for the video effect cache.
  c.unit_copy = &copy;
  c.video_effects = EFFECTS_NONE;
  c.h264_yuy2 = true;
  unit_play(c).run();
  return 0;
}
