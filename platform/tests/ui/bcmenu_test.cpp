#include "platform/bcmenu.h"
#include "platform/resources.h"
#include "zarvtest/files.h"
#include "zarvtest/ui_test.h"
#include "platform/winuser.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

enum : UINT {
  MENU_EDIT = 7100,
  BITMAP_STRIP = 7101,
  TOOLBAR_EDIT = 7102,
  TOOLBAR_NO_BITMAP = 7103,
  BITMAP_MISSING = 7104,
  ID_COPY = 501,
  ID_PASTE = 502,
  ID_DELETE = 503,
  ID_PROPERTIES = 504,
  ID_LOOP = 505,
};

// The toolbar bitmap's key colour as the editor gives it: 0xFF0000, blue.
constexpr COLORREF KEY = 0xFF0000;
constexpr COLORREF RED = RGB(220, 0, 0), GREEN = RGB(0, 200, 0), YELLOW = RGB(230, 230, 0);

// Rows: 0 copy, 1 paste, 2 separator, 3 delete (grey), 4 "more" submenu.
HMENU build_edit_menu() {
  HMENU more = CreatePopupMenu();
  AppendMenuA(more, MF_STRING, ID_PROPERTIES, "属性(&P)");
  AppendMenuA(more, MF_STRING | MF_CHECKED, ID_LOOP, "循环(&L)");
  HMENU popup = CreatePopupMenu();
  AppendMenuA(popup, MF_STRING, ID_COPY, "复制(&C)\tCtrl+C");
  AppendMenuA(popup, MF_STRING, ID_PASTE, "粘贴(&V)");
  AppendMenuA(popup, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(popup, MF_STRING | MF_GRAYED, ID_DELETE, "删除(&D)");
  AppendMenuA(popup, MF_POPUP, reinterpret_cast<UINT_PTR>(more), "更多");
  HMENU bar = CreateMenu();
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), "编辑");
  return bar;
}

// Three 16 x 16 pictures on the key colour, each an 8 x 8 square in the middle.
HBITMAP build_strip() {
  std::vector<ui_test::coloured_rect> squares;
  const COLORREF colours[] = {RED, GREEN, YELLOW};
  for (int k = 0; k < 3; ++k) squares.push_back({RECT{k * 16 + 4, 4, k * 16 + 12, 12}, colours[k]});
  return ui_test::make_bitmap(48, 16, KEY, squares);
}

void register_resources() {
  platform_register_menu(MENU_EDIT, build_edit_menu);
  platform_register_bitmap(BITMAP_STRIP, build_strip);
  // The separator between the first two buttons has no picture.
  platform_register_toolbar(TOOLBAR_EDIT, BITMAP_STRIP, {ID_COPY, 0, ID_PASTE, ID_DELETE});
  platform_register_toolbar(TOOLBAR_NO_BITMAP, BITMAP_MISSING, {ID_COPY});
}

// The owner answers the menu class's messages as the skinned windows do,
// or leaves them to the default.
bool owner_answers = true;
int measure_requests = 0;
LRESULT CALLBACK owner_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_MEASUREITEM) ++measure_requests;
  if (owner_answers && m == WM_MENUCHAR && BCMenu::IsMenu(reinterpret_cast<HMENU>(l)))
    return BCMenu::FindKeyboardShortcut(LOWORD(w), HIWORD(w), CMenu::FromHandle(reinterpret_cast<HMENU>(l)));
  return DefWindowProcA(h, m, w, l);
}

HWND make_owner() {
  HWND owner = ui_test::make_window("zbcmenuowner", owner_proc, WS_POPUP | WS_VISIBLE, RECT{50, 50, 250, 150});
  EXPECT_NE(owner, nullptr);
  return owner;
}

