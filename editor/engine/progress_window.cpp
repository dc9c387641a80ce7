/*
 * Asks the running jobs to end by clearing g_playing, and looks up the progress window's controls
 * afresh on each call, giving null handles once the window is gone.
 */
#include "engine/progress_window.h"

#include "shared/resource.h"
#include "project/project_tables.h"
#include "project/window_globals.h"

#include "platform/winuser.h"

void progress_cancel() { g_playing = 0; }

progress_window_parts progress_window_handles() {
  const HWND window = g_progress_hwnd;
  if (window == nullptr || !::IsWindow(window)) return {};
  return {window, ::GetDlgItem(window, int(IDC_PROGRESS_CANCEL)), ::GetDlgItem(window, int(IDC_PROGRESS_STATUS)),
          ::GetDlgItem(window, int(IDC_PROGRESS_OVERALL)), ::GetDlgItem(window, int(IDC_PROGRESS_DETAIL))};
}
