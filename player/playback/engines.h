// The playback engines: one thread procedure per file kind, started by the
// main window's dispatcher with engine_thread_start after it has copied the
// path into g_play_path (and set g_play_index, g_cd_track as the engine
// needs). The playback runs (g_play_running 1) from before the thread
// starts: the engines never set it again, so that a stop pressed while one
// still opens its file holds. Each returns 0 when it has ended, or a
// negative value after an early exit, having set g_play_running to 0
// either way.
#pragma once

#include "platform/wintypes.h"

using engine_thread_proc = UINT (*)(LPVOID owner);

UINT wav_play_thread(LPVOID);      // WAVE files (PCM, or ADPCM through zarvnibble)
UINT mpeg_play_thread(LPVOID);     // MPEG program, transport, PES and elementary streams
UINT mp3_play_thread(LPVOID);      // MPEG audio elementary streams
UINT avi_play_thread(LPVOID);      // MPEG-4 AVI: pictures and sound
UINT avi_sound_thread(LPVOID);     // MPEG-4 AVI: the sound alone
UINT flv_play_thread(LPVOID);      // FLV
UINT swf_play_thread(LPVOID);      // SWF with H.263 video
UINT mtv_amv_play_thread(LPVOID);  // MTV and AMV
UINT mp4_play_thread(LPVOID);      // MP4 and 3GP
UINT cd_play_thread(LPVOID);       // one audio-CD track

// One engine thread at a time. Starting a new one first joins the previous
// one, then sets g_play_running to 1. The MPEG engine asks for a raised priority.
enum engine_priority { ENGINE_PRIORITY_NORMAL = 0, ENGINE_PRIORITY_HIGHEST = 2 };
// 0, or -1 when the thread cannot be started.
int engine_thread_start(engine_thread_proc proc, LPVOID owner, engine_priority priority = ENGINE_PRIORITY_NORMAL);
// Waits until the engine thread has ended, handling the calling thread's
// messages meanwhile (the engine sends its status texts and positions to
// the main window and waits for them). Returns at once when none runs;
// false when the thread still runs after `timeout` ms.
bool engine_thread_join(DWORD timeout = INFINITE);
// Whether an engine thread has been started and not yet joined.
bool engine_thread_started();
