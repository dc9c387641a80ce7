// The MPEG-4 AVI engines: pictures and sound (avi_play_thread), or the
// sound alone (avi_sound_thread). zarvsplitter's AVI reader gives the
// stream records and chunk indexes; zarvm4v decodes and shows the pictures
// in its own window; the sound is PCM, MPEG audio (the kit) or an ADPCM
// coding of zarvnibble, chosen alike by both engines. The seek slider
// counts video frames.
#include "avi_playback.h"

#include "shared/command_codes.h"
#include "shared/player_bindings.h"
#include "engine_frame.h"
#include "engines.h"
#include "mp3_playback.h"
#include "pcm_queue.h"
#include "picture_clock.h"
#include "shared/playback_state.h"

#include "platform/kernel.h"
#include "platform/msgbox.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int PCM_BYTES = 130000;
constexpr int EXTRA_BYTES = 2048;

video_stream_rec g_avi_video;
avi_audio_rec g_avi_audio;

// The stream's records and chunk indexes, as the AVI reader gives them.
struct avi_file {
  std::vector<avi_index_entry> video, audio;
  std::vector<unsigned char> extra;
  double fps = 0;
  int width = 0, height = 0, channels = 0, rate = 0;
};

avi_file read_avi(bool with_video) {
  const zarvsplitter_bindings& s = g_zarvsplitter;
  s.mux_init();
  s.open_stream(g_play_path);
  g_main_stream = SPLITTER_AVI;
  avi_file f;
  const int vcount = with_video ? std::max(s.get_mpeg4_vindex_num(), 0) : 0;
  const int acount = std::max(s.get_mpeg4_aindex_num(), 0);
  g_avi_video = video_stream_rec{};
  g_avi_audio = avi_audio_rec{};
  s.get_mpeg4_video(&g_avi_video);
  s.get_mpeg4_audio(&g_avi_audio);
  if (with_video) {
    f.extra.resize(EXTRA_BYTES);
    const int n = s.get_mpeg4_adddata(f.extra.data());
    f.extra.resize(std::size_t(std::clamp(n, 0, EXTRA_BYTES)));
  }
  f.video.resize(std::size_t(vcount));
  f.audio.resize(std::size_t(acount));
  if (vcount > 0) s.get_mpeg4_vindex(f.video.data());
  if (acount > 0) s.get_mpeg4_aindex(f.audio.data());
  f.fps = g_avi_video.fps;
  f.width = g_avi_video.width;
  f.height = g_avi_video.height;
  f.channels = std::clamp(g_avi_audio.channels, 1, 2);
  f.rate = g_avi_audio.sample_rate;
  return f;
}

WORD wave_format_tag() { return WORD(g_avi_audio.wave_format[0] | (g_avi_audio.wave_format[1] << 8)); }

}  // namespace

int avi_audio_kind(const avi_audio_rec& audio) {
  if (audio.format_tag_high != 0) return AVI_SOUND_NONE;
  const WORD tag = WORD(audio.wave_format[0] | (audio.wave_format[1] << 8));
  if (tag == 1) return AVI_SOUND_PCM;
  if (tag == 0x55 || tag == 0x50) return AVI_SOUND_MPEG;
  return tag == 0 ? AVI_SOUND_NONE : AVI_SOUND_ADPCM;
}

bool avi_sound_open(avi_sound& s, int kind, int rate, int channels) {
  s.kind = kind;
  if (kind == AVI_SOUND_NONE || rate <= 0) return false;
  if (kind == AVI_SOUND_ADPCM && bind_zarvnibble() != 0) {
    s.kind = AVI_SOUND_NONE;
    return false;
  }
  const WAVEFORMATEX fmt{
      WAVE_FORMAT_PCM, WORD(channels), DWORD(rate), DWORD(rate * channels * 2), WORD(channels * 2), 16, 0};
  if (pcm_queue_open(fmt) != 0 || !pcm_buffer_alloc(PCM_BYTES)) {
    if (kind == AVI_SOUND_ADPCM) unbind_zarvnibble();
    pcm_queue_close();
    s.kind = AVI_SOUND_NONE;
    return false;
  }
  if (kind == AVI_SOUND_MPEG) mpa_kit_create(&g_mpa_kit, 0, 0, 0, 1);
  if (kind == AVI_SOUND_ADPCM) g_zarvnibble.zarv_adpcm_init(wave_format_tag());
  s.channels = channels;
  effects_begin(rate, channels);
  pcm_queue_set_volume();
  return true;
}

