// zarvaudiofx's copy: the effect list has no stripes but keeps its cell
// colours and writes texts through set_item_text; the slider raises its
// selection and can mark the quarters.
#include "copy_fixture.h"

#include "controls/skin_build.h"
#include "controls/skin_colour.h"
#include "controls/skin_gradient.h"
#include "controls/window_skin.h"

#include <gtest/gtest.h>

static_assert(SKIN_BUILD_IS_AUDIOFX);

// The members this copy has, and those it has not.
static_assert(has_tall_rows<Cskinlist>);
static_assert(!has_bitmap_set<Cskinheader>);
static_assert(has_set_item_text<Cskinlist>);

namespace {

using AudiofxCopy = CopyDialogTest;

TEST_F(AudiofxCopy, ListHasNoStripesButKeepsTheCellColours) {
  RECT c, last_item, cell;
  dlg.list.GetClientRect(&c);
  ASSERT_TRUE(dlg.list.GetItemRect(dlg.list.GetItemCount() - 1, &last_item, LVIR_BOUNDS));
  ASSERT_GT(c.bottom - last_item.bottom, 20);
  // Below the rows: the list's plain background from edge to edge.
  const COLORREF plain = list_pixel(2, last_item.bottom + 3);
  EXPECT_NE(plain, Ccopytestdialog::stripe_colour);
  for (int y = last_item.bottom + 1; y < c.bottom - 4; y += 3)
    for (int x = 2; x < c.right - 6; x += 17) EXPECT_EQ(list_pixel(x, y), plain) << x << "," << y;
  // The cells of column 1 in their own back colour.
  ASSERT_TRUE(dlg.list.GetSubItemRect(0, 1, LVIR_BOUNDS, cell));
  EXPECT_EQ(list_pixel(cell.left + 3, cell.bottom - 2), Ccopytestdialog::cell_colour);
  dlg.list.set_item_back_colour(0, 1, 0x2040A0, TRUE);
  ui_test::pump();
  EXPECT_EQ(list_pixel(cell.left + 3, cell.bottom - 2), 0x2040A0u);
}

TEST_F(AudiofxCopy, SetItemTextCommitsTheEditAndForgetsTheSort) {
  Cskinlist& list = dlg.list;
  list.sort_column(0, FALSE);
  ASSERT_EQ(list.sorted_column, 0);
  list.set_item_text(0, 2, "9.9 MB");
  EXPECT_EQ(list.GetItemText(0, 2).str(), "9.9 MB");
  EXPECT_EQ(list.sorted_column, -1);
  EXPECT_EQ(list.sort_ascending, TRUE);
  // An open edit is written into its cell first.
  list.set_editable(TRUE);
  ASSERT_TRUE(list.begin_edit(1, 1));
  list.edit()->SetWindowText("01:00");
  list.sort_column(1, TRUE);  // commits the edit; sorts again
  ASSERT_TRUE(list.begin_edit(1, 0));
  list.edit()->SetWindowText("改名.flv");
  list.set_item_text(0, 1, "00:30");
  EXPECT_FALSE(list.is_editing());
  EXPECT_EQ(list.GetItemText(1, 0).str(), "改名.flv");
  EXPECT_EQ(list.GetItemText(0, 1).str(), "00:30");
  EXPECT_EQ(list.sorted_column, -1);
  // Out of range: nothing changes.
  list.set_item_text(7, 1, "x");
  list.set_item_text(0, 5, "x");
  EXPECT_EQ(list.GetItemCount(), 2);
  EXPECT_EQ(list.GetItemText(0, 1).str(), "00:30");
}

TEST_F(AudiofxCopy, SliderSelectionIsFramedAndShadedInItsColour) {
  Cprobeslider& s = dlg.slider;
  s.set_channel_colour(0x30A0C0);
  s.notch_style = 1;
  Cmemorysurface surface(200, 160, 0xFFFFFF);
  s.stage(surface.dc(), TBCD_CHANNEL, RECT{10, 40, 40, 140});
  // The selection 20..60 of 0..100 over the channel's 100 pixels: rows
  // 62..97, columns 11..38, in a raised frame.
  const COLORREF h = GetSysColor(COLOR_BTNHIGHLIGHT);
  const COLORREF ms = colour_midpoint(GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_3DDKSHADOW));
  EXPECT_EQ(surface.at(21, 62), h);
  EXPECT_EQ(surface.at(11, 80), h);
  EXPECT_EQ(surface.at(38, 80), ms);
  EXPECT_EQ(surface.at(21, 97), ms);
  // Inside, style 7 of the selection colour (a wide channel): the base at
  // the edges, darker towards the middle.
  Cmemorysurface expected(26, 34, 0);
  skin_fill_gradient(expected.dc(), 0x3070E0, RECT{0, 0, 26, 34}, 7);
  for (int y = 63; y < 97; ++y) {
    EXPECT_EQ(surface.at(21, y), expected.at(9, y - 63)) << y;
    EXPECT_EQ(surface.at(14, y), expected.at(2, y - 63)) << y;
  }
  EXPECT_NE(surface.at(21, 80), 0x3070E0u);
}

