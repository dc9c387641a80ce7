// Where top-level windows lie, as the programs rely on Windows to keep them:
// owned windows above their owner, dialogs centred on their owner or placed
// from it, popup menus inside the screen.
#include "platform/dialog_template.h"
#include "zarvtest/ui_test.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr UINT IDD_UNPLACED = 9201, IDD_PLACED = 9202, IDD_CENTRED = 9203;

const dialog_template_registration UNPLACED_TEMPLATE{
    {IDD_UNPLACED, "文件管理", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 100, 60},
    {rc::pushbutton("关闭", IDCANCEL, 30, 40, 40, 14)}};
const dialog_template_registration PLACED_TEMPLATE{
    {IDD_PLACED, "颜色设置", WS_POPUP | WS_CAPTION | WS_SYSMENU, 20, 10, 100, 60}, {}};
const dialog_template_registration CENTRED_TEMPLATE{
    {IDD_CENTRED, "分析", WS_POPUP | WS_CAPTION | DS_CENTER, 20, 10, 100, 60}, {}};

LRESULT CALLBACK plain_proc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }

HWND top_level(RECT where, HWND owner = nullptr, DWORD ex_style = 0) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = plain_proc;
  wc.lpszClassName = "zplacement";
  RegisterClassA(&wc);
  return CreateWindowExA(ex_style, "zplacement", "", WS_POPUP, where.left, where.top, where.right - where.left,
                         where.bottom - where.top, owner, nullptr, nullptr, nullptr);
}

HWND top_at(int x, int y) { return WindowFromPoint(POINT{x, y}); }

RECT rect_of(HWND h) {
  RECT r;
  GetWindowRect(h, &r);
  return r;
}

