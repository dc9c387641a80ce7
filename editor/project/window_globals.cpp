/*
 * Defines the shared window pointers and project path, all starting empty; the two atomics allow
 * access across threads without locks.
 */
#include "project/window_globals.h"

HWND g_main_hwnd = nullptr;
HWND g_thumb_hwnd = nullptr;
Canalysisdlg* g_analysis_wnd = nullptr;
std::atomic<std::uint8_t> g_analysis_busy{0};
Cprogressdialog* g_progress_dlg = nullptr;
HWND g_progress_hwnd = nullptr;
Cpreviewpopup* g_preview_wnd = nullptr;
HWND g_timeline_hwnd = nullptr;
std::atomic<int> g_timeline_shows_audio{0};
char g_project_path[512] = {};
