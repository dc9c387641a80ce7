/*
 * Checks the steps that turn a line of text into a picture: cells are laid out, the background is
 * filled, and glyph cells are blended on top. Pure green ties the last two together, since the
 * fill writes it for see-through pixels and the blend leaves it standing wherever a cell holds
 * only background. The expected numbers build on the defaults of text_style, so changing a default
 * shifts them.
 */
#include <gtest/gtest.h>

#include <string>

#include "videoedit/text_raster.h"

namespace {

// Pixels lie as blue, green, red, while a COLORREF holds red in its lowest byte, so the bytes swap
// ends here.
COLORREF at(const Crgbimage& p, int x, int y) {
  const BYTE* q = p.row(y) + 3 * x;
  return static_cast<COLORREF>(q[0]) << 16 | static_cast<COLORREF>(q[1]) << 8 | q[2];
}

COLORREF rgb(int r, int g, int b) { return static_cast<COLORREF>(b << 16 | g << 8 | r); }

constexpr COLORREF GREEN = 0x00FF00;

TEST(TextLayout, HalfAndFullWidthCellsWithTheDefaults) {
  const text_style style;  // cell 24 x 24, spacing 1, fill height 1
  const text_layout ab = text_layout_line("AB", style);
  // Each cell is followed by the spacing: 4 + 12 + 1 = 17 for the start of the second cell, 17 +
  // 12 + 1 = 30 for the width.
  EXPECT_EQ(ab.width, 30);
  EXPECT_EQ(ab.height, 25);
  ASSERT_EQ(ab.glyphs.size(), 2u);
  EXPECT_EQ(ab.glyphs[0].x, 4);
  EXPECT_EQ(ab.glyphs[0].width, 12);
  EXPECT_EQ(ab.glyphs[1].x, 17);
  EXPECT_EQ(ab.glyphs[1].y, 0);
  EXPECT_EQ(ab.glyphs[1].height, 24);

  const text_layout han = text_layout_line("汉", style);
  EXPECT_EQ(han.width, 29);
  ASSERT_EQ(han.glyphs.size(), 1u);
  EXPECT_EQ(han.glyphs[0].ch, U'汉');
  EXPECT_EQ(han.glyphs[0].width, 24);
  EXPECT_EQ(han.glyphs[0].offset, 0);
  EXPECT_EQ(han.glyphs[0].bytes, 3);
}

TEST(TextLayout, EachCellIsItsCharactersAdvance) {
  const text_style style;  // spacing 1
  // Latin letters take their advance (half a cell when unmeasured); a
  // full-width character its full cell, or its advance when that is wider.
  const auto advance = [](const std::string& ch) {
    // The answers pick different cases: 0 for x counts as unmeasured and gives half a cell, 12; 20
    // for 汉 is raised to the full 24; 30 for 宽 is wider than a cell and stays.
    return ch == "W" ? 22 : ch == "i" ? 5 : ch == "x" ? 0 : ch == "汉" ? 20 : 30;
  };
  const text_layout l = text_layout_line("Wi汉x宽", style, advance);
  ASSERT_EQ(l.glyphs.size(), 5u);
  const int want_x[] = {4, 27, 33, 58, 71}, want_w[] = {22, 5, 24, 12, 30};
  for (int g = 0; g < 5; ++g) {
    EXPECT_EQ(l.glyphs[g].x, want_x[g]) << g;
    EXPECT_EQ(l.glyphs[g].width, want_w[g]) << g;
  }
  EXPECT_EQ(l.width, 71 + 30 + 1);
}

TEST(TextLayout, SpacingAndFillHeight) {
  text_style style;
  // The left margin is half the spacing but at least 4: 10 gives 5, 0 gives 4, 32 gives 16. Fill
  // height is likewise halved above the cell, 32 giving y 16, and added whole to the height, 24 +
  // 32 = 56.
  style.letter_spacing = 10;
  EXPECT_EQ(text_layout_line("A", style).glyphs[0].x, 5);
  style.letter_spacing = 0;
  EXPECT_EQ(text_layout_line("A", style).glyphs[0].x, 4);
  style.letter_spacing = 32;
  style.fill_height = 32;
  const text_layout l = text_layout_line("A", style);
  EXPECT_EQ(l.height, 56);
  EXPECT_EQ(l.glyphs[0].y, 16);
  EXPECT_EQ(l.width, 16 + 12 + 32);
  EXPECT_EQ(text_layout_line("", style).width, 32) << "an empty line is as wide as the spacing";
}

TEST(TextLayout, ControlCharactersAndBrokenBytesTakeNoRoom) {
  const text_style style;
  const text_layout ab = text_layout_line("AB", style);
  // Some literals are split because a hex escape takes in every hex digit after it, and B is one.
  for (const std::string text : {"A\r\nB", "A\tB",
                                 "A\x01"
                                 "B",
                                 "A\xE6"
                                 "B",
                                 "A\xFF"
                                 "B"}) {
    const text_layout l = text_layout_line(text, style);
    EXPECT_EQ(l.width, ab.width) << "measured and drawn alike";
    ASSERT_EQ(l.glyphs.size(), 2u);
    EXPECT_EQ(l.glyphs[1].x, 17);
    // Offsets count bytes of the text as passed in, dropped ones included: B is at 3 in the first
    // text and at 2 in the second.
    EXPECT_EQ(text.substr(std::size_t(l.glyphs[1].offset), std::size_t(l.glyphs[1].bytes)), "B");
  }
  EXPECT_EQ(text_layout_line("A\xE6\xB1", style).width, 17) << "a character cut at the end adds nothing";
  // Every cell lies inside the picture.
  const text_layout mixed = text_layout_line("视频 Video 编辑", style);
  for (const text_glyph& g : mixed.glyphs) {
    EXPECT_GE(g.x, 0);
    EXPECT_LE(g.x + g.width, mixed.width);
    EXPECT_LE(g.y + g.height, mixed.height);
  }
}

TEST(TextBackground, RowColoursOfEachEffect) {
  const COLORREF back = rgb(32, 32, 255);
  EXPECT_EQ(text_background_row_colour(back, TEXTBACKFX_LIGHTER_DOWN, 0, 100), back);
  // Four per row, each channel held at 255: row 56 adds 224 and reaches white, row 64 adds 256,
  // which wraps to 0.
  EXPECT_EQ(text_background_row_colour(back, TEXTBACKFX_LIGHTER_DOWN, 1, 100), rgb(36, 36, 255));
  EXPECT_EQ(text_background_row_colour(back, TEXTBACKFX_LIGHTER_DOWN, 56, 100), rgb(255, 255, 255));
  EXPECT_EQ(text_background_row_colour(back, TEXTBACKFX_LIGHTER_DOWN, 64, 100), back) << "amounts wrap at 256";
  EXPECT_EQ(text_background_row_colour(back, TEXTBACKFX_DARKER_DOWN, 2, 100), rgb(24, 24, 247));
  // The middle effects change by 6 per row from the nearer end: row 3 adds 18, row 8 of 10 adds
  // (10 - 8) x 6 = 12.
  EXPECT_EQ(text_background_row_colour(back, TEXTBACKFX_LIGHTER_MIDDLE, 3, 10), rgb(50, 50, 255));
  EXPECT_EQ(text_background_row_colour(back, TEXTBACKFX_LIGHTER_MIDDLE, 8, 10), rgb(44, 44, 255));
  EXPECT_EQ(text_background_row_colour(back, TEXTBACKFX_DARKER_MIDDLE, 8, 10), rgb(20, 20, 243));
  const COLORREF grey = rgb(100, 100, 100);
  // Steps of 12 towards both ends, but not mirrored: the top counts 5 - row, so row 0 gets 60, the
  // bottom row - 25, so row 29 gets 48.
  const struct { int row, darkened; } bar[] = {{0, 60}, {4, 12}, {5, 0}, {25, 0}, {26, 12}, {29, 48}};
  for (const auto& c : bar)
    EXPECT_EQ(text_background_row_colour(grey, TEXTBACKFX_BAR, c.row, 30), img_color_darken(grey, c.darkened))
        << "row " << c.row;
}

TEST(TextBackground, TransparencyPatterns) {
  text_style style;
  Crgbimage p(6, 4);
  const auto count_green = [&] {
    int n = 0;
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) n += at(p, x, y) == GREEN;
    return n;
  };
  style.transparency = TEXTALPHA_OPAQUE;
  text_fill_background(p, style);
  EXPECT_EQ(count_green(), 0);
  EXPECT_EQ(at(p, 5, 3), style.back_colour);
  // The picture has 24 pixels, so the shares come out whole: 6, 12, 18 and 24. Single pixels are
  // checked as well, since a count alone would accept a different arrangement.
  style.transparency = TEXTALPHA_QUARTER;
  text_fill_background(p, style);
  EXPECT_EQ(count_green(), 6);
  EXPECT_EQ(at(p, 2, 2), GREEN);
  EXPECT_EQ(at(p, 1, 2), style.back_colour);
  style.transparency = TEXTALPHA_HALF;
  text_fill_background(p, style);
  EXPECT_EQ(at(p, 0, 0), GREEN);
  EXPECT_EQ(at(p, 1, 0), style.back_colour);
  EXPECT_EQ(at(p, 0, 1), style.back_colour);
  EXPECT_EQ(count_green(), 12);
  style.transparency = TEXTALPHA_THREE_QUARTERS;
  text_fill_background(p, style);
  EXPECT_EQ(count_green(), 18);
  EXPECT_EQ(at(p, 1, 0), style.back_colour);
  EXPECT_EQ(at(p, 1, 1), GREEN);
  style.transparency = TEXTALPHA_CLEAR;
  text_fill_background(p, style);
  EXPECT_EQ(count_green(), 24);
  // Rows take the effect's colour under the pattern.
  style.transparency = TEXTALPHA_OPAQUE;
  style.back_effect = TEXTBACKFX_LIGHTER_DOWN;
  text_fill_background(p, style);
  EXPECT_EQ(at(p, 3, 2), text_background_row_colour(style.back_colour, TEXTBACKFX_LIGHTER_DOWN, 2, 4));
}

