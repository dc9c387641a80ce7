// Stacking on a real X server, without a window manager and with one
// (CTest starts the program inside xvfb-run, once alone and once with
// openbox): an owned window shown before
// its owner lies above it, and stays above it when the owner is clicked;
// a dialog made without a place opens on its owner. What the screen shows
// is read back from the server and kept as a screenshot.
#include "platform/dialog_template.h"
#include "platform/kernel.h"
#include "zarvtest/ui_test.h"
#include "zarvtest/x11_look.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

constexpr UINT IDD_X_OWNED = 9301;
const dialog_template_registration OWNED_TEMPLATE{
    {IDD_X_OWNED, "文件管理", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 120, 60}, {}};

constexpr COLORREF OWNER_COLOUR = RGB(200, 30, 30), OWNED_COLOUR = RGB(30, 30, 200);

LRESULT CALLBACK plain_proc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }

HWND coloured_window(const char* name, COLORREF colour, RECT where, HWND owner) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = plain_proc;
  wc.lpszClassName = name;
  wc.hbrBackground = CreateSolidBrush(colour);
  RegisterClassA(&wc);
  return CreateWindowExA(0, name, name, WS_POPUP, where.left, where.top, where.right - where.left,
                         where.bottom - where.top, owner, nullptr, nullptr, nullptr);
}

class XStacking : public ::testing::Test, public zarvtest::x11_screen {
protected:
  void SetUp() override {
    ZARVTEST_REQUIRE_X_SERVER();
    ASSERT_TRUE(open_display());
  }

  void TearDown() override { close_display(); }

  bool screen_shows(int px, int py, COLORREF colour) {
    if (wait_for([&] { return screen_pixel(px, py) == colour; })) return true;
    ADD_FAILURE() << std::hex << "screen shows " << screen_pixel(px, py) << " at " << std::dec << px << "," << py;
    return false;
  }

  void click_screen(int px, int py) { x11_screen::click_screen(POINT{px, py}); }
};

}  // namespace

TEST_F(XStacking, AnOwnedWindowStaysAboveItsOwnerWhenTheOwnerIsClicked) {
  HWND owner = coloured_window("zxowner", OWNER_COLOUR, RECT{20, 20, 420, 320}, nullptr);
  HWND owned = coloured_window("zxowned", OWNED_COLOUR, RECT{300, 120, 520, 300}, owner);
  // Shown before its owner, as the file manager is in the main window's start.
  ShowWindow(owned, SW_SHOW);
  ShowWindow(owner, SW_SHOW);
  ui_test::pump();
  EXPECT_EQ(ui_test::pixel_at(owner, 40, 40), OWNER_COLOUR);
  EXPECT_TRUE(screen_shows(60, 60, OWNER_COLOUR));
  EXPECT_TRUE(screen_shows(350, 200, OWNED_COLOUR));
  click_screen(60, 60);
  EXPECT_TRUE(wait_for([&] { return GetActiveWindow() == owner; }));
  EXPECT_TRUE(screen_shows(350, 200, OWNED_COLOUR));
  keep_screenshot("x11_owned_above_owner");
  DestroyWindow(owner);
  EXPECT_FALSE(IsWindow(owned));
}

TEST_F(XStacking, ADialogWithoutAPlaceOpensOnItsOwnerAboveIt) {
  HWND owner = coloured_window("zxowner2", OWNER_COLOUR, RECT{150, 100, 650, 500}, nullptr);
  ShowWindow(owner, SW_SHOW);
  CWnd owner_wnd;
  owner_wnd.Attach(owner);
  CDialog dialog(IDD_X_OWNED, &owner_wnd);
  ASSERT_TRUE(dialog.Create(IDD_X_OWNED, &owner_wnd));
  dialog.ShowWindow(SW_SHOW);
  RECT d;
  dialog.GetWindowRect(&d);
  EXPECT_NEAR((d.left + d.right) / 2, 400, 1);
  EXPECT_NEAR((d.top + d.bottom) / 2, 300, 1);
  // The dialog's client area (button face), not the owner, shows in its middle.
  EXPECT_TRUE(screen_shows(400, 300, GetSysColor(COLOR_BTNFACE)));
  click_screen(170, 120);
  EXPECT_TRUE(wait_for([&] { return GetActiveWindow() == owner; }));
  EXPECT_TRUE(screen_shows(400, 300, GetSysColor(COLOR_BTNFACE)));
  keep_screenshot("x11_dialog_on_owner");
  dialog.DestroyWindow();
  owner_wnd.Detach();
  DestroyWindow(owner);
}

// The window shown before its owner names it as its owner on the server
// (WM_TRANSIENT_FOR), so that a window manager raising the owner by itself
// (a task bar's activation, a move by the caption) raises it above too.
TEST_F(XStacking, AnOwnedWindowShownBeforeItsOwnerNamesItOnTheServer) {
  HWND owner = coloured_window("zxowner3", OWNER_COLOUR, RECT{20, 20, 420, 320}, nullptr);
  HWND owned = coloured_window("zxowned3", OWNED_COLOUR, RECT{300, 120, 520, 300}, owner);
  ShowWindow(owned, SW_SHOW);
  ShowWindow(owner, SW_SHOW);
  x_pair on_x_owner, on_x_owned;
  ASSERT_TRUE(wait_for([&] {
    on_x_owner = x_window_of(owner);
    on_x_owned = x_window_of(owned);
    return on_x_owner.client != 0 && on_x_owned.client != 0;
  }));
  EXPECT_TRUE(wait_for([&] { return x_owner_hint(on_x_owned.client) == on_x_owner.client; }))
      << std::hex << "the owned window names " << x_owner_hint(on_x_owned.client) << " for " << on_x_owner.client;
  EXPECT_TRUE(screen_shows(350, 200, OWNED_COLOUR));
  // Whether openbox then keeps it above its owner when a task bar activates
  // the owner is its own affair: on a loaded machine it has been seen to
  // raise the owner alone, so that is not asserted here.
  DestroyWindow(owner);
}
