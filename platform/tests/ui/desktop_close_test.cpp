// The desktop's close request on a top-level window (its taskbar, its
// window manager) reaches the window as its system close command.
#include "platform/winuser.h"

#include "zarvtest/ui_test.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<UINT> seen;

LRESULT CALLBACK recording_proc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_SYSCOMMAND) seen.push_back(UINT(w & 0xFFF0));
  if (msg == WM_CLOSE) seen.push_back(WM_CLOSE);
  return DefWindowProcA(h, msg, w, l);
}

TEST(DesktopClose, IsTheWindowsSystemCloseCommand) {
  HWND h = ui_test::make_window("desktop close test", recording_proc, WS_POPUP | WS_CAPTION | WS_VISIBLE,
                                {10, 10, 200, 120});
  ASSERT_NE(h, nullptr);
  ui_test::pump();
  seen.clear();
  ui_test::close_from_desktop(h);
  ASSERT_TRUE(ui_test::pump_until([h] { return !IsWindow(h); }, 3000));
  // The default handling closes it: SC_CLOSE, then WM_CLOSE, then the window goes.
  EXPECT_EQ(seen, (std::vector<UINT>{SC_CLOSE, WM_CLOSE}));
}

}  // namespace
