#include "engine/wave_out.h"

#include "project/project_tables.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

HWAVEOUT g_device = nullptr;
WAVEHDR* g_headers = nullptr;
int g_block_size = 0;
int g_block_count = 0;
int g_current = 0;  // the block being filled
// Blocks not queued on the device: the writer takes one for every block it
// queues, the device's callback thread gives one back for every block it
// has played. Atomic, so neither side needs a lock.
std::atomic<int> g_free{0};

// How long the close waits for the queued sound (at most 15 blocks: 1.9 s
// at 8000 Hz mono) before it stops the device.
constexpr int CLOSE_WAIT_MS = 5000;

bool playing() { return g_playing == 1; }

WAVEHDR& current() { return g_headers[g_current]; }
DWORD fill_level(const WAVEHDR& h) { return static_cast<DWORD>(h.dwUser); }

// Queues the current block with `bytes` of sound. A block the device
// refuses is free again at once, so that the close never waits for it.
void send_current(DWORD bytes) {
  WAVEHDR& h = current();
  h.dwBufferLength = bytes;
  g_free.fetch_sub(1);
  if (waveOutPrepareHeader(g_device, &h, sizeof h) != MMSYSERR_NOERROR ||
      waveOutWrite(g_device, &h, sizeof h) != MMSYSERR_NOERROR)
    g_free.fetch_add(1);
}

void unprepare(WAVEHDR& h) {
  if (waveout_header_flags(&h) & WHDR_PREPARED) waveOutUnprepareHeader(g_device, &h, sizeof h);
}

}  // namespace

WAVEHDR* wave_out_alloc_blocks(int block_size, int block_count) {
  if (block_size <= 0 || block_count <= 0) return nullptr;
  const std::size_t header_bytes = sizeof(WAVEHDR) * block_count;
  auto* memory =
      static_cast<unsigned char*>(std::calloc(1, header_bytes + static_cast<std::size_t>(block_size) * block_count));
  if (!memory) return nullptr;
  auto* headers = reinterpret_cast<WAVEHDR*>(memory);
  for (int i = 0; i < block_count; ++i) {
    headers[i].lpData = reinterpret_cast<LPSTR>(memory + header_bytes + static_cast<std::size_t>(block_size) * i);
    headers[i].dwBufferLength = static_cast<DWORD>(block_size);
  }
  return headers;
}

void wave_out_free_blocks(WAVEHDR* blocks) { std::free(blocks); }

void wave_out_done_callback(HWAVEOUT, UINT message, DWORD_PTR instance, DWORD_PTR, DWORD_PTR) {
  if (message != WOM_DONE || instance == 0) return;
  reinterpret_cast<std::atomic<int>*>(instance)->fetch_add(1);
}

int wave_out_free_count() { return g_free.load(); }

bool wave_out_is_open() { return g_device != nullptr; }

int wave_out_open(WAVEFORMATEX format) {
  if (g_device) return 0;
  WAVEHDR* blocks = wave_out_alloc_blocks(WAVE_OUT_BLOCK_BYTES, WAVE_OUT_BLOCK_COUNT);
  if (!blocks) return WAVE_OUT_NO_MEMORY;
  g_headers = blocks;
  g_block_size = WAVE_OUT_BLOCK_BYTES;
  g_block_count = WAVE_OUT_BLOCK_COUNT;
  g_current = 0;
  g_free = g_block_count;
  HWAVEOUT device = nullptr;
  if (waveOutOpen(&device, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(&wave_out_done_callback),
                  reinterpret_cast<DWORD_PTR>(&g_free), CALLBACK_FUNCTION) != MMSYSERR_NOERROR) {
    wave_out_free_blocks(g_headers);
    g_headers = nullptr;
    return WAVE_OUT_DEVICE_REFUSED;
  }
  g_device = device;
  return 0;
}

void wave_out_write(const unsigned char* pcm, int bytes) {
  if (!g_device || !pcm) return;
  while (bytes > 0 && playing()) {
    WAVEHDR& h = current();
    unprepare(h);
    const int level = static_cast<int>(fill_level(h));
    const int room = g_block_size - level;
    if (bytes < room) {
      std::memcpy(h.lpData + level, pcm, bytes);
      h.dwUser = static_cast<DWORD_PTR>(level + bytes);
      return;
    }
    std::memcpy(h.lpData + level, pcm, room);
    send_current(static_cast<DWORD>(g_block_size));
    while (g_free.load() < 2 && playing()) Sleep(10);
    g_current = (g_current + 1) % g_block_count;
    g_headers[g_current].dwUser = 0;
    pcm += room;
    bytes -= room;
  }
}

int wave_out_close() {
  if (!g_device) return 0;
  // The end of the sound is played too, unless the user stopped.
  WAVEHDR& last = current();
  if (playing() && fill_level(last) > 0) {
    unprepare(last);
    send_current(fill_level(last));
  }
  last.dwUser = 0;
  int waited = 0;
  if (playing()) {
    for (; g_free.load() < g_block_count && waited < CLOSE_WAIT_MS; waited += 10) Sleep(10);
  }
  if (g_free.load() < g_block_count) waveOutReset(g_device);
  for (int i = 0; i < g_block_count; ++i) unprepare(g_headers[i]);
  waveOutClose(g_device);
  g_device = nullptr;
  wave_out_free_blocks(g_headers);
  g_headers = nullptr;
  g_free = 0;
  return 0;
}
