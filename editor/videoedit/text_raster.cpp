/*
 * Computes the text picture in memory, apart from drawing the glyphs themselves. text_layout_line
 * gives the picture size and the cells, text_fill_background paints the band, and text_blend_glyph
 * then puts drawn cells on top; the band must come first because it overwrites the whole picture.
 * Colours are compared exactly, so cells have to be drawn in the same text and background colours
 * as the style holds.
 */
#include "videoedit/text_raster.h"

#include <algorithm>

namespace {

// The next character of a UTF-8 string at i, advancing i; a byte that starts
// no valid sequence gives U+FFFF (left out of the line).
constexpr char32_t NOT_A_CHARACTER = 0xFFFF;

char32_t next_char(const std::string& s, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b = byte(i++);
  if (b < 0x80) return b;
  int extra = b >= 0xF0 && b < 0xF5 ? 3 : b >= 0xE0 ? 2 : b >= 0xC2 && b < 0xE0 ? 1 : -1;
  // Bytes from 0xF5 up got a length of 2 from the 0xE0 test above, so they need this check of
  // their own.
  if (extra < 0 || b >= 0xF5) return NOT_A_CHARACTER;
  // Keeps the payload bits of the first byte. E4 B8 AD starts with 4, becomes 0x138 after the
  // second byte and ends as 0x4E2D.
  char32_t c = b & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    // The offending byte is not consumed, so a broken sequence does not swallow the character
    // after it.
    if (i >= s.size() || (byte(i) & 0xC0) != 0x80) return NOT_A_CHARACTER;
    c = (c << 6) | (byte(i++) & 0x3F);
  }
  return c;
}

// Pixels of a COLORREF in the picture's byte order (blue, green, red).
void put(BYTE* p, COLORREF c) {
  p[0] = static_cast<BYTE>(c >> 16);
  p[1] = static_cast<BYTE>(c >> 8);
  p[2] = static_cast<BYTE>(c);
}

COLORREF get(const BYTE* p) { return static_cast<COLORREF>(p[0]) << 16 | static_cast<COLORREF>(p[1]) << 8 | p[2]; }

// Only the middle byte is set, so the value is the same in either byte order.
constexpr COLORREF GREEN_REF = 0x00FF00;

COLORREF lighten(COLORREF c, int amount) { return static_cast<COLORREF>(img_color_lighten(std::int32_t(c), amount)); }
COLORREF darken(COLORREF c, int amount) { return static_cast<COLORREF>(img_color_darken(std::int32_t(c), amount)); }

// The distance from the nearer end for the "towards the middle" effects.
int middle_steps(int row, int height) { return row < height / 2 ? row : height - row; }

// Quarter clears one pixel in every 2 x 2 block, half a chessboard, and three quarters leaves just
// the pixel at even row, odd column.
bool pattern_is_green(int transparency, int i, int j) {
  switch (transparency) {
    case TEXTALPHA_QUARTER: return i % 2 == 0 && j % 2 == 0;
    case TEXTALPHA_HALF: return (i + j) % 2 == 0;
    case TEXTALPHA_THREE_QUARTERS: return !(i % 2 == 0 && j % 2 == 1);
    case TEXTALPHA_CLEAR: return true;
    default: return false;
  }
}

}  // namespace

