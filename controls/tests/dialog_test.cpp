/*
 * Drives the skinned dialog and its controls with the messages a user would cause, then checks
 * their state, what the dialog recorded and the pixels they painted. The main fixture creates and
 * shows a fresh dialog for each test; a test acts on it, pumps messages so that painting is done,
 * and reads the result. The combo's item drawing is tested without a window on a memory surface,
 * and a few button functions on bare objects. Expected colours, texts and positions repeat what
 * the test dialog sets in its initialisation.
 */
#include "dialog_fixture.h"

#include "controls/resources.h"
#include "controls/skin_colour.h"

#include "zarvtest/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

class SkinnedDialog : public ::testing::Test {
protected:
  // The skin and the templates have to be there before Create, whose initialisation already reads
  // the UI colour and adds the tab pages. The zeros for the size are ignored because of
  // SWP_NOSIZE. The last pump lets the first painting finish before a test reads pixels. If Create
  // fails, the ASSERT keeps the test body from running.
  void SetUp() override {
    skin_load();
    register_test_dialog();
    ASSERT_TRUE(dlg.Create(IDD_CONTROLS_TEST));
    dlg.SetWindowPos(nullptr, 40, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    dlg.ShowWindow(SW_SHOW);
    ui_test::pump();
  }
  void TearDown() override { dlg.DestroyWindow(); }
  // The window's pixel at window coordinates.
  COLORREF window_pixel(int x, int y) { return ui_test::pixel_at(dlg.m_hWnd, x, y); }
  // The caption buttons are placed from the right edge, so tests find them as W minus a distance.
  int window_width() { return ui_test::window_width(dlg.m_hWnd); }
  LRESULT hit(int x, int y) { return ui_test::hit_test_at(dlg.m_hWnd, x, y); }
  Ctestskindialog dlg;
};

TEST_F(SkinnedDialog, PaintsTheSkinCaptionWithItsButtonsAndText) {
  const int W = window_width();
  // The close button's face is red, the glyph of the others on blue faces.
  const COLORREF close_face = window_pixel(W - 23 + 4, 4 + 12);
  // A margin of 40 between the channels tells a red face from a grey or blue one without tying the
  // test to an exact shade.
  EXPECT_GT(GetRValue(close_face), GetGValue(close_face) + 40);
  const COLORREF colour_face = window_pixel(W - 116 + 3, 4 + 8);
  EXPECT_GT(GetBValue(colour_face), GetRValue(colour_face));
  // The caption text in the UI colour.
  // (One capture of the window for the many pixels read.)
  const ui_test::picture shot = ui_test::capture(dlg.m_hWnd);
  // Counts pixels that are exactly the UI colour between the left part of the caption and x = W -
  // 120, just short of the colour button at W - 116. Blended letter edges do not count, hence the
  // low threshold of 15.
  int ink = 0;
  for (int y = 0; y < 33; ++y)
    for (int x = 68; x < W - 120; ++x) ink += shot.at(x, y) == skin_ui_colour();
  EXPECT_GT(ink, 15);
  // The frame's outline runs down the left side.
  EXPECT_EQ(window_pixel(0, 100), window_pixel(0, 200));
}

TEST_F(SkinnedDialog, CaptionButtonsAnswerTheMouse) {
  const int W = window_width();
  // The buttons start at W - 23, W - 45, W - 67 and W - 116; each is probed 10 pixels inside.
  EXPECT_EQ(hit(W - 23 + 10, 10), HTCLOSE);
  EXPECT_EQ(hit(W - 45 + 10, 10), HTMAXBUTTON);
  EXPECT_EQ(hit(W - 67 + 10, 10), HTMINBUTTON);
  EXPECT_EQ(hit(W - 116 + 10, 10), HTMENU);
  EXPECT_NE(hit(150, 10), HTCLOSE);

  // The maximise button acts on the press alone: each press flips the state and reports the new
  // one through on_layout. The colour and close buttons below act only on the release.
  dlg.SendMessage(WM_NCLBUTTONDOWN, HTMAXBUTTON, 0);
  EXPECT_TRUE(dlg.buttons().maximised);
  EXPECT_EQ(dlg.layouts, std::vector<bool>{true});
  dlg.SendMessage(WM_NCLBUTTONDOWN, HTMAXBUTTON, 0);
  EXPECT_FALSE(dlg.buttons().maximised);
  EXPECT_EQ(dlg.layouts, (std::vector<bool>{true, false}));

  dlg.SendMessage(WM_NCLBUTTONDOWN, HTMENU, 0);
  EXPECT_EQ(dlg.colour_clicks, 0);  // the colour button answers its release
  dlg.SendMessage(WM_NCLBUTTONUP, HTMENU, 0);
  EXPECT_EQ(dlg.colour_clicks, 1);
  dlg.SendMessage(WM_NCLBUTTONDOWN, HTCLOSE, 0);
  dlg.SendMessage(WM_NCLBUTTONUP, HTCLOSE, 0);
  EXPECT_EQ(dlg.closes, 1);
  // The dialog's own close decides: the system does not close the window besides.
  ui_test::pump();
  EXPECT_TRUE(dlg.IsWindowVisible());
}

TEST_F(SkinnedDialog, ACloseButtonWithoutAnActionLeavesTheWindowOpen) {
  // Replaces the whole set and with it the action that counts closes, so a close button that is
  // still hit has nothing to call.
  dlg.buttons() = skin_button_set::dimmed_close();
  const int W = window_width();
  ASSERT_EQ(hit(W - 23 + 10, 10), HTCLOSE);
  RECT window;
  dlg.GetWindowRect(&window);
  // From window to screen to client coordinates, as the click helper takes client ones. The
  // caption lies above the client area, so y can come out negative.
  POINT p{window.left + W - 23 + 10, window.top + 10};
  dlg.ScreenToClient(&p);
  ui_test::click(dlg.m_hWnd, p.x, p.y);
  EXPECT_TRUE(dlg.IsWindowVisible());
  EXPECT_EQ(dlg.closes, 0);
}

TEST_F(SkinnedDialog, DialogsWithTheCloseButtonOnlyIgnoreTheOthers) {
  dlg.buttons() = skin_button_set::most_dialogs();
  const int W = window_width();
  EXPECT_EQ(hit(W - 23 + 10, 10), HTCLOSE);
  EXPECT_NE(hit(W - 45 + 10, 10), HTMAXBUTTON);
  // Sent directly, past the hit test: even a press named as the maximise button must change
  // nothing when the set has no such button.
  dlg.SendMessage(WM_NCLBUTTONDOWN, HTMAXBUTTON, 0);
  EXPECT_FALSE(dlg.buttons().maximised);
}

TEST_F(SkinnedDialog, TilesTheBackgroundFromTheTopLeftCorner) {
  Cskinbitmap texture;
  ASSERT_TRUE(texture.load_resource_picture(IDB_SKIN_BACKGROUND, RT_BITMAP, nullptr, 0));
  CDC probe;
  probe.CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(probe, texture.m_hObject);
  // The points fit a tile of 150 by 150 pixels: 160 - 150 = 10 and 230 - 150 = 80 here, 310 - 300
  // = 10 and 160 - 150 = 10 in the next line. An offset of the tiling would show in either.
  EXPECT_EQ(child_pixel(dlg, dlg, 160, 230), probe.GetPixel(10, 80));
  EXPECT_EQ(child_pixel(dlg, dlg, 310, 160), probe.GetPixel(10, 10));
  // The texture must not be selected in a device context when it is destroyed, so the old bitmap
  // goes back first.
  SelectObject(probe, old);
  EXPECT_TRUE(dlg.set_background_handle(nullptr));
  EXPECT_EQ(dlg.background(), nullptr);
}

TEST_F(SkinnedDialog, ButtonLightsUpUnderTheMouseAndGoesBackWhenItLeaves) {
  // The first button has the focus and its focus look; give it to another.
  EXPECT_EQ(child_pixel(dlg, dlg.plain, 3, 3), GetSysColor(COLOR_BTNFACE));
  // Focus and hover give the same face at this pixel, so with the focus left on the button the
  // hover could not be seen.
  dlg.check.SetFocus();
  ui_test::pump();
  // The normal face, the same 0x969600 that colour slot 2 holds on a new button.
  EXPECT_EQ(child_pixel(dlg, dlg.plain, 3, 3), 0x969600u);
  move_mouse(dlg.plain, 5, 5);
  EXPECT_TRUE(dlg.plain.hot());
  ui_test::pump();
  EXPECT_EQ(child_pixel(dlg, dlg.plain, 3, 3), GetSysColor(COLOR_BTNFACE));
  // Sent by hand instead of waiting for the system to notice the cursor leaving. hot() changes at
  // once, the pixels only after the pump.
  dlg.plain.SendMessage(WM_MOUSELEAVE);
  EXPECT_FALSE(dlg.plain.hot());
  ui_test::pump();
  EXPECT_EQ(child_pixel(dlg, dlg.plain, 3, 3), 0x969600u);
}

TEST_F(SkinnedDialog, ClicksReachTheDialogAndToggleCheckBoxButtons) {
  ui_test::click_control(dlg, IDC_PLAIN);
  EXPECT_EQ(dlg.clicked, std::vector<UINT>{IDC_PLAIN});
  EXPECT_TRUE(dlg.check.check_box_mode());
  ui_test::click_control(dlg, IDC_CHECK);
  EXPECT_TRUE(dlg.check.get_check());
  ui_test::click_control(dlg, IDC_CHECK);
  EXPECT_FALSE(dlg.check.get_check());
  // The check state is kept as yes or no: indeterminate, which is 2, reads back as 1.
  dlg.check.SendMessage(BM_SETCHECK, BST_INDETERMINATE);
  EXPECT_EQ(dlg.check.SendMessage(BM_GETCHECK), 1);
  EXPECT_EQ(dlg.plain.get_check(), FALSE);
  dlg.plain.SendMessage(BM_SETCHECK, BST_CHECKED);
  EXPECT_EQ(dlg.plain.get_check(), FALSE);  // only in check-box mode
  // The low style bits hold the button type. The template asked for BS_PUSHBUTTON; attaching the
  // skinned button made it owner-drawn.
  EXPECT_EQ(dlg.plain.GetStyle() & 0x1F, UINT(BS_OWNERDRAW));
}

// The popup belongs to the bar once appended and goes with it. The entries stand at positions 0
// and 1 with the commands 4001 and 4002.
HMENU make_button_menu() {
  HMENU bar = CreateMenu(), popup = CreatePopupMenu();
  AppendMenuA(popup, MF_STRING, 4001, "打开文件");
  AppendMenuA(popup, MF_STRING, 4002, "关闭文件");
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), "文件");
  return bar;
}

