// JPEG pictures through the installed libjpeg (version 62 interface), and
// row helpers for 24-bit buffers.
#pragma once

#include <string>

// Decodes a JPEG file into a new buffer of width x height x 3 bytes (rows
// top first, red, green, blue, no padding; the caller frees it with
// delete[]). Both sizes are 0 and the result none on failure.
unsigned char* jpeg_load_file(const char* path, int* width, int* height);

// Encodes width x height red, green, blue pixels (rows top first, no
// padding) into out: the bytes written, -1 no input, -2 width 0, -3 height
// 0, -4 memory or coding failure (also an output that does not fit).
int jpeg_encode_mem(void* out, int capacity, const unsigned char* rgb, int width, int height, bool colour, int quality);

// Writes width x height red, green, blue pixels (rows top first, no
// padding) as a JPEG file; colour false stores their grey values. Library
// errors show their message and end in false, as does a file that cannot
// be made or written completely (nothing is left behind then).
bool jpeg_write_file(const std::string& path, const unsigned char* rgb, unsigned width, unsigned height, bool colour,
                     int quality);

// Padded rows (rows src_stride apart) to a new packed buffer of rows x
// width x 3 bytes (delete[]); none for a null src.
char* img_buf_pack_rows(const char* src, unsigned width, int src_stride, int rows);
// Packed rows to a new buffer of rows x stride bytes (DIB stride), the
// stride returned; padding bytes are not set.
char* img_buf_pad_rows(const char* src, unsigned width, int rows, int* out_stride);
// Swaps row i with row rows-1-i in place: 0 for null data, else 1.
int img_buf_flip_rows(char* data, unsigned row_bytes, unsigned rows);
// Swaps the first and third byte of each pixel: 0 for null data, else 1.
int img_buf_swap_rb(char* data, int width, int rows);
