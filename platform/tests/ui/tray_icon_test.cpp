// The notification-area icon: added once per window and id, changed,
// removed, and telling its window of the mouse with its callback message.
#include "platform/shellapi.h"

#include "zarvtest/ui_test.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Drives Shell_NotifyIconA through adding, changing and removing an icon, and checks its return
// values, the list in ui_test::tray_icons() and the messages the owning window receives. icon_of
// fills the structure, while tray_owner appends each callback message to the shared reports.
// Because reports outlives a single step, it has to be cleared before the clicks whose messages
// are to be compared.
constexpr UINT CALLBACK_MESSAGE = WM_USER + 20;
std::vector<std::pair<WPARAM, LPARAM>> reports;

LRESULT CALLBACK tray_owner(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (msg == CALLBACK_MESSAGE) {
    reports.emplace_back(w, l);
    return 0;
  }
  return DefWindowProcA(h, msg, w, l);
}

NOTIFYICONDATAA icon_of(HWND h, UINT id, const char* tip) {
  NOTIFYICONDATAA d;
  d.hWnd = h;
  d.uID = id;
  d.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  d.uCallbackMessage = CALLBACK_MESSAGE;
  d.hIcon = ui_test::solid_icon(RGB(200, 0, 0));
  std::snprintf(d.szTip, sizeof d.szTip, "%s", tip);
  return d;
}

TEST(TrayIcon, OneIconPerWindowAndIdUntilItIsRemoved) {
  HWND h = ui_test::make_window("tray owner", tray_owner, WS_POPUP, {0, 0, 50, 50});
  ASSERT_NE(h, nullptr);
  NOTIFYICONDATAA d = icon_of(h, 10, "播放器");
  EXPECT_TRUE(Shell_NotifyIconA(NIM_ADD, &d));
  // The same window and id, 10, are already present, so a second add is refused and the list keeps
  // one entry.
  EXPECT_FALSE(Shell_NotifyIconA(NIM_ADD, &d));
  ASSERT_EQ(ui_test::tray_icons().size(), 1u);
  EXPECT_EQ(ui_test::tray_icons()[0].tip, "播放器");
  EXPECT_TRUE(ui_test::tray_icons()[0].has_picture);

  std::snprintf(d.szTip, sizeof d.szTip, "%s", "暂停");
  // With NIF_TIP alone, the change concerns just the text; hWnd and uID still say which icon is
  // meant.
  d.uFlags = NIF_TIP;
  EXPECT_TRUE(Shell_NotifyIconA(NIM_MODIFY, &d));
  EXPECT_EQ(ui_test::tray_icons()[0].tip, "暂停");

  reports.clear();
  ui_test::click_tray_icon(h, 10, ui_test::tray_click::double_left);
  ui_test::click_tray_icon(h, 10, ui_test::tray_click::right);
  // Dispatches what the clicks queued, so that tray_owner has run before reports is compared.
  ui_test::pump();
  // Each pair is the icon's id and the mouse message: the right click gives two reports, button
  // down and button up.
  const std::vector<std::pair<WPARAM, LPARAM>> expected = {
      {10, WM_LBUTTONDBLCLK}, {10, WM_RBUTTONDOWN}, {10, WM_RBUTTONUP}};
  EXPECT_EQ(reports, expected);

  EXPECT_TRUE(Shell_NotifyIconA(NIM_DELETE, &d));
  EXPECT_FALSE(Shell_NotifyIconA(NIM_DELETE, &d));
  EXPECT_FALSE(Shell_NotifyIconA(NIM_MODIFY, &d));
  EXPECT_TRUE(ui_test::tray_icons().empty());
  // A removed icon reports nothing.
  reports.clear();
  ui_test::click_tray_icon(h, 10, ui_test::tray_click::left);
  ui_test::pump();
  EXPECT_TRUE(reports.empty());
  DestroyWindow(h);
}

TEST(TrayIcon, NeedsAWindow) {
  NOTIFYICONDATAA d = icon_of(nullptr, 1, "x");
  EXPECT_FALSE(Shell_NotifyIconA(NIM_ADD, &d));
  EXPECT_FALSE(Shell_NotifyIconA(NIM_ADD, nullptr));
}

}  // namespace
