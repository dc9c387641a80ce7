/*
 * Draws a line of text into a picture with GDI, off screen. text_render_picture has the line laid
 * out with widths measured in the chosen font, fills the background, then draws each character
 * into a cell of its own and blends it in. Handles are made and freed within each call, so nothing
 * is kept between calls.
 */
#include "videoedit/text_glyphs.h"

#include <algorithm>

#include "effects/rgbimage_gdi.h"

namespace {

// A pixel value (0x00RRGGBB) of a COLORREF, for filling a new picture.
std::uint32_t pixel_value(COLORREF c) { return (c & 0xFF) << 16 | (c & 0xFF00) | ((c >> 16) & 0xFF); }

}  // namespace

// Returns null for an empty size, when a GDI object can't be made, or when the picture read back
// differs in size from the one asked for.
std::unique_ptr<Crgbimage> text_draw_cell(const LOGFONTA& font, const std::string& ch, int width, int height,
                                          COLORREF text, COLORREF back) {
  if (width <= 0 || height <= 0) return nullptr;
  const Crgbimage blank(width, height, pixel_value(back));
  HBITMAP bitmap = img_make_bitmap(blank);
  HDC dc = CreateCompatibleDC(nullptr);
  HFONT hfont = CreateFontIndirectA(&font);
  std::unique_ptr<Crgbimage> cell;
  if (bitmap != nullptr && dc != nullptr && hfont != nullptr) {
    HGDIOBJ old_bitmap = SelectObject(dc, reinterpret_cast<HGDIOBJ>(bitmap));
    HGDIOBJ old_font = SelectObject(dc, reinterpret_cast<HGDIOBJ>(hfont));
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, back);
    SetTextColor(dc, text);
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    // The count is in bytes, not characters. What reaches past the cell is cut off by the bitmap's
    // edge.
    TextOutA(dc, 0, 0, ch.data(), static_cast<int>(ch.size()));
    // The old objects go back first: a bitmap should not be selected in a DC while its bits are
    // read, and a selected object can't be deleted properly.
    SelectObject(dc, old_font);
    SelectObject(dc, old_bitmap);
    cell = img_from_bitmap(bitmap);
    if (cell && (cell->width != width || cell->height != height)) cell.reset();
  }
  if (hfont != nullptr) DeleteObject(reinterpret_cast<HGDIOBJ>(hfont));
  if (dc != nullptr) DeleteDC(dc);
  if (bitmap != nullptr) DeleteObject(reinterpret_cast<HGDIOBJ>(bitmap));
  return cell;
}

// Measuring needs just the font, so no bitmap is selected. A failure counts as a width of 0.
int text_char_advance(const LOGFONTA& font, const std::string& ch) {
  HDC dc = CreateCompatibleDC(nullptr);
  HFONT hfont = CreateFontIndirectA(&font);
  SIZE extent{0, 0};
  if (dc != nullptr && hfont != nullptr) {
    HGDIOBJ old_font = SelectObject(dc, reinterpret_cast<HGDIOBJ>(hfont));
    if (!GetTextExtentPoint32A(dc, ch.data(), static_cast<int>(ch.size()), &extent)) extent.cx = 0;
    SelectObject(dc, old_font);
  }
  if (hfont != nullptr) DeleteObject(reinterpret_cast<HGDIOBJ>(hfont));
  if (dc != nullptr) DeleteDC(dc);
  return std::max<int>(0, extent.cx);
}

text_layout text_layout_in_font(const std::string& utf8, const text_style& style, const LOGFONTA& font) {
  return text_layout_line(utf8, style, [&font](const std::string& ch) { return text_char_advance(font, ch); });
}

std::unique_ptr<Crgbimage> text_render_picture(const std::string& utf8, const text_style& style, const LOGFONTA& font) {
  const text_layout layout = text_layout_in_font(utf8, style, font);
  if (layout.width <= 0 || layout.height <= 0) return nullptr;
  auto picture = std::make_unique<Crgbimage>(layout.width, layout.height, pixel_value(style.back_colour));
  // The background has to be finished before the first glyph, as the glyphs are blended over it.
  text_fill_background(*picture, style);
  for (const text_glyph& g : layout.glyphs) {
    // Offset and length are byte positions in the text, so a character of several bytes stays
    // whole.
    const auto cell = text_draw_cell(font, utf8.substr(std::size_t(g.offset), std::size_t(g.bytes)), g.width, g.height,
                                     style.text_colour, style.back_colour);
    // A character whose cell could not be drawn is left out, and the rest still appears.
    if (cell) text_blend_glyph(*picture, *cell, g.x, g.y, style);
  }
  return picture;
}
