// Conversions shared by the effects: every value written back into a 16-bit
// block is limited to the sample range, and a value that an unstable setting
// drove to infinity or NaN becomes silence rather than undefined behaviour.
#pragma once

#include <cmath>
#include <cstdint>

namespace audiofx {

constexpr double PI = 3.14159265358979323846;

// Limits v to -32768 .. 32767 (NaN gives 0), keeping the fraction.
inline float limit_sample(float v) {
  if (!(v == v)) return 0.0f;
  if (v > 32767.0f) return 32767.0f;
  if (v < -32768.0f) return -32768.0f;
  return v;
}
inline double limit_sample(double v) {
  if (!(v == v)) return 0.0;
  if (v > 32767.0) return 32767.0;
  if (v < -32768.0) return -32768.0;
  return v;
}

// Converts toward zero and limits to the 16-bit range.
inline std::int16_t to_sample(double v) { return static_cast<std::int16_t>(limit_sample(v)); }

// Converts toward zero into an int32, saturating (NaN gives 0).
inline std::int32_t to_int32(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<std::int32_t>(v);
}

}  // namespace audiofx
