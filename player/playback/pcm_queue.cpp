// The PCM output queue: `count` waveOut headers followed by `count` blocks
// of `block_size` bytes in one allocation. A block goes to the device when
// it is full; the device's callback gives it back by raising the free
// count. The writer waits while no block is free, which paces the engine.
#include "pcm_queue.h"

#include "shared/resource.h"
#include "engine_frame.h"
#include "shared/playback_state.h"
#include "wav_playback.h"

#include "platform/commctrl.h"
#include "platform/kernel.h"
#include "platform/msgbox.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>

namespace {

// The geometry persists between playbacks: an open by format chooses it,
// an open of a WAV file or the CD uses it as it stands.
int g_block_size = 4096;
int g_block_count = 16;

// Read by the main window's pause and channel commands on their thread.
std::atomic<HWAVEOUT> g_device{nullptr};
unsigned char* g_blocks = nullptr;  // headers, then the data blocks
// Blocks not at the device. The callback raises it and the writer lowers
// it inside the critical section; the waits read it without the lock.
std::atomic<int> g_free_count{0};
int g_current = 0;
// Bytes handed to pcm_queue_write and bytes sent in blocks, since the open.
// The writer counts them; the clocks and the main window read them from
// their own threads.
std::atomic<std::int64_t> g_written{0};
std::atomic<std::int64_t> g_sent{0};
std::function<void()> g_while_waiting;
std::atomic<bool> g_device_paused{false};
std::atomic<int> g_bytes_per_second{0};
CRITICAL_SECTION g_free_lock;
bool g_fail_next_allocation = false;

WAVEHDR* header(int i) { return reinterpret_cast<WAVEHDR*>(g_blocks) + i; }

struct geometry {
  int block_size, block_count;
};

// By channels x sample rate (not bytes per second).
geometry geometry_for(const WAVEFORMATEX& fmt) {
  const long product = long(fmt.nChannels) * long(fmt.nSamplesPerSec);
  if (product <= 8001) return {2048, 10};
  if (product <= 22100) return {2048, 20};
  if (product <= 44100) return {4096, 10};
  return {4096, 20};
}

// Allocates and links the blocks of the current geometry and resets the
// counters. False when the memory cannot be had.
bool allocate_blocks() {
  g_blocks = static_cast<unsigned char*>(pcm_queue_alloc(g_block_size, g_block_count));
  if (g_blocks == nullptr) return false;
  unsigned char* data = g_blocks + sizeof(WAVEHDR) * std::size_t(g_block_count);
  for (int i = 0; i < g_block_count; ++i) {
    WAVEHDR* h = header(i);
    h->lpData = reinterpret_cast<LPSTR>(data + std::size_t(i) * std::size_t(g_block_size));
    h->dwBufferLength = DWORD(g_block_size);
    h->dwUser = 0;
  }
  g_free_count = g_block_count;
  g_current = 0;
  g_written = 0;
  g_sent = 0;
  InitializeCriticalSection(&g_free_lock);
  return true;
}

void release_blocks() {
  DeleteCriticalSection(&g_free_lock);
  pcm_queue_free(g_blocks);
  g_blocks = nullptr;
}

// The format tag is forced to PCM; the device plays what it is given.
int open_device(WAVEFORMATEX fmt) {
  fmt.wFormatTag = WAVE_FORMAT_PCM;
  fmt.cbSize = 0;
  HWAVEOUT device = nullptr;
  if (waveOutOpen(&device, WAVE_MAPPER, &fmt, reinterpret_cast<DWORD_PTR>(&pcm_queue_done),
                  reinterpret_cast<DWORD_PTR>(&g_free_count), CALLBACK_FUNCTION) != MMSYSERR_NOERROR) {
    release_blocks();
    return PCM_QUEUE_NO_DEVICE;
  }
  g_device_paused = false;
  g_bytes_per_second = int(fmt.nAvgBytesPerSec);
  g_device = device;
  return 0;
}

void lower_free_count() {
  g_sent += header(g_current)->dwBufferLength;
  EnterCriticalSection(&g_free_lock);
  g_free_count.fetch_sub(1);
  LeaveCriticalSection(&g_free_lock);
}

}  // namespace

