// Colour conversion of 24-bit pictures (blue, green, red bytes) to the YUV
// layouts the encoders and the preview overlay take, through lookup tables
// built once.
#pragma once

// BT.601 studio-range integer tables (coefficients x 256 x 256) and the
// full-range float tables.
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
// 0; -1 odd size or no input.
int rgb24_to_i420(int width, int height, const unsigned char* pixels, unsigned char* output, int top_down);

// Packed YUY2 (Y0 U Y1 V), rows top first; input as rgb24_to_i420.
int rgb24_to_yuy2(int width, int height, const unsigned char* pixels, unsigned char* output, int top_down);

// The converters run vector kernels where the processor has AVX2, with the
// same results as the portable code. For the tests that compare the two:
// off runs the portable code only; returns whether the kernels were on.
bool yuv_convert_use_vector_kernels(bool on);