// Globals, because a timer procedure is a plain function and can carry no state of the test.
BOOL button_was_pressed = FALSE;
Cskinbutton* menu_button = nullptr;
void choose_first_item(HWND, UINT, UINT_PTR, DWORD) {
  // The timer repeats, so a tick that comes before the menu is open just waits for the next. The
  // pressed state has to be read before the click, which ends the menu. Position 1 is the second
  // entry: the test expects command 4002.
  if (ui_test::active_menu() == nullptr) return;
  button_was_pressed = menu_button->menu_showing();
  ui_test::click_menu_item(1);
}

TEST_F(SkinnedDialog, PopupMenuButtonStaysPressedAndPostsTheChosenCommand) {
  platform_register_menu(4000, make_button_menu);
  EXPECT_EQ(dlg.plain.set_menu(4000, dlg.m_hWnd, TRUE, 0, 16, 16, 0, TRUE), SKINBTN_OK);
  EXPECT_EQ(dlg.gradient.set_menu(4999, dlg.m_hWnd, TRUE, 0, 16, 16, 0, TRUE), SKINBTN_BAD_RESOURCE);
  menu_button = &dlg.plain;
  // Started before the click, since an open menu runs its own message loop and holds the caller
  // until it closes. The timer is what chooses an entry from inside that loop.
  SetTimer(dlg.m_hWnd, 77, 30, choose_first_item);
  ui_test::click_control(dlg, IDC_PLAIN);
  KillTimer(dlg.m_hWnd, 77);
  EXPECT_TRUE(button_was_pressed);
  EXPECT_FALSE(dlg.plain.menu_showing());
  // Emptied after the click itself, so that only what the pump delivers is judged: the chosen
  // command was posted and is still in the queue here.
  dlg.clicked.clear();
  ui_test::pump();
  EXPECT_EQ(dlg.clicked, std::vector<UINT>{});  // a menu command is no button click
  EXPECT_EQ(dlg.commands, std::vector<UINT>{4002});
}

