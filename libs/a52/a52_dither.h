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

  // 0..MAX. A linear congruential step; its upper bits, the ones used, are
  // well spread.
  std::uint32_t next() {
    state_ = state_ * 1664525u + 1013904223u;
    return state_ >> 1;
  }

  // The value of a zero-bit mantissa, left-justified to 16 bits (32768 is
  // full scale): uniform over -0.707..+0.707 of full scale with zero mean,
  // so the noise that fills the empty bins carries no offset of its own.
  std::int16_t mantissa() {
    const int v = 2 * (static_cast<int>(next() >> 15) - 32768) + 1;  // odd, -65535..65535
    return static_cast<std::int16_t>(v * 181 / 512);                 // 181/256 = 0.707
  }

private:
  std::uint32_t state_ = DEFAULT_SEED;
};

}  // namespace a52