// A cell with background, one pixel of the exact text colour and one edge
// pixel in between, in rows 10 and 11.
Crgbimage sample_cell(const text_style& style) {
  Crgbimage cell(12, 24);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 12; ++x) {
      BYTE* q = cell.pixel(x, y);
      const COLORREF c = (y == 10 && x == 3)   ? style.text_colour
                         : (y == 11 && x == 3) ? rgb(128, 128, 90)
                                               : style.back_colour;
      q[0] = BYTE(c >> 16), q[1] = BYTE(c >> 8), q[2] = BYTE(c);
    }
  return cell;
}

TEST(TextBlend, BackgroundIsLeftOutAndTheTextEffectColoursExactPixels) {
  text_style style;
  style.text_effect = TEXTFX_LIGHTER_DOWN;
  style.transparency = TEXTALPHA_CLEAR;
  Crgbimage picture(30, 25);
  text_fill_background(picture, style);
  text_blend_glyph(picture, sample_cell(style), 4, 0, style);
  // Cell pixel (3, 10) lands at (7, 10). The text effect adds 80 there, where the background
  // effect of the same direction would add 40.
  EXPECT_EQ(at(picture, 7, 10), static_cast<COLORREF>(img_color_lighten(std::int32_t(style.text_colour), 80)));
  EXPECT_EQ(at(picture, 7, 11), rgb(128, 128, 90)) << "edge pixels keep their blended colour";
  EXPECT_EQ(at(picture, 8, 10), GREEN) << "the cell's background stays out";
  style.text_effect = TEXTFX_FLAT;
  text_blend_glyph(picture, sample_cell(style), 4, 0, style);
  EXPECT_EQ(at(picture, 7, 10), style.text_colour);
}

TEST(TextBlend, CellsAreClippedToThePicture) {
  text_style style;
  Crgbimage picture(8, 12, 0x123456);
  const Crgbimage cell = sample_cell(style);
  // The cell's two text pixels would land at (8, 12) and (8, 13), just past the 8 x 12 picture.
  text_blend_glyph(picture, cell, 5, 2, style);     // reaches past the right and bottom edges
  text_blend_glyph(picture, cell, -3, -10, style);  // starts above and left of it
  EXPECT_EQ(at(picture, 0, 0), style.text_colour) << "cell pixel (3, 10) at (0, 0)";
  EXPECT_EQ(at(picture, 0, 1), rgb(128, 128, 90));
  text_blend_glyph(picture, cell, 100, 100, style);  // wholly outside: nothing
}

}  // namespace