TEST(SkinButton, ColourSlotsShiftAllChannelsAlike) {
  Cskinbutton b;
  EXPECT_EQ(b.set_colour(6, 0, FALSE), SKINBTN_BAD_INDEX);
  b.set_colour(0, RGB(250, 10, 10), FALSE);
  // The shift is cut for all channels alike so that their differences stay: from 250 only 5 is
  // left to 255, so 10 becomes 5 and gives 255, 15, 15. Downwards the 10s allow only 10 of the 20,
  // which gives 240, 0, 0.
  EXPECT_EQ(b.offset_colour(0, 10, FALSE), SKINBTN_OK);
  EXPECT_EQ(b.colour(0), RGB(255, 15, 15));
  b.set_colour(0, RGB(250, 10, 10), FALSE);
  b.offset_colour(0, -20, FALSE);
  EXPECT_EQ(b.colour(0), RGB(240, 0, 0));
  EXPECT_EQ(b.offset_colour(0, 256, FALSE), SKINBTN_BAD_PARAM);
  EXPECT_EQ(b.offset_colour(9, 1, FALSE), SKINBTN_BAD_INDEX);
  EXPECT_EQ(b.colour(2), 0x969600u);
  std::string long_url(300, 'u');
  // An address that is too long is cut to 259 characters, not refused.
  b.set_url(long_url.c_str());
  EXPECT_EQ(std::string(b.url()).size(), 259u);
}

TEST_F(SkinnedDialog, TooltipShowsAfterTheHoverTimeAndHidesWhenTheMouseMoves) {
  dlg.gradient.set_tooltip_text("播放选中的单元", TRUE);
  Cballoontip& tip = dlg.gradient.tooltip();
  ASSERT_TRUE(::IsWindow(tip.m_hWnd));
  move_mouse(dlg.gradient, 10, 8);
  // move_mouse sends its message straight to the window, past the message loop that would call
  // PreTranslateMessage. The balloon is fed from there, so the test passes it the same move by
  // hand.
  MSG m{dlg.gradient.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(10, 8)};
  dlg.gradient.PreTranslateMessage(&m);
  const DWORD start = GetTickCount();
  ASSERT_TRUE(pump_until([&] { return tip.IsWindowVisible() != FALSE; }, 10000));
  // The difference of two tick counts is unsigned and stays right even when the counter wraps.
  EXPECT_GE(GetTickCount() - start, 450u);
  EXPECT_EQ(tip.text(), "播放选中的单元");
  // The pointer's tip is at the cursor.
  RECT r;
  tip.GetWindowRect(&r);
  const POINT cursor = screen_point(dlg.gradient, 10, 8);
  // The pointer ends 12 pixels from the window's right edge and 10 above its bottom, the same
  // distances the region test below uses.
  EXPECT_EQ(r.right - 12, cursor.x);
  EXPECT_EQ(r.bottom - 10, cursor.y);
  std::string png = zarvtest::artefact_folder() + "controls_balloon.png";
  ui_test::render_to_png(tip.m_hWnd, png);
  // The mouse moves on: the next check hides it.
  SetCursorPos(cursor.x + 30, cursor.y + 30);
  EXPECT_TRUE(pump_until([&] { return tip.IsWindowVisible() == FALSE; }, 10000));
  // Besides being hidden, the balloon must have reset its own flag.
  EXPECT_EQ(tip.shown, 0);
}

TEST_F(SkinnedDialog, ButtonPressHidesTheBalloonUntilTheMouseComesBack) {
  dlg.gradient.set_tooltip_text("帮助", TRUE);
  Cballoontip& tip = dlg.gradient.tooltip();
  tip.delay_ms = 50;
  move_mouse(dlg.gradient, 10, 8);
  // Kept for the end of the test, where the very same move is given again.
  MSG m{dlg.gradient.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(10, 8)};
  dlg.gradient.PreTranslateMessage(&m);
  ASSERT_TRUE(pump_until([&] { return tip.IsWindowVisible() != FALSE; }, 10000));
  // A press on the button goes through the same PreTranslateMessage as the moves; it hides the
  // balloon and sets suppressed, which a move to the same position must not clear.
  MSG press{dlg.gradient.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 8)};
  dlg.gradient.PreTranslateMessage(&press);
  EXPECT_FALSE(tip.IsWindowVisible());
  EXPECT_EQ(tip.suppressed, 1);
  // The same position again changes nothing.
  dlg.gradient.PreTranslateMessage(&m);
  EXPECT_EQ(tip.suppressed, 1);
}