void avi_sound_play(const avi_sound& s, const unsigned char* chunk, int len) {
  if (len <= 0) return;
  int bytes = 0;
  switch (s.kind) {
    case AVI_SOUND_PCM:
      bytes = std::min(len, g_pcm_buf_size);
      std::copy(chunk, chunk + bytes, g_pcm_buf);
      break;
    case AVI_SOUND_MPEG:
      kit_decode_to_pcm(chunk, len);
      bytes = g_pcm_len;
      break;
    case AVI_SOUND_ADPCM:
      // Every ADPCM coding gives at most four bytes of PCM a byte, and the
      // block headers' samples.
      if (!pcm_buffer_reserve(4 * len + 64)) return;
      bytes = g_zarvnibble.zarv_adpcm_decode(chunk, len, reinterpret_cast<short*>(g_pcm_buf), g_pcm_buf_size, 16,
                                             s.channels);
      bytes = std::clamp(bytes, 0, g_pcm_buf_size);
      break;
    default: return;
  }
  play_pcm(g_pcm_buf, bytes);
}

void avi_sound_close(avi_sound& s) {
  if (s.kind == AVI_SOUND_NONE) return;
  effects_end();
  pcm_queue_close();
  if (s.kind == AVI_SOUND_MPEG) {
    mpa_kit_destroy(g_mpa_kit);
    g_mpa_kit = nullptr;
  }
  if (s.kind == AVI_SOUND_ADPCM) {
    g_zarvnibble.zarv_adpcm_close();
    unbind_zarvnibble();
  }
  pcm_buffer_free();
  s.kind = AVI_SOUND_NONE;
}