POINT centre_of(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

RECT screen() { return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

bool inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

class Cplacementdlg : public CDialog {
public:
  explicit Cplacementdlg(UINT id) : CDialog(id, nullptr) {}
};

}  // namespace

TEST(Stacking, OwnedWindowsStayAboveTheirOwnerWhateverIsActivated) {
  HWND owner = top_level(RECT{0, 0, 400, 300});
  HWND owned = top_level(RECT{300, 100, 500, 250}, owner);
  HWND grand = top_level(RECT{450, 200, 560, 280}, owned);
  HWND other = top_level(RECT{200, 50, 480, 150});
  // The owned windows appear first, their owner later (the file manager made in the main window's start).
  ShowWindow(grand, SW_SHOWNA);
  ShowWindow(owned, SW_SHOW);
  ShowWindow(owner, SW_SHOW);
  EXPECT_EQ(top_at(350, 200), owned);
  EXPECT_EQ(top_at(480, 220), grand);
  ShowWindow(other, SW_SHOW);
  EXPECT_EQ(top_at(350, 120), other);
  // Activating the owner (a press on it does) brings it up with what it owns.
  SetActiveWindow(owner);
  EXPECT_EQ(top_at(350, 120), owned);
  EXPECT_EQ(top_at(250, 100), owner);
  EXPECT_EQ(top_at(480, 220), grand);
  // Activating the other window covers them all again; the owned one alone comes up over it.
  SetActiveWindow(other);
  EXPECT_EQ(top_at(350, 120), other);
  BringWindowToTop(owned);
  EXPECT_EQ(top_at(350, 120), owned);
  EXPECT_EQ(top_at(250, 100), other);
  EXPECT_EQ(top_at(480, 220), grand);
  for (HWND h : {other, owner}) DestroyWindow(h);
  EXPECT_FALSE(IsWindow(grand));
}

TEST(Stacking, TopmostWindowsStayAboveAWindowBroughtUp) {
  HWND owner = top_level(RECT{0, 0, 300, 300});
  HWND tip = top_level(RECT{100, 100, 200, 150}, nullptr, WS_EX_TOPMOST);
  ShowWindow(tip, SW_SHOWNA);
  ShowWindow(owner, SW_SHOW);
  SetActiveWindow(owner);
  EXPECT_EQ(top_at(150, 120), tip);
  SetWindowPos(tip, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SetActiveWindow(owner);
  EXPECT_EQ(top_at(150, 120), owner);
  SetWindowPos(tip, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(top_at(150, 120), tip);
  DestroyWindow(tip);
  DestroyWindow(owner);
}

TEST(DialogPlacement, UnplacedOrCentredTemplatesOpenOnTheirOwner) {
  HWND owner = top_level(RECT{40, 30, 440, 330});
  ShowWindow(owner, SW_SHOW);
  CWnd owner_wnd;
  owner_wnd.Attach(owner);
  struct row {
    UINT id;
    bool centred;
  };
  for (row r : {row{IDD_UNPLACED, true}, row{IDD_CENTRED, true}, row{IDD_PLACED, false}}) {
    SCOPED_TRACE(r.id);
    Cplacementdlg dialog(r.id);
    ASSERT_TRUE(dialog.Create(r.id, &owner_wnd));
    dialog.ShowWindow(SW_SHOW);
    RECT d = rect_of(dialog.m_hWnd);
    EXPECT_EQ(::GetParent(dialog.m_hWnd), owner);
    if (r.centred) {
      POINT c = centre_of(d), o = centre_of(rect_of(owner));
      EXPECT_LE(std::abs(c.x - o.x), 1);
      EXPECT_LE(std::abs(c.y - o.y), 1);
    } else {
      // 20 x 10 dialog units from the owner's client corner (no frame: its window corner).
      EXPECT_GT(d.left, 40);
      EXPECT_GT(d.top, 30);
      EXPECT_LT(d.left, 40 + 60);
      EXPECT_LT(d.top, 30 + 40);
    }
    dialog.DestroyWindow();
  }
  owner_wnd.Detach();
  DestroyWindow(owner);
}

TEST(DialogPlacement, ADialogMadeEarlyIsCentredWhereItsOwnerIsWhenShown) {
  HWND owner = top_level(RECT{0, 0, 300, 200});
  CWnd owner_wnd;
  owner_wnd.Attach(owner);
  Cplacementdlg early(IDD_UNPLACED), placed(IDD_UNPLACED);
  ASSERT_TRUE(early.Create(IDD_UNPLACED, &owner_wnd));
  ASSERT_TRUE(placed.Create(IDD_UNPLACED, &owner_wnd));
  placed.MoveWindow(5, 6, 100, 80);  // the program places this one itself
  // The owner is placed and shown after its dialogs were made.
  MoveWindow(owner, 200, 150, 300, 200, TRUE);
  ShowWindow(owner, SW_SHOW);
  early.ShowWindow(SW_SHOW);
  placed.ShowWindow(SW_SHOW);
  POINT c = centre_of(rect_of(early.m_hWnd));
  EXPECT_LE(std::abs(c.x - 350), 1);
  EXPECT_LE(std::abs(c.y - 250), 1);
  EXPECT_EQ(rect_of(placed.m_hWnd).left, 5);
  EXPECT_EQ(rect_of(placed.m_hWnd).top, 6);
  // An owner near the corner of the screen: the dialog stays on the screen.
  early.ShowWindow(SW_HIDE);
  RECT s = screen();
  MoveWindow(owner, s.right - 50, s.bottom - 40, 300, 200, TRUE);
  early.CenterWindow();
  Cplacementdlg late(IDD_UNPLACED);
  ASSERT_TRUE(late.Create(IDD_UNPLACED, &owner_wnd));
  late.ShowWindow(SW_SHOW);
  EXPECT_TRUE(inside(rect_of(late.m_hWnd), s));
  late.DestroyWindow();
  early.DestroyWindow();
  placed.DestroyWindow();
  owner_wnd.Detach();
  DestroyWindow(owner);
}

namespace {

HMENU column_menu(int rows, HMENU sub = nullptr) {
  HMENU menu = CreatePopupMenu();
  for (int i = 0; i < rows; ++i) AppendMenuA(menu, MF_STRING, UINT_PTR(100 + i), "播放FLV文件");
  if (sub != nullptr) AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "最近的文件");
  return menu;
}

// The rectangles of the open popups, outermost first, as the menu's user sees them.
std::vector<RECT> popups_of(HMENU menu, POINT at, UINT flags, bool open_last_submenu, HWND owner) {
  std::vector<RECT> seen;
  std::vector<std::function<void()>> steps;
  steps.push_back([&seen] { seen.push_back(rect_of(ui_test::active_menu())); });
  if (open_last_submenu) {
    steps.push_back([menu] { ui_test::click_menu_item(GetMenuItemCount(menu) - 1); });
    steps.push_back([&seen] { seen.push_back(rect_of(ui_test::active_menu())); });
  }
  steps.push_back([] { SendMessageA(ui_test::active_menu(), WM_KEYDOWN, VK_ESCAPE, 0); });
  if (open_last_submenu) steps.push_back([] { SendMessageA(ui_test::active_menu(), WM_KEYDOWN, VK_ESCAPE, 0); });
  ui_test::act_in_menu(steps);
  TrackPopupMenu(menu, flags | TPM_RETURNCMD | TPM_NONOTIFY, at.x, at.y, 0, owner, nullptr);
  return seen;
}

}  // namespace

TEST(MenuPlacement, MenusFlipAtTheScreensEdgesAndStayOnIt) {
  HWND owner = top_level(RECT{0, 0, 100, 100});
  ShowWindow(owner, SW_SHOW);
  const RECT s = screen();
  HMENU sub = column_menu(3);
  HMENU menu = column_menu(4, sub);
  struct row {
    const char* where;
    POINT at;
    UINT flags;
    bool flips_up, flips_left;
  };
  const row rows[] = {
      {"room everywhere", {100, 100}, TPM_LEFTALIGN, false, false},
      {"near the bottom", {100, s.bottom - 10}, TPM_LEFTALIGN, true, false},
      {"near the right", {s.right - 10, 100}, TPM_LEFTALIGN, false, true},
      {"in the corner", {s.right - 10, s.bottom - 10}, TPM_LEFTALIGN, true, true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.where);
    auto seen = popups_of(menu, r.at, r.flags, false, owner);
    ASSERT_EQ(seen.size(), 1u);
    const RECT& m = seen[0];
    EXPECT_TRUE(inside(m, s));
    EXPECT_EQ(r.flips_up ? m.bottom : m.top, r.at.y);
    EXPECT_EQ(r.flips_left ? m.right : m.left, r.at.x);
  }
  // A submenu without room on the right opens on the left of its menu.
  auto seen = popups_of(menu, POINT{s.right - 200, 100}, TPM_LEFTALIGN, true, owner);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_TRUE(inside(seen[1], s));
  EXPECT_NEAR(seen[1].right, seen[0].left, 2);
  // And one at the bottom ends at its row.
  seen = popups_of(menu, POINT{100, s.bottom - 10}, TPM_LEFTALIGN, true, owner);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_TRUE(inside(seen[1], s));
  EXPECT_LE(seen[1].bottom, seen[0].bottom);
  EXPECT_NEAR(seen[1].left, seen[0].right, 2);
  DestroyMenu(menu);
  DestroyWindow(owner);
}