TEST_F(SkinnedDialog, BalloonRegionIsTheRoundedBodyWithThePointerBelowIt) {
  dlg.gradient.set_tooltip_text("帮助", TRUE);
  Cballoontip& tip = dlg.gradient.tooltip();
  const POINT at{100, 100};
  tip.show_after_delay("播放选中的单元", &at);
  CClientDC dc(&tip);
  CRgn region;
  SIZE size{};
  tip.make_region(&dc, &region, &size);
  RECT box;
  ASSERT_EQ(region.GetRgnBox(&box), COMPLEXREGION);
  // The measured height includes 20 rows below the body for the pointer, so h is the body alone.
  const int w = size.cx, h = size.cy - 20;
  EXPECT_GT(w, 60);
  EXPECT_EQ(box.right, w);
  // Below the body only the pointer: in each row the pixels whose centres lie
  // between its slanted left edge and its upright right edge at w - 12.
  for (int y = h; y < h + 10; ++y) {
    // The slanted edge runs from (w - 37, h - 10) to (w - 12, h + 10), 25 pixels across in 20
    // rows, and is taken at the middle of each row. Row h gives w - 23.875, so the pixels w - 24
    // to w - 13 are in. Row h + 9 gives w - 12.625, which leaves the single pixel w - 13.
    const double left = (w - 37) + 25.0 * (y + 0.5 - (h - 10)) / 20;
    for (int x = w - 40; x < w; ++x)
      EXPECT_EQ(region.PtInRegion(x, y) != FALSE, x + 0.5 > left && x < w - 12) << x << "," << y;
  }
  EXPECT_TRUE(region.PtInRegion(w - 13, h + 9));  // the tip's pixel, next to the stored point
  EXPECT_FALSE(region.PtInRegion(w - 13, h + 10));
  // The body's rounded corners are cut off, its middle is in.
  EXPECT_FALSE(region.PtInRegion(0, 0));
  // The lower right corner is cut too, although the pointer hangs near it: its right edge at w -
  // 12 leaves the corner free.
  EXPECT_FALSE(region.PtInRegion(w - 1, h - 1));
  EXPECT_TRUE(region.PtInRegion(w / 2, h / 2));
}

TEST_F(SkinnedDialog, LabelsPaintTheirBackgroundsAndNotifyClicks) {
  RECT r;
  dlg.label_plain.GetClientRect(&r);
  EXPECT_EQ(child_pixel(dlg, dlg.label_plain, r.right - 2, r.bottom - 2), GetSysColor(COLOR_BTNFACE));
  dlg.label_plain.set_back_colour(0x3080C0);
  dlg.label_plain.Invalidate();
  ui_test::pump();
  EXPECT_EQ(child_pixel(dlg, dlg.label_plain, r.right - 2, r.bottom - 2), 0x3080C0u);
  // The base colours here and for the gradient label are those set in the dialog's initialisation.
  // The checks ask for them lightened, by 54 near the top of the bar and by 102 at the right end
  // of the gradient.
  EXPECT_EQ(child_pixel(dlg, dlg.label_bar, 3, 4), colour_lighten(0xA06020, 54));
  dlg.label_gradient.GetClientRect(&r);
  EXPECT_EQ(child_pixel(dlg, dlg.label_gradient, r.right - 1, 1), colour_lighten(0x806040, 102));
  // Text of one line is centred in height as well. DT_VCENTER works only together with
  // DT_SINGLELINE, so the line break in the next text drops both flags.
  EXPECT_EQ(dlg.label_bar.paint_format(), UINT(DT_CENTER | DT_VCENTER | DT_SINGLELINE));
  dlg.label_bar.set_text("两行\r\n文字");
  EXPECT_EQ(dlg.label_bar.paint_format(), UINT(DT_CENTER));
  ui_test::click_control(dlg, IDC_LABEL_LINK);
  ASSERT_FALSE(dlg.notified.empty());
  // Only the last code is compared, as other controls' notifications may have been recorded before
  // it.
  EXPECT_EQ(dlg.notified.back(), SKINLABEL_CLICKED);
}

TEST_F(SkinnedDialog, TransparentLabelsLetTheDialogBackgroundThroughAndReplaceTheirText) {
  Cskinlabel& label = dlg.label_plain;
  // The long text is painted first so that it leaves ink in the right half; if the label did not
  // restore its background, that ink would still be there under the short text.
  label.set_text("一二三四五六七八");
  label.set_transparent(TRUE);
  ui_test::pump();
  label.set_text("一");
  ui_test::pump();
  // Where the short text does not reach, the label shows the dialog's tiled
  // background, also where the long text was.
  BITMAP tile;
  ASSERT_NE(GetObjectA(reinterpret_cast<HGDIOBJ>(dlg.background()), sizeof tile, &tile), 0);
  CBitmap* background = CBitmap::FromHandle(dlg.background());
  RECT r;
  label.GetClientRect(&r);
  POINT origin{0, 0};
  label.ClientToScreen(&origin);
  dlg.ScreenToClient(&origin);
  // Mismatches are counted and checked once, not reported pixel by pixel.
  int differing = 0;
  for (int y = 0; y < r.bottom; ++y)
    for (int x = r.right / 2; x < r.right; ++x) {
      // The label pixel is moved into the dialog's client coordinates and then wrapped by the tile
      // size, because the tiling starts at the dialog's corner and not at the label's.
      const COLORREF under =
          ui_test::bitmap_pixel(*background, (origin.x + x) % tile.bmWidth, (origin.y + y) % tile.bmHeight);
      differing += child_pixel(dlg, label, x, y) != under;
    }
  EXPECT_EQ(differing, 0);
}

