// Writes an animated GIF89a, one frame at a time, each frame an 8-bit
// picture of the whole logical screen with its own 256-colour palette.
//
// Order of calls: gif_open, gif_write_header, then gif_set_frame and
// gif_write_frame for every frame, the trailer byte 0x3B (the caller's),
// gif_close. One GIF is written at a time in the process.
#pragma once

#include <cstdio>

// 0; -1 or -2 when memory runs out.
int gif_open(int width, int height);
void gif_write_header(FILE* file);
// Takes a width x height picture of palette indexes (rows of width bytes,
// top row first) and its 768-byte palette (red, green, blue) into the slot.
// 0, or -1 without an open GIF or memory.
int gif_set_frame(int slot, int width, int height, int delay_ms, const unsigned char* pixels,
                  const unsigned char* palette);
void gif_write_frame(FILE* file, int slot);
void gif_close();
