/*
 * Follows a bitmap from hand-made bytes to drawn pixels. put32 and packed_dib lay out a packed DIB
 * in memory, and bmp_file_from_resource puts a file header before it so that bmp_decode can read
 * it. The later tests register such bytes as an RT_BITMAP resource and load them into a
 * Cskinbitmap. Most share the picture from small_24, whose six pixels are known, and those that
 * load it register it first themselves, so they don't depend on the order of tests.
 */
#include "controls/bmp_file.h"
#include "controls/picture_bitmap.h"
#include "controls/resources.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Writes v low byte first, as bitmap headers store it. It overwrites in place and doesn't grow the
// vector, so b must already hold at + 4 bytes.
void put32(std::vector<BYTE>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = BYTE(v >> (8 * i));
}

// A packed DIB: header, `colours` palette entries, pixel rows as given (bottom-up).
std::vector<BYTE> packed_dib(int w, int h, int bits, std::vector<COLORREF> palette, std::vector<BYTE> pixels,
                             std::uint32_t colours_used = 0) {
  // The new bytes are zero, so header fields not set below, such as the compression at offset 16,
  // stay 0, which means uncompressed.
  std::vector<BYTE> d(40 + palette.size() * 4);
  put32(d, 0, 40);
  put32(d, 4, std::uint32_t(w));
  put32(d, 8, std::uint32_t(h));
  d[12] = 1;
  d[14] = BYTE(bits);
  // By the bitmap format, 0 here means the full palette of the depth, so a shorter palette needs
  // its count passed in.
  put32(d, 32, colours_used);
  for (std::size_t i = 0; i < palette.size(); ++i) {
    // Palette entries are stored blue, green, red and a spare zero, the reverse of the channel
    // order in a COLORREF.
    d[40 + 4 * i] = GetBValue(palette[i]);
    d[41 + 4 * i] = GetGValue(palette[i]);
    d[42 + 4 * i] = GetRValue(palette[i]);
  }
  d.insert(d.end(), pixels.begin(), pixels.end());
  return d;
}

// 3 x 2, 24-bit: bottom row red green blue, top row white, black, key grey.
std::vector<BYTE> small_24() {
  // Pixels are blue first too, so 0, 0, 255 is red. A row of 3 pixels takes 9 bytes and gets 3
  // more to reach a multiple of four.
  return packed_dib(3, 2, 24, {}, {0,   0,   255, 0, 255, 0, 255, 0, 0, 0, 0, 0,  // bottom row, padded to 12 bytes
                                   255, 255, 255, 0, 0,   0, 9,   9, 9, 0, 0, 0});
}

constexpr UINT TEST_ID = 7001;

}  // namespace

TEST(BmpFile, ResourceGetsAFileHeaderPointingPastThePalette) {
  auto file = bmp_file_from_resource(packed_dib(2, 1, 8, {RGB(1, 2, 3), RGB(4, 5, 6)}, {1, 0, 0, 0}, 2));
  ASSERT_EQ(file.size(), 14u + 40 + 8 + 4);
  EXPECT_EQ(file[0], 'B');
  EXPECT_EQ(file[1], 'M');
  EXPECT_EQ(file[2] | (file[3] << 8), int(file.size()));
  EXPECT_EQ(file[10], 14 + 40 + 8);  // two colours used, not 256
  auto picture = bmp_decode(file.data(), file.size());
  ASSERT_TRUE(picture);
  // The row holds index 1 and then 0, so the second palette colour comes first. The two padding
  // bytes yield no pixels.
  EXPECT_EQ(picture->pixels, (std::vector<COLORREF>{RGB(4, 5, 6), RGB(1, 2, 3)}));
  // One byte short of the 40-byte header gives an empty vector.
  EXPECT_TRUE(bmp_file_from_resource(std::vector<BYTE>(39)).empty());
}

