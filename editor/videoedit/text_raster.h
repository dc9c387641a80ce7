// The text overlay's picture without a window: the layout of the one line
// of glyph cells, the background band with its transparency pattern and
// colour effects, and the blending of a drawn glyph cell into the picture.
// Drawing a character into its cell is the platform's part; here a cell is
// a picture of the cell's size, the glyph in the text colour on the
// background colour.
//
// Colours are COLORREF values (0x00BBGGRR); pure green is transparent.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "picture/rgbimage.h"

enum TEXTALPHA : std::int32_t {
  TEXTALPHA_OPAQUE = 0,
  TEXTALPHA_QUARTER = 1,
  TEXTALPHA_HALF = 2,
  TEXTALPHA_THREE_QUARTERS = 3,
  TEXTALPHA_CLEAR = 4,
};

enum TEXTFX : std::int32_t {
  TEXTFX_FLAT = 0,
  TEXTFX_LIGHTER_DOWN = 1,
  TEXTFX_DARKER_DOWN = 2,
  TEXTFX_LIGHTER_MIDDLE = 3,
  TEXTFX_DARKER_MIDDLE = 4,
};

enum TEXTBACKFX : std::int32_t {
  TEXTBACKFX_FLAT = 0,
  TEXTBACKFX_LIGHTER_DOWN = 1,
  TEXTBACKFX_DARKER_DOWN = 2,
  TEXTBACKFX_LIGHTER_MIDDLE = 3,
  TEXTBACKFX_DARKER_MIDDLE = 4,
  TEXTBACKFX_BAR = 5,  // a horizontal 3-D bar
};

struct text_style {
  int cell_width = 24;  // a full-width cell; half-width cells are half of it
  int font_size = 24;   // cell height
  int letter_spacing = 1;
  int fill_height = 1;
  int transparency = TEXTALPHA_OPAQUE;
  int text_effect = TEXTFX_FLAT;
  int back_effect = TEXTBACKFX_FLAT;
  COLORREF text_colour = 0x00FFFF;
  COLORREF back_colour = 0xFF2020;
};

struct text_glyph {
  char32_t ch;
  int offset, bytes;        // the character's UTF-8 bytes in the text
  int x, y, width, height;  // the cell in the picture
};

// The measured line: the picture's size and every glyph cell in it, so that
// no glyph is cut. A printable ASCII character's cell is its advance in the
// font (half a full cell without a font measure); every other character has
// a full cell, or its advance where that is wider. Line breaks and other
// control characters take no room, and bytes that are no UTF-8 are left out.
struct text_layout {
  int width = 0;
  int height = 0;
  std::vector<text_glyph> glyphs;
};

// The advance in pixels of one character (its UTF-8 bytes); 0 when unknown.
using text_advance = std::function<int(const std::string& ch)>;

text_layout text_layout_line(const std::string& utf8, const text_style& style, const text_advance& advance = {});

// Row colour of the background band of height rows (code TEXTBACKFX) and of
// the glyph cells of height rows (code TEXTFX).
COLORREF text_background_row_colour(COLORREF back, int code, int row, int height);
COLORREF text_glyph_row_colour(COLORREF text, int code, int row, int height);

// Fills the whole picture with the background band and its pattern.
void text_fill_background(Crgbimage& picture, const text_style& style);

// Puts a glyph cell into the picture at (x, y), clipped to the picture:
// cell pixels of the background colour are left out, pixels of exactly the
// text colour take the text effect's row colour, edge pixels are copied.
void text_blend_glyph(Crgbimage& picture, const Crgbimage& cell, int x, int y, const text_style& style);
