// Icons and cursors by resource id, the link's tooltip, and opening
// addresses through the shell (a stand-in takes the place of the desktop).
#include "dialog_fixture.h"

#include "platform/commctrl.h"
#include "platform/resources.h"
#include "zarvtest/ui_test.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

enum : UINT { IDI_TEST_MAGENTA = 501, IDC_TEST_CURSOR = 502, IDI_TEST_CYAN = 503, IDI_MISSING = 599 };

class ResourceDialog : public ::testing::Test {
protected:
  void SetUp() override {
    platform_register_icon(IDI_TEST_MAGENTA, [] { return ui_test::solid_icon(RGB(250, 0, 250)); });
    platform_register_icon(IDI_TEST_CYAN, [] { return ui_test::solid_icon(RGB(0, 200, 200)); });
    platform_register_icon(IDC_TEST_CURSOR, [] { return ui_test::solid_icon(RGB(0, 0, 0)); });
    skin_load();
    register_test_dialog();
    ASSERT_TRUE(dlg.Create(IDD_CONTROLS_TEST));
    dlg.SetWindowPos(nullptr, 40, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    dlg.ShowWindow(SW_SHOW);
    ui_test::pump();
  }
  void TearDown() override {
    Clinkstatic::shell_open = nullptr;
    dlg.DestroyWindow();
  }
  // What a window answers to WM_SETCURSOR, as the mouse over its client area asks it.
  static LRESULT set_cursor(CWnd& w) {
    return w.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(w.m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  }
  COLORREF icon_pixel() {
    RECT r;
    dlg.plain.GetClientRect(&r);
    dlg.plain.Invalidate();
    ui_test::pump();
    return child_pixel(dlg, dlg.plain, 3, r.bottom / 2);
  }
  Ctestskindialog dlg;
};

TEST_F(ResourceDialog, ButtonIconsComeFromResourcesWithAGreyOutLook) {
  dlg.check.SetFocus();
  // Not hot, so the out icon shows: the grey copy of magenta (0.299 x 250 + 0.114 x 250 = 103).
  ASSERT_EQ(dlg.plain.set_icon(IDI_TEST_MAGENTA, SKINBTN_GREY_ICON), SKINBTN_OK);
  EXPECT_EQ(icon_pixel(), RGB(103, 103, 103));
  ASSERT_EQ(dlg.plain.set_icon(IDI_TEST_MAGENTA, IDI_TEST_CYAN), SKINBTN_OK);
  EXPECT_EQ(icon_pixel(), RGB(0, 200, 200));
  ASSERT_EQ(dlg.plain.set_icon(IDI_TEST_MAGENTA, 0), SKINBTN_OK);
  EXPECT_EQ(icon_pixel(), RGB(250, 0, 250));
  // A missing in icon leaves the button without icons, and that is no error.
  EXPECT_EQ(dlg.plain.set_icon(IDI_MISSING, IDI_TEST_CYAN), SKINBTN_OK);
  const COLORREF without = icon_pixel();
  EXPECT_NE(without, RGB(250, 0, 250));
  EXPECT_NE(without, RGB(0, 200, 200));
}

TEST_F(ResourceDialog, ButtonShowsItsOwnCursorOnlyWhileOneIsLoaded) {
  EXPECT_EQ(dlg.plain.set_cursor(IDC_TEST_CURSOR, TRUE), SKINBTN_OK);
  ASSERT_NE(dlg.plain.cursor(), nullptr);
  EXPECT_EQ(set_cursor(dlg.plain), TRUE);
  EXPECT_EQ(GetCursor(), dlg.plain.cursor());
  // A missing resource: an error and no cursor of its own any more.
  EXPECT_EQ(dlg.plain.set_cursor(IDI_MISSING, FALSE), SKINBTN_BAD_RESOURCE);
  EXPECT_EQ(dlg.plain.cursor(), nullptr);
  SetCursor(nullptr);
  set_cursor(dlg.plain);
  EXPECT_EQ(GetCursor(), nullptr);
  // The standard hand is the layer's: setting another cursor later must not destroy it.
  EXPECT_EQ(dlg.plain.set_cursor(32649, FALSE), SKINBTN_OK);
  EXPECT_EQ(dlg.plain.cursor(), LoadCursorA(nullptr, IDC_HAND));
  EXPECT_EQ(dlg.plain.set_cursor(0, FALSE), SKINBTN_OK);
  EXPECT_EQ(dlg.plain.cursor(), nullptr);
  ICONINFO info;
  ASSERT_TRUE(GetIconInfo(LoadCursorA(nullptr, IDC_HAND), &info));
  DeleteObject(reinterpret_cast<HGDIOBJ>(info.hbmMask));
  DeleteObject(reinterpret_cast<HGDIOBJ>(info.hbmColor));
}

TEST_F(ResourceDialog, LinksShowTheHandCursor) {
  const HCURSOR hand = LoadCursorA(nullptr, IDC_HAND);
  EXPECT_EQ(dlg.link.link_cursor(), hand);
  SetCursor(nullptr);
  EXPECT_EQ(set_cursor(dlg.link), TRUE);
  EXPECT_EQ(GetCursor(), hand);
  // A link label shows the cursor its dialog gives it.
  dlg.label_link.set_link_cursor(hand);
  SetCursor(nullptr);
  EXPECT_EQ(set_cursor(dlg.label_link), TRUE);
  EXPECT_EQ(GetCursor(), hand);
}

TEST_F(ResourceDialog, LinkTooltipShowsTheAddressWhileTheMouseRests) {
  const HWND tip = dlg.link.tooltip();
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(SendMessageA(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
  SendMessageA(tip, TTM_SETDELAYTIME, TTDT_INITIAL, 20);
  auto hover = [&](int x) {
    const POINT p = screen_point(dlg.link, x, 3);
    SetCursorPos(p.x, p.y);
    MSG m{dlg.link.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(x, 3), GetTickCount(), p};
    dlg.link.PreTranslateMessage(&m);
    return pump_until([&] { return IsWindowVisible(tip) != FALSE; }, 10000);
  };
  auto tip_width = [&] {
    RECT r;
    GetWindowRect(tip, &r);
    return r.right - r.left;
  };
  ASSERT_TRUE(hover(3));
  const int short_width = tip_width();
  // A click hides it; a new address is what the next tip shows (a longer text, a wider tip).
  MSG press{dlg.link.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3), GetTickCount(), {}};
  dlg.link.PreTranslateMessage(&press);
  EXPECT_FALSE(IsWindowVisible(tip));
  dlg.link.set_url("http://www.example.com/a/rather/long/address/index.html");
  ASSERT_TRUE(hover(4));
  EXPECT_GT(tip_width(), short_width);
}

TEST_F(ResourceDialog, ButtonWithAnAddressOpensItMaximised) {
  std::string opened;
  int shown = -1;
  Clinkstatic::shell_open = [&](const char* url, int show) {
    opened = url;
    shown = show;
    return 42;
  };
  ui_test::click_control(dlg, IDC_PLAIN);
  EXPECT_TRUE(opened.empty());  // no address, nothing to open
  dlg.plain.set_url("mailto:someone@example.com");
  ui_test::click_control(dlg, IDC_PLAIN);
  EXPECT_EQ(opened, "mailto:someone@example.com");
  EXPECT_EQ(shown, SW_SHOWMAXIMIZED);
}

TEST_F(ResourceDialog, LinkLabelOpensTheProductPageInsteadOfNotifying) {
  std::string opened;
  int shown = -1;
  Clinkstatic::shell_open = [&](const char* url, int show) {
    opened = url;
    shown = show;
    return 42;
  };
  Cskinlabel::product_page = "http://product.example/";
  dlg.label_link.set_link(TRUE, TRUE);
  dlg.notified.clear();
  ui_test::click_control(dlg, IDC_LABEL_LINK);
  Cskinlabel::product_page.clear();
  EXPECT_EQ(opened, "http://product.example/");
  EXPECT_EQ(shown, SW_SHOWNORMAL);
  EXPECT_TRUE(dlg.notified.empty());
}

TEST(Shell, RefusesWhatItCannotOpen) {
  auto code = [](HINSTANCE h) { return reinterpret_cast<std::intptr_t>(h); };
  EXPECT_EQ(code(ShellExecuteA(nullptr, "open", nullptr, nullptr, nullptr, SW_SHOW)), SE_ERR_FNF);
  EXPECT_EQ(code(ShellExecuteA(nullptr, "open", "", nullptr, nullptr, SW_SHOW)), SE_ERR_FNF);
  EXPECT_EQ(code(ShellExecuteA(nullptr, "print", "/tmp/x.txt", nullptr, nullptr, SW_SHOW)), SE_ERR_NOASSOC);
  EXPECT_TRUE(MessageBeep(MB_ICONEXCLAMATION));
}

}  // namespace