class BCMenuTest : public ::testing::Test {
protected:
  void SetUp() override {
    register_resources();
    BCMenu::SetMenuDrawMode(TRUE);
    BCMenu::SetSelectDisableMode(TRUE);
    BCMenu::SetXPBitmap3DMode(FALSE);
    owner_answers = true;
    owner = make_owner();
    ASSERT_TRUE(menu.LoadMenu(MENU_EDIT));
    menu.SetBitmapBackground(KEY);
    menu.SetIconSize(16, 16);
    ASSERT_TRUE(menu.LoadToolbar(TOOLBAR_EDIT));
  }
  void TearDown() override {
    menu.DestroyMenu();
    DestroyWindow(owner);
    BCMenu::SetMenuDrawMode(FALSE);
    BCMenu::SetSelectDisableMode(TRUE);
    BCMenu::SetXPBitmap3DMode(FALSE);
  }

  // The popup's rows, as the class measures them (rows start 2 pixels in).
  std::vector<RECT> rows(HWND popup) {
    RECT c;
    GetClientRect(popup, &c);
    std::vector<RECT> out;
    int y = 2;
    const UINT ids[] = {ID_COPY, ID_PASTE, 0, ID_DELETE,
                        static_cast<UINT>(reinterpret_cast<UINT_PTR>(::GetSubMenu(menu.GetSubMenu(0)->m_hMenu, 4)))};
    for (UINT id : ids) {
      MEASUREITEMSTRUCT mi;
      mi.CtlType = ODT_MENU;
      mi.itemID = id;
      menu.MeasureItem(&mi);
      out.push_back(RECT{2, y, c.right - 2, y + static_cast<int>(mi.itemHeight)});
      y += static_cast<int>(mi.itemHeight);
    }
    return out;
  }

  // Opens the first submenu, lets `look` see it (optionally with a hot
  // row, moved to by the mouse), then closes it with Esc.
  void with_open_popup(int hot_row,
                       const std::function<void(HWND, const ui_test::picture&, const std::vector<RECT>&)>& look) {
    bool seen = false;
    ui_test::act_in_menu({[&] {
                            HWND popup = ui_test::active_menu();
                            auto r = rows(popup);
                            if (hot_row >= 0) {
                              const RECT& row = r[static_cast<std::size_t>(hot_row)];
                              SendMessageA(popup, WM_MOUSEMOVE, 0,
                                           MAKELPARAM((row.left + row.right) / 2, (row.top + row.bottom) / 2));
                            }
                            look(popup, ui_test::capture(popup), r);
                            seen = true;
                          },
                          [] { SendMessageA(ui_test::active_menu(), WM_KEYDOWN, VK_ESCAPE, 0); }});
    EXPECT_EQ(menu.GetSubMenu(0)->TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON, 60, 60, CWnd::FromHandle(owner)), 0);
    EXPECT_TRUE(seen);
  }

  HWND owner = nullptr;
  BCMenu menu;
};

// Where a row's picture lies: centred in the 24-pixel column.
POINT picture_origin(const RECT& row) { return POINT{row.left + 4, (row.top + row.bottom - 16) / 2}; }

}  // namespace

