// Picture files written from memory: a Crgbimage as a 24-bit BMP. The
// palette pictures' own files are Cpalettebitmap::save (palette_bitmap.h),
// packed RGB buffers as JPEG jpeg_write_file (jpeg_helpers.h).
#pragma once

class Crgbimage;

// Writes the picture as a bottom-up 24-bit BMP: TRUE (1) when the whole file
// was written and closed, FALSE (0) otherwise (a partial file is removed).
int bmp_write_file(const Crgbimage* image, const char* path);
