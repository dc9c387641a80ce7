#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "effects/rgbimage_gdi.h"
#include "platform/gbk.h"
#include "project/record_layout.h"
#include "videoedit/text_glyphs.h"
#include "videoedit/text_overlay_values.h"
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

constexpr int off_x = 7, off_y = 5;

// The same character drawn by a second route: into a larger canvas at an
// offset with the whole string's drawing call.
std::unique_ptr<Crgbimage> drawn_on_canvas(const LOGFONTA& font, const std::string& ch, int w, int h,
                                           const text_style& style) {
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
  return drawn;
}

// That drawing cut out at the cell.
Crgbimage drawn_apart(const LOGFONTA& font, const std::string& ch, int w, int h, const text_style& style) {
  const auto drawn = drawn_on_canvas(font, ch, w, h, style);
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
  const text_layout layout = text_layout_in_font(text, style, font);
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

// Lays out and checks each glyph of text: drawn apart without a cell, its
// whole ink lands inside its own advance, and the cells follow each other.
void expect_glyphs_inside_their_advances(const std::string& text, const text_style& style, const LOGFONTA& font) {
  const text_layout layout = text_layout_in_font(text, style, font);
  int x = layout.glyphs.empty() ? 0 : layout.glyphs[0].x;
  for (const text_glyph& g : layout.glyphs) {
    const std::string ch = text.substr(std::size_t(g.offset), std::size_t(g.bytes));
    EXPECT_EQ(g.x, x) << ch << ": cells follow each other with the spacing";
    x += g.width + style.letter_spacing;
    const auto canvas = drawn_on_canvas(font, ch, g.width, g.height, style);
    ASSERT_TRUE(canvas);
    int outside = 0, inside = 0;
    for (int r = 0; r < canvas->height; ++r)
      for (int k = 0; k < canvas->width; ++k) {
        if (at(*canvas, k, r) == style.back_colour) continue;
        const bool in = k >= off_x && k < off_x + g.width && r >= off_y && r < off_y + g.height;
        (in ? inside : outside) += 1;
      }
    EXPECT_EQ(outside, 0) << "\"" << ch << "\" spills out of its " << g.width << "-pixel advance";
    if (ch != " ") EXPECT_GT(inside, 0) << ch;
  }
  EXPECT_EQ(layout.width, x) << "the picture ends one spacing after the last glyph";
}

// Latin capitals are wider than half a cell: each cell is its character's
// advance, so no glyph is cut.
TEST(TextGlyphs, EveryGlyphLiesInsideItsOwnAdvance) {
  text_style style;
  expect_glyphs_inside_their_advances("HELLO WORLD 视频 Wim", style, font_of(style.font_size));
  style.font_size = style.cell_width = 40;
  expect_glyphs_inside_their_advances("MW视频@%", style, font_of(style.font_size));
  // The capitals that were cut at half a cell are drawn whole.
  EXPECT_GT(expect_cells_match("WOM", {"W", "O", "M"}, style), 0);
}

// A text overlay of Chinese and Latin text as the project file stores it:
// its text and face in GBK, read back to the same text, which renders to the
// same picture with every glyph inside its advance.
TEST(TextGlyphs, AStoredTextRecordIsGbkAndRendersAgainWhole) {
  text_style style;
  textover_values v;
  v.text = "视频编辑 HELLO WORLD";
  v.font_face = "WenQuanYi Micro Hei";
  v.w = 200, v.h = 30, v.end_frame = 10, v.source_width = 320, v.source_height = 240;
  const LOGFONTA font = font_of(style.font_size);
  const auto picture = text_render_picture(v.text, style, font);
  ASSERT_TRUE(picture);
  const veffect_rec e =
      textover_record(v, picture->width, picture->height, picture->data.data(), static_cast<int>(picture->data.size()));
  std::uint8_t stored[VEFFECT_REC_SIZE] = {};
  veffect_rec_store(e, stored);
  const std::string gbk_text = gbk::from_utf8(v.text).value();
  ASSERT_EQ(gbk_text.size(), 4 * 2 + 12u);
  EXPECT_EQ(std::memcmp(stored + 100, gbk_text.data(), gbk_text.size()), 0) << "the text at 100 in GBK";
  EXPECT_EQ(stored[100 + gbk_text.size()], 0);
  EXPECT_EQ(std::memcmp(stored + 4, v.font_face.c_str(), v.font_face.size() + 1), 0);

  veffect_rec back{};
  ASSERT_TRUE(veffect_rec_load(stored, back));
  const textover_values read = textover_values_of(back, 320, 240);
  EXPECT_EQ(read.text, v.text);
  EXPECT_EQ(read.font_face, v.font_face);
  const auto again = text_render_picture(read.text, style, font);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->data, picture->data);
  expect_glyphs_inside_their_advances(read.text, style, font);

  // A record an older version wrote with the text in UTF-8 reads back the same.
  std::memset(stored + 100, 0, 512);
  std::memcpy(stored + 100, v.text.data(), v.text.size());
  ASSERT_TRUE(veffect_rec_load(stored, back));
  EXPECT_EQ(textover_values_of(back, 320, 240).text, v.text);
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
  const auto picture = text_render_picture("视频编辑 HELLO WORLD 2026", style, font_of(32));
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
