/*
 * Holds the playback globals at their idle values, with two small helpers over them. The main
 * window fills in the path, records and track before an engine thread starts; from then on the two
 * sides talk through the atomics. One helper turns the timer's picture counts into a video-reset
 * request, the other picks the record that describes the current file.
 */
#include "playback_state.h"

HWND g_player_hwnd = nullptr;
char g_play_path[512] = {};
player_file_rec g_file_table[PLAYER_FILE_CAPACITY] = {};
int g_file_count = 0;
int g_play_index = 0;
BYTE g_cmdline_file = 0;
char g_cmdline_path[512] = {};
player_file_rec g_cmdline_rec = {};
HANDLE g_cd_device = nullptr;
BYTE g_cd_toc[CD_TOC_BYTES] = {};
int g_cd_track = 0;

std::atomic<BYTE> g_play_running{0};
std::atomic<BYTE> g_play_paused{0};
std::atomic<BYTE> g_seek_dragging{0};
std::atomic<unsigned> g_seek_request{0};
std::atomic<int> g_play_pos{0};
std::atomic<unsigned> g_play_length{0};
std::atomic<int> g_play_seconds{0};
std::atomic<int> g_volume_left{32000}, g_volume_right{32000};
std::atomic<BYTE> g_effects_active{0};
unsigned char* g_pcm_buf = nullptr;
int g_pcm_buf_size = 0;
int g_pcm_len = 0;

std::atomic<int> g_main_stream{SPLITTER_NONE}, g_video_mode{SPLITTER_VIDEO_NONE}, g_audio_mode{SPLITTER_AUDIO_NONE};
mpeg_video_desc_rec g_video_desc = {};
mpeg_audio_desc_rec g_audio_desc = {};
ac3_desc_rec g_ac3_desc = {};
std::atomic<int> g_chunk_ms{0};

std::atomic<int> g_play_mode{0};
std::atomic<BYTE> g_video_reset_request{0};
std::atomic<int> g_picnum_now{0}, g_picnum_last{0};

void note_picture_count(int pictures) {
  if (pictures < 0) return;
  g_picnum_now = pictures;
  // After a count of 10, another 10 or a drop to 3 asks for a reset, while 11 does not. A count of
  // 0 asks for nothing.
  if (g_picnum_now > 0 && g_picnum_now < g_picnum_last + 1) g_video_reset_request = 1;
  // An atomic cannot be copied from another atomic, hence the explicit load.
  g_picnum_last = g_picnum_now.load();
}
std::atomic<int> g_video_win_style{0}, g_video_win_size{0};

std::atomic<HWND> g_video_hwnd{nullptr};
std::atomic<int> g_grab_request{0};
std::atomic<unsigned char*> g_grab_buf{nullptr};
std::atomic<int> g_grab_cap{0};
std::atomic<int> g_grab_kind{0};

const player_file_rec& playback_record() {
  if (g_cmdline_file == 1) return g_cmdline_rec;
  // An index outside 0 to 255 falls back to slot 0, so the returned reference stays inside the
  // table.
  const int i = g_play_index >= 0 && g_play_index < PLAYER_FILE_CAPACITY ? g_play_index : 0;
  return g_file_table[i];
}
