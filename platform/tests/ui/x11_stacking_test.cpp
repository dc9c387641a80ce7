// Stacking on a real X server, without a window manager and with one
// (CTest starts the program inside xvfb-run, once alone and once with
// openbox): an owned window shown before
// its owner lies above it, and stays above it when the owner is clicked;
// a dialog made without a place opens on its owner. What the screen shows
// is read back from the server and kept as a screenshot.
#include "platform/dialog_template.h"
#include "platform/kernel.h"
#include "zarvtest/files.h"
#include "zarvtest/ui_test.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>

#include <cstdlib>
#include <functional>
#include <string>

// After the platform's headers: Xlib's macros would change what they declare.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace {

constexpr UINT IDD_X_OWNED = 9301;
const dialog_template_registration OWNED_TEMPLATE{
    {IDD_X_OWNED, "文件管理", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 120, 60}, {}};

bool under_x_server() { return std::getenv("ZARV_TEST_X_SERVER") != nullptr && std::getenv("DISPLAY") != nullptr; }

// On the server the windows are Qt's X11 windows, chosen before the test main starts the UI.
const bool X11_PLATFORM = [] {
  if (under_x_server()) setenv("QT_QPA_PLATFORM", "xcb", 1);
  return true;
}();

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

// Qt paints the widgets and reads the server's input from its own event
// loop, as the programs' message loops let it: a wait runs both.
bool wait_for(const std::function<bool()>& done) {
  return ui_test::pump_until(
      [&] {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
      },
      10000);
}

class XStacking : public ::testing::Test {
protected:
  void SetUp() override {
    if (!under_x_server()) GTEST_SKIP() << "needs an X server: run through CTest, which starts xvfb-run";
    x = XOpenDisplay(nullptr);
    ASSERT_NE(x, nullptr);
    root = DefaultRootWindow(x);
  }

  void TearDown() override {
    if (x != nullptr) XCloseDisplay(x);
  }

  COLORREF screen_pixel(int px, int py) {
    XImage* image = XGetImage(x, root, px, py, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) return 0xFFFFFFFF;
    unsigned long p = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  }

  bool screen_shows(int px, int py, COLORREF colour) {
    if (wait_for([&] { return screen_pixel(px, py) == colour; })) return true;
    ADD_FAILURE() << std::hex << "screen shows " << screen_pixel(px, py) << " at " << std::dec << px << "," << py;
    return false;
  }

  void click_screen(int px, int py) {
    XTestFakeMotionEvent(x, -1, px, py, CurrentTime);
    XTestFakeButtonEvent(x, 1, True, CurrentTime);
    XTestFakeButtonEvent(x, 1, False, CurrentTime);
    XSync(x, False);
  }

  void keep_screenshot(const std::string& name) {
    XWindowAttributes a;
    XGetWindowAttributes(x, root, &a);
    XImage* image = XGetImage(x, root, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    QImage out(a.width, a.height, QImage::Format_RGB32);
    for (int py = 0; py < a.height; ++py)
      for (int px = 0; px < a.width; ++px) out.setPixel(px, py, QRgb(XGetPixel(image, px, py) | 0xFF000000u));
    XDestroyImage(image);
    // Under a window manager the screenshots carry its name.
    const char* wm = std::getenv("ZARV_TEST_WINDOW_MANAGER");
    const std::string shot = name + (wm != nullptr ? std::string("_") + wm : std::string());
    EXPECT_TRUE(out.save(QString::fromStdString(zarvtest::artefact_folder() + shot + ".png")));
  }

  Display* x = nullptr;
  Window root = 0;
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
