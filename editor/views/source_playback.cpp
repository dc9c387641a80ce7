/*
 * Starts a playback thread with the window as its parameter, or reports the feature as pending
 * without one.
 */
#include "views/source_playback.h"

#include "project/feature_pending.h"

source_playback_procs g_source_playback;

HANDLE source_playback_start(LPTHREAD_START_ROUTINE thread, void* window, const char* what) {
  if (thread == nullptr) {
    feature_pending(what);
    return nullptr;
  }
  DWORD id = 0;
  return CreateThread(nullptr, 0, thread, window, 0, &id);
}
