// zarva52: AC-3 frames to 16-bit stereo PCM, one whole frame per
// ac3buf_readdata call. The PCM is handed back to the caller in pieces of
// 32768 bytes (one piece every 32 audio blocks, every fifth or sixth frame).
#pragma once

#include "platform/wintypes.h"

ZARV_EXPORT int WEP(int);
// play_mode above 0 asks for the library's own sound output (1: at twice
// the stream's rate); return_pcm above 0 hands the PCM back. 0, or -1 / -2
// when the stream record / the PCM buffer cannot be allocated.
ZARV_EXPORT int ac3buf_init(int play_mode, int return_pcm);
ZARV_EXPORT int ac3buf_close();
// Decodes one frame of len bytes. Up to cap bytes of waiting PCM go to pcm
// and their count to *pcm_len (left untouched when none is waiting).
// Returns 99999 for a frame of sample-rate code 3, -1 for data that holds
// no frame (or is longer than a frame can be, or before ac3buf_init),
// otherwise the repair count of the frame's checks (0 for a clean frame).
ZARV_EXPORT int ac3buf_readdata(const unsigned char* frame, int len, unsigned char* pcm, int cap, int* pcm_len);
// The own sound output's handle, 0 when there is none.
ZARV_EXPORT HANDLE ac3buf_get_handle();
