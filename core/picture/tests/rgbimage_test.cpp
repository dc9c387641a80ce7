/*
 * Checks the in-place picture operations on pictures of a few pixels, small enough to work out
 * each expected position by hand. A test usually fills a picture with the gradient, keeps an
 * unchanged copy, runs one operation and compares pixels of the result with positions in the copy.
 * The drawing tests start from a black picture instead and collect the pixels that were lit. Whole
 * data buffers are compared where an operation must change nothing, so row padding counts there
 * too.
 */
#include "picture/rgbimage.h"

#include <gtest/gtest.h>

#include "picture_test_support.h"

using test_support::gradient;
using test_support::px;

TEST(Rgbimage, StrideAndFill) {
  EXPECT_EQ(Crgbimage(5, 3).stride, 16);
  EXPECT_EQ(Crgbimage(4, 3).stride, 12);
  Crgbimage green(5, 3, TRANSPARENT_GREEN);
  EXPECT_TRUE(is_transparent_green(green.pixel(4, 2)));
  // Five pixels take bytes 0 to 14 of the 16-byte row, so byte 15 is the only padding byte.
  EXPECT_EQ(green.row(0)[15], 0) << "padding stays 0";
  Crgbimage black(5, 3);
  for (BYTE b : black.data) EXPECT_EQ(b, 0);
}

TEST(Rgbimage, AssignmentKeepsIdentityAndCopies) {
  Crgbimage a = gradient(3, 2);
  Crgbimage b(7, 7);
  Crgbimage* keep = &b;
  b = a;
  EXPECT_EQ(keep->width, 3);
  EXPECT_EQ(keep->stride, 12);
  EXPECT_EQ(px(b, 2, 1), px(a, 2, 1));
  // Self-assignment must not lose the pixels before they are copied.
  b = b;
  EXPECT_EQ(px(b, 2, 1), px(a, 2, 1));
}

TEST(Rgbimage, RotateQuarterTurns) {
  const Crgbimage src = gradient(3, 2);
  Crgbimage p = src;
  img_rotate(p, 90);
  ASSERT_EQ(p.width, 2);
  ASSERT_EQ(p.height, 3);
  EXPECT_EQ(px(p, 0, 0), px(src, 2, 0)) << "top-left is the old top-right";
  // A quarter turn counter-clockwise: pixel (1, 2) of the result comes from (0, 1) of the source.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 2; ++x) EXPECT_EQ(px(p, x, y), px(src, 2 - y, x));
  Crgbimage q = src;
  img_rotate(q, 270);
  // The opposite turn: the new top-left is the old bottom-left, (0, 1).
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 2; ++x) EXPECT_EQ(px(q, x, y), px(src, y, 1 - x));
  Crgbimage h = src;
  img_rotate(h, 180);
  EXPECT_EQ(px(h, 0, 0), px(src, 2, 1));
  Crgbimage same = src;
  img_rotate(same, 360);
  EXPECT_EQ(same.data, src.data);
}

TEST(Rgbimage, Rotate45) {
  Crgbimage p(100, 100, 0x123456);
  img_rotate(p, 45);
  // The diagonal of 100 x 100 is 141.4, truncated to 141. The turned square touches the middle of
  // each side, which leaves the four corners to the fill colour.
  ASSERT_EQ(p.width, 141);
  ASSERT_EQ(p.height, 141);
  EXPECT_EQ(px(p, 0, 0), TRANSPARENT_GREEN);
  EXPECT_EQ(px(p, 140, 0), TRANSPARENT_GREEN);
  EXPECT_EQ(px(p, 0, 140), TRANSPARENT_GREEN);
  EXPECT_EQ(px(p, 140, 140), TRANSPARENT_GREEN);
  EXPECT_EQ(px(p, 70, 70), 0x123456u);
  EXPECT_EQ(px(p, 70, 5), 0x123456u) << "near the top corner";
}

TEST(Rgbimage, RotateSmallPicturesNearRightAnglesStaysInside) {
  for (int deg : {1, 89, 91, 179, 181, 269, 271, 359})
    for (int w = 1; w <= 3; ++w)
      for (int h = 1; h <= 3; ++h) {
        Crgbimage p = gradient(w, h);
        img_rotate(p, deg);
        EXPECT_EQ(p.data.size(), static_cast<std::size_t>(p.stride) * p.height);
      }
}

