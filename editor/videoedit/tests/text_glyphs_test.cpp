#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "effects/rgbimage_gdi.h"
#include "videoedit/text_glyphs.h"
#include "zarvtest/files.h"

namespace {

COLORREF at(const Crgbimage& p, int x, int y) {
  const BYTE* q = p.row(y) + 3 * x;
  return static_cast<COLORREF>(q[0]) << 16 | static_cast<COLORREF>(q[1]) << 8 | q[2];
}

LOGFONTA font_of(int height) {
  LOGFONTA f;
  f.lfHeight = height;
  std::strcpy(f.lfFaceName, "WenQuanYi Micro Hei");
  return f;
}

// The same character drawn by a second route: into a larger canvas at an
// offset with the whole string's drawing call, then cut out at the cell.
Crgbimage drawn_apart(const LOGFONTA& font, const std::string& ch, int w, int h, const text_style& style) {
  constexpr int off_x = 7, off_y = 5;
  const COLORREF b = style.back_colour;
  const Crgbimage canvas(w + 20, h + 20, (b & 0xFF) << 16 | (b & 0xFF00) | ((b >> 16) & 0xFF));
  HBITMAP bitmap = img_make_bitmap(canvas);
  HDC dc = CreateCompatibleDC(nullptr);
  HFONT hfont = CreateFontIndirectA(&font);
  HGDIOBJ old_bitmap = SelectObject(dc, reinterpret_cast<HGDIOBJ>(bitmap));
  HGDIOBJ old_font = SelectObject(dc, reinterpret_cast<HGDIOBJ>(hfont));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, style.text_colour);
  TextOutA(dc, off_x, off_y, ch.c_str(), -1);
  SelectObject(dc, old_font);
  SelectObject(dc, old_bitmap);
  auto drawn = img_from_bitmap(bitmap);
  DeleteObject(reinterpret_cast<HGDIOBJ>(hfont));
  DeleteDC(dc);
  DeleteObject(reinterpret_cast<HGDIOBJ>(bitmap));
  Crgbimage cell(w, h);
  for (int y = 0; y < h; ++y) std::memcpy(cell.row(y), drawn->row(y + off_y) + 3 * off_x, 3 * std::size_t(w));
  return cell;
}

// Checks every cell of the rendered line against its character drawn apart;
// returns the number of ink pixels seen.
int expect_cells_match(const std::string& text, const std::vector<std::string>& chars, const text_style& style) {
  const LOGFONTA font = font_of(style.font_size);
  const auto picture = text_render_picture(text, style, font);
  EXPECT_TRUE(picture);
  if (!picture) return 0;
  const text_layout layout = text_layout_line(text, style);
  EXPECT_EQ(picture->width, layout.width);
  EXPECT_EQ(picture->height, layout.height);
  EXPECT_EQ(layout.glyphs.size(), chars.size());
  Crgbimage band(layout.width, layout.height);
  text_fill_background(band, style);
  int ink = 0, wrong = 0;
  for (std::size_t g = 0; g < layout.glyphs.size() && g < chars.size(); ++g) {
    const text_glyph& cell = layout.glyphs[g];
    const Crgbimage apart = drawn_apart(font, chars[g], cell.width, cell.height, style);
    for (int r = 0; r < cell.height; ++r)
      for (int k = 0; k < cell.width; ++k) {
        const COLORREF c = at(apart, k, r);
        COLORREF want = at(band, cell.x + k, cell.y + r);
        if (c != style.back_colour) {
          ++ink;
          want = c == style.text_colour ? text_glyph_row_colour(c, style.text_effect, r, cell.height) : c;
        }
        wrong += at(*picture, cell.x + k, cell.y + r) != want;
      }
  }
  EXPECT_EQ(wrong, 0) << text;
  return ink;
}

TEST(TextGlyphs, LatinAndChineseCellsMatchTheirCharactersDrawnApart) {
  text_style style;
  style.transparency = TEXTALPHA_HALF;  // a checkerboard shows where the glyphs leave the band alone
  const int latin = expect_cells_match("Ab1", {"A", "b", "1"}, style);
  const int chinese = expect_cells_match("视频编辑", {"视", "频", "编", "辑"}, style);
  EXPECT_GT(latin, 30) << "the glyphs left ink";
  EXPECT_GT(chinese, 4 * 40);
}

TEST(TextGlyphs, EachStyleKeepsTheCellContract) {
  struct {
    int transparency, text_effect, back_effect, size;
  } styles[] = {
      {TEXTALPHA_OPAQUE, TEXTFX_LIGHTER_DOWN, TEXTBACKFX_BAR, 24},
      {TEXTALPHA_QUARTER, TEXTFX_DARKER_DOWN, TEXTBACKFX_LIGHTER_DOWN, 32},
      {TEXTALPHA_THREE_QUARTERS, TEXTFX_LIGHTER_MIDDLE, TEXTBACKFX_DARKER_MIDDLE, 16},
      {TEXTALPHA_CLEAR, TEXTFX_DARKER_MIDDLE, TEXTBACKFX_FLAT, 24},
  };
  for (const auto& s : styles) {
    text_style style;
    style.transparency = s.transparency;
    style.text_effect = s.text_effect;
    style.back_effect = s.back_effect;
    style.font_size = style.cell_width = s.size;
    style.text_colour = 0x2080FF;
    EXPECT_GT(expect_cells_match("Q中", {"Q", "中"}, style), 0) << s.transparency << "/" << s.text_effect;
  }
}

TEST(TextGlyphs, TheRenderedPictureIsKeptForALook) {
  text_style style;
  style.font_size = style.cell_width = 32;
  style.back_effect = TEXTBACKFX_BAR;
  style.text_effect = TEXTFX_LIGHTER_DOWN;
  const auto picture = text_render_picture("视频编辑 Video 2026", style, font_of(32));
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->height, 33);
  // Written as a 24-bit BMP beside the other artefacts.
  const std::string path = zarvtest::artefact_folder() + "text_overlay_picture.bmp";
  zarvtest::bytes file;
  const int stride = picture->stride, size = stride * picture->height;
  const auto put32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) file.push_back(std::uint8_t(v >> (8 * i)));
  };
  file = {'B', 'M'};
  put32(54 + size), put32(0), put32(54), put32(40), put32(picture->width), put32(std::uint32_t(-picture->height));
  put32(1 | 24 << 16), put32(0), put32(size), put32(2835), put32(2835), put32(0), put32(0);
  file.insert(file.end(), picture->data.begin(), picture->data.end());
  zarvtest::write_file(path, file);
  EXPECT_EQ(zarvtest::read_file(path).size(), file.size());
}

}  // namespace
