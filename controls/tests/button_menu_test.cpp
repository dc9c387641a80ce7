// The skinned button's popup menu: a menu resource with toolbar pictures,
// shown under the button; its command goes to the notify window.
#include "dialog_fixture.h"

#include "controls/window_skin.h"

#include "platform/bcmenu.h"
#include "platform/resources.h"

#include "zarvtest/files.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

enum : UINT {
  MENU_UNIT = 4100,
  BITMAP_UNIT = 4101,
  TOOLBAR_UNIT = 4102,
  TOOLBAR_UNKNOWN = 4199,
  ID_PLAY = 4111,
  ID_CUT = 4112,
  ID_EXPORT = 4113,
};
constexpr COLORREF KEY = 0xFF0000;
constexpr COLORREF ORANGE = RGB(240, 120, 0), PURPLE = RGB(120, 0, 160);

// Rows: 0 play, 1 separator, 2 cut, 3 export (no picture).
HMENU build_unit_menu() {
  HMENU popup = CreatePopupMenu();
  AppendMenuA(popup, MF_STRING, ID_PLAY, "播放(&P)");
  AppendMenuA(popup, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(popup, MF_STRING, ID_CUT, "剪切(&T)");
  AppendMenuA(popup, MF_STRING, ID_EXPORT, "导出(&E)");
  HMENU bar = CreateMenu();
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), "单元");
  return bar;
}

// Two 16 x 16 pictures: a square of their colour on the key colour.
HBITMAP build_unit_strip() {
  return ui_test::make_bitmap(32, 16, KEY, {{RECT{2, 2, 14, 14}, ORANGE}, {RECT{18, 2, 30, 14}, PURPLE}});
}

class ButtonMenu : public ::testing::Test {
protected:
  void SetUp() override {
    skin_load();
    register_test_dialog();
    platform_register_menu(MENU_UNIT, build_unit_menu);
    platform_register_bitmap(BITMAP_UNIT, build_unit_strip);
    platform_register_toolbar(TOOLBAR_UNIT, BITMAP_UNIT, {ID_PLAY, ID_CUT});
    ASSERT_TRUE(dlg.Create(IDD_CONTROLS_TEST));
    dlg.SetWindowPos(nullptr, 40, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    dlg.ShowWindow(SW_SHOW);
    ui_test::pump();
  }
  void TearDown() override {
    dlg.DestroyWindow();
    BCMenu::SetMenuDrawMode(FALSE);
    BCMenu::SetSelectDisableMode(TRUE);
  }

  // Clicks the plain button; while its menu is open, `act` runs once on
  // the popup. Whether a menu opened at all.
  bool click_with_menu(const std::function<void(HWND popup)>& act) {
    action = act;
    opened = false;
    SetTimer(dlg.m_hWnd, 78, 20, on_tick);
    ui_test::click_control(dlg, IDC_PLAIN);
    KillTimer(dlg.m_hWnd, 78);
    ui_test::pump();
    return opened;
  }
  static void CALLBACK on_tick(HWND, UINT, UINT_PTR, DWORD) {
    HWND popup = ui_test::active_menu();
    if (popup == nullptr || opened) return;
    opened = true;
    action(popup);
  }

  Ctestskindialog dlg;
  static inline std::function<void(HWND)> action;
  static inline bool opened = false;
};

}  // namespace

TEST_F(ButtonMenu, ToolbarPicturesShowInTheButtonsMenuAndTheCommandReachesTheNotifyWindow) {
  ASSERT_EQ(dlg.plain.set_menu(MENU_UNIT, dlg.m_hWnd, TRUE, TOOLBAR_UNIT, 16, 16, KEY, TRUE), SKINBTN_OK);
  // Both look switches follow xp_look.
  EXPECT_TRUE(BCMenu::GetMenuDrawMode());
  EXPECT_TRUE(BCMenu::GetSelectDisableMode());
  ui_test::picture shot;
  const bool opened_menu = click_with_menu([&](HWND popup) {
    shot = ui_test::capture(popup);
    // The artefact to look at: the XP look with pictures.
    ui_test::render_to_png(popup, zarvtest::artefact_folder() + "controls_button_menu.png");
    ui_test::click_menu_item(2);
  });
  ASSERT_TRUE(opened_menu);
  // Rows start 2 pixels down; picture rows are 22 high, the separator 5 in the XP look.
  const int play_mid = 2 + 11, cut_mid = 2 + 22 + 5 + 11;
  // The picture column holds each picture centred (x 6..21), its key colour see-through.
  EXPECT_EQ(shot.at(13, play_mid), ORANGE);
  EXPECT_EQ(shot.at(13, cut_mid), PURPLE);
  const COLORREF band = shot.at(7, play_mid - 6);
  EXPECT_NE(band, KEY);
  EXPECT_EQ(shot.at(7, cut_mid - 6), band);
  // The export row has no picture: only the band.
  EXPECT_EQ(shot.at(13, cut_mid + 22), band);
  dlg.clicked.clear();
  ui_test::pump();
  EXPECT_EQ(dlg.commands, std::vector<UINT>{ID_CUT});
  EXPECT_FALSE(dlg.plain.menu_showing());
}

