// The MPEG-1/2 engine: zarvsplitter measures the file, zarvpsvideo
// demultiplexes and decodes it chunk by chunk on this thread, shows the
// pictures in its own window and hands the decoded sound back, which goes
// through the sound effects to the PCM output queue. Each picture waits in
// the library until the device has played the sound of its time stamp. The
// seek slider counts file bytes; the main window's timer reports the
// position, which follows the sound the device has played (not the read,
// a queue ahead of it).
#include "engines.h"

#include "shared/player_bindings.h"
#include "engine_frame.h"
#include "pcm_queue.h"
#include "picture_clock.h"
#include "shared/playback_state.h"

#include "platform/kernel.h"
#include "platform/msgbox.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <cstdio>
#include <vector>

namespace {

constexpr int TS_CHUNK = 3760;   // 20 transport packets
constexpr int MAX_CHUNK = 4090;  // below the library's 4096-byte limit
constexpr int PCM_BYTES = 40000;

// zarvpsvideo's stream modes.
constexpr int MODE_VIDEO_ES = 2, MODE_TS_FIND_PAT = 3, MODE_PROGRAM_AC3 = 5, MODE_PES = 6, MODE_MPA_ES = 10,
              MODE_AC3_ES = 11;
constexpr int MODE_NOT_SET = -1, MODE_REFUSED = -2;

int stream_mode(int main_stream, int video_mode, int audio_mode) {
  switch (main_stream) {
    case SPLITTER_TS: return MODE_TS_FIND_PAT;
    case SPLITTER_PS:
      if (audio_mode == SPLITTER_AUDIO_MPEG) return MODE_PES;
      if (audio_mode == SPLITTER_AUDIO_AC3) return MODE_PROGRAM_AC3;
      return MODE_NOT_SET;  // DTS, LPCM: the library keeps its starting mode
    case SPLITTER_PES: return MODE_PES;
    case SPLITTER_ES:
      if (video_mode == SPLITTER_VIDEO_MPEG && audio_mode == SPLITTER_AUDIO_NONE) return MODE_VIDEO_ES;
      if (audio_mode == SPLITTER_AUDIO_MPEG) return MODE_MPA_ES;
      if (audio_mode == SPLITTER_AUDIO_AC3) return MODE_AC3_ES;
      return MODE_NOT_SET;
    default: return MODE_REFUSED;
  }
}

int chunk_length(int main_stream, int autonum) {
  if (main_stream == SPLITTER_TS) return TS_CHUNK;
  return autonum > 1000 && autonum < MAX_CHUNK ? autonum : MAX_CHUNK;
}

// The queue's format for the stream's sound; channels 0 without sound.
WAVEFORMATEX sound_format() {
  WAVEFORMATEX fmt{WAVE_FORMAT_PCM, 0, 0, 0, 0, 16, 0};
  if (g_audio_desc.bit_rate > 0) {
    const int ch = std::clamp(g_audio_desc.channels, 1, 2), rate = int(g_audio_desc.sample_rate);
    fmt.nChannels = WORD(ch);
    fmt.nSamplesPerSec = DWORD(rate);
  } else if (g_ac3_desc.bit_rate > 0) {
    fmt.nChannels = 2;
    fmt.nSamplesPerSec = DWORD(g_ac3_desc.sample_rate * 1000);
  }
  fmt.nBlockAlign = WORD(fmt.nChannels * 2);
  fmt.nAvgBytesPerSec = fmt.nSamplesPerSec * fmt.nBlockAlign;
  return fmt;
}

// The sound the device has played, in the stream's time stamps: the
// library's pictures are shown by it (one engine plays at a time).
sound_clock g_sound_clock;

// The sound time of the file's start (its first time-stamped sound, when
// it came before any repositioning; -1 before it), and the file position
// of the last repositioning, shown until the sound from there is heard.
long g_start_ms = -1;
bool g_from_start = true;
long g_repositioned_at = 0;
long g_read_at = 0;

// `g_play_pos` for the time display and the seek bar: the file byte whose
// share of the playing time the device has played up to. Without time
// stamps (or a known playing time), the read position.
void report_heard_position() {
  long ms = 0;
  const bool heard = g_sound_clock.heard_ms(ms);
  if (g_start_ms < 0 || g_play_seconds <= 0 || g_play_length == 0) {
    g_play_pos = int(g_read_at);
    return;
  }
  if (!heard || pcm_queue_heard() < g_sound_clock.anchor_bytes) {
    g_play_pos = int(g_repositioned_at);
    return;
  }
  const double at = double(ms - g_start_ms) * double(g_play_length) / (double(g_play_seconds) * 1000.0);
  g_play_pos = int(std::clamp(at, 0.0, double(g_play_length)));
}

int picture_due(int ms) {
  if (g_play_running != 1) return 1;
  if (g_play_paused == 1 || !g_sound_clock.reached(ms)) return 0;
  note_picture_shown(ms);
  return 1;
}

// The library's sound of one chunk to the device, the clock fixed by its
// time stamp.
void play_chunk_sound(const zarvpsvideo_bindings& ps) {
  const int ms = ps.mpeg_get_audiotime();
  g_pcm_len = ps.mpeg_get_audiodata(g_pcm_buf, PCM_BYTES);
  if (g_pcm_len > 0 && ms >= 0) {
    g_sound_clock.sound_stamped(ms);
    if (g_from_start && g_start_ms < 0) g_start_ms = ms;
  }
  play_pcm(g_pcm_buf, g_pcm_len);
  ps.mpeg_show_pictures();
  report_heard_position();
}

// A new place in the file: its sound has times of its own.
void repositioned(const zarvpsvideo_bindings& ps, long position) {
  ps.reset_audio();
  g_sound_clock.reset();
  g_repositioned_at = g_read_at = position;
  g_from_start = false;
  if (g_start_ms >= 0) g_play_pos = int(position);
}

// The decoder gives out its last pictures (two of a stream without
// B-pictures) at the next picture or a sequence end code, which ffmpeg does
// not write: one follows the file, packed as the stream's video is. The
// decoder takes a code up when the next one begins: the end code comes twice.
void end_video_sequence(const zarvpsvideo_bindings& ps, const zarvsplitter_bindings& sp) {
  static constexpr unsigned char PES[17] = {0, 0, 1, 0xE0, 0, 11, 0x80, 0, 0, 0, 0, 1, 0xB7, 0, 0, 1, 0xB7};
  if (g_main_stream == SPLITTER_TS) {
    const int pid = sp.mux_get_video_pid();
    if (pid <= 0 || pid >= 0x1FFF) return;
    // The PES at the packet's end, the adaptation field's stuffing before it.
    unsigned char packet[188];
    std::fill(std::begin(packet), std::end(packet), 0xFF);
    const unsigned char head[6] = {0x47, std::uint8_t(0x40 | (pid >> 8)),    std::uint8_t(pid & 0xFF),
                                   0x30, std::uint8_t(188 - 5 - sizeof PES), 0};
    std::copy(std::begin(head), std::end(head), packet);
    std::copy(std::begin(PES), std::end(PES), std::end(packet) - sizeof PES);
    ps.mpeg_readdata(packet, int(sizeof packet));
  } else if (g_main_stream == SPLITTER_ES) {
    ps.mpeg_readdata(PES + 9, 8);
  } else {
    ps.mpeg_readdata(PES, int(sizeof PES));
  }
}

// The pictures still held once the file is read show at their times.
void show_last_pictures(const zarvpsvideo_bindings& ps) {
  while (g_play_running == 1 && ps.mpeg_show_pictures() != 0) {
    report_heard_position();
    pump_thread_messages();
    Sleep(2);
  }
}

void end_playback(std::FILE* f, bool release_library) {
  effects_end();
  pcm_queue_close();
  pcm_buffer_free();
  g_picnum_now = 0;
  g_picnum_last = 0;
  g_video_reset_request = 0;
  if (release_library && g_zarvpsvideo.module != nullptr) {
    g_zarvpsvideo.mpeg_close();
    unbind_zarvpsvideo();
  }
  if (f != nullptr) std::fclose(f);
  g_play_running = 0;
  player_status_ended();
}

}  // namespace

