#include "engines.h"

#include "playback_state.h"

UINT cd_play_thread(LPVOID) {
  g_play_running = 0;
  return 0;
}