// The channel rectangle is reported along the length whatever the
// orientation, so a vertical slider's channel counts as wide too: its
// selection runs down the channel, in style 7.
TEST_F(AudiofxCopy, VerticalSliderSelectionRunsDownItsChannel) {
  Cprobeslider vertical;
  RECT at{20, 200, 48, 330};
  ASSERT_TRUE(vertical.Create(TBS_VERT | TBS_NOTICKS | WS_CHILD | WS_VISIBLE, at, &dlg, 3001));
  vertical.SetRange(0, 100);
  vertical.SetSelection(20, 60);
  vertical.set_selection_colour(0x3070E0);
  vertical.notch_style = 1;
  ui_test::pump();
  Cmemorysurface surface(200, 200, 0xFFFFFF);
  vertical.stage(surface.dc(), TBCD_CHANNEL, RECT{40, 40, 52, 140});
  // 20..60 of the channel's 100 pixels: rows 62..97, columns 41..50 in the
  // frame; style 7 inside it (the marks stand at columns 42, 45 and 48).
  Cmemorysurface expected(8, 34, 0);
  skin_fill_gradient(expected.dc(), 0x3070E0, RECT{0, 0, 8, 34}, 7);
  EXPECT_EQ(surface.at(44, 62), GetSysColor(COLOR_BTNHIGHLIGHT));
  for (int y = 63; y < 97; ++y) EXPECT_EQ(surface.at(44, y), expected.at(2, y - 63)) << y;
  vertical.DestroyWindow();
}

TEST_F(AudiofxCopy, MarkedSliderDrawsThreeQuarterMarksDoubledWhereThereIsRoom) {
  Cprobeslider& s = dlg.slider;
  s.set_channel_colour(0x30A0C0);
  s.ClearSel(FALSE);
  const COLORREF h = GetSysColor(COLOR_BTNHIGHLIGHT);
  const COLORREF ms = colour_midpoint(GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_3DDKSHADOW));
  struct mark_case {
    int width;  // of the channel rectangle; the marks' rectangle is 2 wider
    bool doubled;
  };
  for (const mark_case m : {mark_case{30, true}, mark_case{10, true}, mark_case{8, false}}) {
    for (BYTE style : {BYTE(1), BYTE(0)}) {
      s.notch_style = style;
      Cmemorysurface surface(200, 160, 0xFFFFFF);
      s.stage(surface.dc(), TBCD_CHANNEL, RECT{10, 40, 10 + m.width, 140});
      const int quarter = (m.width + 2) / 4;
      for (int k = 1; k <= 3; ++k) {
        const int x = 9 + k * quarter;
        // Marks from one below the top to one above the bottom of the
        // rectangle (41..138), the shadow beside them inside the channel.
        for (int y : {42, 60, 90, 120, 136}) {
          if (style == 0) {
            EXPECT_NE(surface.at(x, y), h) << m.width << " " << k;  // six lines across instead
            continue;
          }
          EXPECT_EQ(surface.at(x, y), h) << m.width << " " << k << " " << y;
          if (y == 42 || y == 136) continue;
          if (m.doubled)
            EXPECT_EQ(surface.at(x + 1, y), ms) << m.width << " " << k << " " << y;
          else
            EXPECT_NE(surface.at(x + 1, y), ms) << m.width << " " << k << " " << y;
        }
        if (style != 0) { EXPECT_NE(surface.at(x, 137), h) << m.width << " " << k; }
      }
    }
  }
}

}  // namespace
