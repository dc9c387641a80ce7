// The shared progress window as the jobs and the parts below its class
// (editor/outputui/progress_dlg.h) reach it: by its handle, g_progress_hwnd
// (project/window_globals.h), and its controls' numbers. The calls on what
// progress_window_handles() gives are window calls, carried out on the
// window's thread; while there is no window every handle is null.
#pragma once

struct HWND__;
using HWND = HWND__*;

// The stop handler that the editor's stop and cancel buttons share: a
// request to every running job to end (the jobs poll g_playing).
void progress_cancel();

// The window and its controls.
struct progress_window_parts {
  HWND window = nullptr;
  HWND cancel = nullptr;   // 1002 "取消"
  HWND status = nullptr;   // 1007, the status line
  HWND overall = nullptr;  // 1015, the overall bar
  HWND detail = nullptr;   // 1014, the detail bar
};
progress_window_parts progress_window_handles();
