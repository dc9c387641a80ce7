// The colour conversions of the engine's display path: 24-bit pictures to
// packed YUY2 for the overlay, and the shown YUY2 picture back to 24 bits
// for frame grabs.
#pragma once

#include <cstdint>

namespace m4v {

void pvw_yuv_tables_init();
// w x h pixels to YUY2 (Y0 Cb Y1 Cr), chroma averaged over 2 x 2 pixels.
// top_down 1: packed rows of 3 x w bytes, top row first; 0: bottom-up rows
// of (3 x w + 3) & ~3 bytes. pvw_rgb_to_yuy2 reads R, G, B pixels and
// pvw_bgr_to_yuy2 B, G, R. 0; -1 when w or h is odd.
int pvw_rgb_to_yuy2(int w, int h, const std::uint8_t* pixels, std::uint8_t* out, int top_down);
int pvw_bgr_to_yuy2(int w, int h, const std::uint8_t* pixels, std::uint8_t* out, int top_down);
// YUY2 rows (2 x w bytes, top first) to B, G, R rows of (3 x w + 3) & ~3
// bytes, top first.
void pvw_yuy2_to_bgr(int w, int h, const std::uint8_t* yuy2, std::uint8_t* out);

}  // namespace m4v
