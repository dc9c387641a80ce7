// Colour conversion of 24-bit pictures to the YUV layouts that the video
// overlays (packed YUY2) and the encoders (planar 4:2:0) take, through
// lookup tables built once, and of a shown YUY2 picture back to 24 bits.
//
// The float conversion (YUY2 and I420 bytes): per pixel Y = 0.299 R +
// 0.587 G + 0.114 B, U = B / 2 - 0.1684 R - 0.3316 G + 128, V = R / 2 -
// 0.4187 G - 0.0813 B + 128 (the halvings are integer shifts), truncated;
// U and V are then averaged over each 2 x 2 block of pixels. The integer
// conversion (encoder ints) is BT.601 studio range (black Y 16, white Y
// 235) in 16.16 fixed point, rounded to the nearest level.
#pragma once

#include <cstdint>

// The tables; the converters build them when needed, so calling these is
// optional. Safe from any thread.
void yuv_int_tables_init();
void yuv_float_tables_init();

// width x height pixels, rows `stride` bytes apart (0: 3 x width), bytes
// blue, green, red, top row first. Output: width x height 32-bit Y values,
// then the 2 x 2 averaged chroma planes (width/2 x height/2 each): U then V
// when v_first is 0, V then U otherwise. 1, or 0 for an odd size or no
// input.
int rgb24_to_yuv420_int(int width, int height, const unsigned char* pixels, int* output, int v_first, int stride = 0);

// Planar I420 bytes (Y, U, V). top_down set: rows of 3 x width bytes, top
// first; clear: a bottom-up picture with rows of (3 x width + 3) & ~3 bytes.
// Pixels are blue, green, red. 0; -1 odd size or no input.
int rgb24_to_i420(int width, int height, const unsigned char* pixels, unsigned char* output, int top_down);

// Packed YUY2 (Y0 U Y1 V), rows of 2 x width bytes, top first; input as
// rgb24_to_i420 (blue, green, red pixels).
int rgb24_to_yuy2(int width, int height, const unsigned char* pixels, unsigned char* output, int top_down);
// The same for pixels in red, green, blue order.
int rgb24_rgb_to_yuy2(int width, int height, const unsigned char* pixels, unsigned char* output, int top_down);

// The converters run vector kernels where the processor has AVX2, with the
// same results as the portable code. For the tests that compare the two:
// off runs the portable code only; returns whether the kernels were on.
bool yuv_convert_use_vector_kernels(bool on);

// YUY2 rows (2 x width bytes, top first) to blue, green, red rows of
// (3 x width + 3) & ~3 bytes, top first (BT.601 full range, rounded).
void yuy2_to_bgr24(int width, int height, const std::uint8_t* yuy2, std::uint8_t* output);

// The video windows' names for the same conversions.
inline void pvw_yuv_tables_init() { yuv_float_tables_init(); }
inline int pvw_bgr_to_yuy2(int w, int h, const std::uint8_t* pixels, std::uint8_t* out, int top_down) {
  return rgb24_to_yuy2(w, h, pixels, out, top_down);
}
inline int pvw_rgb_to_yuy2(int w, int h, const std::uint8_t* pixels, std::uint8_t* out, int top_down) {
  return rgb24_rgb_to_yuy2(w, h, pixels, out, top_down);
}
inline void pvw_yuy2_to_bgr(int w, int h, const std::uint8_t* yuy2, std::uint8_t* out) {
  yuy2_to_bgr24(w, h, yuy2, out);
}