// With the default style and an advance of 13 for A, the text "A中" puts A at x = 4 and the next
// cell, 24 wide, at 4 + 13 + 1 = 18. The picture is 43 wide and 1 + 24 = 25 high.
text_layout text_layout_line(const std::string& utf8, const text_style& style, const text_advance& advance) {
  const int s = std::max(style.letter_spacing, 0), f = std::max(style.fill_height, 0);
  const int full = std::max(style.cell_width, 1), half = full / 2, top = f / 2;
  const int cell_h = std::max(style.font_size, 1);
  text_layout out;
  int x = std::max(4, s / 2);
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t start = i;
    const char32_t c = next_char(utf8, i);
    if (c == NOT_A_CHARACTER || c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) continue;
    const int measured = advance ? advance(utf8.substr(start, i - start)) : 0;
    // Latin text is proportional; a full-width character keeps its square
    // cell unless its glyph is wider.
    const int w = c < 0x80 ? (measured > 0 ? measured : half) : std::max(full, measured);
    // Offset and byte count refer to utf8, so a caller can cut the character out of that same
    // string for drawing.
    out.glyphs.push_back({c, int(start), int(i - start), x, top, w, cell_h});
    x += w + s;
  }
  // An empty line still gets the left margin as its width, so the picture size is never zero.
  out.width = std::max(s, x);
  out.height = f + cell_h;
  return out;
}

COLORREF text_background_row_colour(COLORREF back, int code, int row, int height) {
  const int sixth = height / 6;
  switch (code) {
    case TEXTBACKFX_LIGHTER_DOWN: return lighten(back, 4 * row);
    case TEXTBACKFX_DARKER_DOWN: return darken(back, 4 * row);
    case TEXTBACKFX_LIGHTER_MIDDLE: return lighten(back, 6 * middle_steps(row, height));
    case TEXTBACKFX_DARKER_MIDDLE: return darken(back, 6 * middle_steps(row, height));
    // At 24 rows a sixth is 4: darkening falls from 48 at row 0 to 12 at row 3, rows 4 to 20 keep
    // the plain colour, and it rises again from 12 at row 21 to 36 at row 23.
    case TEXTBACKFX_BAR:
      if (row < sixth) return darken(back, 12 * sixth - 12 * row);
      if (row <= 5 * height / 6) return back;
      return darken(back, 12 * (row + sixth - height));
    default: return back;
  }
}

COLORREF text_glyph_row_colour(COLORREF text, int code, int row, int height) {
  switch (code) {
    case TEXTFX_LIGHTER_DOWN: return lighten(text, 8 * row);
    case TEXTFX_DARKER_DOWN: return darken(text, 8 * row);
    case TEXTFX_LIGHTER_MIDDLE: return lighten(text, 8 * middle_steps(row, height));
    case TEXTFX_DARKER_MIDDLE: return darken(text, 8 * middle_steps(row, height));
    default: return text;
  }
}

void text_fill_background(Crgbimage& picture, const text_style& style) {
  for (int i = 0; i < picture.height; ++i) {
    const COLORREF row_colour = text_background_row_colour(style.back_colour, style.back_effect, i, picture.height);
    BYTE* p = picture.row(i);
    for (int j = 0; j < picture.width; ++j, p += 3)
      put(p, pattern_is_green(style.transparency, i, j) ? GREEN_REF : row_colour);
  }
}

void text_blend_glyph(Crgbimage& picture, const Crgbimage& cell, int x, int y, const text_style& style) {
  // The bounds are cell coordinates. At x = -5 a 24-wide cell starts with its column 5, which
  // lands in picture column 0. A cell wholly outside gives an empty range.
  const int r0 = std::max(0, -y), r1 = std::min(cell.height, picture.height - y);
  const int k0 = std::max(0, -x), k1 = std::min(cell.width, picture.width - x);
  for (int r = r0; r < r1; ++r) {
    const COLORREF effect_colour = text_glyph_row_colour(style.text_colour, style.text_effect, r, cell.height);
    const BYTE* src = cell.row(r);
    BYTE* dst = picture.row(y + r);
    for (int k = k0; k < k1; ++k) {
      const COLORREF c = get(src + 3 * k);
      // Skipping these pixels keeps the band's pattern and row colours visible around the glyph.
      if (c == style.back_colour) continue;
      // Smoothed edge pixels match neither colour and are copied as drawn, even under a text
      // effect.
      put(dst + 3 * (x + k), style.text_effect != TEXTFX_FLAT && c == style.text_colour ? effect_colour : c);
    }
  }
}
