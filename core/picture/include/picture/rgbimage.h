// The in-memory 24-bit picture and its geometry, colour and drawing helpers.
// Every decoded frame, thumbnail and overlay picture of the editor, and every
// frame the player engine resizes, passes through a Crgbimage.
//
// Pixels are three bytes, blue, green, red; rows are top-down and padded to a
// multiple of 4 bytes. Two colour forms meet here:
//   - a pixel value 0x00RRGGBB, whose little-endian bytes are the pixel's
//     bytes (constructor fill, the transparent green 0x00FF00);
//   - a COLORREF 0x00BBGGRR, taken by every drawing primitive.
#pragma once

#include <cstdint>
#include <vector>

#include "picture/gdi_types.h"

class Crgbimage {
public:
  Crgbimage(int width, int height, std::uint32_t fill = 0);
  Crgbimage(const Crgbimage& other) = default;
  Crgbimage& operator=(const Crgbimage& other);
  virtual ~Crgbimage() = default;

  static int stride_for(int width) { return (3 * width + 3) & ~3; }
  BYTE* row(int y) { return data.data() + static_cast<std::size_t>(y) * stride; }
  const BYTE* row(int y) const { return data.data() + static_cast<std::size_t>(y) * stride; }
  BYTE* pixel(int x, int y) { return row(y) + 3 * x; }

  int width;
  int height;
  int stride;
  std::vector<BYTE> data;  // stride x height bytes
};

// The pure green pixel value that moved, rotated and text pictures leave out.
constexpr std::uint32_t TRANSPARENT_GREEN = 0x00FF00;
inline bool is_transparent_green(const BYTE* p) { return p[0] == 0 && p[1] == 0xFF && p[2] == 0; }

// ---- geometry (in place) ----------------------------------------------------------
void img_rotate(Crgbimage& picture, int degrees);                    // counter-clockwise on screen
void img_resize(Crgbimage& picture, int new_width, int new_height);  // nearest neighbour
void img_flip(Crgbimage& picture, int flags);                        // 1 mirror columns, 2 swap rows, 3 both
// Copies src_rect (right/bottom exclusive) of src to (x, y) of dst; a negative
// x or y advances the rectangle, which is written back.
void img_blit(Crgbimage& dst, int x, int y, const Crgbimage& src, RECT& src_rect);

// ---- colour helpers (either colour form) -----------------------------------------
std::int32_t img_color_lighten(std::int32_t colour, std::int32_t amount);
std::int32_t img_color_darken(std::int32_t colour, std::int32_t amount);
std::int32_t img_color_invert(std::int32_t colour);

// ---- drawing primitives (COLORREF; end points inclusive; clipped) ---------------
void img_set_pixel(Crgbimage& picture, COLORREF colour, int x, int y);
void img_draw_line(Crgbimage& picture, COLORREF colour, int x0, int y0, int x1, int y1);
void img_draw_rect(Crgbimage& picture, COLORREF colour, int left, int top, int right, int bottom);
void img_fill_rect(Crgbimage& picture, COLORREF colour, int left, int top, int right, int bottom);
void img_draw_ellipse(Crgbimage& picture, COLORREF colour, int left, int top, int right, int bottom);
void img_fill_ellipse(Crgbimage& picture, COLORREF colour, int left, int top, int right, int bottom);

// ---- bitmaps --------------------------------------------------------------------
// Describes the picture as a top-down 24-bit DIB.
void img_bitmap_info(const Crgbimage& picture, BITMAPINFOHEADER* header);
// Leaves the picture bottom-up and copies its rows to dst: the byte count, or
// -1 when size is too small (the picture is then untouched).
int img_export_bits(Crgbimage& picture, void* dst, int size);