TEST(BmpFile, DecodesRowsBottomUp) {
  auto file = bmp_file_from_resource(small_24());
  auto p = bmp_decode(file.data(), file.size());
  ASSERT_TRUE(p);
  EXPECT_EQ(p->width, 3);
  EXPECT_EQ(p->height, 2);
  // The decoded pixels start with the top row, although the file stores the bottom row first.
  EXPECT_EQ(p->pixels, (std::vector<COLORREF>{RGB(255, 255, 255), RGB(0, 0, 0), RGB(9, 9, 9), RGB(255, 0, 0),
                                              RGB(0, 255, 0), RGB(0, 0, 255)}));
}

TEST(BmpFile, RefusesDamagedFiles) {
  const auto good = bmp_file_from_resource(small_24());
  // Applies one change to a fresh copy of the good file and returns true if the decoder refuses
  // it, so the cases can't affect each other. Header offsets are written as 14 + n because the DIB
  // follows the 14-byte file header.
  auto damaged = [&](auto change) {
    auto f = good;
    change(f);
    return !bmp_decode(f.data(), f.size());
  };
  EXPECT_TRUE(damaged([](auto& f) { f.resize(f.size() - 1); }));         // pixels cut short
  EXPECT_TRUE(damaged([](auto& f) { f[0] = 'X'; }));                     // not a bitmap file
  EXPECT_TRUE(damaged([](auto& f) { put32(f, 14 + 4, 0); }));            // no width
  EXPECT_TRUE(damaged([](auto& f) { put32(f, 14 + 4, 0x7FFFFFFF); }));   // absurd width
  // 0x80000000 is the lowest 32-bit signed value and has no positive counterpart. A negative
  // height means rows stored top-down, so reading it calls for negation.
  EXPECT_TRUE(damaged([](auto& f) { put32(f, 14 + 8, 0x80000000u); }));  // height that cannot be negated
  EXPECT_TRUE(damaged([](auto& f) { f[14 + 14] = 7; }));                 // no such depth
  EXPECT_TRUE(damaged([](auto& f) { put32(f, 14 + 16, 1); }));           // run-length compressed
  EXPECT_TRUE(damaged([](auto& f) { put32(f, 10, 0xFFFFFFF0u); }));      // pixels beyond the end
  EXPECT_TRUE(damaged([](auto& f) { put32(f, 14, 0x7FFFFFFF); }));       // header beyond the end
  // The header claims 300 colours while one palette entry is given, and this must still decode.
  auto eight = bmp_file_from_resource(packed_dib(1, 1, 8, {RGB(1, 1, 1)}, {0, 0, 0, 0}, 300));
  EXPECT_FALSE(bmp_decode(eight.data(), eight.size()));  // more colours than 8 bits index
  EXPECT_FALSE(bmp_decode(nullptr, 0));
}

TEST(PictureBitmap, LoadsOnceFillsAndRefusesMissingResources) {
  platform_register_resource(nullptr, RT_BITMAP, TEST_ID, small_24());
  Cskinbitmap b;
  EXPECT_FALSE(b.load_resource_picture(TEST_ID + 1, RT_BITMAP, nullptr, 0));
  EXPECT_EQ(b.m_hObject, nullptr);
  ASSERT_TRUE(b.load_resource_picture(TEST_ID, RT_BITMAP, nullptr, 0x0C0C01));
  HGDIOBJ first = b.m_hObject;
  // A second load into an object that already holds a bitmap fails and leaves the first handle in
  // place.
  EXPECT_FALSE(b.load_resource_picture(TEST_ID, RT_BITMAP, nullptr, 0));
  EXPECT_EQ(b.m_hObject, first);
  EXPECT_EQ(b.size().cx, 3);
  EXPECT_EQ(b.size().cy, 2);

  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, b.m_hObject);
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc, 2, 1), RGB(0, 0, 255));
  // GDI doesn't delete a bitmap that is still selected into a DC, so the old object goes back
  // first.
  SelectObject(dc, old);
  DeleteDC(dc);

  // This resource exists, but its header is all 0xFF bytes, so the load has to fail on the content
  // and not on the lookup.
  platform_register_resource(nullptr, RT_BITMAP, TEST_ID + 2, std::vector<BYTE>(60, 0xFF));
  Cskinbitmap broken;
  EXPECT_FALSE(broken.load_resource_picture(TEST_ID + 2, RT_BITMAP, nullptr, 0));
}