TEST_F(BCMenuTest, ToolbarPicturesStandBesideTheItemsOfTheirCommands) {
  EXPECT_TRUE(menu.HasImage(ID_COPY));
  EXPECT_TRUE(menu.HasImage(ID_PASTE));
  EXPECT_TRUE(menu.HasImage(ID_DELETE));
  EXPECT_FALSE(menu.HasImage(ID_PROPERTIES));
  with_open_popup(-1, [&](HWND popup, const ui_test::picture& shot, const std::vector<RECT>& r) {
    EXPECT_TRUE(ui_test::render_to_png(popup, zarvtest::artefact_folder() + "bcmenu_xp_popup.png"));
    // The square of each picture is there; the key colour around it shows the column band.
    const POINT copy = picture_origin(r[0]), paste = picture_origin(r[1]), del = picture_origin(r[3]);
    EXPECT_EQ(shot.at(copy.x + 7, copy.y + 7), RED);
    EXPECT_EQ(shot.at(paste.x + 7, paste.y + 7), GREEN);
    const COLORREF band = shot.at(copy.x + 1, copy.y + 1);
    EXPECT_NE(band, KEY);
    EXPECT_EQ(shot.at(paste.x + 1, paste.y + 14), band);
    // The band runs down the column, also beside the separator.
    EXPECT_EQ(shot.at(4, (r[2].top + r[2].bottom) / 2), band);
    // To the right of the column lies the menu's background, lighter than the band.
    const COLORREF back = shot.at(r[1].right - 6, r[1].top + 2);
    EXPECT_NE(back, band);
    // A disabled item's picture is greyed: its shape, not its colour.
    const COLORREF grey_square = shot.at(del.x + 7, del.y + 7);
    EXPECT_NE(grey_square, YELLOW);
    EXPECT_NE(grey_square, band);
    EXPECT_EQ(grey_square, GetSysColor(COLOR_BTNSHADOW));
    // No key colour anywhere in the popup.
    int key_pixels = 0;
    for (COLORREF p : shot.pixels) key_pixels += p == KEY;
    EXPECT_EQ(key_pixels, 0);
    // The items' text is drawn right of the column.
    int ink = 0;
    for (int y = r[1].top; y < r[1].bottom; ++y)
      for (int x = r[1].left + 32; x < r[1].left + 60; ++x) ink += shot.at(x, y) == GetSysColor(COLOR_MENUTEXT);
    EXPECT_GT(ink, 10);
  });
}

TEST_F(BCMenuTest, ToolbarsThatCannotBeLoadedFailAndLeaveThePictures) {
  struct bad_case {
    const char* what;
    UINT toolbar;
    int cx, cy;
  } cases[] = {
      {"unknown toolbar", 7999, 16, 16},
      {"missing bitmap", TOOLBAR_NO_BITMAP, 16, 16},
      {"bitmap lower than the pictures", TOOLBAR_EDIT, 16, 20},
      {"bitmap narrower than its buttons", TOOLBAR_EDIT, 17, 16},
  };
  for (const auto& c : cases) {
    BCMenu other;
    ASSERT_TRUE(other.LoadMenu(MENU_EDIT)) << c.what;
    other.SetBitmapBackground(KEY);
    other.SetIconSize(c.cx, c.cy);
    EXPECT_FALSE(other.LoadToolbar(c.toolbar)) << c.what;
    EXPECT_FALSE(other.HasImage(ID_COPY)) << c.what;
  }
  // A failed load keeps what an earlier one gave.
  EXPECT_FALSE(menu.LoadToolbar(7999));
  EXPECT_TRUE(menu.HasImage(ID_PASTE));
  // An unknown menu resource loads nothing.
  BCMenu none;
  EXPECT_FALSE(none.LoadMenu(7998));
  EXPECT_EQ(none.m_hMenu, nullptr);
}

TEST_F(BCMenuTest, SubmenusAreMenusOfTheClassUntilTheMenuIsDestroyed) {
  BCMenu* popup = menu.GetSubMenu(0);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(menu.GetSubMenu(0), popup);  // one view per submenu
  EXPECT_EQ(popup->GetMenuItemCount(), 5);
  BCMenu* more = popup->GetSubMenu(4);
  ASSERT_NE(more, nullptr);
  EXPECT_EQ(popup->GetSubMenu(0), nullptr);  // a command, no submenu
  const HMENU popup_handle = popup->m_hMenu, more_handle = more->m_hMenu;
  EXPECT_TRUE(BCMenu::IsMenu(menu.m_hMenu));
  EXPECT_TRUE(BCMenu::IsMenu(popup_handle));
  EXPECT_TRUE(BCMenu::IsMenu(more_handle));
  CMenu plain;
  ASSERT_TRUE(plain.CreatePopupMenu());
  EXPECT_FALSE(BCMenu::IsMenu(plain.m_hMenu));
  EXPECT_FALSE(BCMenu::IsMenu(nullptr));
  // Measuring: an item of the tree by command or submenu handle; others are left alone.
  MEASUREITEMSTRUCT mi;
  mi.CtlType = ODT_MENU;
  mi.itemID = static_cast<UINT>(reinterpret_cast<UINT_PTR>(more_handle));
  menu.MeasureItem(&mi);
  EXPECT_GE(mi.itemHeight, 22u);  // room for a 16-pixel picture
  EXPECT_GT(mi.itemWidth, 24u);
  MEASUREITEMSTRUCT foreign;
  foreign.CtlType = ODT_MENU;
  foreign.itemID = 9999;
  menu.MeasureItem(&foreign);
  EXPECT_EQ(foreign.itemHeight, 0u);
  // A command of the submenu's submenu comes back from the popup.
  ui_test::act_in_menu({[] { ui_test::click_menu_item(4); }, [] { ui_test::click_menu_item(1); }});
  EXPECT_EQ(popup->TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, 60, 60, CWnd::FromHandle(owner)),
            BOOL(ID_LOOP));
  EXPECT_GT(measure_requests, 0);  // the owner was asked to measure the rows
  menu.DestroyMenu();
  EXPECT_FALSE(IsMenu(popup_handle));
  EXPECT_FALSE(BCMenu::IsMenu(popup_handle));
  EXPECT_FALSE(BCMenu::IsMenu(more_handle));
  EXPECT_FALSE(menu.HasImage(ID_COPY));
  EXPECT_FALSE(menu.DestroyMenu());
}

