#include "engines.h"

#include "playback_state.h"

UINT wav_play_thread(LPVOID) {
  g_play_running = 0;
  return 0;
}

#include "wav_playback.h"

int wav_read_header(const char*, int*, WAVEFORMATEX*, wav_layout*) { return -2; }
int wav_stream_file(const char*) { return -3; }