void* pcm_queue_alloc(int block_size, int count) {
  // One header and one block each (the header is 32 bytes on 32-bit Windows).
  const std::size_t bytes = std::size_t(count) * (std::size_t(block_size) + sizeof(WAVEHDR));
  void* p = g_fail_next_allocation ? nullptr : std::calloc(1, bytes);
  g_fail_next_allocation = false;
  // The sound of this playback is lost, not the program.
  if (p == nullptr) std::fputs("Memory allocation error\n", stderr);
  return p;
}

void pcm_queue_free(void* blocks) { std::free(blocks); }

void pcm_queue_done(HWAVEOUT, UINT msg, DWORD_PTR instance, DWORD_PTR, DWORD_PTR) {
  if (msg != WOM_DONE) return;
  EnterCriticalSection(&g_free_lock);
  reinterpret_cast<std::atomic<int>*>(instance)->fetch_add(1);
  LeaveCriticalSection(&g_free_lock);
}

int pcm_queue_open(WAVEFORMATEX fmt) {
  if (g_device != nullptr) pcm_queue_close();
  const geometry g = geometry_for(fmt);
  g_block_size = g.block_size;
  g_block_count = g.block_count;
  if (!allocate_blocks()) return PCM_QUEUE_NO_MEMORY;
  return open_device(fmt);
}

int pcm_queue_open_file(const char* path, int mode) {
  if (g_device != nullptr) pcm_queue_close();
  WAVEFORMATEX fmt{};
  if (mode == PCM_QUEUE_CD_AUDIO) {
    fmt = WAVEFORMATEX{WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};
  } else {
    wav_layout layout;
    int channels = 0;
    if (wav_read_header(path, &channels, &fmt, &layout) < 0) return -2;
    const std::int64_t length = platform_file_length(path);
    g_play_length = unsigned(std::clamp<std::int64_t>(length, 0, INT32_MAX));
    g_play_seconds = wav_seconds(layout);
    fmt = layout.output;  // what the device receives (ADPCM is decoded first)
  }
  int result = allocate_blocks() ? open_device(fmt) : PCM_QUEUE_NO_MEMORY;
  if (result < 0) {
    MessageBoxA(nullptr, "打开声音输出失败", "", MB_OK);
    return result;
  }
  return 0;
}

void pcm_queue_write(const unsigned char* pcm, int len) {
  if (g_device == nullptr || pcm == nullptr) return;
  if (len > 0) g_written += len;
  while (len > 0) {
    WAVEHDR* h = header(g_current);
    if (waveout_header_flags(h) & WHDR_PREPARED) waveOutUnprepareHeader(g_device, h, sizeof(WAVEHDR));
    const int fill = int(h->dwUser);
    const int room = g_block_size - fill;
    if (len < room) {
      std::memcpy(h->lpData + fill, pcm, std::size_t(len));
      h->dwUser = DWORD_PTR(fill + len);
      return;
    }
    std::memcpy(h->lpData + fill, pcm, std::size_t(room));
    h->dwBufferLength = DWORD(g_block_size);
    waveOutPrepareHeader(g_device, h, sizeof(WAVEHDR));
    waveOutWrite(g_device, h, sizeof(WAVEHDR));
    lower_free_count();
    while (g_free_count.load() == 0) {
      if (g_while_waiting) g_while_waiting();
      Sleep(g_while_waiting ? 2 : 10);
    }
    g_current = (g_current + 1) % g_block_count;
    header(g_current)->dwUser = 0;
    pcm += room;
    len -= room;
  }
}