TEST_F(SkinnedDialog, BlinkingLabelTogglesEveryHalfSecond) {
  dlg.label_link.flash_text(TRUE);
  EXPECT_EQ(dlg.label_link.blink_phase(), 0);
  const DWORD start = GetTickCount();
  ASSERT_TRUE(pump_until([&] { return dlg.label_link.blink_phase() == 1; }, 10000));
  // A little under half a second, to allow for the coarse steps of the tick count.
  EXPECT_GE(GetTickCount() - start, 450u);
  dlg.label_link.flash_text(FALSE);
  EXPECT_EQ(dlg.label_link.blink_mode(), 0);
  // Read only after the blinking stopped, as either phase may be the last one.
  const int phase = dlg.label_link.blink_phase();
  // Longer than one blink period: a timer still running would be due by now, and the pump would
  // deliver it and flip the phase.
  Sleep(600);
  ui_test::pump();
  EXPECT_EQ(dlg.label_link.blink_phase(), phase);
}

TEST_F(SkinnedDialog, ProgressBarsFillTheirShareInShadesOfTheirColour) {
  RECT r;
  dlg.progress_red.GetClientRect(&r);
  // The end of the red bar at position 60. In a bar 200 pixels wide it is 120, so column 114 has
  // to be filled and column 124 empty.
  const int at = r.right * 60 / 100;
  EXPECT_EQ(child_pixel(dlg, dlg.progress_red, at - 6, r.bottom / 2 - 1), dlg.progress_red.top_shade());
  EXPECT_EQ(child_pixel(dlg, dlg.progress_red, at + 4, r.bottom / 2), GetSysColor(COLOR_BTNFACE));
  EXPECT_NE(child_pixel(dlg, dlg.progress_blue, r.right - 3, r.bottom / 2), GetSysColor(COLOR_BTNFACE));
  // The red bar keeps its full red channel in every light shade.
  EXPECT_EQ(GetRValue(dlg.progress_red.shades().light2), 255);
  // Lightening by 51 adds to each channel up to 255: red is full already, green and blue go from 0
  // to 51.
  EXPECT_EQ(dlg.progress_red.shades().light1, RGB(255, 51, 51));
  // At position 0 not even a stub of the bar may stay; every seventh column is probed over the
  // whole width.
  dlg.progress_red.SetPos(0);
  ui_test::pump();
  for (int x = 0; x < r.right; x += 7)
    EXPECT_EQ(child_pixel(dlg, dlg.progress_red, x, r.bottom / 2), GetSysColor(COLOR_BTNFACE));
}

TEST_F(SkinnedDialog, ScreenshotOfEveryControlInItsStates) {
  move_mouse(dlg.gradient, 5, 5);          // hover
  ui_test::click_control(dlg, IDC_CHECK);  // pressed (checked)
  ui_test::pump();
  EXPECT_TRUE(ui_test::render_to_png(dlg.m_hWnd, zarvtest::artefact_folder() + "controls_screenshot.png"));
}

}  // namespace

namespace {

// A combo item drawn on a memory surface, as the list asks for it.
class ComboItem : public ::testing::Test {
protected:
  // The surface starts in a colour that no expectation below uses, so a pixel the drawing left out
  // cannot pass for a painted one.
  void SetUp() override {
    dc_.CreateCompatibleDC(nullptr);
    bitmap_.CreateCompatibleBitmap(&dc_, 60, 20);
    old_ = SelectObject(dc_, bitmap_.m_hObject);
    dc_.FillSolidRect(0, 0, 60, 20, RGB(9, 9, 9));
  }
  // bitmap_ is declared after dc_ and therefore destroyed before it, so it must no longer be
  // selected by then.
  void TearDown() override { SelectObject(dc_, old_); }
  void draw(int item, UINT state) {
    DRAWITEMSTRUCT d;
    d.CtlType = ODT_COMBOBOX;
    // Item -1 turns into the largest UINT, the value Windows uses when no entry is selected. There
    // is no text to draw then, so the background can be read anywhere.
    d.itemID = UINT(item);
    d.itemState = state;
    d.hDC = dc_;
    d.rcItem = RECT{0, 0, 60, 20};
    combo_.DrawItem(&d);
  }
  Cskincombo combo_;
  CDC dc_;
  CBitmap bitmap_;
  HGDIOBJ old_ = nullptr;
};

TEST_F(ComboItem, SelectedItemGetsTheGradientInTheSelectionColour) {
  draw(-1, ODS_SELECTED);
  EXPECT_EQ(dc_.GetPixel(0, 0), 0x000000u);               // the frame
  EXPECT_EQ(dc_.GetPixel(55, 18), RGB(40, 40, 40));       // style 8: the band ending at row 19
  EXPECT_EQ(dc_.GetPixel(55, 9), RGB(0xC0, 0xC0, 0xC0));  // light in the middle
  // Wipes the first drawing, so that the pixels read next come from the second call.
  dc_.FillSolidRect(0, 0, 60, 20, RGB(9, 9, 9));
  draw(-1, 0);
  EXPECT_EQ(dc_.GetPixel(30, 10), 0xFFFFFFu);  // no selection: the white back colour only
  EXPECT_EQ(dc_.GetPixel(59, 19), 0x000000u);
  EXPECT_EQ(colour_invert(combo_.text_colour()), 0xFFFFFFu);
}

TEST_F(ComboItem, TextsLiveInTheControl) {
  // An index without an entry, negative ones included, gives an empty text and not an error, even
  // when the combo has no window.
  EXPECT_EQ(combo_.get_item_text(0), "");
  EXPECT_EQ(combo_.get_item_text(-1), "");
}

}  // namespace