TEST_F(ButtonMenu, AToolbarThatCannotBeLoadedLeavesTheButtonWithoutAMenu) {
  ASSERT_EQ(dlg.plain.set_menu(MENU_UNIT, dlg.m_hWnd, FALSE, 0, 16, 16, KEY, FALSE), SKINBTN_OK);
  EXPECT_FALSE(BCMenu::GetMenuDrawMode());
  EXPECT_FALSE(BCMenu::GetSelectDisableMode());
  struct bad_case {
    UINT menu, toolbar;
    int cx, cy;
  } cases[] = {
      {MENU_UNIT, TOOLBAR_UNKNOWN, 16, 16},  // no such toolbar
      {MENU_UNIT, TOOLBAR_UNIT, 16, 32},     // pictures larger than the bitmap
      {4198, 0, 16, 16},                     // no such menu
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dlg.plain.set_menu(c.menu, dlg.m_hWnd, TRUE, c.toolbar, c.cx, c.cy, KEY, TRUE), SKINBTN_BAD_RESOURCE)
        << c.menu << " " << c.toolbar;
    // No menu opens; the click is a plain click.
    dlg.clicked.clear();
    EXPECT_FALSE(click_with_menu([](HWND) { SendMessageA(ui_test::active_menu(), WM_KEYDOWN, VK_ESCAPE, 0); }));
    EXPECT_EQ(dlg.clicked, std::vector<UINT>{IDC_PLAIN});
  }
  EXPECT_TRUE(dlg.commands.empty());
}

TEST_F(ButtonMenu, TheButtonAnswersMnemonicsAndMeasuringForItsMenu) {
  ASSERT_EQ(dlg.plain.set_menu(MENU_UNIT, dlg.m_hWnd, TRUE, TOOLBAR_UNIT, 16, 16, KEY, FALSE), SKINBTN_OK);
  // A typed mnemonic runs its item: the popup asks the button (WM_MENUCHAR).
  ASSERT_TRUE(click_with_menu([](HWND popup) {
    SendMessageA(popup, WM_CHAR, 'e', 1);
    if (ui_test::active_menu() != nullptr) SendMessageA(ui_test::active_menu(), WM_KEYDOWN, VK_ESCAPE, 0);
  }));
  ui_test::pump();
  EXPECT_EQ(dlg.commands, std::vector<UINT>{ID_EXPORT});
  // Measuring: the menu's items are measured by the menu class, others get the default.
  MEASUREITEMSTRUCT mine;
  mine.CtlType = ODT_MENU;
  mine.itemID = ID_CUT;
  dlg.plain.SendMessage(WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mine));
  EXPECT_EQ(mine.itemHeight, 22u);
  EXPECT_GT(mine.itemWidth, 24u);
  MEASUREITEMSTRUCT other;
  other.CtlType = ODT_MENU;
  other.itemID = 9999;
  dlg.plain.SendMessage(WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&other));
  EXPECT_EQ(other.itemHeight, 0u);
  // A menu that is not of the class gets the default answer to WM_MENUCHAR.
  CMenu plain;
  ASSERT_TRUE(plain.CreatePopupMenu());
  plain.AppendMenu(MF_STRING, 1, "&Export");
  EXPECT_EQ(dlg.plain.SendMessage(WM_MENUCHAR, MAKEWPARAM('e', MF_POPUP), reinterpret_cast<LPARAM>(plain.m_hMenu)), 0);
}
