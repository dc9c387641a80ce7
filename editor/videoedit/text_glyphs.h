// Draws the text overlay's picture off screen: each character into its own
// cell of a memory bitmap through the platform's text drawing, then the
// cells blended into the background band at the places one layout gave.
#pragma once

#include <memory>
#include <string>

#include "platform/wingdi.h"
#include "videoedit/text_raster.h"

// One character (its UTF-8 bytes) drawn at the cell's top-left corner in the text colour on the
// background colour, as a width x height picture; none when the platform
// cannot make the cell.
std::unique_ptr<Crgbimage> text_draw_cell(const LOGFONTA& font, const std::string& ch, int width, int height,
                                          COLORREF text, COLORREF back);

// The advance of one character (its UTF-8 bytes) in the font, in pixels;
// 0 when the platform cannot measure it.
int text_char_advance(const LOGFONTA& font, const std::string& ch);

// The line of utf8 laid out with each character's own advance in the font.
text_layout text_layout_in_font(const std::string& utf8, const text_style& style, const LOGFONTA& font);

// The whole text picture of utf8 in the style and font; none when a cell of
// the background cannot be made. A glyph whose cell cannot be drawn is left
// out.
std::unique_ptr<Crgbimage> text_render_picture(const std::string& utf8, const text_style& style, const LOGFONTA& font);