TEST_F(SkinnedDialog, ComboShowsTheStoredTextsOfItsEntries) {
  EXPECT_EQ(dlg.combo.GetCount(), 3);
  EXPECT_EQ(dlg.combo.get_item_text(2), "GIF 动画");
  EXPECT_EQ(dlg.combo.GetCurSel(), 1);
  // Clearing has to drop the stored texts as well: index 2 held one a moment ago.
  dlg.combo.clear_items();
  EXPECT_EQ(dlg.combo.get_item_text(2), "");
}

TEST_F(SkinnedDialog, PressedSliderThumbIsDarker) {
  ui_test::pump();
  EXPECT_EQ(dlg.slider.drawn_thumb_colour(), 0xC08040u);
  RECT thumb;
  dlg.slider.GetThumbRect(&thumb);
  // The middle of the thumb, since a press beside it would page the slider instead of taking hold
  // of the thumb.
  const int x = (thumb.left + thumb.right) / 2, y = (thumb.top + thumb.bottom) / 2;
  dlg.slider.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  // drawn_thumb_colour tells what the last drawing used, so a drawing is forced before each
  // reading.
  dlg.slider.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  ui_test::pump();
  EXPECT_EQ(dlg.slider.drawn_thumb_colour(), colour_darken_keep(0xC08040, 51));
  dlg.slider.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  dlg.slider.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  ui_test::pump();
  EXPECT_EQ(dlg.slider.drawn_thumb_colour(), 0xC08040u);
}

// The slider's own face gives way to the dialog's background: at the first
// channel drawing on the screen the slider copies the pixels the dialog
// painted under it and shows them wherever its image is not pure white.
TEST_F(SkinnedDialog, SliderShowsTheDialogBackgroundBehindIt) {
  ui_test::pump();
  RECT mine;
  dlg.slider.GetWindowRect(&mine);
  // The slider's top left corner in the dialog's client coordinates; a slider pixel p lies at at +
  // p on the dialog.
  POINT at{mine.left, mine.top};
  dlg.ScreenToClient(&at);
  HDC parent = ::GetDC(dlg.m_hWnd);
  RECT c;
  dlg.slider.GetClientRect(&c);
  // The corners and a point beside the channel.
  const POINT points[] = {{1, 1}, {c.right - 2, c.bottom - 2}, {c.right / 2, 2}};
  int white = 0;
  for (POINT p : points) {
    const COLORREF behind = GetPixel(parent, at.x + p.x, at.y + p.y);
    // Counts white pixels of the dialog. If it had not been painted, slider and dialog could agree
    // in plain white and the comparison would prove nothing.
    white += behind == 0xFFFFFF;
    EXPECT_EQ(child_pixel(dlg, dlg.slider, p.x, p.y), behind) << p.x << "," << p.y;
    EXPECT_NE(child_pixel(dlg, dlg.slider, p.x, p.y), GetSysColor(COLOR_BTNFACE)) << p.x << "," << p.y;
  }
  // The tick marks (TBS_AUTOTICKS) stay over the background: the one of the minimum.
  EXPECT_EQ(child_pixel(dlg, dlg.slider, 7, c.bottom - 3), 0x000000u);
  // The dialog is not black at this place, so the black pixel on the slider can only be the tick
  // mark.
  EXPECT_NE(GetPixel(parent, at.x + 7, at.y + c.bottom - 3), 0x000000u);
  ::ReleaseDC(dlg.m_hWnd, parent);
  EXPECT_EQ(white, 0);  // the dialog's texture, not an unpainted surface
  // A later drawing keeps the first copy.
  dlg.slider.SetPos(70);
  dlg.slider.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  ui_test::pump();
  // White would mean that the later drawing lost the copied background.
  EXPECT_NE(child_pixel(dlg, dlg.slider, 1, 1), 0xFFFFFFu);
}

// A slider moved and made larger lies on other pixels of the dialog: it
// takes them anew, for its whole new size.
TEST_F(SkinnedDialog, SliderMovedAndSizedShowsTheBackgroundOfItsNewPlace) {
  ui_test::pump();
  RECT mine;
  dlg.slider.GetWindowRect(&mine);
  POINT at{mine.left, mine.top};
  dlg.ScreenToClient(&at);
  const int w = mine.right - mine.left, h = mine.bottom - mine.top;
  // Moved by 13 and 5 pixels, which shifts the texture under it, and made 40 wider and 30 higher.
  dlg.slider.MoveWindow(at.x + 13, at.y + 5, w + 40, h + 30, TRUE);
  dlg.slider.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  ui_test::pump();
  HDC parent = ::GetDC(dlg.m_hWnd);
  // The second and third points lie outside the old width w, so a background copy kept in the old
  // size could not cover them.
  const POINT points[] = {{1, 1}, {w + 35, h + 26}, {w + 20, 2}};
  for (POINT p : points)
    EXPECT_EQ(child_pixel(dlg, dlg.slider, p.x, p.y), GetPixel(parent, at.x + 13 + p.x, at.y + 5 + p.y))
        << p.x << "," << p.y;
  ::ReleaseDC(dlg.m_hWnd, parent);
}

