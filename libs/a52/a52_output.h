// The output stage: decoded blocks collect in a store of 32 blocks, and
// every full store becomes one 32768-byte piece of PCM that goes through a
// ring of eight buffers to the library's own sound output (when one is
// open) and to the caller's PCM hand-back.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/mmsystem.h"

namespace a52 {

class output_stage {
public:
  static constexpr int BLOCKS = 32;
  static constexpr int BLOCK_SAMPLES = 512;  // 256 stereo pairs
  static constexpr int PIECE_BYTES = BLOCKS * BLOCK_SAMPLES * 2;
  static constexpr int RING = 8;

  // Opens the library's own sound output at the format; returns its
  // handle, 0 when there is no device or it cannot be opened.
  HANDLE open(int bits, int rate, int channels);
  // Plays out what is queued (as long as the device makes progress), then
  // closes the device and the events.
  void close();

  // A new stream starts with an empty store.
  void reset() { block_count_ = 0; }

  // The store slot of the next block: the decoder writes the block there,
  // then commit() stores it. A block that is not committed leaves nothing
  // behind: the next one takes the same slot.
  std::int16_t* next_block() { return store_[block_count_ % BLOCKS]; }
  // Stores the block written to next_block(); true when it completed a
  // piece (then piece() holds it and, with a device open, it is queued for
  // playing).
  bool commit();
  const std::int16_t* piece() const { return &store_[0][0]; }

private:
  // Returns how many buffers it freed; `timed_out` tells whether the device
  // reported nothing within the wait.
  int reclaim(bool* timed_out = nullptr);
  bool ring_full() const { return (ring_write_ + 1) % RING == ring_read_; }
  static void CALLBACK wave_done(HWAVEOUT, UINT message, DWORD_PTR, DWORD_PTR param1, DWORD_PTR);

  std::int16_t store_[BLOCKS][BLOCK_SAMPLES] = {};
  int block_count_ = 0;
  std::uint8_t ring_[RING][PIECE_BYTES] = {};
  WAVEHDR headers_[RING] = {};
  int ring_write_ = 0;
  int ring_read_ = 0;
  HWAVEOUT wave_ = nullptr;
  // Set before the device opens, read by its callback thread.
  static inline HANDLE done_event_ = nullptr;
  static inline HANDLE ready_event_ = nullptr;
  static inline std::atomic<WAVEHDR*> last_done_header_{nullptr};
};

}  // namespace a52
