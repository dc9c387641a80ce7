// Entry points of the zarvlayer3 library (found by name at run time).
#pragma once
#include "platform/wintypes.h"

#include <cstdint>

// One MPEG audio frame handed to the decoder: 1604 bytes, laid out as
// the frame bytes (from its header on) followed by the valid byte count.
struct mp3_frame_rec {
  unsigned char frame[1600];
  int32_t length;
};
static_assert(sizeof(mp3_frame_rec) == 1604, "mp3_frame_rec crosses the library boundary");

ZARV_EXPORT int mp3_init(int inst);
ZARV_EXPORT int mp3_close(int inst);
ZARV_EXPORT int mp3_open(int inst, const mp3_frame_rec* first);
ZARV_EXPORT int mp3_play(int inst, const mp3_frame_rec* frames, int count, unsigned char* pcm, int cap);
