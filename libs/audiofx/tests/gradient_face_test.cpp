// The gradient button's faces and the 8-bit palette bitmap under them: the
// palette from shadow to face to highlight, blending, the noisy bevel
// pattern, sizes that would divide by zero, and drawing through a section.
#include "gradient_face.h"
#include "index_dib.h"

#include <gtest/gtest.h>

namespace {

constexpr face_colours SYSTEM{RGB(128, 128, 128), RGB(212, 208, 200), RGB(255, 255, 255)};

COLORREF colour_of(const Cindexdib& dib, int index) {
  const RGBQUAD q = dib.palette_entry(index);
  return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
}

TEST(IndexDib, RowsAreStoredBottomUpInWholeWords) {
  Cindexdib dib;
  ASSERT_NE(dib.create(5, 3, 8), nullptr);
  EXPECT_EQ(dib.line_width(), 8);
  EXPECT_EQ(dib.palette_entries(), 256);
  EXPECT_EQ(dib.size(), 40u + 256 * 4 + 8 * 3);
  dib.set_pixel(1, 0, 77);  // the top row is stored last
  EXPECT_EQ(dib.bits()[2 * 8 + 1], 77);
  EXPECT_EQ(dib.pixel(1, 0), 77);
  dib.set_pixel(9, 0, 1);  // outside: nothing
  dib.set_pixel(-1, 2, 1);
  dib.set_palette_entry(255, 1, 2, 3);
  EXPECT_EQ(colour_of(dib, 255), RGB(1, 2, 3));
  Cindexdib four;
  ASSERT_NE(four.create(3, 1, 4), nullptr);
  EXPECT_EQ(four.palette_entries(), 16);
  four.set_pixel(1, 0, 9);
  EXPECT_EQ(four.pixel(1, 0), 9);
  EXPECT_EQ(four.pixel(0, 0), 0);
  Cindexdib none;
  EXPECT_EQ(none.create(0, 10, 8), nullptr);
  EXPECT_TRUE(none.empty());
}

TEST(IndexDib, BlendingAboveAHundredPercentReplacesEveryEntry) {
  Cindexdib dib;
  dib.create(2, 2, 8);
  fill_face_palette(dib, SYSTEM);
  dib.blend_palette(RGB(10, 20, 30), 150);
  for (int i : {0, 77, 255}) EXPECT_EQ(colour_of(dib, i), RGB(10, 20, 30)) << i;
  Cindexdib half;
  half.create(2, 2, 8);
  fill_face_palette(half, SYSTEM);
  half.blend_palette(RGB(0, 0, 0), 50);
  EXPECT_EQ(colour_of(half, 255), RGB(127, 127, 127));
}

TEST(GradientFace, ThePaletteRunsFromShadowThroughFaceToHighlight) {
  Cindexdib dib;
  dib.create(4, 4, 8);
  fill_face_palette(dib, SYSTEM);
  EXPECT_EQ(colour_of(dib, 0), SYSTEM.shadow);
  EXPECT_EQ(colour_of(dib, 128), SYSTEM.face);
  EXPECT_EQ(colour_of(dib, 255), SYSTEM.highlight);
  EXPECT_EQ(colour_of(dib, 64), RGB(170, 168, 164));
}

TEST(GradientFace, TheBevelIsLightAboveDarkBelowAndBandedAtTheEdges) {
  Cindexdib dib;
  dib.create(60, 20, 8);
  fill_bevel_pattern(dib, 0, [] { return 0; });  // no noise
  // Top rows light, bottom rows dark, the middle flat.
  EXPECT_GT(dib.pixel(30, 0), 200);
  EXPECT_LT(dib.pixel(30, 19), 60);
  EXPECT_EQ(dib.pixel(30, 10), dib.pixel(31, 10));
  // In the middle row the bands are ten pixels wide (60 / 6): light at the
  // left edge, dark at the right.
  EXPECT_EQ(dib.pixel(0, 10), 255);
  EXPECT_EQ(dib.pixel(59, 10), BYTE((60 - 59) * 128 / 10));
}

TEST(GradientFace, WithoutGranularityTheNoiseIsZeroButForItsLargestDraw) {
  Cindexdib flat, topmost;
  flat.create(12, 6, 8);
  topmost.create(12, 6, 8);
  fill_bevel_pattern(flat, 0, [] { return 32766; });
  fill_bevel_pattern(topmost, 0, [] { return 0; });
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 12; ++x) ASSERT_EQ(flat.pixel(x, y), topmost.pixel(x, y)) << x << "," << y;
  Cindexdib raised;
  raised.create(12, 6, 8);
  fill_bevel_pattern(raised, 0, [] { return 32767; });
  EXPECT_EQ(raised.pixel(6, 3), BYTE(topmost.pixel(6, 3) + 2));  // one more in each pass
}

TEST(GradientFace, TinyButtonsStillGetFaces) {
  for (auto [w, h] : {std::pair{1, 1}, std::pair{5, 1}, std::pair{3, 7}, std::pair{200, 2}}) {
    Cindexdib normal, lighter;
    int draws = 0;
    build_gradient_faces(normal, lighter, w, h, {FACE_PATTERN_BEVEL, 30, 60, 20, 0xC49B05}, SYSTEM,
                         [&draws] { return (draws++ * 7919) % 32768; });
    ASSERT_FALSE(normal.empty()) << w << "x" << h;
    EXPECT_EQ(lighter.width(), w);
    EXPECT_EQ(draws, 2 * w * h);
  }
}

TEST(GradientFace, TheLighterFaceIsTheNormalOneInALighterPalette) {
  Cindexdib normal, lighter;
  build_gradient_faces(normal, lighter, 40, 16, {FACE_PATTERN_BEVEL, 30, 60, 20, 0xC49B05}, SYSTEM,
                       [] { return 1234; });
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(lighter.pixel(x, y), normal.pixel(x, y));
  for (int i : {0, 128, 255}) {
    const COLORREF n = colour_of(normal, i), l = colour_of(lighter, i);
    EXPECT_GE(GetRValue(l), GetRValue(n)) << i;
    EXPECT_GE(GetGValue(l), GetGValue(n)) << i;
  }
  // The normal face's palette leans a fifth of the way to the button's colour.
  EXPECT_EQ(colour_of(normal, 128),
            RGB((212 * 80 + 5 * 20) / 100, (208 * 80 + 0x9B * 20) / 100, (200 * 80 + 0xC4 * 20) / 100));
}

TEST(GradientFace, AFaceIsDrawnInItsPaletteColours) {
  Cindexdib dib;
  dib.create(8, 8, 8);
  fill_face_palette(dib, SYSTEM);
  dib.clear(128);
  dib.set_pixel(2, 1, 255);
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP target = CreateCompatibleBitmap(screen, 20, 20);
  HGDIOBJ old = SelectObject(memory, reinterpret_cast<HGDIOBJ>(target));
  dib.draw(memory, 3, 4);
  dib.draw(memory, 3, 4);  // the second draw reuses the section
  EXPECT_EQ(GetPixel(memory, 3 + 2, 4 + 1), SYSTEM.highlight);
  EXPECT_EQ(GetPixel(memory, 3 + 5, 4 + 5), SYSTEM.face);
  SelectObject(memory, old);
  DeleteObject(reinterpret_cast<HGDIOBJ>(target));
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  Cindexdib empty;
  empty.draw(nullptr, 0, 0);  // nothing to draw, nothing done
}

}  // namespace
