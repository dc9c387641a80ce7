// Playing from the source windows: the range of a video window (picture and
// sound), the sound of an audio window (the clip's own or an MP3 file's),
// and a unit from its video window. The playback threads belong to the
// preview engine, which fills these entries when it is linked; in a build
// without it a play button tells the user plainly that playback is missing.
// Every play button of the source windows starts its thread here.
#pragma once

#include "platform/kernel.h"

struct source_playback_procs {
  LPTHREAD_START_ROUTINE video_play = nullptr;    // the video window's selected range
  LPTHREAD_START_ROUTINE audio_play = nullptr;    // the audio window's range of the clip's sound
  LPTHREAD_START_ROUTINE mp3_play = nullptr;      // the audio window's range of an MP3 file
  LPTHREAD_START_ROUTINE unit_preview = nullptr;  // the first unit of the video window's slot
};
extern source_playback_procs g_source_playback;

// Starts `thread` with the window as its parameter; without a thread it
// says that `what` cannot be played. The thread's handle (the window
// joins it before it goes), or null when none was started.
HANDLE source_playback_start(LPTHREAD_START_ROUTINE thread, void* window, const char* what);
