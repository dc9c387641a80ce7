// The playback engines' thread procedures as the dispatcher starts them
// (AfxBeginThread): each plays g_play_path and ends with g_play_running 0.
#pragma once

#include "platform/wintypes.h"

UINT mtv_amv_play_thread(LPVOID main_window);
UINT swf_play_thread(LPVOID main_window);
UINT flv_play_thread(LPVOID main_window);
UINT mp4_play_thread(LPVOID main_window);
UINT cd_play_thread(LPVOID);
UINT avi_play_thread(LPVOID);
UINT avi_sound_thread(LPVOID);
UINT wav_play_thread(LPVOID);
UINT mp3_play_thread(LPVOID);
UINT mpeg_play_thread(LPVOID);
