#include "swf_playback.h"

#include "app/player_bindings.h"
#include "engines.h"
#include "playback_state.h"

#include "flash/swf_loader.h"

int swf_load_file(swfparse_rec* parser, const char* path) {
  if (bind_zirezo() != 0) return -1;
  const int result = swf_load_image(parser, path, g_zirezo.uncompress);
  unbind_zirezo();
  return result;
}

UINT swf_play_thread(LPVOID) {
  g_play_running = 0;
  return 0;
}
