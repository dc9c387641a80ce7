// The MFC control bars: the status bar control's parts, texts and colour,
// the tool bar loaded from a tool bar resource with check groups, placed by
// the control-bar layout with its borders and showing its parent through
// when transparent; and CloseWindow, which minimises and keeps the window.
#include "platform/afxext.h"
#include "platform/resources.h"
#include "zarvtest/ui_test.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A 0 among the ids given to platform_register_toolbar makes a separator, so the button ids must
// not be 0.
enum : UINT {
  STRIP = 7301,
  BAR = 7302,
  BAR_NO_BITMAP = 7303,
  ID_RED = 601,
  ID_GREEN = 602,
  ID_BLUE = 603,
};

constexpr COLORREF PARENT_COLOUR = RGB(200, 30, 160);
// Filled by parent_proc, which is a plain function without access to the fixture; it outlives a
// test, so SetUp empties it.
std::vector<UINT> commands;

// Notes the low word of WM_COMMAND, the id of the button, and still hands the message on to the
// default procedure.
LRESULT CALLBACK parent_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_COMMAND) commands.push_back(LOWORD(w));
  return DefWindowProcA(h, m, w, l);
}

// Three cells of 10 by 10, each a coloured square of 8 by 8 in a grey rim. The separator takes no
// cell: ID_BLUE is the fourth entry of the bar but has the third picture.
HBITMAP strip() {
  return ui_test::make_bitmap(
      30, 10, RGB(192, 192, 192),
      {{RECT{1, 1, 9, 9}, RGB(255, 0, 0)}, {RECT{11, 1, 19, 9}, RGB(0, 255, 0)}, {RECT{21, 1, 29, 9}, RGB(0, 0, 255)}});
}

class ControlBars : public ::testing::Test {
protected:
  void SetUp() override {
    // Created once and kept for the whole run, so the brush stays valid for the parent window of
    // each test.
    static HBRUSH brush = CreateSolidBrush(PARENT_COLOUR);
    parent = ui_test::make_window("zbarparent", parent_proc, WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 200}, brush);
    // A fatal failure here makes gtest skip the test body, which would otherwise work on a null
    // parent.
    ASSERT_NE(parent, nullptr);
    platform_register_bitmap(STRIP, strip);
    platform_register_toolbar(BAR, STRIP, {ID_RED, ID_GREEN, 0, ID_BLUE});
    platform_register_toolbar(BAR_NO_BITMAP, 7399, {ID_RED});
    commands.clear();
  }
  void TearDown() override { DestroyWindow(parent); }
  CWnd& parent_wnd() { return *CWnd::FromHandle(parent); }
  // GetWindowRect answers in screen coordinates. Both corners are converted, so the result can be
  // compared with the parent's client area and used for pixel_at.
  RECT place_of(HWND child) {
    RECT r;
    GetWindowRect(child, &r);
    POINT tl{r.left, r.top}, br{r.right, r.bottom};
    ScreenToClient(parent, &tl);
    ScreenToClient(parent, &br);
    return RECT{tl.x, tl.y, br.x, br.y};
  }
  HWND parent = nullptr;
};

}  // namespace

TEST_F(ControlBars, StatusBarKeepsItsPartsTextsAndColour) {
  CStatusBarCtrl bar;
  // The empty rectangle is no obstacle: the bar finds its own place, checked below against the
  // parent's height of 200.
  ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 0, 0}, &parent_wnd(), 3));
  // An edge of -1 lets the last part run to the right end of the bar.
  const int edges[2] = {200, -1};
  EXPECT_TRUE(bar.SetParts(2, edges));
  int read[2] = {};
  EXPECT_EQ(bar.GetParts(2, read), 2);
  EXPECT_EQ(read[0], 200);
  bar.SetText("视频编辑", 0, 0);
  bar.SetText("坐标  [12 34]", 1, 0);
  EXPECT_EQ(std::string(bar.GetText(0)), "视频编辑");
  EXPECT_EQ(std::string(bar.GetText(1)), "坐标  [12 34]");
  RECT part{};
  ASSERT_TRUE(bar.GetRect(1, &part));
  EXPECT_GE(part.left, 200);
  // Along the parent's bottom, in the colour it was given between the texts.
  EXPECT_EQ(place_of(bar.m_hWnd).bottom, 200);
  // SetBkColor returns the colour it replaces: first CLR_DEFAULT, and on the second call the
  // orange set here.
  EXPECT_EQ(bar.SetBkColor(RGB(252, 128, 55)), COLORREF(CLR_DEFAULT));
  const RECT at = place_of(bar.m_hWnd);
  // x = 290 lies in the second part, well to the right of its short text, so the pixel shows
  // background and not a letter.
  EXPECT_EQ(ui_test::pixel_at(parent, 290, at.top + 1), RGB(252, 128, 55));
  EXPECT_EQ(bar.SetBkColor(CLR_DEFAULT), RGB(252, 128, 55));
  EXPECT_EQ(ui_test::pixel_at(parent, 290, at.top + 1), GetSysColor(COLOR_BTNFACE));
}

