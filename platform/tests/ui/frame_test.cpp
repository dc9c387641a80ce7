// The plain frame of a captioned window: its caption buttons, and the
// desktop's ways to close a window (Alt+F4, the window manager's close).
#include "platform/resources.h"
#include "platform/winuser.h"

#include "zarvtest/ui_test.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Captioned popup windows are probed by hit tests and driven by button presses, keys and close
// requests, while their window procedure notes each system command here instead of carrying it
// out. The list is shared by all windows of the file and emptied whenever captioned() makes one,
// so a test creates its windows first and acts afterwards. The icon test at the end is independent
// of this.
std::vector<WPARAM> system_commands;

LRESULT CALLBACK recording_proc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_SYSCOMMAND) {
    // The low four bits of the parameter belong to the system: 0xF063 is still SC_CLOSE, 0xF060.
    system_commands.push_back(w & 0xFFF0);
    return 0;  // recorded only: the window stays
  }
  return DefWindowProcA(h, msg, w, l);
}

HWND captioned(DWORD style) {
  HWND h = ui_test::make_window("zarv_frame_test", recording_proc, WS_POPUP | WS_CAPTION | style,
                                RECT{40, 40, 340, 240}, GetSysColorBrush(COLOR_BTNFACE));
  ShowWindow(h, SW_SHOW);
  ui_test::pump();
  // Showing the window may itself cause messages; clearing after the pump leaves only what the
  // test provokes.
  system_commands.clear();
  return h;
}

// The hit code at each point of the caption's last 80 pixels, right to left.
std::vector<LRESULT> caption_hits(HWND h) {
  RECT client{0, 0, 0, 0};
  GetClientRect(h, &client);
  POINT origin{0, 0};
  ClientToScreen(h, &origin);
  RECT wr;
  GetWindowRect(h, &wr);
  // Half the distance from the window's top to its client area is a row through the middle of the
  // caption.
  const int y = (origin.y - wr.top) / 2;
  std::vector<LRESULT> hits;
  for (int x = ui_test::window_width(h) - 4; x > ui_test::window_width(h) - 80; --x) {
    const LRESULT hit = ui_test::hit_test_at(h, x, y);
    // Runs of equal codes collapse to one entry, so the result gives the order of the parts
    // without depending on their widths.
    if (hits.empty() || hits.back() != hit) hits.push_back(hit);
  }
  return hits;
}

}  // namespace

TEST(PlainFrame, ACaptionWithASystemMenuHasItsButtons) {
  HWND all = captioned(WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
  // The HTCAPTION entries between buttons are the gaps, and the first is the strip right of the
  // close button.
  EXPECT_EQ(caption_hits(all),
            (std::vector<LRESULT>{HTCAPTION, HTCLOSE, HTCAPTION, HTMAXBUTTON, HTCAPTION, HTMINBUTTON, HTCAPTION}));
  EXPECT_TRUE(ui_test::render_to_png(all, "plain_frame.png"));
  HWND close_only = captioned(WS_SYSMENU);
  EXPECT_EQ(caption_hits(close_only), (std::vector<LRESULT>{HTCAPTION, HTCLOSE, HTCAPTION}));
  HWND none = captioned(0);
  EXPECT_EQ(caption_hits(none), (std::vector<LRESULT>{HTCAPTION}));
  DestroyWindow(all);
  DestroyWindow(close_only);
  DestroyWindow(none);
}

TEST(PlainFrame, ItsButtonsSendTheirSystemCommands) {
  HWND h = captioned(WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
  RECT wr;
  GetWindowRect(h, &wr);
  const int width = ui_test::window_width(h);
  std::vector<WPARAM> expected;
  for (int x = width - 6; x > width - 80; x -= 2) {
    const LRESULT hit = ui_test::hit_test_at(h, x, 10);
    if (hit != HTCLOSE && hit != HTMAXBUTTON && hit != HTMINBUTTON) continue;
    const WPARAM command = hit == HTCLOSE ? SC_CLOSE : hit == HTMAXBUTTON ? SC_MAXIMIZE : SC_MINIMIZE;
    // Several steps land on the same button; only the first of them presses it.
    if (!expected.empty() && expected.back() == command) continue;
    expected.push_back(command);
    // The hit test took window coordinates, but the message carries screen ones: with the window
    // at 40, x = 294 is sent as 334.
    SendMessageA(h, WM_NCLBUTTONDOWN, WPARAM(hit), MAKELPARAM(wr.left + x, wr.top + 10));
    ui_test::pump();
  }
  // Checked separately, because two empty lists would also be equal below.
  EXPECT_EQ(expected, (std::vector<WPARAM>{SC_CLOSE, SC_MAXIMIZE, SC_MINIMIZE}));
  EXPECT_EQ(system_commands, expected);
  DestroyWindow(h);
}

TEST(DesktopClose, AltF4AndTheWindowManagersCloseAskTheWindow) {
  HWND h = captioned(WS_SYSMENU);
  ASSERT_TRUE(ui_test_hooks::press_desktop_key(h, 0x01000033 /* Qt::Key_F4 */, true));
  ui_test::pump();
  ASSERT_TRUE(ui_test_hooks::request_desktop_close(h));
  ui_test::pump();
  // F4 alone is only a key.
  ASSERT_TRUE(ui_test_hooks::press_desktop_key(h, 0x01000033, false));
  ui_test::pump();
  // Two entries for three actions: Alt+F4 and the close request give one each, F4 alone none.
  EXPECT_EQ(system_commands, (std::vector<WPARAM>{SC_CLOSE, SC_CLOSE}));
  EXPECT_TRUE(IsWindow(h));
  DestroyWindow(h);
}

TEST(StandardIcons, EachMessageBoxKindHasItsPicture) {
  const LPCSTR ids[] = {IDI_ERROR, IDI_QUESTION, IDI_WARNING, IDI_INFORMATION};
  for (LPCSTR id : ids) {
    HICON icon = LoadIconA(nullptr, id);
    ASSERT_NE(icon, nullptr);
    ICONINFO info;
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP b;
    GetObjectA(reinterpret_cast<HGDIOBJ>(info.hbmColor), sizeof b, &b);
    EXPECT_EQ(b.bmWidth, 32);
    // GetIconInfo hands out bitmaps that the caller owns, so both are deleted in each round.
    DeleteObject(reinterpret_cast<HGDIOBJ>(info.hbmColor));
    DeleteObject(reinterpret_cast<HGDIOBJ>(info.hbmMask));
    DestroyIcon(icon);
  }
  // An id without a picture gives null, not a default icon.
  EXPECT_EQ(LoadIconA(nullptr, MAKEINTRESOURCEA(32517)), nullptr);
}
