/*
 * Drives the menu API at two levels. One test inspects menus as data: item ids, check and grey
 * states, submenu lookup, deletion, loading by resource number and the system menu. The other
 * opens a real popup over an owner window, queues clicks through ui_test before the blocking
 * TrackPopupMenu call, and checks how the choice comes back. Both build the same five-item menu,
 * and its item positions are what the clicks and lookups refer to.
 */
#include "zarvtest/ui_test.h"
#include "platform/winuser.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

constexpr UINT ID_OPEN = 1, ID_CHECKED = 3, ID_GREY = 4, ID_RECENT = 21;

// Positions matter to the tests: 0 open, 1 separator, 2 submenu, 3 checked, 4 grey. Attaching
// recent with MF_POPUP hands it to the parent, which destroys it along with itself.
HMENU build_menu() {
  HMENU recent = CreatePopupMenu();
  AppendMenuA(recent, MF_STRING, ID_RECENT, "a.flv");
  HMENU menu = CreatePopupMenu();
  AppendMenuA(menu, MF_STRING, ID_OPEN, "打开\tCtrl+O");
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(recent), "最近的文件");
  AppendMenuA(menu, MF_STRING | MF_CHECKED, ID_CHECKED, "循环播放");
  AppendMenuA(menu, MF_STRING | MF_GRAYED, ID_GREY, "不可用");
  return menu;
}

// Filled by owner_proc and shared by every owner window, so clear it before counting.
std::vector<UINT> commands;
LRESULT CALLBACK owner_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_COMMAND) commands.push_back(LOWORD(w));
  return DefWindowProcA(h, m, w, l);
}

HWND make_owner() {
  HWND owner = ui_test::make_window("zmenuowner", owner_proc, WS_POPUP | WS_VISIBLE, RECT{50, 50, 250, 150});
  EXPECT_NE(owner, nullptr);
  return owner;
}

}  // namespace

TEST(Menus, ItemsKeepTheirStatesAndSubmenus) {
  HMENU menu = build_menu();
  EXPECT_EQ(GetMenuItemCount(menu), 5);
  EXPECT_EQ(GetMenuItemID(menu, 0), ID_OPEN);
  // An item that opens a submenu has no command id, so the call yields -1, seen here as
  // 0xFFFFFFFF.
  EXPECT_EQ(GetMenuItemID(menu, 2), 0xFFFFFFFFu);
  HMENU recent = GetSubMenu(menu, 2);
  ASSERT_NE(recent, nullptr);
  EXPECT_EQ(GetMenuItemID(recent, 0), ID_RECENT);
  // CheckMenuItem returns the previous state, hence MF_CHECKED although the call unchecks the
  // item.
  EXPECT_EQ(CheckMenuItem(menu, ID_CHECKED, MF_UNCHECKED), DWORD(MF_CHECKED));
  EXPECT_EQ(GetMenuState(menu, ID_CHECKED, MF_BYCOMMAND) & MF_CHECKED, 0u);
  EXPECT_EQ(EnableMenuItem(menu, ID_RECENT, MF_GRAYED), 0);  // found inside the submenu
  char text[32];
  EXPECT_GT(GetMenuStringA(menu, 2, text, sizeof text, MF_BYPOSITION), 0);
  EXPECT_STREQ(text, "最近的文件");
  // DeleteMenu also destroys the submenu, so the recent handle is dead afterwards.
  EXPECT_TRUE(DeleteMenu(menu, 2, MF_BYPOSITION));
  EXPECT_FALSE(IsMenu(recent));
  EXPECT_TRUE(DestroyMenu(menu));
  EXPECT_FALSE(IsMenu(menu));
  platform_register_menu(247, build_menu);
  HMENU loaded = LoadMenuA(nullptr, MAKEINTRESOURCEA(247));
  EXPECT_EQ(GetMenuItemCount(loaded), 5);
  DestroyMenu(loaded);
  EXPECT_EQ(LoadMenuA(nullptr, MAKEINTRESOURCEA(248)), nullptr);
  HWND owner = make_owner();
  HMENU system = GetSystemMenu(owner, FALSE);
  EXPECT_EQ(GetMenuItemID(system, 0), UINT(SC_CLOSE));
  EXPECT_EQ(GetSystemMenu(owner, FALSE), system);
  DestroyWindow(owner);
}

TEST(Menus, PopupsReturnTheChosenCommandOrPostIt) {
  HWND owner = make_owner();
  HMENU menu = build_menu();
  // Into the submenu, then its entry.
  ui_test::act_in_menu({[] { ui_test::click_menu_item(2); }, [] { ui_test::click_menu_item(0); }});
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, 60, 60, 0, owner, nullptr),
            BOOL(ID_RECENT));
  EXPECT_EQ(ui_test::active_menu(), nullptr);
  // A grey entry cannot be chosen; Esc cancels.
  ui_test::act_in_menu(
      {[] { ui_test::click_menu_item(4); }, [] { SendMessageA(ui_test::active_menu(), WM_KEYDOWN, VK_ESCAPE, 0); }});
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 60, 60, 0, owner, nullptr), 0);
  // Without TPM_RETURNCMD the command reaches the owner as a posted WM_COMMAND.
  commands.clear();
  ui_test::act_in_menu({[] { ui_test::click_menu_item(0); }});
  EXPECT_TRUE(TrackPopupMenu(menu, TPM_LEFTALIGN, 60, 60, 0, owner, nullptr));
  // The command is only posted, so owner_proc sees it once the queue is pumped.
  ui_test::pump();
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0], ID_OPEN);
  DestroyMenu(menu);
  DestroyWindow(owner);
}
