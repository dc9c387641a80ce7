// Bitmap files in memory: the file a bitmap resource becomes with a file
// header put in front, and that file's pixels as the platform decodes it.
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

// The pixels of a bitmap file, decoded by the platform (platform_load_bmp:
// 1, 4, 8, 16, 24 or 32 bits, bottom-up or top-down). Nothing for a damaged
// file or one the platform does not read.
std::optional<bmp_picture> bmp_decode(const BYTE* data, std::size_t size);
