// Fields of a parameter record by their byte offset (little-endian), as the
// hosts read and write them.
#pragma once

#include "audiofx/zarvmix.h"

#include <bit>
#include <cstdint>

namespace audiofx::test {

inline void put_u8(zarvmix_param_rec& r, int offset, std::uint8_t v) { r.bytes[offset] = v; }
inline void put_i32(zarvmix_param_rec& r, int offset, std::int32_t v) {
  for (int i = 0; i < 4; ++i) r.bytes[offset + i] = static_cast<BYTE>(static_cast<std::uint32_t>(v) >> (8 * i));
}
inline void put_f32(zarvmix_param_rec& r, int offset, float v) {
  put_i32(r, offset, static_cast<std::int32_t>(std::bit_cast<std::uint32_t>(v)));
}
inline std::int32_t get_i32(const zarvmix_param_rec& r, int offset) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= std::uint32_t(r.bytes[offset + i]) << (8 * i);
  return static_cast<std::int32_t>(v);
}
inline float get_f32(const zarvmix_param_rec& r, int offset) {
  return std::bit_cast<float>(static_cast<std::uint32_t>(get_i32(r, offset)));
}

}  // namespace audiofx::test
