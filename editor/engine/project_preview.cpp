/*
 * Plays the units of the project one after another into the preview window and the wave output.
 * start() checks the decoders, sets the playing flags, fixes the output size and opens the window;
 * play_unit() then decodes, applies effects, fits and presents one unit; end() undoes what start()
 * took. The loops poll running(), so clearing g_playing or the job's busy flag stops the play
 * between two pictures or sound packets. The decoded sound passes through the shared PCM block,
 * which start() allocates and end() frees.
 */
#include "engine/project_preview.h"

#include "shared/command_codes.h"
#include "engine/audio_sink.h"
#include "engine/frame_fit.h"
#include "engine/frame_reader.h"
#include "engine/output_globals.h"
#include "engine/preview_popup.h"
#include "engine/wave_out.h"
#include "project/codec_binding.h"
#include "project/media_probe_internal.h"
#include "project/window_globals.h"

#include "flash/flash_adpcm.h"
#include "layer3/mpa_kit.h"
#include "yuv/yuv_convert.h"

#include "platform/winuser.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

namespace {

enum class unit_result { next, end };

class project_play {
public:
  explicit project_play(preview_job& job) : job_(job) {}
  int run();

private:
  bool running() const { return g_playing != 0 && job_.busy->load() != 0 && !stop_asked(job_.stop); }
  bool start();
  unit_result play_unit(int u);
  void end();
  void timeline(UINT code, LPARAM argument) {
    if (g_timeline_hwnd) SendMessageA(g_timeline_hwnd, WM_EDITCMD, code, argument);
  }

