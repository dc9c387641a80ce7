// A device-independent bitmap of 1, 4 or 8 bits a pixel with its palette,
// held in one block (header, palette, pixel rows bottom-up) and drawn
// through a DIB section made on the first draw.
#pragma once

#include "platform/wingdi.h"

#include <cstdint>
#include <vector>

class Cindexdib {
public:
  Cindexdib() = default;
  ~Cindexdib();
  Cindexdib(const Cindexdib&) = delete;
  Cindexdib& operator=(const Cindexdib&) = delete;

  // A new bitmap, every pixel 0 and every palette entry black; null when
  // the size is not one a bitmap can have.
  BYTE* create(int width, int height, std::uint16_t bits_per_pixel);
  std::size_t size() const;
  BYTE* bits();
  const BYTE* bits() const;
  int width() const { return int(header_.biWidth); }
  int height() const { return int(header_.biHeight); }
  int line_width() const { return line_width_; }
  int bit_count() const { return header_.biBitCount; }
  int palette_entries() const { return palette_entries_; }
  bool empty() const { return block_.empty(); }

  void set_palette_entry(BYTE index, BYTE red, BYTE green, BYTE blue);
  RGBQUAD palette_entry(int index) const;
  // Every entry moved towards the colour by `percent` (above 100 counts as 100).
  void blend_palette(COLORREF colour, int percent);
  void clear(BYTE value);
  // y counts from the top; ignored outside the bitmap or without a palette.
  void set_pixel(int x, int y, BYTE index);
  BYTE pixel(int x, int y) const;
  std::size_t copy_from(const Cindexdib& other);
  // Copies the picture to (x, y) of the target.
  void draw(HDC target, int x, int y);
  void destroy();

private:
  RGBQUAD* palette();
  void drop_section();

  std::vector<BYTE> block_;
  BITMAPINFOHEADER header_{};
  int line_width_ = 0;
  std::uint16_t palette_entries_ = 0;
  HBITMAP section_ = nullptr;
  HDC memory_dc_ = nullptr;
  void* section_bits_ = nullptr;
};