TEST(BCMenuShortcuts, TheMnemonicNamesTheItemToRun) {
  CMenu m;
  ASSERT_TRUE(m.CreatePopupMenu());
  m.AppendMenu(MF_STRING, 1, "复制(&C)\tCtrl+C");
  m.AppendMenu(MF_SEPARATOR);
  m.AppendMenu(MF_STRING, 2, "粘贴(&v)");
  m.AppendMenu(MF_STRING, 3, "R&&B");
  m.AppendMenu(MF_STRING, 4, "&文件");
  m.AppendMenu(MF_STRING, 5, "无");
  struct shortcut_case {
    UINT chr;
    LRESULT expected;
  } cases[] = {
      {'c', MAKELRESULT(0, MNC_EXECUTE)},
      {'C', MAKELRESULT(0, MNC_EXECUTE)},
      {'V', MAKELRESULT(2, MNC_EXECUTE)},
      {'b', 0},                               // "&&" is a literal '&', no mnemonic
      {0x6587, MAKELRESULT(4, MNC_EXECUTE)},  // 文
      {'x', 0},
  };
  for (const auto& c : cases) EXPECT_EQ(BCMenu::FindKeyboardShortcut(c.chr, MF_POPUP, &m), c.expected) << c.chr;
  EXPECT_EQ(BCMenu::FindKeyboardShortcut('c', MF_POPUP, nullptr), 0);
}

TEST_F(BCMenuTest, TypedMnemonicsRunThroughTheOwnersAnswer) {
  // The owner answers WM_MENUCHAR with the class's search: 'v' runs paste.
  ui_test::act_in_menu({[] { SendMessageA(ui_test::active_menu(), WM_CHAR, 'v', 1); },
                        [] { SendMessageA(ui_test::active_menu(), WM_KEYDOWN, VK_ESCAPE, 0); }});
  EXPECT_EQ(menu.GetSubMenu(0)->TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY, 60, 60, CWnd::FromHandle(owner)),
            BOOL(ID_PASTE));
  // A grey item's mnemonic runs nothing, and an owner that does not answer leaves the keys unused.
  owner_answers = false;
  ui_test::act_in_menu({[] { SendMessageA(ui_test::active_menu(), WM_CHAR, 'c', 1); },
                        [] { SendMessageA(ui_test::active_menu(), WM_KEYDOWN, VK_ESCAPE, 0); }});
  EXPECT_EQ(menu.GetSubMenu(0)->TrackPopupMenu(TPM_RETURNCMD, 60, 60, CWnd::FromHandle(owner)), 0);
  owner_answers = true;
  ui_test::act_in_menu({[] { SendMessageA(ui_test::active_menu(), WM_CHAR, 'd', 1); },
                        [] { SendMessageA(ui_test::active_menu(), WM_KEYDOWN, VK_ESCAPE, 0); }});
  EXPECT_EQ(menu.GetSubMenu(0)->TrackPopupMenu(TPM_RETURNCMD, 60, 60, CWnd::FromHandle(owner)), 0);
}