TEST(Rgbimage, ResizeNearestNeighbour) {
  const Crgbimage src = gradient(4, 2);
  Crgbimage down = src;
  img_resize(down, 2, 2);
  EXPECT_EQ(px(down, 0, 0), px(src, 0, 0));
  // Column 1 of 2 reads source column 1 * 4 / 2 = 2; enlarging 2 to 4 reads columns 0, 0, 1, 1.
  EXPECT_EQ(px(down, 1, 0), px(src, 2, 0));
  Crgbimage up = gradient(2, 1);
  const Crgbimage small = up;
  img_resize(up, 4, 1);
  EXPECT_EQ(px(up, 0, 0), px(small, 0, 0));
  EXPECT_EQ(px(up, 1, 0), px(small, 0, 0));
  EXPECT_EQ(px(up, 2, 0), px(small, 1, 0));
  EXPECT_EQ(px(up, 3, 0), px(small, 1, 0));
  Crgbimage empty = src;
  img_resize(empty, 0, 5);
  EXPECT_EQ(empty.width, 0);
  EXPECT_TRUE(empty.data.empty());
}

TEST(Rgbimage, Flip) {
  const Crgbimage src = gradient(3, 3);
  Crgbimage rows = src;
  img_flip(rows, 2);
  EXPECT_EQ(px(rows, 1, 0), px(src, 1, 2));
  // With an odd height the middle row stays where it is.
  EXPECT_EQ(px(rows, 1, 1), px(src, 1, 1));
  Crgbimage cols = src;
  img_flip(cols, 1);
  EXPECT_EQ(px(cols, 0, 1), px(src, 2, 1));
  Crgbimage both = src;
  img_flip(both, 3);
  EXPECT_EQ(px(both, 0, 0), px(src, 2, 2));
  Crgbimage one = gradient(1, 3);
  const Crgbimage before = one;
  img_flip(one, 1);
  EXPECT_EQ(one.data, before.data);
}

TEST(Rgbimage, BlitClipsAndAdvancesTheRectangle) {
  const Crgbimage src = gradient(4, 4);
  Crgbimage dst(3, 3);
  RECT r{0, 0, 4, 4};
  // The offset cuts one column and two rows off the source, and the caller's rectangle moves by
  // the same amounts.
  img_blit(dst, -1, -2, src, r);
  EXPECT_EQ(r.left, 1);
  EXPECT_EQ(r.top, 2);
  EXPECT_EQ(px(dst, 0, 0), px(src, 1, 2));
  EXPECT_EQ(px(dst, 2, 1), px(src, 3, 3));
  EXPECT_EQ(px(dst, 0, 2), 0u) << "only two source rows were left";
  Crgbimage untouched(3, 3);
  // A rectangle reaching past the source, here right 5 for width 4, copies nothing at all; it is
  // not clipped.
  RECT outside{0, 0, 5, 4};
  img_blit(untouched, 0, 0, src, outside);
  for (BYTE b : untouched.data) EXPECT_EQ(b, 0);
}

TEST(Rgbimage, ColourHelpers) {
  // Only the low byte of the amount, 0x20, counts. Each channel saturates by itself: 0xF0 + 0x20
  // stops at 0xFF without carrying into its neighbour.
  EXPECT_EQ(img_color_lighten(0x10F080, 0x120), 0x30FFA0);
  EXPECT_EQ(img_color_darken(0x10F080, 0x20), 0x00D060);
  EXPECT_EQ(img_color_invert(0xFF102030), 0xEFDFCF);
}

// Every pixel of the picture that is not black, as (x, y) pairs.
static std::vector<std::pair<int, int>> lit(const Crgbimage& p) {
  std::vector<std::pair<int, int>> out;
  // The scan order sorts the pairs by y, then x, whatever order they were drawn in, so expected
  // lists must be written that way.
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      if (px(p, x, y)) out.emplace_back(x, y);
  return out;
}

