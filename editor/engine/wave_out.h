// The wave output ring: the one process-wide ring of 15 waveOut blocks of
// 2048 bytes through which every preview and playback thread of the editor
// plays its sound. A thread opens it with the format of its sound, hands it
// PCM through the audio sink (which calls wave_out_write) and closes it at
// its end. Only one thread plays at a time (g_playing guards the UI), so
// the ring is a set of globals, not an object.
//
// The writer blocks while fewer than two blocks are free: a thread that
// produces sound faster than real time is held to the device's pace, which
// is what paces the playback threads' pictures.
#pragma once

#include "platform/mmsystem.h"

constexpr int WAVE_OUT_BLOCK_BYTES = 2048;
constexpr int WAVE_OUT_BLOCK_COUNT = 15;

// Results of wave_out_open besides 0.
constexpr int WAVE_OUT_DEVICE_REFUSED = -11;  // no device, or the format refused
constexpr int WAVE_OUT_NO_MEMORY = -12;       // the blocks cannot be allocated

// Opens the ring for PCM of the format (16-bit; block align channels x 2,
// average rate rate x channels x 2, as the callers fill it). 0, or one of
// the failures above; after a failure writes are dropped and the close
// does nothing. An open ring is not opened again (0).
int wave_out_open(WAVEFORMATEX format);
// Copies the PCM into the ring and queues every block that becomes full;
// a partly filled block waits for the next call. Dropped while g_playing
// is not 1; a stop (g_playing falling to 0) frees a waiting writer.
void wave_out_write(const unsigned char* pcm, int bytes);
// Plays out what is queued, the last partly filled block too, and closes
// the device. After a stop (g_playing 0) the queued sound is dropped at
// once instead. 0.
int wave_out_close();
// Whether the ring is open (a device is playing through it).
bool wave_out_is_open();

// ---- the parts of the ring, for its tests -----------------------------------------
// One allocation of count headers followed by their data blocks, each
// header's data pointer at its own block and its buffer length the block
// size, all zeroed; null when memory runs out.
WAVEHDR* wave_out_alloc_blocks(int block_size, int block_count);
void wave_out_free_blocks(WAVEHDR* blocks);
// The waveOut callback: WOM_DONE adds one to the free count whose address
// is the instance word; every other message is ignored.
void wave_out_done_callback(HWAVEOUT device, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR param2);
// Blocks not queued on the device.
int wave_out_free_count();
