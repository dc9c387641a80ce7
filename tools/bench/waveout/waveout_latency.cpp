// How long a block takes from waveOutWrite to its WOM_DONE, on whatever
// SDL drives (set SDL_AUDIODRIVER=dummy for the timing without a sound card).
// A ring of 15 blocks of 2048 bytes at 44100 Hz stereo, as the editor plays:
// each block's latency is measured once the ring is full (steady state), and
// the latency of a lone block on an idle device.
#include "platform/mmsystem.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using clock_type = std::chrono::steady_clock;

struct ring {
  std::vector<std::vector<char>> data;
  std::vector<WAVEHDR> headers;
  std::vector<clock_type::time_point> written;
  std::vector<double> latency_ms;
  std::atomic<int> free_blocks{0};
};

void done(HWAVEOUT, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR) {
  if (message != WOM_DONE) return;
  auto* r = reinterpret_cast<ring*>(instance);
  auto* h = reinterpret_cast<WAVEHDR*>(param1);
  const auto i = static_cast<std::size_t>(h - r->headers.data());
  r->latency_ms[i] = std::chrono::duration<double, std::milli>(clock_type::now() - r->written[i]).count();
  ++r->free_blocks;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main() {
  WAVEFORMATEX f{WAVE_FORMAT_PCM, 2, 44100, 44100 * 4, 4, 16, 0};
  constexpr int blocks = 15, block_bytes = 2048, rounds = 200;
  ring r;
  r.data.assign(blocks, std::vector<char>(block_bytes, 0));
  r.headers.resize(blocks);
  r.written.resize(blocks);
  r.latency_ms.assign(blocks, 0);
  r.free_blocks = blocks;
  HWAVEOUT device = nullptr;
  if (waveOutOpen(&device, WAVE_MAPPER, &f, reinterpret_cast<DWORD_PTR>(&done), reinterpret_cast<DWORD_PTR>(&r),
                  CALLBACK_FUNCTION) != MMSYSERR_NOERROR) {
    std::puts("no sound device");
    return 1;
  }
  std::vector<double> steady, lone;
  for (int i = 0; i < blocks; ++i) {
    r.headers[i].lpData = r.data[i].data();
    r.headers[i].dwBufferLength = block_bytes;
    waveOutPrepareHeader(device, &r.headers[i], sizeof(WAVEHDR));
  }
  for (int n = 0; n < rounds; ++n) {
    while (r.free_blocks == 0) Sleep(1);
    const int i = n % blocks;
    if (n >= 2 * blocks) steady.push_back(r.latency_ms[i]);
    r.written[i] = clock_type::now();
    --r.free_blocks;
    waveOutWrite(device, &r.headers[i], sizeof(WAVEHDR));
  }
  while (r.free_blocks < blocks) Sleep(1);
  for (int n = 0; n < 20; ++n) {
    r.written[0] = clock_type::now();
    --r.free_blocks;
    waveOutWrite(device, &r.headers[0], sizeof(WAVEHDR));
    while (r.free_blocks < blocks) Sleep(1);
    lone.push_back(r.latency_ms[0]);
  }
  waveOutClose(device);
  const double block_ms = 1000.0 * block_bytes / f.nAvgBytesPerSec;
  std::printf("block %.1f ms; full ring of %d: median write-to-done %.1f ms (ideal %.1f)\n", block_ms, blocks,
              median(steady), blocks * block_ms);
  std::printf("lone block on an idle device: median write-to-done %.1f ms (ideal %.1f)\n", median(lone), block_ms);
  return 0;
}
