#include "app/player_state.h"

BYTE g_cmdline_file = 0;
char g_cmdline_path[PLAYER_PATH_SIZE] = {};
HWND g_player_hwnd = nullptr;
Cvideowindow* g_video_dialog = nullptr;
Cfilemanagerdialog* g_file_manager = nullptr;
std::atomic<BYTE> g_grab_by_hotkey{0};
const UINT rwm_positionchanged = RegisterWindowMessageA("rwm_positionchanged");
const UINT rwm_playedoff = RegisterWindowMessageA("rwm_playedoff");

char g_play_path[PLAYER_PATH_SIZE] = {};
int g_play_index = 0;
int g_cd_track = 0;
std::atomic<BYTE> g_play_running{0};
std::atomic<BYTE> g_play_paused{0};
std::atomic<int> g_play_mode{0};

std::atomic<BYTE> g_seek_dragging{0};
std::atomic<unsigned> g_seek_request{0};
std::atomic<int> g_play_pos{0};
std::atomic<unsigned> g_play_length{0};
std::atomic<int> g_play_seconds{0};
std::atomic<int> g_volume_left{32000};
std::atomic<int> g_volume_right{32000};

BYTE g_main_shown = 1;
int g_skin_index = 0;

std::atomic<HWND> g_video_hwnd{nullptr};
std::atomic<int> g_video_win_style{0};
std::atomic<int> g_video_win_size{0};

std::atomic<int> g_main_stream{SPLITTER_NONE};
mpeg_video_desc_rec g_video_desc{};
std::atomic<BYTE> g_video_reset_request{0};
std::atomic<int> g_picnum_now{0};
std::atomic<int> g_picnum_last{0};