TEST_F(SkinnedDialog, TabSelectionShowsOnlyItsPage) {
  ui_test::pump();
  EXPECT_EQ(dlg.tabs.page_count(), 2);
  EXPECT_TRUE(dlg.page_one.IsWindowVisible());
  EXPECT_FALSE(dlg.page_two.IsWindowVisible());
  // TCM_SETCURSEL sends no TCN_SELCHANGE, so the page cannot follow from a notification. The test
  // has the control painted again and looks at the pages after that.
  dlg.tabs.SendMessage(TCM_SETCURSEL, 1);
  dlg.tabs.Invalidate();
  ui_test::pump();
  EXPECT_FALSE(dlg.page_one.IsWindowVisible());
  EXPECT_TRUE(dlg.page_two.IsWindowVisible());
  EXPECT_TRUE(dlg.tabs.set_active_page(0));
  // With two pages the valid indexes are 0 and 1; 2 is refused.
  EXPECT_FALSE(dlg.tabs.set_active_page(2));
}

TEST_F(SkinnedDialog, TabControlTakesSixteenPagesAtMost) {
  std::vector<std::unique_ptr<CDialog>> pages;
  // Starts from the two pages the dialog already has, so 14 are added to reach the limit of 16.
  for (int i = dlg.tabs.page_count(); i < CBaseTabCtrl::MAX_PAGES; ++i) {
    // The tab control is given plain pointers. Held by unique_ptr, the dialogs keep their
    // addresses while the vector grows.
    pages.push_back(std::make_unique<CDialog>(IDD_PAGE_ONE, nullptr));
    EXPECT_TRUE(dlg.tabs.add_page("页", pages.back().get(), IDD_PAGE_ONE, -1, 0, 0));
  }
  CDialog extra(IDD_PAGE_ONE, nullptr);
  EXPECT_FALSE(dlg.tabs.add_page("多余", &extra, IDD_PAGE_ONE, -1, 0, 0));
  EXPECT_EQ(dlg.tabs.page_count(), 16);
  // The control's own count has to agree: a refused page must not leave a tab behind.
  EXPECT_EQ(dlg.tabs.SendMessage(TCM_GETITEMCOUNT), 16);
  // These page objects end with the test body, before TearDown destroys the dialog, so their
  // windows have to go first.
  for (auto& p : pages) p->DestroyWindow();
}

TEST_F(SkinnedDialog, LinkTakesItsTextAsAddressAndLightsUpWhileHovered) {
  EXPECT_EQ(dlg.link.url(), "官方网站");
  EXPECT_EQ(dlg.link.current_colour(), 0xEE0000u);
  // Sets the cursor as well as sending the move. The hover lasts only while the cursor is over the
  // link, which the next step uses.
  move_mouse(dlg.link, 3, 3);
  EXPECT_TRUE(dlg.link.hovering());
  EXPECT_EQ(dlg.link.current_colour(), 0x0000FFu);
  // The cursor leaves without a further mouse message: the hover timer sees it.
  const POINT away = screen_point(dlg, 5, 5);
  SetCursorPos(away.x, away.y);
  const DWORD start = GetTickCount();
  EXPECT_TRUE(pump_until([&] { return !dlg.link.hovering(); }, 10000));
  EXPECT_LT(GetTickCount() - start, 900u);  // the 100 ms timer, with room for a loaded machine
  EXPECT_EQ(dlg.link.current_colour(), 0xEE0000u);
}

TEST_F(SkinnedDialog, LinkThatCannotOpenShowsTheShellsError) {
  // The hook stands in for the shell and returns codes in the manner of ShellExecute, where values
  // above 32 mean success: 31 fails for want of an associated program, 42 below succeeds.
  Clinkstatic::shell_open = [](const char*, int) { return 31; };  // never the real desktop in a test
  // Message boxes are recorded across tests; emptied here, the last one can only come from this
  // click.
  msgbox_record::clear();
  ui_test::click_control(dlg, IDC_LINK);
  EXPECT_FALSE(dlg.link.visited());
  auto boxes = msgbox_record::shown();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back().text,
            "Unable to open hyperlink:\n\nThere is no application associated\nwith the given filename extension.");
  std::string opened;
  Clinkstatic::shell_open = [&](const char* url, int) {
    opened = url;
    return 42;
  };
  ui_test::click_control(dlg, IDC_LINK);
  // The hook is static and outlives the test, while its lambda refers to the local string opened,
  // so it has to be taken out before the test ends.
  Clinkstatic::shell_open = nullptr;
  EXPECT_EQ(opened, "官方网站");
  EXPECT_TRUE(dlg.link.visited());
  EXPECT_EQ(dlg.link.current_colour(), 0x8B1A55u);
  EXPECT_EQ(Clinkstatic::error_text(26), "A sharing violation occurred. ");
  EXPECT_EQ(Clinkstatic::error_text(99), "Unknown Error (99) occurred.");
}

TEST_F(SkinnedDialog, ClientDragMovesTheWindowOnlyWhenSwitchedOn) {
  // Takes every posted caption press out of the queue and tells whether one was the expected drag.
  // Removing them lets the next check start empty and keeps the pump from starting a real move.
  // The point is expected unchanged, in the client coordinates of the original press.
  auto drag_posted = [&] {
    MSG m;
    bool posted = false;
    while (PeekMessageA(&m, dlg.m_hWnd, WM_NCLBUTTONDOWN, WM_NCLBUTTONDOWN, PM_REMOVE))
      posted = posted || (m.wParam == HTCAPTION && m.lParam == MAKELPARAM(150, 160));
    return posted;
  };
  dlg.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(150, 160));
  EXPECT_FALSE(drag_posted());  // the dialog switched it off in its initialisation
  dlg.set_drag_by_client(TRUE);
  dlg.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(150, 160));
  EXPECT_TRUE(drag_posted());
  dlg.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(150, 160));
}

