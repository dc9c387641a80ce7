// Bitmap files in memory: the file a bitmap resource becomes with a file
// header put in front, and the decoder that turns such a file into pixels.
#pragma once

#include "platform/wintypes.h"

#include <cstddef>
#include <optional>
#include <vector>

// The file of a packed DIB (header, colour table, pixels): "BM", the file
// size, 0, the offset of the pixels, then the resource bytes. Empty when the
// resource is too short to hold a bitmap header.
std::vector<BYTE> bmp_file_from_resource(const std::vector<BYTE>& dib);

struct bmp_picture {
  int width = 0, height = 0;
  std::vector<COLORREF> pixels;  // top row first, COLORREF (red in the low byte)
};

// Decodes an uncompressed 1, 4, 8, 16 (5-5-5), 24 or 32-bit bitmap file,
// bottom-up or top-down. Nothing for anything else or a damaged file.
std::optional<bmp_picture> bmp_decode(const BYTE* data, std::size_t size);
