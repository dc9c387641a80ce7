/*
 * Converts small pictures to GDI bitmaps and back, whole and in part, stretches one onto a memory
 * DC, and compares the pixels with the source. gradient and set_px supply known pixels, px reads
 * them back. The tests own their GDI handles and free them themselves.
 */
#include "effects/rgbimage_gdi.h"

#include "picture_test_support.h"

#include <gtest/gtest.h>

using test_support::gradient;
using test_support::px;

TEST(RgbimageGdi, BitmapRoundTrip) {
  const Crgbimage src = gradient(7, 5);
  HBITMAP bitmap = img_make_bitmap(src);
  ASSERT_NE(bitmap, nullptr);
  std::unique_ptr<Crgbimage> back = img_from_bitmap(bitmap);
  DeleteObject(reinterpret_cast<HGDIOBJ>(bitmap));
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->width, 7);
  ASSERT_EQ(back->height, 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) EXPECT_EQ(px(*back, x, y), px(src, x, y)) << x << "," << y;
}

TEST(RgbimageGdi, PartOfAPicture) {
  const Crgbimage src = gradient(7, 5);
  // right and bottom are exclusive: 6 - 2 = 4 columns and 4 - 1 = 3 rows, so pixel (3, 2) of the
  // part is (5, 3) of the source.
  const RECT part{2, 1, 6, 4};
  HBITMAP bitmap = img_make_bitmap(src, &part);
  ASSERT_NE(bitmap, nullptr);
  std::unique_ptr<Crgbimage> back = img_from_bitmap(bitmap);
  DeleteObject(reinterpret_cast<HGDIOBJ>(bitmap));
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->width, 4);
  ASSERT_EQ(back->height, 3);
  EXPECT_EQ(px(*back, 0, 0), px(src, 2, 1));
  EXPECT_EQ(px(*back, 3, 2), px(src, 5, 3));
  EXPECT_EQ(img_from_bitmap(nullptr), nullptr);
}

TEST(RgbimageGdi, StretchAndGrab) {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP canvas = CreateCompatibleBitmap(dc, 20, 10);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(canvas));
  Crgbimage src(2, 1);
  test_support::set_px(src, 0, 0, 0xFF0000);
  test_support::set_px(src, 1, 0, 0x0000FF);
  img_draw_stretch(dc, RECT{0, 0, 20, 10}, src);
  EXPECT_EQ(GetPixel(dc, 3, 5), RGB(0xFF, 0, 0));
  EXPECT_EQ(GetPixel(dc, 15, 9), RGB(0, 0, 0xFF));
  // Each source pixel covers 10 columns, so the grab gets red columns 8 and 9 and blue columns 10
  // and 11.
  std::unique_ptr<Crgbimage> grabbed = img_grab_dc(dc, RECT{8, 2, 12, 4});
  ASSERT_NE(grabbed, nullptr);
  EXPECT_EQ(grabbed->width, 4);
  EXPECT_EQ(px(*grabbed, 0, 0), 0xFF0000u);
  EXPECT_EQ(px(*grabbed, 3, 1), 0x0000FFu);
  // GDI does not delete a bitmap still selected into a DC, so the old object goes back first.
  SelectObject(dc, old);
  DeleteObject(reinterpret_cast<HGDIOBJ>(canvas));
  DeleteDC(dc);
}