TEST(Rgbimage, DrawingUsesColorrefByteOrder) {
  Crgbimage p(2, 1);
  // RGB() puts red in the low byte, while the picture stores blue first.
  img_set_pixel(p, RGB(0x11, 0x22, 0x33), 0, 0);
  EXPECT_EQ(p.row(0)[0], 0x33);
  EXPECT_EQ(p.row(0)[1], 0x22);
  EXPECT_EQ(p.row(0)[2], 0x11);
}

TEST(Rgbimage, LinePixels) {
  Crgbimage p(6, 4);
  img_draw_line(p, 0xFFFFFF, 0, 0, 4, 2);
  // The exact heights are 0, 0.5, 1, 1.5, 2; halves round up.
  const std::vector<std::pair<int, int>> want{{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}};
  EXPECT_EQ(lit(p), want);
  Crgbimage back(6, 4);
  img_draw_line(back, 0xFFFFFF, 4, 2, 0, 0);
  EXPECT_EQ(lit(back), want) << "walked from the smaller end";
  Crgbimage clipped(3, 3);
  img_draw_line(clipped, 0xFFFFFF, -5, 1, 10, 1);
  EXPECT_EQ(lit(clipped).size(), 3u);
}

TEST(Rgbimage, RectanglesClipToThePicture) {
  Crgbimage p(5, 5);
  img_draw_rect(p, 0xFFFFFF, 1, 1, 9, 3);
  // Top and bottom rows from x = 1 to 4, the left edge, no right edge.
  const std::vector<std::pair<int, int>> want{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {1, 2}, {1, 3}, {2, 3}, {3, 3}, {4, 3}};
  EXPECT_EQ(lit(p), want);
  Crgbimage f(5, 5);
  // Right and bottom are inclusive: 3 columns by 2 rows.
  img_fill_rect(f, 0xFFFFFF, 0, 0, 2, 1);
  EXPECT_EQ(lit(f).size(), 6u);
  Crgbimage none(5, 5);
  img_fill_rect(none, 0xFFFFFF, 6, 6, 9, 9);
  img_draw_rect(none, 0xFFFFFF, -9, -9, -1, -1);
  EXPECT_TRUE(lit(none).empty());
}

TEST(Rgbimage, Ellipses) {
  Crgbimage p(11, 11);
  img_draw_ellipse(p, 0xFFFFFF, 0, 0, 10, 10);
  EXPECT_NE(px(p, 5, 0), 0u) << "first points (cx, cy +- b)";
  EXPECT_NE(px(p, 5, 10), 0u);
  EXPECT_NE(px(p, 0, 5), 0u);
  EXPECT_NE(px(p, 10, 5), 0u);
  EXPECT_EQ(px(p, 5, 5), 0u);
  Crgbimage f(11, 11);
  img_fill_ellipse(f, 0xFFFFFF, 0, 0, 10, 10);
  EXPECT_NE(px(f, 5, 5), 0u);
  EXPECT_EQ(px(f, 0, 0), 0u);
  for (const auto& [x, y] : lit(p)) EXPECT_NE(px(f, x, y), 0u) << "the fill covers the outline";
  Crgbimage edge(4, 4);
  img_fill_ellipse(edge, 0xFFFFFF, -20, -20, 30, 30);  // clipped, no overrun
  EXPECT_EQ(lit(edge).size(), 16u);
}

TEST(Rgbimage, BitmapInfoAndExport) {
  Crgbimage p = gradient(5, 3);
  BITMAPINFOHEADER h;
  img_bitmap_info(p, &h);
  EXPECT_EQ(h.biSize, 40u);
  EXPECT_EQ(h.biHeight, -3);
  EXPECT_EQ(h.biBitCount, 24);
  EXPECT_EQ(h.biSizeImage, 48u);
  const Crgbimage before = p;
  std::vector<BYTE> out(48);
  // One byte too few must fail before the picture is touched. This has to run before the
  // successful export, which reverses the rows of p itself.
  EXPECT_EQ(img_export_bits(p, out.data(), 47), -1);
  EXPECT_EQ(p.data, before.data);
  EXPECT_EQ(img_export_bits(p, out.data(), 48), 48);
  EXPECT_EQ(px(p, 0, 0), px(before, 0, 2)) << "left bottom-up";
  EXPECT_EQ(out[0], before.row(2)[0]);
}
