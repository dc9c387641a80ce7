#include "platform/commctrl.h"
#include "zarvtest/ui_test.h"
#include "platform/wingdi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

std::vector<std::pair<UINT, int>> scrolls;  // message, SB_* code

LRESULT CALLBACK scrolled_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if ((m == WM_VSCROLL || m == WM_HSCROLL) && LOWORD(w) != SB_ENDSCROLL) scrolls.emplace_back(m, LOWORD(w));
  return DefWindowProcA(h, m, w, l);
}

// A 200 x 150 window with both bars shown: the vertical one at x 184..199,
// the horizontal one at y 134..149 (window coordinates).
class FlatScrollBars : public ::testing::Test {
protected:
  HWND window = nullptr;
  void SetUp() override {
    window = ui_test::make_window("zscrolled", scrolled_proc, WS_POPUP | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL,
                                  RECT{30, 30, 230, 180}, GetSysColorBrush(COLOR_WINDOW));
    ASSERT_NE(window, nullptr);
    for (int bar : {SB_VERT, SB_HORZ}) {
      SCROLLINFO info;
      info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
      info.nMax = 99;
      info.nPage = 10;
      info.nPos = 40;
      SetScrollInfo(window, bar, &info, TRUE);
    }
    ui_test::pump();
    scrolls.clear();
  }
  void TearDown() override { DestroyWindow(window); }
  // A click at window coordinates (on the bars, outside the client area).
  void click(int x, int y) { ui_test::click(window, x, y); }
  int up_arrow_y = 5, down_arrow_y = 125, track_y = 30, bar_x = 191;
  // The colours in the vertical bar's rectangle.
  std::vector<COLORREF> bar_colours(int top, int bottom) {
    ui_test::picture p = ui_test::capture(window);
    std::vector<COLORREF> out;
    for (int y = top; y < bottom; ++y)
      for (int x = 184; x < 200; ++x) out.push_back(p.at(x, y));
    return out;
  }
  static int count(const std::vector<COLORREF>& v, COLORREF c) { return int(std::count(v.begin(), v.end(), c)); }
};

TEST_F(FlatScrollBars, DisabledBarsTakeNoClicksWhateverTheyAreGiven) {
  click(bar_x, down_arrow_y);
  ASSERT_EQ(scrolls.size(), 1u);  // enabled: the arrow scrolls
  EXPECT_EQ(scrolls[0], std::make_pair(UINT(WM_VSCROLL), SB_LINEDOWN));
  ASSERT_TRUE(InitializeFlatSB(window));
  EXPECT_TRUE(FlatSB_EnableScrollBar(window, SB_BOTH, ESB_DISABLE_BOTH));
  EXPECT_FALSE(FlatSB_EnableScrollBar(window, SB_BOTH, ESB_DISABLE_BOTH));  // nothing changed
  scrolls.clear();
  for (int y : {up_arrow_y, down_arrow_y, track_y}) click(bar_x, y);
  click(8, 141);    // the horizontal bar's left arrow
  click(100, 141);  // and its track
  EXPECT_TRUE(scrolls.empty());
  // New ranges and positions leave the bars disabled.
  FlatSB_SetScrollRange(window, SB_VERT, 0, 200, TRUE);
  EXPECT_EQ(FlatSB_SetScrollPos(window, SB_VERT, 70, TRUE), 40);
  EXPECT_EQ(FlatSB_GetScrollPos(window, SB_VERT), 70);
  click(bar_x, down_arrow_y);
  EXPECT_TRUE(scrolls.empty());
  // Enabling gives the clicks back.
  EXPECT_TRUE(FlatSB_EnableScrollBar(window, SB_VERT, ESB_ENABLE_BOTH));
  click(bar_x, down_arrow_y);
  click(8, 141);
  ASSERT_EQ(scrolls.size(), 1u);  // the horizontal bar is still disabled
  EXPECT_EQ(scrolls[0].first, UINT(WM_VSCROLL));
}

TEST_F(FlatScrollBars, OneDisabledArrowKeepsTheRestOfItsBar) {
  InitializeFlatSB(window);
  EXPECT_TRUE(FlatSB_EnableScrollBar(window, SB_VERT, ESB_DISABLE_DOWN));
  click(bar_x, down_arrow_y);
  EXPECT_TRUE(scrolls.empty());
  click(bar_x, up_arrow_y);
  click(bar_x, track_y);
  EXPECT_EQ(scrolls, (std::vector<std::pair<UINT, int>>{{WM_VSCROLL, SB_LINEUP}, {WM_VSCROLL, SB_PAGEUP}}));
  EXPECT_FALSE(FlatSB_EnableScrollBar(window, SB_CTL, ESB_DISABLE_BOTH));
  EXPECT_FALSE(FlatSB_EnableScrollBar(nullptr, SB_VERT, ESB_DISABLE_BOTH));
  EXPECT_FALSE(InitializeFlatSB(nullptr));
  EXPECT_EQ(UninitializeFlatSB(nullptr), E_FAIL);
}

TEST_F(FlatScrollBars, FlatBarsHaveNoRaisedEdgesAndDisabledOnesAreGrey) {
  const COLORREF white = GetSysColor(COLOR_BTNHIGHLIGHT), black = GetSysColor(COLOR_BTNTEXT);
  const COLORREF grey = GetSysColor(COLOR_GRAYTEXT), track = GetSysColor(COLOR_SCROLLBAR);
  EXPECT_GT(count(bar_colours(0, 134), white), 0);  // the plain bar's raised parts
  InitializeFlatSB(window);
  ui_test::pump();
  std::vector<COLORREF> flat = bar_colours(0, 134);
  EXPECT_EQ(count(flat, white), 0);
  EXPECT_GT(count(flat, black), 0);  // the arrows' glyphs
  FlatSB_EnableScrollBar(window, SB_BOTH, ESB_DISABLE_BOTH);
  ui_test::pump();
  std::vector<COLORREF> off = bar_colours(0, 134);
  EXPECT_EQ(count(off, white), 0);
  EXPECT_EQ(count(off, black), 0);
  EXPECT_GT(count(off, grey), 0);
  // No thumb: the track between the arrows is all track colour.
  std::vector<COLORREF> between = bar_colours(17, 117);
  EXPECT_EQ(count(between, track), int(between.size()));
  // Back to plain bars, enabled again.
  EXPECT_EQ(UninitializeFlatSB(window), S_OK);
  ui_test::pump();
  EXPECT_GT(count(bar_colours(0, 134), white), 0);
  click(bar_x, down_arrow_y);
  EXPECT_EQ(scrolls.size(), 1u);
}

}  // namespace
