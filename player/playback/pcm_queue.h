// The player's sound output: one process-wide queue of waveOut blocks. Its
// writer blocks while every block is at the device, so it is also the clock
// that paces every engine with sound.
#pragma once

#include "platform/mmsystem.h"

#include <cstdint>
#include <functional>

// Failures of the opens.
constexpr int PCM_QUEUE_NO_DEVICE = -11;  // waveOutOpen refused the format
constexpr int PCM_QUEUE_NO_MEMORY = -12;  // the blocks cannot be allocated
// The mode of pcm_queue_open_file for CD audio (44100 Hz stereo 16 bits).
constexpr int PCM_QUEUE_CD_AUDIO = 2;

// Chooses block size and count by channels x sample rate (the last values
// chosen stay for pcm_queue_open_file), allocates the blocks and opens the
// device. 0 or a negative PCM_QUEUE_ value; no message.
int pcm_queue_open(WAVEFORMATEX fmt);
// Mode PCM_QUEUE_CD_AUDIO: CD audio. Otherwise the WAV file at path, whose
// file length and duration it puts into g_play_length and g_play_seconds;
// the device gets the PCM the file decodes to. 0, -2 (not a playable WAV
// file, after the header's message) or a PCM_QUEUE_ value after the
// message "打开声音输出失败".
int pcm_queue_open_file(const char* path, int mode);
// Appends PCM; returns once all of it is in blocks (a full block goes to
// the device; the writer waits while none is free). Nothing while closed.
void pcm_queue_write(const unsigned char* pcm, int len);
// Waits until every sent block has played, then closes the device. A
// partly filled block is not played. 0.
int pcm_queue_close();
// Reads the volume sliders into g_volume_left / g_volume_right and sets the
// device's volume from them (left in the low word). Nothing while closed.
void pcm_queue_set_volume();
// The main window's pause: the device stops sounding at once and goes on
// where it stopped (blocks sent stay queued). Nothing while closed.
void pcm_queue_pause(bool paused);
// From another thread, when the engine must end: every block sent comes
// back at once, so that a writer waiting for one goes on.
void pcm_queue_abort();
// The clock of the engines with sound, in bytes since the open: what was
// handed to pcm_queue_write, what was sent to the device in full blocks,
// and what the device has played of it.
std::int64_t pcm_queue_written();
std::int64_t pcm_queue_sent();
std::int64_t pcm_queue_heard();
int pcm_queue_bytes_per_second();  // of the open device's format, else 0
// Work the writer does while it waits for a free block (showing the
// pictures that have become due); cleared when the queue closes.
void pcm_queue_while_waiting(std::function<void()> work);
// Whether the queue's device is open (the main window's channel commands
// act only then), and the device for them.
bool pcm_queue_is_open();
HWAVEOUT pcm_queue_device();

// The block array: count x (block_size + a header) zeroed bytes, or null (after
// "Memory allocation error" on the error stream) when memory runs out.
void* pcm_queue_alloc(int block_size, int count);
void pcm_queue_free(void* blocks);
// The device's callback: WOM_DONE raises the free count `instance` points to.
void pcm_queue_done(HWAVEOUT device, UINT msg, DWORD_PTR instance, DWORD_PTR, DWORD_PTR);

namespace pcm_queue_test {
void fail_next_allocation();  // the next block allocation fails
int block_size();
int block_count();
int free_count();
}  // namespace pcm_queue_test