int pcm_queue_close() {
  if (g_device == nullptr) return 0;
  const bool paused_device = g_device_paused.exchange(false);
  // The last, partly filled block is played too: the end of a file is not
  // cut off by up to a block.
  if (WAVEHDR* h = header(g_current); h->dwUser > 0) {
    if (waveout_header_flags(h) & WHDR_PREPARED) waveOutUnprepareHeader(g_device, h, sizeof(WAVEHDR));
    h->dwBufferLength = DWORD(h->dwUser);
    h->dwUser = 0;
    waveOutPrepareHeader(g_device, h, sizeof(WAVEHDR));
    waveOutWrite(g_device, h, sizeof(WAVEHDR));
    lower_free_count();
  }
  // A paused device plays nothing more: what was sent is handed back at once.
  if (paused_device) waveOutReset(g_device);
  // Every block sent comes back once played. A device that stops handing
  // blocks back is reset rather than waited for without end.
  int last = g_free_count.load();
  DWORD since = GetTickCount();
  while (g_free_count.load() < g_block_count) {
    Sleep(10);
    const int now = g_free_count.load();
    if (now != last) {
      last = now;
      since = GetTickCount();
    } else if (GetTickCount() - since > 3000) {
      waveOutReset(g_device);
      break;
    }
  }
  for (int i = 0; i < g_block_count; ++i)
    if (waveout_header_flags(header(i)) & WHDR_PREPARED) waveOutUnprepareHeader(g_device, header(i), sizeof(WAVEHDR));
  waveOutClose(g_device);
  g_device = nullptr;
  g_while_waiting = nullptr;
  release_blocks();
  return 0;
}

void pcm_queue_set_volume() {
  if (g_device == nullptr) return;
  const int left = int(send_to_player_control(IDC_PLAYER_LEFT_VOLUME, TBM_GETPOS, 0, 0));
  const int right = int(send_to_player_control(IDC_PLAYER_RIGHT_VOLUME, TBM_GETPOS, 0, 0));
  g_volume_left = left;
  g_volume_right = right;
  waveOutSetVolume(g_device, DWORD(left & 0xFFFF) | (DWORD(right & 0xFFFF) << 16));
}

void pcm_queue_pause(bool paused) {
  const HWAVEOUT device = g_device.load();
  if (device == nullptr || g_device_paused.exchange(paused) == paused) return;
  if (paused)
    waveOutPause(device);
  else
    waveOutRestart(device);
}

void pcm_queue_abort() {
  if (const HWAVEOUT device = g_device.load(); device != nullptr) waveOutReset(device);
}

std::int64_t pcm_queue_written() { return g_written; }
int pcm_queue_bytes_per_second() { return g_device != nullptr ? g_bytes_per_second.load() : 0; }
std::int64_t pcm_queue_sent() { return g_sent; }

std::int64_t pcm_queue_heard() {
  const HWAVEOUT device = g_device.load();
  if (device == nullptr) return 0;
  MMTIME t{};
  t.wType = TIME_BYTES;
  if (waveOutGetPosition(device, &t, sizeof t) != MMSYSERR_NOERROR) return 0;
  // The device counts in 32 bits: the queue's own count gives the high part.
  const std::int64_t wrap = std::int64_t(1) << 32;
  const std::int64_t sent = g_sent.load();
  std::int64_t heard = (sent & ~(wrap - 1)) | std::int64_t(t.u.cb);
  if (heard > sent) heard -= wrap;
  return std::max<std::int64_t>(heard, 0);
}

void pcm_queue_while_waiting(std::function<void()> work) { g_while_waiting = std::move(work); }

bool pcm_queue_is_open() { return g_device != nullptr; }
HWAVEOUT pcm_queue_device() { return g_device; }

namespace pcm_queue_test {
void fail_next_allocation() { g_fail_next_allocation = true; }
int block_size() { return g_block_size; }
int block_count() { return g_block_count; }
int free_count() { return g_free_count.load(); }
}  // namespace pcm_queue_test
