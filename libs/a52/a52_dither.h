// Dither for the mantissas that a block sends with no bits: the decoder's
// own pseudo-random source. Each decoder keeps its own state, so decoding
// neither takes the C library's process-wide lock on every value nor moves
// the generator that the host program shares, and a stream seeded alike
// decodes alike every time.
#pragma once

#include <cstdint>

namespace a52 {

class dither_source {
public:
  static constexpr std::uint32_t DEFAULT_SEED = 1;
  // The largest value of next(): the range of the C library's rand() here.
  static constexpr std::uint32_t MAX = 0x7FFFFFFF;

  void seed(std::uint32_t s) { state_ = s; }

  // 0..MAX.
  std::uint32_t next() { return step() >> 1; }

  // The value of a zero-bit mantissa on the scale of the 16-bit
  // left-justified mantissas (32768 is full scale): uniform over
  // -0.707..+0.707 of full scale around zero, so the noise that fills the
  // empty bins carries no offset of its own. Made straight as a float, as
  // the decoder scales it.
  float mantissa() { return static_cast<float>(static_cast<std::int32_t>(step())) * (0.70710678f / 65536.0f); }

private:
  // A linear congruential step; its upper bits, the ones that weigh, are
  // well spread.
  std::uint32_t step() {
    state_ = state_ * 1664525u + 1013904223u;
    return state_;
  }

  std::uint32_t state_ = DEFAULT_SEED;
};

}  // namespace a52
