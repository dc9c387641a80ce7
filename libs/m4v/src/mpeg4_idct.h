// The 8 x 8 inverse DCT: a separable fixed-point transform (row pass with
// 11-bit rounding shift, column pass with 20-bit shift), IEEE 1180
// conformant, writing or adding clipped 8-bit pixels. The block's contents
// are undefined afterwards.
//
// The vector version computes in 16-bit lanes with 32-bit sums. It matches
// the scalar transform bit for bit whenever every coefficient and every row
// result lies in -16384..16383, and for blocks with only a DC; other blocks
// (corrupt streams, extreme quantisers and contrasts) take the scalar
// transform.
#pragma once

#include <cstddef>
#include <cstdint>

namespace m4v {

// Zeroes a coefficient block (16-byte aligned) with plain vector stores:
// the compiler's own clearing of a 128-byte array is a slow string store.
void clear_block(std::int16_t block[64]);

void idct_put(std::int16_t block[64], std::uint8_t* dst, std::ptrdiff_t pitch);
void idct_add(std::int16_t block[64], std::uint8_t* dst, std::ptrdiff_t pitch);

// Whether the vector version takes this block (else the scalar one does).
bool idct_block_fits_vector_path(const std::int16_t block[64]);
// Blocks that the vector version handed to the scalar one, since the
// process started.
std::uint64_t idct_fallback_count();

}  // namespace m4v
