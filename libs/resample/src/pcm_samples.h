// Sample-level helpers shared by the block conversion and the stateless
// routines: 16-bit little-endian access, saturation and the mixing rule.
#pragma once

#include <algorithm>
#include <cstdint>

namespace pcm {

inline int read16(const unsigned char* p) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
}

inline void write16(unsigned char* p, int v) {
  const auto u = static_cast<std::uint16_t>(v);
  p[0] = static_cast<unsigned char>(u & 0xFF);
  p[1] = static_cast<unsigned char>(u >> 8);
}

// A value past the sample range is held at the range's end: a wrapped
// sample would be a loud click.
inline int clamp16(std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, -32768, 32767)); }
inline int clamp8(std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, 0, 255)); }

// Truncation toward zero of a float, held inside the 16-bit range.
inline int trunc16(double y) { return static_cast<int>(std::clamp(y, -32768.0, 32767.0)); }

// Truncation toward zero of a float that stays near an 8-bit value; the
// bound only keeps the conversion defined.
inline int trunc_small(double y) { return static_cast<int>(std::clamp(y, -65536.0, 65536.0)); }

// 2^(bits - 1), the half scale of a sample width, with the exponent kept
// inside what 64 bits hold.
inline std::int64_t half_scale(int bits) { return std::int64_t{1} << std::clamp(bits - 1, 0, 62); }

// Mixes two signed samples so that the sum approaches, but does not pass,
// the half scale x: a + b - a*b/x, or a + b + a*b/(x-1) when both are
// negative (integer arithmetic, truncating division).
inline std::int64_t mix_signed(std::int64_t a, std::int64_t b, std::int64_t x) {
  if (a < 0 && b < 0) return x > 1 ? a + b + a * b / (x - 1) : a + b;
  return a + b - a * b / x;
}

// The same rule in floating point.
inline double mix_signed_real(double a, double b, double x) {
  if (a < 0 && b < 0) return x > 1 ? a + b + a * b / (x - 1) : a + b;
  return a + b - a * b / x;
}

// Unsigned 8-bit samples are mixed as their distances from the silence
// value 128: the rule applied to the raw bytes would turn two loud positive
// samples into a negative one (255 and 255 into 2).
inline int mix_unsigned8(int a, int b, std::int64_t x) {
  return clamp8(128 + mix_signed(std::int64_t{a} - 128, std::int64_t{b} - 128, x));
}

}  // namespace pcm