UINT mpeg_play_thread(LPVOID) {
  const playback_run_end run_end;
  if (g_zarvpsvideo.module != nullptr) unbind_zarvpsvideo();
  if (bind_zarvpsvideo() != 0) {
    MessageBoxA(nullptr, "装入多媒体动态库出错", "装入动态库", MB_OK);
    g_play_running = 0;
    return 0;
  }
  const zarvpsvideo_bindings& ps = g_zarvpsvideo;
  const zarvsplitter_bindings& sp = g_zarvsplitter;
  ps.mpeg_init(0, 1);
  sp.mux_init();
  sp.open_stream(g_play_path);
  g_play_pos = 0;
  g_chunk_ms = sp.mux_play_num();
  g_play_seconds = sp.mux_play_time();
  g_play_length = unsigned(std::max(sp.mux_get_filelen(), 0));
  g_video_desc = mpeg_video_desc_rec{};
  g_audio_desc = mpeg_audio_desc_rec{};
  g_ac3_desc = ac3_desc_rec{};
  sp.mux_get_video_disp(&g_video_desc);
  sp.mux_get_audio_disp(&g_audio_desc);
  sp.mux_get_ac3_disp(&g_ac3_desc);
  g_main_stream = sp.mux_get_main_stream();
  g_video_mode = sp.mux_get_video_mode();
  g_audio_mode = sp.mux_get_audio_mode();
  const int begin = sp.mux_get_begin();
  const int chunk = chunk_length(g_main_stream, sp.mux_get_autonum());

  if (g_video_desc.bit_rate > 0 || g_video_desc.width > 100) {
    int w = g_video_desc.width, h = g_video_desc.height;
    if (w > 352) w /= 2, h /= 2;
    ps.mpeg_setdisp(10, 10, w, h);
    ps.mpeg_setwinhandle(nullptr);  // the library opens its own window
    ps.mpeg_setclassname(g_play_path);
  }
  std::FILE* f = std::fopen(g_play_path, "rb");
  if (f != nullptr) std::fseek(f, begin, SEEK_SET);
  player_status_format("开始播放文件%s", g_play_path);
  const int mode = stream_mode(g_main_stream, g_video_mode, g_audio_mode);
  if (mode == MODE_REFUSED || f == nullptr) {
    if (mode == MODE_REFUSED) AfxMessageBox("无法识别的多媒体文件");
    end_playback(f, true);
    return 0;
  }
  if (mode != MODE_NOT_SET) ps.mpeg_setstreammode(mode);
  g_video_win_style = 0;
  g_video_win_size = 0;
  ps.mpeg_setdispstr("TarnoQuvel");
  ps.mpeg_setdispstr_time(6);

  g_play_paused = 0;
  DWORD pacing = GetTickCount();
  g_play_length = unsigned(std::max(sp.mux_get_filelen(), 0));
  seek_slider_range(int(g_play_length));
  ps.mpeg_setplaymode(g_play_mode);
  g_seek_request = 0;
  g_seek_dragging = 0;
  g_video_reset_request = 0;
  g_picnum_now = 0;
  g_picnum_last = 0;

  const WAVEFORMATEX fmt = sound_format();
  const bool sound = fmt.nChannels > 0 && fmt.nSamplesPerSec > 0;
  bool playing = true;
  if (sound) {
    playing = pcm_queue_open(fmt) == 0 && pcm_buffer_alloc(PCM_BYTES);
    if (playing) {
      pcm_queue_set_volume();
      effects_begin(int(fmt.nSamplesPerSec), fmt.nChannels);
    }
  }
  g_effects_active = sound && playing ? 1 : 0;
  g_sound_clock.reset();
  g_start_ms = -1;
  g_from_start = true;
  g_repositioned_at = g_read_at = begin;
  const bool clocked = sound && playing;
  if (clocked) {
    ps.mpeg_set_picture_clock(picture_due);
    pcm_queue_while_waiting([] {
      g_zarvpsvideo.mpeg_show_pictures();
      report_heard_position();
    });
  }
  std::vector<unsigned char> buffer(static_cast<std::size_t>(chunk));
  long position = begin;
  while (playing) {
    // The main window asks for a video reset when no picture came for a
    // tick. With sound the pictures wait for it: a stretch without one (a
    // still, a slide show, the pictures ending first) is the file's own, and
    // a reset would drop the pictures held and the decoder's sequence.
    if (g_video_reset_request.exchange(0) == 1 && !clocked) ps.reset_video();
    if (g_play_running == 0) break;
    if (g_play_paused == 1) {
      // The library's window is this thread's: it repaints while paused.
      pump_thread_messages();
      Sleep(10);
      continue;
    }
    const unsigned request = g_seek_request.load();
    if (request > 0 && request < g_play_length) {
      position = long(request / TS_CHUNK * TS_CHUNK);
      std::fseek(f, position, SEEK_SET);
      repositioned(ps, position);
      g_seek_request = 0;
      g_seek_dragging = 0;
    }
    const int got = int(std::fread(buffer.data(), 1, buffer.size(), f));
    if (got < chunk) {
      if (position + got + chunk >= long(g_play_length)) {
        // The file's tail is shorter than a chunk: it plays too.
        if (got > 0) {
          ps.mpeg_readdata(buffer.data(), got);
          if (sound) play_chunk_sound(ps);
        }
        break;
      }
      position += chunk;
      std::fseek(f, position, SEEK_SET);
      repositioned(ps, position);
      continue;
    }
    position += got;
    g_read_at = position;
    if (!sound || g_start_ms < 0) g_play_pos = int(position);
    ps.mpeg_readdata(buffer.data(), got);
    if (sound) {
      play_chunk_sound(ps);
    } else {
      // Without sound each chunk takes its share of the playing time.
      const DWORD now = GetTickCount(), elapsed = now - pacing;
      if (elapsed > 0 && long(elapsed) < g_chunk_ms) Sleep(DWORD(g_chunk_ms - long(elapsed)));
      pacing = GetTickCount();
    }
  }
  // A transport stream's last audio packet is passed on only when the next
  // one starts: a packet that opens an empty one hands it over.
  if (sound && playing && g_play_running == 1 && g_main_stream == SPLITTER_TS) {
    const int pid = sp.mux_get_audio_pid();
    if (pid >= 0 && pid < 0x1FFF) {
      unsigned char packet[188];
      std::fill(std::begin(packet), std::end(packet), 0xFF);
      const unsigned char head[10] = {
          0x47, std::uint8_t(0x40 | (pid >> 8)), std::uint8_t(pid & 0xFF), 0x10, 0, 0, 1, 0xC0, 0, 0};
      std::copy(std::begin(head), std::end(head), packet);
      ps.mpeg_readdata(packet, int(sizeof packet));
    }
  }
  if (playing && g_play_running == 1 && g_video_mode == SPLITTER_VIDEO_MPEG) end_video_sequence(ps, sp);
  // The sound still held by the library's splitter after the last chunk.
  if (sound && playing && g_play_running == 1) {
    play_chunk_sound(ps);
    show_last_pictures(ps);
  }
  end_playback(f, true);
  return 0;
}
