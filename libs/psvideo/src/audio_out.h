// The sound output of MPEG audio frames: decoded with the library's own
// MPEG audio decoder, played through waveOut or, in capture mode, collected
// for the host's mpeg_get_audiodata.
#pragma once
#include <cstdint>

#include "platform/mmsystem.h"

struct mpa_slot_rec;

// 0, or -1 when the ring cannot be allocated (the host is told).
int audio_out_init();
// From the first complete frame: 0, -1 (waveOutOpen failed) or 3 (no memory).
int audio_out_setup(const uint8_t* frame, int len);
void audio_out_decode(const mpa_slot_rec* slots, int count);
// PCM to the capture buffer or to the waveOut ring.
void audio_out_write(const uint8_t* pcm, int len);
// PCM to the capture buffer (dropped without capture).
void audio_out_capture(const uint8_t* pcm, int len);
void audio_out_close();
// The time stamp, in milliseconds, of the next captured byte the host
// takes; -1 before a frame of known time has been captured.
int audio_out_time_ms();
// The open waveOut handle, null when none.
HWAVEOUT audio_out_handle();
