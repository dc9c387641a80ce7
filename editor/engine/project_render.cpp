/*
 * Renders the project's units in table order into one output, keeping picture and sound in step.
 * run() refuses an empty project or a start during a playback, starts the render_session, calls
 * render_unit() for unit after unit and takes the result from finish(). render_unit() opens the
 * unit's decoders and files, writes its pictures and lets sound_until() write the packets due by
 * each picture's time. At the unit's end, sound that ran short is filled with silence, and the
 * unit's length is added to time_base_, where the next unit starts. Errors go to the session's
 * fail(), and the loops watch failed().
 */
#include "engine/project_render.h"

#include "shared/command_codes.h"
#include "engine/audio_sink.h"
#include "engine/frame_fit.h"
#include "engine/frame_reader.h"
#include "engine/output_globals.h"
#include "engine/output_types.h"
#include "engine/playback_source.h"
#include "project/codec_binding.h"
#include "project/media_probe_internal.h"
#include "project/window_globals.h"

#include "flash/flash_adpcm.h"
#include "layer3/mpa_kit.h"

#include "platform/winuser.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>
#include <vector>

namespace {

// Units are counted from 1 in the text, so u = 0 reads as 1. A pattern without a second conversion
// leaves path unused, and longer texts are cut to 899 bytes.
std::string unit_text(const char* pattern, int u, const char* path = "") {
  char text[900];
  std::snprintf(text, sizeof text, pattern, u + 1, path);
  return text;
}

// A text whose first %s names the type written; the second stays for the file.
std::string type_text(const char* pattern, const render_job& job) {
  const output_type* type = job.output->type();
  char text[300];
  std::snprintf(text, sizeof text, pattern, type ? type->name : "", "%s");
  return text;
}

void timeline_position(int u, int position) {
  if (g_timeline_hwnd)
    SendMessageA(g_timeline_hwnd, WM_EDITCMD, TIMELINE_CMD_UNIT_POSITION + static_cast<UINT>(u), position);
}

// The bindings of one unit's decoders, released when the unit is done.
struct unit_bindings {
  bool video = codec_load_sh263dec() >= 0 && codec_load_zarvvpdecode() >= 0;
  bool aac = codec_load_zarvaac_decode() >= 0;
  ~unit_bindings() {
    codec_free_sh263dec();
    codec_free_zarvvpdecode();
    if (aac) codec_free_zarvaac_decode();
  }
};

class project_render {
public:
  explicit project_render(render_job& job) : s_(job) {}
  int run();

private:
  // Renders unit u; false when the render cannot go on.
  bool render_unit(int u);
  // The unit's sound packets whose time lies before rel (ms into the unit).
  void sound_until(int u, int rel, bool first_always);

  render_session s_;
  // The sum of the lengths of the units done: after units of 5000 and 3000 ms the third starts at
  // 8000.
  int time_base_ = 0;  // output ms where the current unit starts

