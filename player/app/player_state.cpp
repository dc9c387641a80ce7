/*
 * Defines the main window's shared variables; both message numbers are obtained during static
 * initialisation, before the program's entry function runs.
 */
#include "app/player_state.h"

Cvideowindow* g_video_dialog = nullptr;
CDialog* g_file_manager = nullptr;
std::atomic<BYTE> g_grab_by_hotkey{0};
const UINT rwm_positionchanged = RegisterWindowMessageA("rwm_positionchanged");
const UINT rwm_playedoff = RegisterWindowMessageA("rwm_playedoff");
std::vector<BYTE> g_midi_data;

int g_list_rows = 0;
char g_add_path[512] = {};

BYTE g_main_shown = 1;
int g_skin_index = 0;
