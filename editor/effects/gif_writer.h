// Writes an animated GIF89a, one frame at a time, each frame an 8-bit
// picture of the whole logical screen with its own 256-colour palette.
//
// Order of calls: gif_open, gif_write_header, then gif_set_frame and
// gif_write_frame for every frame, the trailer byte 0x3B (the caller's),
// gif_close. One GIF is written at a time in the process.
#pragma once

#include <cstddef>
#include <cstdio>

// 0; -1 or -2 when memory runs out.
int gif_open(int width, int height);
void gif_write_header(FILE* file);
// Takes a width x height picture of palette indexes (rows of width bytes,
// top row first) and its 768-byte palette (red, green, blue) into the slot.
// 0, or -1 without an open GIF or memory.
int gif_set_frame(int slot, int width, int height, int delay_ms, const unsigned char* pixels,
                  const unsigned char* palette);
// The delay of the frame in the slot, once the time to the next is known.
void gif_set_delay(int slot, int delay_ms);
void gif_write_frame(FILE* file, int slot);
void gif_close();

// Writes count palette indexes as GIF LZW image data: the clear code first,
// codes packed least significant bit first into counted sub-blocks, the end
// code last. The minimum code size byte and the closing zero block are the
// caller's. code_size is 2 to 8.
void gif_write_lzw(FILE* file, const unsigned char* pixels, std::size_t count, int code_size);
