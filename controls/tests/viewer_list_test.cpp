// zarvviewer's copy: the list's stripes start 14 pixels down and are 18
// high; its slider draws as zarvcutter's does.
#include "copy_fixture.h"

#include "controls/skin_build.h"
#include "controls/skin_colour.h"
#include "controls/skin_gradient.h"
#include "controls/window_skin.h"

#include <gtest/gtest.h>

static_assert(SKIN_BUILD_IS_VIEWER);

// The members this copy has, and those it has not.
static_assert(!has_tall_rows<Cskinlist>);
static_assert(!has_bitmap_set<Cskinheader>);
static_assert(!has_set_item_text<Cskinlist>);

namespace {

using ViewerCopy = CopyDialogTest;

TEST_F(ViewerCopy, StripesStartFourteenPixelsDownAndAreEighteenHigh) {
  RECT c, last_item;
  dlg.list.GetClientRect(&c);
  ASSERT_TRUE(dlg.list.GetItemRect(dlg.list.GetItemCount() - 1, &last_item, LVIR_BOUNDS));
  const int height = c.bottom - 14, whole = height / 18, rest = height % 18;
  const int k = whole - 1;  // the last whole stripe, below the rows
  ASSERT_GE(14 + 18 * k, last_item.bottom);
  const COLORREF base = Ccopytestdialog::stripe_colour;
  const int x = c.right / 2;
  Cmemorysurface stripe(c.right, 18, 0);
  skin_fill_gradient(stripe.dc(), base, RECT{0, 0, c.right, 18}, 22, SKIN_GRADIENT_LIST);
  for (int y = 0; y < 18; ++y) EXPECT_EQ(list_pixel(x, 14 + 18 * k + y), stripe.at(x, y)) << y;
  // Style 22 of the list: the shade stops at 215 and darkens by half of it,
  // so a stripe runs from the base darkened by 107 down to the base itself.
  EXPECT_EQ(list_pixel(x, 14 + 18 * k), colour_darken(base, 107));
  EXPECT_EQ(list_pixel(x, 14 + 18 * k + 17), base);
  EXPECT_EQ(list_pixel(x, 14 + 18 * (k - 1) + 17), base);
  if (rest >= 2) {
    Cmemorysurface shorter(c.right, rest, 0);
    skin_fill_gradient(shorter.dc(), base, RECT{0, 0, c.right, rest}, 22, SKIN_GRADIENT_LIST);
    for (int y = 0; y < rest; ++y) EXPECT_EQ(list_pixel(x, 14 + 18 * whole + y), shorter.at(x, y)) << y;
  }
}

TEST_F(ViewerCopy, SliderDrawsNoMarksAndAPlainSelectionAsZarvcutterDoes) {
  Cprobeslider& s = dlg.slider;
  s.set_channel_colour(0x30A0C0);
  s.notch_style = 1;
  Cmemorysurface surface(200, 160, 0xFFFFFF);
  s.stage(surface.dc(), TBCD_CHANNEL, RECT{10, 40, 40, 140});
  // The selection 20..60 of 0..100 over the channel's 100 pixels, flat.
  EXPECT_EQ(surface.at(21, 62), 0x3070E0u);
  EXPECT_EQ(surface.at(21, 80), 0x3070E0u);
  EXPECT_EQ(surface.at(38, 97), 0x3070E0u);
  // No quarter marks: the channel colour where zarvaudiofx draws them.
  EXPECT_EQ(surface.at(17, 50), 0x30A0C0u);
  EXPECT_EQ(surface.at(18, 50), 0x30A0C0u);
}

}  // namespace
