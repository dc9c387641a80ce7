// The output stage: decoded blocks collect in a store of 32 blocks, and
// every full store becomes one 32768-byte piece of PCM for the library's
// own sound output and for the caller's PCM hand-back.
#pragma once

#include <cstdint>

#include "platform/wintypes.h"

namespace a52 {

class output_stage {
 public:
  static constexpr int k_blocks = 32;
  static constexpr int k_block_samples = 512;  // 256 stereo pairs
  static constexpr int k_piece_bytes = k_blocks * k_block_samples * 2;

  // Opens the library's own sound output at the format; returns its
  // handle, 0 when there is none. The platform has no wave output device
  // yet, so there is never one: callers that ask for their own output get
  // nothing decoded, as on a machine without a sound device.
  HANDLE open(int bits, int rate, int channels);
  void close();

  // A new stream starts with an empty store.
  void reset() { block_count_ = 0; }

  // Stores one block; true when it completed a piece (then piece() holds it).
  bool store(const std::int16_t* stereo);
  const std::int16_t* piece() const { return &store_[0][0]; }

 private:
  std::int16_t store_[k_blocks][k_block_samples] = {};
  int block_count_ = 0;
};

}  // namespace a52