TEST_F(BCMenuTest, TheLookSwitchesChangeTheSelection) {
  ui_test::picture idle;
  with_open_popup(-1, [&](HWND, const ui_test::picture& shot, const std::vector<RECT>&) { idle = shot; });
  const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);

  // XP look: a flat rectangle over the whole row, edged in the highlight colour, filled lighter.
  with_open_popup(1, [&](HWND, const ui_test::picture& shot, const std::vector<RECT>& r) {
    const RECT row = r[1];
    EXPECT_EQ(shot.at(row.left, row.top), highlight);
    EXPECT_EQ(shot.at(row.right - 1, row.bottom - 1), highlight);
    const COLORREF inside = shot.at(row.right - 6, row.top + 3);
    EXPECT_NE(inside, highlight);
    EXPECT_NE(inside, idle.at(row.right - 6, row.top + 3));
    EXPECT_EQ(shot.at(row.left + 2, row.top + 3), inside);  // over the column too
    ui_test::render_to_png(ui_test::active_menu(), zarvtest::artefact_folder() + "bcmenu_xp_selected.png");
  });

  // 3-D look: the text part is filled with the highlight colour and the picture is raised.
  BCMenu::SetMenuDrawMode(FALSE);
  with_open_popup(1, [&](HWND, const ui_test::picture& shot, const std::vector<RECT>& r) {
    const RECT row = r[1];
    EXPECT_EQ(shot.at(row.right - 6, row.top + 3), highlight);
    EXPECT_EQ(shot.at(row.left + 1, row.top + 1), GetSysColor(COLOR_BTNHIGHLIGHT));       // raised edge
    EXPECT_EQ(shot.at(row.left + 23 - 1, row.bottom - 2), GetSysColor(COLOR_BTNSHADOW));  // its dark side
    EXPECT_EQ(shot.at(picture_origin(row).x + 7, picture_origin(row).y + 7), GREEN);
    ui_test::render_to_png(ui_test::active_menu(), zarvtest::artefact_folder() + "bcmenu_3d_selected.png");
  });

  // Over a disabled item the selection shows only while the select-disable switch is on.
  BCMenu::SetMenuDrawMode(TRUE);
  for (BOOL select : {TRUE, FALSE}) {
    BCMenu::SetSelectDisableMode(select);
    with_open_popup(3, [&](HWND, const ui_test::picture& shot, const std::vector<RECT>& r) {
      const RECT row = r[3];
      const COLORREF corner = shot.at(row.right - 1, row.top);
      if (select)
        EXPECT_EQ(corner, highlight);
      else
        EXPECT_EQ(corner, idle.at(row.right - 1, row.top));
    });
  }

  // XP look with raised pictures: the selected item's picture moves up-left over its shadow.
  BCMenu::SetSelectDisableMode(TRUE);
  for (BOOL raised : {FALSE, TRUE}) {
    BCMenu::SetXPBitmap3DMode(raised);
    with_open_popup(0, [&](HWND, const ui_test::picture& shot, const std::vector<RECT>& r) {
      const POINT p = picture_origin(r[0]);
      const COLORREF fill = shot.at(r[0].right - 6, r[0].top + 3);
      if (raised) {
        EXPECT_EQ(shot.at(p.x + 3, p.y + 3), RED);
        EXPECT_EQ(shot.at(p.x + 12, p.y + 12), GetSysColor(COLOR_BTNSHADOW));
      } else {
        EXPECT_EQ(shot.at(p.x + 3, p.y + 3), fill);
        EXPECT_EQ(shot.at(p.x + 12, p.y + 12), fill);
        EXPECT_EQ(shot.at(p.x + 4, p.y + 4), RED);
      }
    });
  }
}
