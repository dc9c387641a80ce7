// The windows of the main dialog that every window and worker thread of the
// editor reaches: the main dialog's handle (its dispatcher takes WM_EDITCMD),
// the thumbnail label, the shared modeless windows and the output timeline.
// The main dialog's initialisation sets them once, before any worker runs;
// its exit clears them after every worker has been joined.
#pragma once

#include "platform/wintypes.h"

#include <atomic>
#include <cstdint>

struct HWND__;
using HWND = HWND__*;

class Canalysisdlg;
class Cprogressdialog;
class Cpreviewpopup;

extern HWND g_main_hwnd;   // the main dialog: SendMessage(g_main_hwnd, WM_EDITCMD, code, argument)
extern HWND g_thumb_hwnd;  // label 1012, into which frames of the slots are drawn
// The source windows' name for the same label.
inline HWND& g_frame_hwnd = g_thumb_hwnd;
extern Canalysisdlg* g_analysis_wnd;  // the analysis window, or none
// 1 while the analysis window's thread decodes a file (set when it starts,
// cleared by the thread last): the thread reads the file table and decodes
// with the same libraries (one stream each per process) as the source
// windows' jobs, so table changes and those jobs wait meanwhile.
extern std::atomic<std::uint8_t> g_analysis_busy;
extern Cprogressdialog* g_progress_dlg;  // the shared progress window, or none
extern HWND g_progress_hwnd;             // its handle, for the parts below its class
extern Cpreviewpopup* g_preview_wnd;     // the preview video window, or none
extern HWND g_timeline_hwnd;             // the output timeline view, written by the output bar
// The output timeline's display choice: 0 video frames, above 0 sound entries.
extern std::atomic<int> g_timeline_shows_audio;

// The current project file, "" while the project has none (New clears it,
// Open and every save set it).
extern char g_project_path[512];