  preview_job& job_;
  int width_ = 0, height_ = 0;  // the output picture
  bool ring_ = false;
  std::unique_ptr<Crgbimage> output_;
  std::vector<unsigned char> yuy2_, scratch_;
  // Set when memory runs out during a unit. end() then keeps the error text in the status label
  // instead of replacing it with the end text.
  bool failed_ = false;
};

int project_play::run() {
  if (g_unit_count < 0 || g_playing == 1) return 0;
  if (!start()) return 0;
  // A stop does not break this loop: later units are still entered, but with running() false they
  // show no picture.
  for (int u = 0; u < g_unit_count && !failed_; ++u)
    if (play_unit(u) == unit_result::end) break;
  end();
  return 0;
}

bool project_play::start() {
  // A trial load: both decoders must be available before anything is started. They are freed at
  // once, and play_unit loads them again for each unit.
  if (codec_load_sh263dec() < 0) return false;
  if (codec_load_zarvvpdecode() < 0) {
    codec_free_sh263dec();
    return false;
  }
  codec_free_sh263dec();
  codec_free_zarvvpdecode();
  if (g_out_channels < 0 || g_out_rate < 0) return false;
  // A rate or channel count of 0 gives 0 and opens no wave output, while 44100 Hz stereo gives
  // 88200 and does.
  if (static_cast<long long>(g_out_rate) * g_out_channels > 10)
    ring_ = wave_out_open(pcm_wave_format(g_out_rate, g_out_channels)) == 0;
  job_.busy->store(1);
  g_playing = 1;
  job_.paused->store(0);
  // The source size: the first unit's. The setting itself stays as it is.
  width_ = g_out_width;
  height_ = g_out_height;
  if (width_ == 0 && height_ == 0 && g_unit_count > 0) {
    width_ = g_unit_table[0].width;
    height_ = g_unit_table[0].height;
  }
  // YUY2 stores pixels in pairs, so odd sizes are rounded down to even ones: 321 becomes 320. A
  // size of 1 becomes 0 and makes the start fail.
  width_ &= ~1;
  height_ &= ~1;
  bool ok = width_ > 0 && height_ > 0 && pcm_block_allocate(PCM_BLOCK_BYTES);
  try {
    if (ok) {
      yuy2_.assign(static_cast<std::size_t>(width_) * height_ * 2, 0);
      output_ = std::make_unique<Crgbimage>(width_, height_, 0);
    }
  } catch (const std::bad_alloc&) { ok = false; }
  if (ok && pvw_show(0, 0, width_, height_, TEXT_OUTPUT_PREVIEW) != 0) ok = false;
  // Gives back what was taken so far. pvw_release does nothing when no window is shown, so it can
  // be called whichever step failed.
  if (!ok) {
    playback_set_text(job_.status_label, output_ || width_ <= 0 ? TEXT_PLAY_FAILED : TEXT_NO_MEMORY);
    if (ring_) wave_out_close();
    pcm_block_free();
    g_playing = 0;
    job_.busy->store(0);
    pvw_release();
    return false;
  }
  yuv_float_tables_init();
  g_audio_to_waveout = 1;
  return true;
}

unit_result project_play::play_unit(int u) {
  unit_rec& unit = g_unit_table[u];
  const bool bound = codec_load_sh263dec() >= 0 && codec_load_zarvvpdecode() >= 0;
  const bool aac = codec_load_zarvaac_decode() >= 0;
  auto release = [&] {
    codec_free_sh263dec();
    codec_free_zarvvpdecode();
    if (aac) codec_free_zarvaac_decode();
  };
  slot_views views;
  unit_index_store store;
  // The stored index is used when it lies in the table; otherwise the file is looked up by its
  // path, and a negative result ends the play.
  const int file =
      unit.file_index >= 0 && unit.file_index < g_infile_count ? unit.file_index : infile_find(unit.source_path);
  unit_streams streams;
  if (!bound || file < 0 || !unit_views(u, views, store) || !unit_streams_open(unit, g_infile_table[file], streams)) {
    release();
    return unit_result::end;
  }
  const infile_rec& source = g_infile_table[file];
  const int format = media_sound_format(source.media_kind);
  const long long sound_size = static_cast<long long>(streams.rate) * streams.channels;
  const bool has_sound = sound_size > 10 && (unit.sound_kind != AUDIOSRC_SOURCE || sound_format_playable(format));
  audio_sink_set_source(sound_size > 0 ? streams.rate : 0, streams.channels);
  frame_reader video;
  const int codec = media_video_codec(source.media_kind);
  video.start(codec, views.video.avc_config, views.video.avc_config_len);
  mpa_handle* mpa = nullptr;
  mpa_open(&mpa, 0, 0, 0, 1);
  sound_decoder sound;
  sound.kind = unit.sound_kind;
  sound.format = format;
  sound.channels = streams.channels;
  sound.mpa = mpa;
  if (unit.sound_kind == AUDIOSRC_SOURCE && views.audio.aac_config_len > 0)
    sound.start_aac(views.audio.aac_config, views.audio.aac_config_len);
  flvadpcm_reset();
  audio_effect_run audio_fx;
  audio_fx.begin(unit);
  for (int k = 0; k < unit.veffect_count && unit.veffects; ++k) unit.veffects[k].started = 0;
  veffect_video_cache_load_all(u);

  // The unit's picture and decode buffer.
  std::unique_ptr<Crgbimage> picture;
  std::vector<unsigned char> decode, packet;
  unit_result result = unit_result::next;
  try {
    picture = std::make_unique<Crgbimage>(std::max(unit.width, 1), std::max(unit.height, 1), 0);
    long long bytes = static_cast<long long>(Crgbimage::stride_for(unit.width)) * std::max(unit.height, 1) + 2000;
    if (codec == FLVCODEC_H264)
      bytes = std::max(bytes, h264_stream_picture_bytes(views.video.avc_config, views.video.avc_config_len) + 2000);
    decode.assign(static_cast<std::size_t>(bytes), 0);
  } catch (const std::bad_alloc&) {
    playback_set_text(job_.status_label, TEXT_NO_MEMORY);
    failed_ = true;
  }
  const playback_view& v = views.video;
  // Decoding begins at a key frame, as later pictures build on it. With a key frame at 90 and a
  // start at 100, pictures 90 to 99 are decoded without being shown.
  int f = key_frame_at_or_before(v, unit.video_start);
  if (f < 0) f = std::max(0, unit.video_start);
  int entry = unit.audio_start;
  int previous_rel = 0;
  DWORD tick = 0;
  video.begin(streams.source.get(), v.video, v.video_count, f);
  while (!failed_ && f < unit.video_end && f < v.video_count && running()) {
    if (job_.paused->load()) {
      Sleep(10);
      continue;
    }
    const vidx_entry_rec& e = v.video[f];
    const bool seek_ok = e.offset >= 0 && std::fseek(streams.source.get(), e.offset, SEEK_SET) == 0;
    if (!has_sound) tick = GetTickCount();
    if (seek_ok) {
      if (f >= unit.video_start && g_timeline_shows_audio == 0) timeline(TIMELINE_CMD_UNIT_POSITION + u, f);
      // The limit is 1990 below the buffer's size. As 2000 was added when the buffer was sized, a
      // picture may take its computed bytes plus 10, and 1990 stay free behind them.
      const int n = video.picture(f, decode.data(), static_cast<int>(decode.size()) - 1990);
      if (n == FRAME_UNREADABLE) break;
      // The pictures are the decoder's size, whatever the unit's record says.
      int w = 0, h = 0;
      if (n > 0 && video.picture_size(w, h) && (w != picture->width || h != picture->height)) {
        try {
          picture = std::make_unique<Crgbimage>(w, h, 0);
        } catch (const std::bad_alloc&) {
          playback_set_text(job_.status_label, TEXT_NO_MEMORY);
          failed_ = true;
          break;
        }
      }
      if (n > 0 && f >= unit.video_start && picture_from_rows(*picture, decode.data(), n)) {
        apply_video_effects(unit, f, e.time_ms, *picture);
        fit_frame(*picture, *output_, g_fit_mode);
        if (picture_to_yuy2(*output_, yuy2_.data(), scratch_) == 0) {
          const int shown = pvw_present_frame(yuy2_.data(), width_, height_);
          if (shown == PVW_LOCK_FAILED) result = unit_result::end;
          // A failed lock ends the whole play; unreadable capabilities end just this unit, and the
          // next one is tried.
          if (shown != PVW_PRESENTED) break;
        }
      }
    }
    // Milliseconds into the unit. Pictures at or before the unit's start time give 0 or less, so
    // they neither wait nor send sound.
    const int rel = e.time_ms - unit.video_start_ms;
    if (rel > 0) {
      if (has_sound) {
        // The first packet whenever one is left, further ones up to the picture's time.
        for (bool first = true; entry < views.audio.audio_count && running(); first = false) {
          const aidx_entry_rec& a = views.audio.audio[entry];
          // With rel at 80 and the unit's sound starting at 1000, a packet at 1060 is played now
          // and one at 1090 waits for a later picture, unless it is the first of this round.
          if (!first && static_cast<long long>(a.time_ms) - unit.audio_start_ms >= rel) break;
          if (!read_packet(streams.sound, a.offset, a.length, packet, PACKET_LIMIT)) break;
          sound.decode(packet.data(), a.length, a);
          if (g_pcm_block_len > 0) {
            audio_fx.apply(unit, entry, streams.rate, streams.channels);
            audio_sink_write(nullptr, 1.0);
          }
          ++entry;
          if (g_timeline_shows_audio > 0) timeline(TIMELINE_CMD_UNIT_POSITION + u, entry);
        }
      } else {
        // Without sound the clock sets the pace: pictures 40 ms apart that took 15 ms to decode
        // and show leave a wait of 25 ms, and a late picture adds no wait.
        const int d = rel - previous_rel;
        const int spent = static_cast<int>(GetTickCount() - tick);
        if (d > spent) Sleep(static_cast<DWORD>(d - spent));
        previous_rel = rel;
      }
    }
    ++f;
  }
  video.stop();
  // Comes before mpa_close, since the sound decoder holds that handle.
  sound.stop();
  mpa_close(mpa);
  audio_sink_set_source(0, 0);
  veffect_video_cache_free_all(u);
  release();
  return result;
}

void project_play::end() {
  output_.reset();
  if (!failed_) playback_set_text(job_.status_label, TEXT_PLAY_END);
  if (ring_) wave_out_close();
  pcm_block_free();
  g_playing = 0;
  job_.busy->store(0);
  pvw_release();
  timeline(TIMELINE_CMD_HOME, 0);
}

}  // namespace

int preview_output_run(preview_job& job) { return project_play(job).run(); }