UINT avi_play_thread(LPVOID) {
  const playback_run_end run_end;
  avi_file f = read_avi(true);
  g_chunk_ms = f.fps > 0 ? int(1000 / f.fps) : 40;
  if (g_zarvm4v.module != nullptr) unbind_zarvm4v();
  if (bind_zarvm4v() != 0) {
    g_play_running = 0;
    return 0;
  }
  if (g_zarvm4v.rkdivx_init(g_avi_video) < 0) {
    MessageBoxA(nullptr, "不支持该类型播放", "", MB_OK);
    unbind_zarvm4v();
    g_play_running = 0;
    return 0;
  }
  if (!f.extra.empty()) g_zarvm4v.rkdivx_setadddata(f.extra.data(), int(f.extra.size()));
  g_video_desc.width = f.width;
  g_video_desc.height = f.height;
  // A class of that name may remain from an earlier playback of the file.
  UnregisterClassA(g_play_path, nullptr);
  g_zarvm4v.rkdivx_setwin(nullptr, g_play_path, 1, 1, f.width, f.height);
  std::FILE* file = std::fopen(g_play_path, "rb");
  if (file == nullptr) {
    g_zarvm4v.rkdivx_close();
    unbind_zarvm4v();
    g_play_running = 0;
    return 0;
  }
  const int frame_count = int(f.video.size());
  g_play_paused = 0;
  seek_slider_range(frame_count);
  g_play_pos = 0;
  g_play_seconds = f.fps > 0 ? int(frame_count / f.fps) : 0;
  avi_sound sound;
  // Sound that cannot be decoded is left out: the pictures keep their own pace.
  if (!f.audio.empty() && !avi_sound_open(sound, avi_audio_kind(g_avi_audio), f.rate, f.channels)) f.audio.clear();
  g_video_hwnd = g_zarvm4v.rkdivx_getwin();
  g_grab_kind = 4;
  int last_second = -1;
  std::size_t next_audio = 0, next_video = 0;
  int frames = 0, shown = 0;  // video chunks read, and shown
  std::vector<unsigned char> chunk;
  // Decodes and shows one video chunk in zarvm4v's window; the position,
  // the time and the slider follow the picture shown.
  const auto show_picture = [&](const std::vector<unsigned char>& data) {
    if (!data.empty()) {
      g_zarvm4v.rkdivx_play(data.data(), unsigned(data.size()), 1);
      g_video_hwnd = g_zarvm4v.rkdivx_getwin();
      unsigned char* grab = g_grab_buf.load();
      if (g_grab_request.load() > 0 && grab != nullptr && g_zarvm4v.rkdivx_getpic(grab, g_grab_cap.load()) > 0)
        g_grab_request = 0;
    }
    ++shown;
    const int second = f.fps > 0 ? int(shown / f.fps) : 0;
    if (second != last_second) {
      last_second = second;
      report_position(second);
      player_status_format("播放文件%s  [%d/%d]秒", g_play_path, second, g_play_seconds.load());
    }
    g_play_pos = shown;
    seek_slider_pos(shown);
    return true;
  };
  // With sound, a picture is shown when the sound of its frame time has
  // played; the sound starts with the file.
  sound_clock clock;
  timed_pictures pictures(clock, show_picture);
  if (!f.audio.empty()) {
    clock.sound_at(0);
    pcm_queue_while_waiting([&pictures] { pictures.show_due(); });
  }
  while (g_play_running == 1) {
    if (g_play_paused == 1) {
      pump_thread_messages();  // zarvm4v's window is this thread's
      Sleep(10);
      continue;
    }
    const DWORD pass_start = GetTickCount();
    const bool audio_first =
        next_audio < f.audio.size() &&
        (next_video >= f.video.size() || f.audio[next_audio].position < f.video[next_video].position);
    const avi_index_entry& e = audio_first ? f.audio[next_audio] : f.video[std::min(next_video, f.video.size() - 1)];
    if (!audio_first && next_video >= f.video.size()) break;
    chunk.resize(std::size_t(std::max(e.length, 0)));
    const bool read = e.length > 0 && std::fseek(file, e.position, SEEK_SET) == 0 &&
                      std::fread(chunk.data(), 1, chunk.size(), file) == chunk.size();
    if (audio_first) {
      if (read) avi_sound_play(sound, chunk.data(), e.length);
      // The playback ends with the sound's last chunk.
      if (++next_audio == f.audio.size()) break;
      continue;
    }
    ++next_video;
    if (!read) chunk.clear();
    if (f.audio.empty())
      show_picture(chunk);
    else
      pictures.push(f.fps > 0 ? long(frames * 1000.0 / f.fps) : long(frames) * 40, chunk.data(), chunk.size());
    ++frames;
    // After the last picture the sound still to come plays on.
    if (frames >= frame_count && next_audio >= f.audio.size()) break;
    if (f.audio.empty()) {
      const DWORD spent = GetTickCount() - pass_start;
      if (long(spent) < g_chunk_ms) Sleep(DWORD(g_chunk_ms - long(spent)));
    }
  }
  pictures.drain();
  pcm_queue_while_waiting(nullptr);
  g_zarvm4v.rkdivx_close();
  g_video_hwnd = nullptr;
  g_grab_kind = 0;
  std::fclose(file);
  avi_sound_close(sound);
  g_play_running = 0;
  player_status_ended();
  unbind_zarvm4v();
  return 0;
}

UINT avi_sound_thread(LPVOID) {
  const playback_run_end run_end;
  avi_file f = read_avi(false);
  if (f.fps == 0 || f.audio.empty()) return 0;
  g_chunk_ms = int(1200 / f.fps);
  avi_sound sound;
  if (!avi_sound_open(sound, avi_audio_kind(g_avi_audio), f.rate, f.channels)) return 0;
  std::FILE* file = std::fopen(g_play_path, "rb");
  Sleep(500);
  g_play_paused = 0;
  g_video_reset_request = 0;
  std::vector<unsigned char> chunk;
  for (std::size_t i = 0; file != nullptr && i < f.audio.size() && g_play_running == 1;) {
    if (g_play_paused == 1) {
      Sleep(10);
      continue;
    }
    const avi_index_entry& e = f.audio[i++];
    chunk.resize(std::size_t(std::max(e.length, 0)));
    if (e.length > 0 && std::fseek(file, e.position, SEEK_SET) == 0 &&
        std::fread(chunk.data(), 1, chunk.size(), file) == chunk.size())
      avi_sound_play(sound, chunk.data(), e.length);
    Sleep(10);
  }
  if (file != nullptr) std::fclose(file);
  avi_sound_close(sound);
  g_play_running = 0;
  return 0;
}