TEST(SkinButton, GreyIconKeepsTheLuminanceOfEachPixel) {
  HICON icon = ui_test::solid_icon(RGB(200, 100, 50));
  HICON grey = Cskinbutton::make_grey_icon(icon);
  ASSERT_NE(grey, nullptr);
  ICONINFO info;
  ASSERT_TRUE(GetIconInfo(grey, &info));
  BITMAPINFO bi{};
  bi.bmiHeader.biWidth = 16;
  // A negative height asks for the rows from the top down, so px[40] is row 2, column 8 of the 16
  // by 16 icon.
  bi.bmiHeader.biHeight = -16;
  bi.bmiHeader.biBitCount = 32;
  std::vector<DWORD> px(256);
  GetDIBits(nullptr, info.hbmColor, 0, 16, px.data(), &bi, DIB_RGB_COLORS);
  // The mask leaves out the top byte, which is not part of the colour.
  EXPECT_EQ(px[40] & 0xFFFFFF, 0x7C7C7Cu);  // 0.299 x 200 + 0.587 x 100 + 0.114 x 50 = 124
  // GetIconInfo hands out copies of both bitmaps, which the caller has to delete apart from the
  // icon. The grey icon is separate from its source, so both are destroyed.
  DeleteObject(reinterpret_cast<HGDIOBJ>(info.hbmMask));
  DeleteObject(reinterpret_cast<HGDIOBJ>(info.hbmColor));
  DestroyIcon(grey);
  DestroyIcon(icon);
}

TEST_F(SkinnedDialog, AnIconTallerThanTheButtonIsDrawnToFitItAndLeavesItsCaptionOneLine) {
  // Takes the focus off the button under test, whose face would otherwise be in its focus look.
  dlg.check.SetFocus();
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  HBITMAP pixels = CreateCompatibleBitmap(dc, 32, 32);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(pixels));
  dc.FillSolidRect(0, 0, 32, 32, RGB(250, 0, 250));
  SelectObject(dc, old);
  // The mask has 32 rows of 4 bytes, one bit for each pixel; a zero bit makes the pixel opaque, so
  // the whole icon is one solid square.
  ASSERT_EQ(dlg.plain.set_icon_handles(ui_test::icon_from(pixels, std::vector<BYTE>(32 * 4, 0), 32), nullptr),
            SKINBTN_OK);
  ui_test::pump();
  RECT r;
  dlg.plain.GetClientRect(&r);
  ASSERT_LT(r.bottom, 32) << "the button is lower than the icon";
  const COLORREF icon = RGB(250, 0, 250);
  // The icon keeps 2 pixels free above and below. On a button 26 pixels high it shrinks from 32 to
  // 22 and, starting at column 3, covers columns 3 to 24.
  const int room = r.bottom - 4, middle = r.bottom / 2;
  EXPECT_EQ(child_pixel(dlg, dlg.plain, 3, middle), icon);
  EXPECT_EQ(child_pixel(dlg, dlg.plain, 3 + room - 1, middle), icon) << "as wide as it is now high";
  EXPECT_NE(child_pixel(dlg, dlg.plain, 3 + room, middle), icon);
  EXPECT_NE(child_pixel(dlg, dlg.plain, 3, 1), icon) << "inside the button, top";
  EXPECT_NE(child_pixel(dlg, dlg.plain, 3, r.bottom - 2), icon) << "and bottom";
  // The caption beside it keeps to one line: its ink lies within one line's height.
  const ui_test::picture button = ui_test::capture(dlg.plain.m_hWnd);
  const COLORREF face = button.at(r.right - 2, 2);
  // Starting values the wrong way round: if no ink is found, bottom stays below top and the ASSERT
  // after the loop fails instead of passing an empty caption.
  int top = r.bottom, bottom = -1;
  for (int y = 0; y < r.bottom; ++y)
    for (int x = 3 + room + 1; x < r.right - 1; ++x)
      if (button.at(x, y) != face) {
        // Widens the span of rows that hold anything but the face colour. The columns begin right
        // of the icon and end before the button's border.
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  ASSERT_GE(bottom, top) << "the caption is drawn";
  EXPECT_LE(bottom - top + 1, 16) << "one line of a 12-pixel font";
  ui_test::render_to_png(dlg.plain.m_hWnd, "skin_button_tall_icon.png");
}

TEST_F(SkinnedDialog, IconSitsBesideTheCaptionOrInTheMiddle) {
  dlg.check.SetFocus();
  ASSERT_EQ(dlg.plain.set_icon_handles(ui_test::solid_icon(RGB(250, 0, 250)), nullptr), SKINBTN_OK);
  ui_test::pump();
  RECT r;
  dlg.plain.GetClientRect(&r);
  const int middle = r.bottom / 2;
  // With a caption the icon starts at column 3 exactly: column 2 must still be free of it.
  EXPECT_EQ(child_pixel(dlg, dlg.plain, 3, middle), RGB(250, 0, 250));
  EXPECT_NE(child_pixel(dlg, dlg.plain, 2, middle), RGB(250, 0, 250));
  // Without a caption the icon moves to the middle, so its old place at column 3 has to be clear
  // again.
  dlg.plain.SetWindowText("");
  dlg.plain.Invalidate();
  ui_test::pump();
  EXPECT_EQ(child_pixel(dlg, dlg.plain, r.right / 2, middle), RGB(250, 0, 250));
  EXPECT_NE(child_pixel(dlg, dlg.plain, 3, middle), RGB(250, 0, 250));
}
