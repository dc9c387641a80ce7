#include "a52_output.h"

#include <algorithm>
#include <cstring>

namespace a52 {

void CALLBACK output_stage::wave_done(HWAVEOUT, UINT message, DWORD_PTR, DWORD_PTR param1, DWORD_PTR) {
  if (message == WOM_DONE) last_done_header_ = reinterpret_cast<WAVEHDR*>(param1);
  if (message == WOM_DONE || message == WOM_CLOSE) SetEvent(done_event_);
}

HANDLE output_stage::open(int bits, int rate, int channels) {
  close();
  done_event_ = CreateEventA(nullptr, FALSE, FALSE, "EventPBDone");
  ready_event_ = CreateEventA(nullptr, FALSE, FALSE, "EventPBReady");
  ResetEvent(done_event_);
  ResetEvent(ready_event_);
  if (waveOutGetNumDevs() == 0) return nullptr;
  if (bits != 8 && bits != 16) return nullptr;
  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = static_cast<WORD>(channels);
  format.nSamplesPerSec = static_cast<DWORD>(rate);
  format.nAvgBytesPerSec = static_cast<DWORD>(channels * rate * (bits == 16 ? 2 : 1));
  format.nBlockAlign = static_cast<WORD>(bits * channels / 8);
  format.wBitsPerSample = static_cast<WORD>(bits);
  format.cbSize = 18;
  if (waveOutOpen(&wave_, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(&wave_done), 0, CALLBACK_FUNCTION) !=
      MMSYSERR_NOERROR) {
    wave_ = nullptr;
    return nullptr;
  }
  ring_write_ = ring_read_ = 0;
  return reinterpret_cast<HANDLE>(wave_);
}

// Frees played ring buffers, oldest first; waits up to a second for the
// device to report one.
int output_stage::reclaim(bool* timed_out) {
  const bool waited_in_vain = wave_ != nullptr && WaitForSingleObject(done_event_, 1000) == WAIT_TIMEOUT;
  if (timed_out != nullptr) *timed_out = waited_in_vain;
  int freed = 0;
  while (ring_read_ != ring_write_) {
    if (wave_ != nullptr &&
        waveOutUnprepareHeader(wave_, &headers_[ring_read_], sizeof(WAVEHDR)) == WAVERR_STILLPLAYING)
      break;
    ring_read_ = (ring_read_ + 1) % RING;
    ++freed;
  }
  return freed;
}

bool output_stage::commit() {
  ++block_count_;
  if (block_count_ % BLOCKS != 0) return false;
  while (ring_full()) reclaim();
  // Without a device the ring only keeps count: nothing reads its buffers.
  if (wave_ != nullptr) {
    std::uint8_t* buffer = ring_[ring_write_];
    std::memcpy(buffer, store_, PIECE_BYTES);
    WAVEHDR& h = headers_[ring_write_];
    h = WAVEHDR{};
    h.lpData = reinterpret_cast<LPSTR>(buffer);
    h.dwBufferLength = PIECE_BYTES;
    waveOutPrepareHeader(wave_, &h, sizeof h);
    waveOutWrite(wave_, &h, sizeof h);
  }
  ring_write_ = (ring_write_ + 1) % RING;
  return true;
}

void output_stage::close() {
  if (wave_ != nullptr) {
    // Play out what is queued. A run that frees nothing is the end only when
    // the device stayed silent for the whole wait: the done event may still
    // hold the signal of a buffer an earlier run already freed, and stopping
    // on that would drop pieces that are about to be heard.
    while (ring_read_ != ring_write_) {
      bool timed_out = false;
      if (reclaim(&timed_out) == 0 && timed_out) break;
    }
    waveOutReset(wave_);
    for (WAVEHDR& h : headers_)
      if (waveout_header_flags(&h) & WHDR_PREPARED) waveOutUnprepareHeader(wave_, &h, sizeof h);
    waveOutClose(wave_);
    wave_ = nullptr;
  }
  ring_write_ = ring_read_ = 0;
  for (HANDLE* event : {&done_event_, &ready_event_}) {
    if (*event == nullptr) continue;
    ResetEvent(*event);
    CloseHandle(*event);
    *event = nullptr;
  }
}

}  // namespace a52