  // ---- the current unit's sound
  unit_rec* unit_ = nullptr;
  slot_views views_;
  unit_streams streams_;
  sound_decoder sound_;
  audio_effect_run audio_fx_;
  int entry_ = 0, audio_end_ = 0;
  long long sound_bytes_ = 0;  // PCM bytes of the unit's sound written, at its own format
  std::vector<unsigned char> packet_;
};

int project_render::run() {
  render_job& job = s_.job();
  if (g_unit_count <= 0) {
    job.output->abandon_output();
    if (job.status_label) SendMessageA(job.status_label, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(TEXT_RENDER_EMPTY));
    return -1;
  }
  if (g_playing == 1) {
    job.output->abandon_output();
    return -1;
  }
  // A start that failed after it took the flags ends like any failed render.
  const bool started = s_.start(g_unit_count * 100);
  if (!started && !s_.failed()) return -1;
  for (int u = 0; started && u < g_unit_count && !s_.failed(); ++u)
    if (!render_unit(u)) break;
  const std::string question = type_text(TEXT_RENDER_DONE_QUESTION, job), plain = type_text(TEXT_RENDER_DONE, job);
  const render_end end = s_.finish(time_base_, question.c_str(), plain.c_str(), TEXT_RENDER_MPEG_QUESTION,
                                   TEXT_RENDER_MPEG_DONE, TEXT_RENDER_MPEG_DONE);
  return end == render_end::complete ? 0 : end == render_end::stopped ? 1 : -1;
}

// Continues from entry_, so successive calls cover the packets without gaps or repeats.
// first_always takes one packet without looking at its time; the closing call passes false and
// keeps strictly before the unit's end. A packet that cannot be read ends the call, and entry_
// stays on it.
void project_render::sound_until(int u, int rel, bool first_always) {
  unit_rec& unit = *unit_;
  for (bool first = first_always; entry_ < audio_end_ && !s_.failed(); first = false) {
    const aidx_entry_rec& a = views_.audio.audio[entry_];
    if (!first && static_cast<long long>(a.time_ms) - unit.audio_start_ms >= rel) break;
    if (!read_packet(streams_.sound, a.offset, a.length, packet_, PACKET_LIMIT)) break;
    sound_.decode(packet_.data(), a.length, a);
    if (g_pcm_block_len > 0) {
      audio_fx_.apply(unit, entry_, streams_.rate, streams_.channels);
      // Counted in the unit's own format, the same in which render_unit works out how long the
      // sound should be.
      sound_bytes_ += g_pcm_block_len;
      s_.write_sound();
    }
    ++entry_;
    if (g_timeline_shows_audio > 0) timeline_position(u, entry_);
  }
}

bool project_render::render_unit(int u) {
  unit_rec& unit = g_unit_table[u];
  unit_ = &unit;
  render_job& job = s_.job();
  const unit_bindings bindings;
  if (!bindings.video) {
    s_.fail(unit_text(TEXT_RENDER_DECODER_FAILED, u));
    return false;
  }
  const int file =
      unit.file_index >= 0 && unit.file_index < g_infile_count ? unit.file_index : infile_find(unit.source_path);
  unit_index_store store;
  views_ = slot_views{};
  const bool views = file >= 0 && unit_views(u, views_, store);
  if (!views || !unit_streams_open(unit, g_infile_table[file], streams_)) {
    // Name the file that is missing: the source, or the unit's MP3 file.
    const bool source_there = views && ::access(unit.source_path, R_OK) == 0;
    s_.fail(unit_text(TEXT_RENDER_SOURCE_FAILED, u, source_there ? unit.mp3_path : unit.source_path));
    return false;
  }
  const infile_rec& source = g_infile_table[file];
  const int format = media_sound_format(source.media_kind);
  const long long sound_size = static_cast<long long>(streams_.rate) * streams_.channels;
  const bool has_sound =
      g_audio_to_encoder && sound_size > 10 && (unit.sound_kind != AUDIOSRC_SOURCE || sound_format_playable(format));
  // A unit without playable sound gets silence along with its pictures, so that the sound of later
  // units does not move forward.
  const bool silent = g_audio_to_encoder && !has_sound;
  // The sink is drained before its source format is changed for this unit.
  audio_sink_drain(s_.sound_stream());
  try {
    if (has_sound)
      audio_sink_set_source(streams_.rate, streams_.channels);
    else
      audio_sink_set_source(g_out_rate, g_out_channels);  // silence comes in the output format
  } catch (const std::bad_alloc&) {
    s_.fail(TEXT_RENDER_NO_MEMORY);
    return false;
  }
  job.output->convert_rate_from(unit.frame_rate);

  frame_reader video;
  const int codec = media_video_codec(source.media_kind);
  if (!video.start(codec, views_.video.avc_config, views_.video.avc_config_len)) {
    s_.fail(unit_text(TEXT_RENDER_DECODER_FAILED, u));
    return false;
  }
  mpa_handle* mpa = nullptr;
  mpa_open(&mpa, 0, 0, 0, 1);
  // sound_ and audio_fx_ are members and outlive the unit, so both start from fresh values here.
  sound_ = sound_decoder{};
  sound_.kind = unit.sound_kind;
  sound_.format = format;
  sound_.channels = streams_.channels;
  sound_.mpa = mpa;
  if (unit.sound_kind == AUDIOSRC_SOURCE && views_.audio.aac_config_len > 0)
    sound_.start_aac(views_.audio.aac_config, views_.audio.aac_config_len);
  flvadpcm_reset();
  audio_fx_ = audio_effect_run{};
  audio_fx_.begin(unit);
  for (int k = 0; k < unit.veffect_count && unit.veffects; ++k) unit.veffects[k].started = 0;
  veffect_video_cache_load_all(u);
  entry_ = std::max(0, unit.audio_start);
  audio_end_ = views_.audio.audio_count;
  // The end counts just when it lies past the start; with both at 0 the whole track is used.
  if (unit.audio_end > unit.audio_start) audio_end_ = std::min(audio_end_, unit.audio_end);
  sound_bytes_ = 0;

  const playback_view& v = views_.video;
  std::unique_ptr<Crgbimage> picture;
  std::vector<unsigned char> decode;
  try {
    picture = std::make_unique<Crgbimage>(std::max(unit.width, 1), std::max(unit.height, 1), 0);
    long long bytes = static_cast<long long>(Crgbimage::stride_for(unit.width)) * std::max(unit.height, 1) + 2000;
    if (codec == FLVCODEC_H264)
      bytes = std::max(bytes, h264_stream_picture_bytes(v.avc_config, v.avc_config_len) + 2000);
    decode.assign(static_cast<std::size_t>(bytes), 0);
  } catch (const std::bad_alloc&) { s_.fail(TEXT_RENDER_NO_MEMORY); }
  const int end = std::min(unit.video_end, v.video_count);
  // Pictures from the key frame up to video_start are decoded for the sake of the ones after them
  // and are not written.
  int first = key_frame_at_or_before(v, unit.video_start);
  if (first < 0) first = std::max(0, unit.video_start);
  // At least 1, as the progress below divides by it.
  const int span = std::max(1, unit.video_end - first);
  s_.detail_range(span);
  silence_clock silence(g_out_rate, g_out_channels);
  // A rate of 25 gives 40 ms and 29.97 gives 33; a missing rate counts as 25 pictures a second.
  const int frame_ms = unit.frame_rate > 0 ? static_cast<int>(1000 / unit.frame_rate) : 40;
  int f = first;
  video.begin(streams_.source.get(), v.video, v.video_count, first);
  while (!s_.failed() && f < end && s_.running()) {
    if (s_.paused()) {
      // A paused render holds its place: nothing is skipped.
      Sleep(10);
      continue;
    }
    const vidx_entry_rec& e = v.video[f];
    if (f >= unit.video_start && g_timeline_shows_audio == 0) timeline_position(u, f);
    const int n = video.picture(f, decode.data(), static_cast<int>(decode.size()) - 1990);
    // Unreadable data ends the render, in contrast to a picture that does not decode, which is
    // replaced by the one before.
    if (n == FRAME_UNREADABLE) {
      s_.fail(unit_text(TEXT_RENDER_SOURCE_FAILED, u, unit.source_path));
      break;
    }
    int w = 0, h = 0;
    if (n > 0 && video.picture_size(w, h) && (w != picture->width || h != picture->height)) {
      try {
        picture = std::make_unique<Crgbimage>(w, h, 0);
      } catch (const std::bad_alloc&) {
        s_.fail(TEXT_RENDER_NO_MEMORY);
        break;
      }
    }
    if (f >= unit.video_start) {
      const bool decoded = n > 0 && picture_from_rows(*picture, decode.data(), n);
      // A picture that does not decode repeats the one before, so the
      // output keeps its length and its sync.
      if (decoded) {
        apply_video_effects(unit, f, e.time_ms, *picture);
        fit_frame_taking(*picture, s_.picture(), g_fit_mode);  // the next picture is decoded into it anew
      }
      // The distance from the previous picture, which the first picture of the file lacks. Where
      // times repeat or run backwards the value is not positive, and frame_ms is used below.
      const int duration = f > 0 ? e.time_ms - v.video[f - 1].time_ms : frame_ms;
      const int rel = e.time_ms - unit.video_start_ms;
      const int time = s_.picture_time(rel + time_base_, duration > 0 ? duration : frame_ms);
      if (!s_.write_picture(time, unit.frame_rate)) break;
      if (rel > 0 && has_sound) sound_until(u, rel, true);
      if (silent) {
        g_pcm_block_len = std::min(silence.bytes_for(duration > 0 ? duration : frame_ms), PCM_BLOCK_BYTES);
        std::fill(g_pcm_block, g_pcm_block + g_pcm_block_len, 0);
        s_.write_sound();
      }
    }
    const int done = f - first;
    // Each unit has 100 steps: in the second unit, with 25 of 50 pictures done, the position is
    // 150. The text is built for one picture in ten and is empty otherwise.
    s_.progress(u * 100 + done * 100 / span, done, f % 10 == 0 ? [&] {
      char text[900];
      std::snprintf(text, sizeof text, "文件[%s][%d/%d][%d/%d]", job.out_name.c_str(), u + 1, g_unit_count, f,
                    unit.video_end);
      return std::string(text);
    }() : std::string());
    ++f;
  }
  // The unit's length on the output: up to the frame where the loop stopped.
  int length = 0;
  // With the unit starting at 1000 ms and the loop stopped at a picture of 3000, the length is
  // 2000. At the end of the file there is no such picture, so the last one's time plus frame_ms is
  // taken. If no picture was passed the length stays 0.
  if (f < v.video_count && f > first)
    length = v.video[f].time_ms - unit.video_start_ms;
  else if (f > first)
    length = v.video[f - 1].time_ms - unit.video_start_ms + frame_ms;
  // A stop among the lead-in pictures lies before the unit's start and would give a negative
  // length.
  length = std::max(length, 0);
  // The sound's tail: the packets before the unit's end, then silence up to
  // its length when the sound ran short, so that the next unit starts in sync.
  if (!s_.failed() && s_.running() && has_sound) {
    sound_until(u, length, false);
    // 2000 ms at 44100 Hz stereo need 88200 samples per channel, times 2 channels and 2 bytes:
    // 352800 bytes. If 340000 were written, 12800 are missing. The division comes before the
    // channels, so the result is a whole number of sample frames.
    const long long want = static_cast<long long>(length) * streams_.rate / 1000 * streams_.channels * 2;
    for (long long missing = want - sound_bytes_; missing >= 2LL * streams_.channels && !s_.failed();) {
      // Cut down to whole sample frames, 4 bytes each in stereo; a split frame would shift the
      // channels of what follows.
      const long long piece =
          std::min<long long>(missing, PCM_BLOCK_BYTES / 4 * 4) / (2 * streams_.channels) * (2 * streams_.channels);
      std::fill(g_pcm_block, g_pcm_block + piece, 0);
      g_pcm_block_len = static_cast<int>(piece);
      s_.write_sound();
      missing -= piece;
    }
  }
  time_base_ += length;
  video.stop();
  sound_.stop();
  mpa_close(mpa);
  // sound_ lives on after the unit, so it must not keep the closed handle.
  sound_.mpa = nullptr;
  veffect_video_cache_free_all(u);
  streams_ = unit_streams{};
  return !s_.failed();
}

}  // namespace

int render_project_run(render_job& job) { return project_render(job).run(); }
