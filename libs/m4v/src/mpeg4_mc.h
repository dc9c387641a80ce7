// Half-pel motion compensation kernels: one routine for each of the sixteen
// cases (copy, horizontal, vertical or both-way interpolation; rounding type
// 0 or 1; 8 x 8 or 16 x 16 blocks), in scalar and vector versions that give
// the same pixels.
#pragma once

#include <cstddef>
#include <cstdint>

namespace m4v {

// Predicts a size x size block (size 8 or 16) into dst from src, the source
// block's top-left pixel in the reference plane. half_x and half_y (0 or 1)
// select interpolation with the right and the lower neighbours; rounding is
// the VOP's rounding type. Reads size + 1 rows and columns of src when
// interpolating.
void predict_halfpel(std::uint8_t* dst, std::ptrdiff_t dst_pitch, const std::uint8_t* src, std::ptrdiff_t src_pitch,
                     int size, int half_x, int half_y, int rounding);

}  // namespace m4v