TEST(SkinBitmap, RegionHoldsThePixelsThatAreNotTheKey) {
  platform_register_resource(nullptr, RT_BITMAP, TEST_ID, small_24());
  Cskinbitmap b;
  ASSERT_TRUE(b.load_resource_picture(TEST_ID, RT_BITMAP, nullptr, PICTURE_NO_FILL));
  HRGN r = b.make_region(RGB(0, 0, 0));
  EXPECT_TRUE(PtInRegion(r, 0, 0));
  EXPECT_FALSE(PtInRegion(r, 1, 0));  // the black pixel
  EXPECT_TRUE(PtInRegion(r, 2, 0));
  for (int x = 0; x < 3; ++x) EXPECT_TRUE(PtInRegion(r, x, 1));
  // The region belongs to the caller, who has to delete it.
  DeleteObject(reinterpret_cast<HGDIOBJ>(r));

  HRGN all = b.make_region(RGB(100, 100, 100));  // no pixel has it: the whole bitmap
  RECT box;
  // SIMPLEREGION means a single rectangle. Its right and bottom edges are exclusive, so 3 and 2
  // cover the whole picture.
  EXPECT_EQ(GetRgnBox(all, &box), SIMPLEREGION);
  EXPECT_EQ(box.right, 3);
  EXPECT_EQ(box.bottom, 2);
  DeleteObject(reinterpret_cast<HGDIOBJ>(all));

  platform_register_resource(nullptr, RT_BITMAP, TEST_ID + 3,
                             packed_dib(2, 2, 24, {}, {9, 9, 9, 9, 9, 9, 0, 0, 9, 9, 9, 9, 9, 9, 0, 0}));
  Cskinbitmap keyed;
  ASSERT_TRUE(keyed.load_resource_picture(TEST_ID + 3, RT_BITMAP, nullptr, 0));
  HRGN none = keyed.make_region(RGB(9, 9, 9));
  // A picture made up of the key colour alone gives an empty region, not a null handle, so it
  // still has to be deleted.
  EXPECT_EQ(GetRgnBox(none, &box), NULLREGION);
  DeleteObject(reinterpret_cast<HGDIOBJ>(none));
}

TEST(SkinBitmap, TransparentDrawLeavesKeyPixelsAlone) {
  platform_register_resource(nullptr, RT_BITMAP, TEST_ID, small_24());
  Cskinbitmap b;
  ASSERT_TRUE(b.load_resource_picture(TEST_ID, RT_BITMAP, nullptr, 0));
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  CBitmap surface;
  surface.CreateCompatibleBitmap(&dc, 8, 8);
  HGDIOBJ old = SelectObject(dc, surface.m_hObject);
  dc.FillSolidRect(0, 0, 8, 8, RGB(50, 60, 70));
  RECT top_row{0, 0, 3, 1};
  // The row lands at x 2 to 4, so its black middle pixel falls on (3, 2), where the ground must
  // show through.
  b.draw(&dc, 2, 2, &top_row, RGB(0, 0, 0), TRUE);
  EXPECT_EQ(dc.GetPixel(2, 2), RGB(255, 255, 255));
  EXPECT_EQ(dc.GetPixel(3, 2), RGB(50, 60, 70));  // black is the key
  EXPECT_EQ(dc.GetPixel(4, 2), RGB(9, 9, 9));
  // With FALSE the key is ignored and the black pixel is copied like the others.
  b.draw(&dc, 2, 4, &top_row, RGB(0, 0, 0), FALSE);
  EXPECT_EQ(dc.GetPixel(3, 4), RGB(0, 0, 0));
  // The right and bottom edges are exclusive: (5, 6) and (6, 6) take red and green from the bottom
  // row, while (7, 7) keeps the ground colour.
  RECT into{5, 5, 7, 7};
  b.draw_into(&dc, &into);
  EXPECT_EQ(dc.GetPixel(5, 6), RGB(255, 0, 0));
  EXPECT_EQ(dc.GetPixel(6, 6), RGB(0, 255, 0));
  EXPECT_EQ(dc.GetPixel(7, 7), RGB(50, 60, 70));
  SelectObject(dc, old);
}
