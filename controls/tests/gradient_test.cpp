/*
 * Checks skin_fill_gradient by reading single pixels back from a 40 x 40 white bitmap. Each test
 * gets a fresh bitmap, so a pixel that is still white counts as unpainted. A table of cases covers
 * how far the base colour is darkened at chosen points, over several styles and builds; the tests
 * after it cover the panel's band height, the brush left selected in the DC and the limits of the
 * rectangle. Expected colours come from colour_darken, so the amounts are under test here, not the
 * darkening itself.
 */
#include "controls/skin_colour.h"
#include "controls/skin_gradient.h"

#include "platform/wingdi.h"

#include <gtest/gtest.h>

namespace {

constexpr COLORREF BASE = RGB(250, 180, 100);
constexpr COLORREF PAPER = RGB(255, 255, 255);

// A white memory surface to fill and read back.
class GradientSurface : public ::testing::Test {
protected:
  void SetUp() override {
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateCompatibleBitmap(dc_, 40, 40);
    old_ = SelectObject(dc_, reinterpret_cast<HGDIOBJ>(bitmap_));
    HBRUSH white = CreateSolidBrush(PAPER);
    RECT all{0, 0, 40, 40};
    FillRect(dc_, &all, white);
    DeleteObject(reinterpret_cast<HGDIOBJ>(white));
  }
  void TearDown() override {
    // The bitmap has to leave the DC before it can be deleted, so the first one goes back in.
    SelectObject(dc_, old_);
    DeleteObject(reinterpret_cast<HGDIOBJ>(bitmap_));
    DeleteDC(dc_);
  }
  // The rectangle starts at the origin, so a case's x and y are also bitmap coordinates; w and h
  // must stay within 40.
  void fill(int w, int h, int style, SKIN_GRADIENT_BUILD build = SKIN_GRADIENT_REFERENCE) {
    skin_fill_gradient(dc_, BASE, RECT{0, 0, w, h}, style, build);
  }
  COLORREF at(int x, int y) const { return GetPixel(dc_, x, y); }
  // The cast wraps: -1 would turn into 255, the full amount, so a negative amount must be sorted
  // out before the call.
  static COLORREF dark(int amount) { return colour_darken(BASE, BYTE(amount)); }

  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

struct pixel_case {
  const char* what;
  int style;
  SKIN_GRADIENT_BUILD build;
  int w, h;
  int x, y;
  int amount;  // -1: the surface is left as it was
};

class GradientPixels : public GradientSurface, public ::testing::WithParamInterface<pixel_case> {};

// For style 21 the amount is (510 - 2 * (255 * below / h)) / 3 in whole numbers, `below` being the
// rows under the pixel's own. With h 20, row 10 has 9 below: 255 * 9 / 20 = 114, and (510 - 228) /
// 3 = 94. Row 19 has none below and gets 510 / 3 = 170.
TEST_P(GradientPixels, BandHasTheAmountOfItsShade) {
  const pixel_case& c = GetParam();
  fill(c.w, c.h, c.style, c.build);
  EXPECT_EQ(at(c.x, c.y), c.amount < 0 ? PAPER : dark(c.amount)) << c.what;
}

// Amounts worked out from the band arithmetic by hand.
INSTANTIATE_TEST_SUITE_P(
    Styles, GradientPixels,
    ::testing::Values(pixel_case{"21: top row nearly the base", 21, SKIN_GRADIENT_REFERENCE, 4, 20, 0, 0, 8},
                      pixel_case{"21: middle row", 21, SKIN_GRADIENT_REFERENCE, 4, 20, 3, 10, 94},
                      pixel_case{"21: bottom row darkened by 170", 21, SKIN_GRADIENT_REFERENCE, 4, 20, 0, 19, 170},
                      pixel_case{"7: top row", 7, SKIN_GRADIENT_REFERENCE, 4, 20, 0, 0, 17},
                      pixel_case{"7: darkest in the middle", 7, SKIN_GRADIENT_REFERENCE, 4, 20, 2, 9, 170},
                      pixel_case{"7: last row keeps the first fill", 7, SKIN_GRADIENT_REFERENCE, 4, 20, 0, 19, 0},
                      pixel_case{"8: light in the middle", 8, SKIN_GRADIENT_REFERENCE, 4, 20, 2, 9, 0},
                      pixel_case{"8: walks to the last row", 8, SKIN_GRADIENT_REFERENCE, 4, 20, 0, 19, 170},
                      pixel_case{"17: narrow band leaves its sides", 17, SKIN_GRADIENT_REFERENCE, 10, 20, 0, 5, -1},
                      pixel_case{"17: inset by one at row 5", 17, SKIN_GRADIENT_REFERENCE, 10, 20, 1, 5, 102},
                      pixel_case{"17: full width in the middle", 17, SKIN_GRADIENT_REFERENCE, 10, 20, 0, 9, 170},
                      pixel_case{"17: first row empty", 17, SKIN_GRADIENT_REFERENCE, 10, 20, 5, 0, -1},
                      pixel_case{"other style: centred columns", 5, SKIN_GRADIENT_REFERENCE, 10, 4, 0, 2, 204},
                      pixel_case{"other style: middle column", 5, SKIN_GRADIENT_REFERENCE, 10, 4, 4, 2, 0},
                      pixel_case{"other style: last column", 200, SKIN_GRADIENT_REFERENCE, 10, 4, 9, 0, 255},
                      pixel_case{"style 9: the complement", 9, SKIN_GRADIENT_REFERENCE, 10, 4, 0, 2, 51},
                      pixel_case{"button 7: rounded first band", 7, SKIN_GRADIENT_BUTTON, 4, 20, 0, 0, 0},
                      pixel_case{"button 7: first band inside", 7, SKIN_GRADIENT_BUTTON, 4, 20, 1, 0, 19},
                      pixel_case{"button 7: last band inside", 7, SKIN_GRADIENT_BUTTON, 4, 20, 2, 18, 19},
                      pixel_case{"button 7: middle", 7, SKIN_GRADIENT_BUTTON, 4, 20, 0, 9, 191},
                      pixel_case{"button 19: first band shortened", 19, SKIN_GRADIENT_BUTTON, 10, 4, 0, 0, -1},
                      pixel_case{"button 19: first band", 19, SKIN_GRADIENT_BUTTON, 10, 4, 0, 1, 17},
                      pixel_case{"tab 7: no first fill", 7, SKIN_GRADIENT_TAB, 4, 20, 0, 19, -1},
                      pixel_case{"list 22: shade limited to 215", 22, SKIN_GRADIENT_LIST, 4, 20, 0, 0, 107},
                      pixel_case{"list 22: bottom", 22, SKIN_GRADIENT_LIST, 4, 20, 0, 19, 0},
                      pixel_case{"combo 19: columns", 19, SKIN_GRADIENT_COMBO, 10, 4, 0, 0, 26},
                      pixel_case{"combo 19: last column", 19, SKIN_GRADIENT_COMBO, 10, 4, 9, 3, 255},
                      pixel_case{"combo: style 57 is the column look", 57, SKIN_GRADIENT_COMBO, 10, 4, 4, 0, 0},
                      pixel_case{"too low a face is the base colour", 21, SKIN_GRADIENT_REFERENCE, 10, 1, 5, 0, 0}));

TEST_F(GradientSurface, LabelPanelCutsRowsEverySixteenth) {
  // 64 rows: the panel's step is 4, so rows 0..3 share the band ending at 4.
  skin_fill_gradient(dc_, BASE, RECT{0, 0, 4, 40}, 21, SKIN_GRADIENT_LABEL_PANEL);
  EXPECT_EQ(at(0, 0), at(0, 1));  // step 40 / 16 = 2
  EXPECT_NE(at(0, 1), at(0, 2));
  // The first band ends at row 2 and leaves 38 of the 40 rows below it: 255 * 38 / 40 = 242, and
  // (510 - 484) / 3 = 8.
  EXPECT_EQ(at(0, 0), dark((510 - 2 * (255 * 38 / 40)) / 3));
}

TEST_F(GradientSurface, LeavesTheDcsObjectsSelected) {
  HBRUSH mine = CreateSolidBrush(RGB(1, 2, 3));
  HGDIOBJ before = SelectObject(dc_, reinterpret_cast<HGDIOBJ>(mine));
  // Styles from 100 up go through the tab build, the others through the reference build.
  for (int style : {7, 17, 19, 21, 27, 37, 47, 57, 67, 77, 88, 97, 107, 3})
    fill(30, 30, style, style >= 100 ? SKIN_GRADIENT_TAB : SKIN_GRADIENT_REFERENCE);
  EXPECT_EQ(GetCurrentObject(dc_, OBJ_BRUSH), reinterpret_cast<HGDIOBJ>(mine));
  // Deselects the test's brush so that it can be deleted.
  SelectObject(dc_, before);
  DeleteObject(reinterpret_cast<HGDIOBJ>(mine));
}

// Right and bottom edges are exclusive, so the fill may touch 10..29 and the lines at 9 and 30 are
// its nearest neighbours on each side. The surface is not whitened between styles: a stray pixel
// fails the later styles too, and the first style reported is the one to look at.
TEST_F(GradientSurface, StaysInsideItsRectangle) {
  for (int style : {37, 38, 97, 98, 107, 108, 77, 78, 88}) {
    skin_fill_gradient(dc_, BASE, RECT{10, 10, 30, 30}, style,
                       style >= 100 ? SKIN_GRADIENT_TAB : SKIN_GRADIENT_REFERENCE);
    for (int i = 0; i < 40; ++i) {
      EXPECT_EQ(at(i, 9), PAPER) << style;
      EXPECT_EQ(at(9, i), PAPER) << style;
      EXPECT_EQ(at(i, 30), PAPER) << style;
      EXPECT_EQ(at(30, i), PAPER) << style;
    }
  }
}

}  // namespace