TEST_F(ControlBars, ToolBarLoadsItsButtonsAndChecksOneOfAGroup) {
  CToolBar bar;
  // The rectangle holds border widths, not a position: 8 left, 40 above, 0 right and 10 below.
  ASSERT_TRUE(bar.CreateEx(&parent_wnd(), TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP, RECT{8, 40, 0, 10}));
  EXPECT_FALSE(bar.LoadToolBar(7398)) << "no such tool bar";
  // The second size must match the strip's cells of 10 by 10, since the pictures are cut from it
  // by that width.
  bar.SetSizes(SIZE{17, 16}, SIZE{10, 10});
  ASSERT_TRUE(bar.LoadToolBar(BAR));
  ASSERT_EQ(bar.GetToolBarCtrl().GetButtonCount(), 4);
  EXPECT_EQ(bar.GetItemID(2), 0u) << "the separator";
  EXPECT_EQ(bar.CommandToIndex(ID_BLUE), 3);
  // Index 2 is left out so that it stays a separator; the group break tested further down depends
  // on it.
  for (int i : {0, 1, 3}) bar.SetButtonStyle(i, TBBS_CHECKGROUP);
  EXPECT_EQ(bar.GetButtonStyle(1), UINT(TBBS_CHECKGROUP));

  // Placed by the layout: the borders stay free around the buttons.
  parent_wnd().RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, 0);
  const RECT at = place_of(bar.m_hWnd);
  EXPECT_EQ(at.left, 8);
  EXPECT_EQ(at.top, 40);
  EXPECT_EQ(at.right, 300);
  // The height counts the borders although the window starts below the upper one: 40 + 16 for a
  // button + 4 + 10 = 70.
  EXPECT_EQ(bar.bar_height(), 40 + 16 + 4 + 10);

  // A click checks its button and unchecks the others of the group; the parent hears the command.
  RECT green{}, blue{};
  // TB_GETRECT takes the command id, not the index, and answers in the bar's own client
  // coordinates.
  ASSERT_TRUE(bar.SendMessage(TB_GETRECT, ID_GREEN, reinterpret_cast<LPARAM>(&green)));
  ASSERT_TRUE(bar.SendMessage(TB_GETRECT, ID_BLUE, reinterpret_cast<LPARAM>(&blue)));
  // Red is checked first so that the click on green has something to uncheck. This call sends no
  // command: the list compared below holds only the two clicks.
  bar.GetToolBarCtrl().CheckButton(ID_RED, TRUE);
  ui_test::click(bar.m_hWnd, (green.left + green.right) / 2, (green.top + green.bottom) / 2);
  EXPECT_TRUE(bar.GetToolBarCtrl().IsButtonChecked(ID_GREEN));
  EXPECT_FALSE(bar.GetToolBarCtrl().IsButtonChecked(ID_RED));
  ui_test::click(bar.m_hWnd, (blue.left + blue.right) / 2, (blue.top + blue.bottom) / 2);
  EXPECT_TRUE(bar.GetToolBarCtrl().IsButtonChecked(ID_BLUE));
  EXPECT_TRUE(bar.GetToolBarCtrl().IsButtonChecked(ID_GREEN)) << "a separator ends a group";
  EXPECT_EQ(commands, (std::vector<UINT>{ID_GREEN, ID_BLUE}));
  // The button shows its picture.
  ui_test::render_to_png(parent, "control_bars_toolbar.png");
  // The button's rectangle is relative to the bar, so the bar's place in the parent is added. The
  // middle falls inside the green square of the cell.
  EXPECT_EQ(
      ui_test::pixel_at(parent, at.left + (green.left + green.right) / 2, at.top + (green.top + green.bottom) / 2),
      RGB(0, 255, 0));
}

TEST_F(ControlBars, ATransparentToolBarShowsItsParentBetweenTheButtons) {
  CToolBar plain, clear;
  // The two bars need ids of their own, both within the range given to RepositionBars, or the
  // layout would not place them.
  ASSERT_TRUE(plain.CreateEx(&parent_wnd(), TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE, RECT{0, 0, 0, 0}, 0xE801));
  ASSERT_TRUE(clear.CreateEx(&parent_wnd(), TBSTYLE_FLAT | TBSTYLE_TRANSPARENT, WS_CHILD | WS_VISIBLE, RECT{0, 5, 0, 0},
                             0xE802));
  for (CToolBar* b : {&plain, &clear}) ASSERT_TRUE(b->LoadToolBar(BAR));
  // Stacked: the second bar under the first.
  parent_wnd().RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, 0);
  const RECT p = place_of(plain.m_hWnd), c = place_of(clear.m_hWnd);
  // The 5 is the second bar's own top border, added below the full height of the first.
  EXPECT_EQ(c.top, p.top + plain.bar_height() + 5);
  // x = 280 is to the right of the buttons, where only the bar's background, or the parent behind
  // it, can show.
  EXPECT_EQ(ui_test::pixel_at(parent, 280, p.top + 3), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(ui_test::pixel_at(parent, 280, c.top + 3), PARENT_COLOUR);
}

TEST_F(ControlBars, CloseWindowMinimisesATopLevelWindowAndLeavesChildren) {
  HWND child = CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, parent, nullptr, nullptr, nullptr);
  EXPECT_FALSE(CloseWindow(child));
  EXPECT_FALSE(IsIconic(child));
  EXPECT_TRUE(CloseWindow(parent));
  EXPECT_TRUE(IsIconic(parent));
  EXPECT_TRUE(IsWindow(parent)) << "not destroyed";
  // Restored first, so that the CWnd method has a normal window to minimise and the last IsIconic
  // check proves something.
  CWnd::FromHandle(parent)->ShowWindow(SW_RESTORE);
  EXPECT_FALSE(IsIconic(parent));
  CWnd::FromHandle(parent)->CloseWindow();
  EXPECT_TRUE(IsIconic(parent));
  EXPECT_FALSE(CloseWindow(nullptr));
}
