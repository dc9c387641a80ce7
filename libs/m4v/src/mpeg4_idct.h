// The 8 x 8 inverse DCT: a separable fixed-point transform (row pass with
// 11-bit rounding shift, column pass with 20-bit shift), IEEE 1180
// conformant, writing or adding clipped 8-bit pixels.
#pragma once

#include <cstddef>
#include <cstdint>

namespace m4v {

void idct_put(std::int16_t block[64], std::uint8_t* dst, std::ptrdiff_t pitch);
void idct_add(std::int16_t block[64], std::uint8_t* dst, std::ptrdiff_t pitch);

}  // namespace m4v
