#include "engines.h"

#include "playback_state.h"

UINT avi_play_thread(LPVOID) {
  g_play_running = 0;
  return 0;
}
UINT avi_sound_thread(LPVOID) {
  g_play_running = 0;
  return 0;
}
