// Menus: popup menus with items, separators, check marks, pictures and
// submenus, tracked in a modal loop of their own; the system menu; menu
// resources by number.
#include "window.h"

#include "platform/wingdi.h"
#include "menu_look.h"
#include "message_queue.h"
#include "qt/desktop.h"

#include "platform/commctrl.h"
#include "platform/ui_test_hooks.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <mutex>
#include <unordered_map>

namespace ui_detail {
namespace {

// One row of a menu. With MF_POPUP set, id holds the submenu's handle instead of a command, so
// code must test that flag before it reads id. The text keeps its '&' marks and, after a tab, the
// shortcut shown on the right.
struct menu_item {
  UINT flags = 0;
  UINT_PTR id = 0;  // or the submenu
  std::string text;
  HBITMAP unchecked = nullptr, checked = nullptr;
};

// Held by shared_ptr, so that code which looked a menu up can go on using it even if DestroyMenu
// drops it from the table meanwhile.
struct menu_object {
  std::vector<menu_item> items;
  std::shared_ptr<menu_look> look;  // null: the standard painter
};

// The mutex guards these maps and is not recursive: any function that calls back into the menu API
// must release it first.
struct menu_table {
  std::mutex mutex;
  std::unordered_map<HMENU, std::shared_ptr<menu_object>> menus;
  std::unordered_map<HWND, HMENU> system_menus;
  std::map<UINT, platform_menu_builder> resources;
  // Handles are plain numbers and not addresses: 0x90000, then 0x90004 and so on. A number is not
  // given out twice, so the handle of a destroyed menu stays unknown instead of naming a newer
  // one.
  std::uintptr_t next = 0x90000;
};

menu_table& table() {
  // Allocated once and never freed, so menus can still be looked up or destroyed while static
  // objects are being torn down at exit.
  static auto* t = new menu_table;
  return *t;
}

std::shared_ptr<menu_object> find_menu(HMENU h) {
  menu_table& t = table();
  std::lock_guard lock(t.mutex);
  auto it = t.menus.find(h);
  return it == t.menus.end() ? nullptr : it->second;
}

HMENU make_menu() {
  menu_table& t = table();
  std::lock_guard lock(t.mutex);
  HMENU h = reinterpret_cast<HMENU>(t.next);
  t.next += 4;
  t.menus.emplace(h, std::make_shared<menu_object>());
  return h;
}

// The item an operation names, by command (searching submenus) or position.
menu_item* locate(HMENU h, UINT item, UINT flags, HMENU* owner = nullptr) {
  // The result points into a menu's item vector, so it must not be used after items are added to
  // or removed from that menu. `owner` receives the menu that directly holds the item, which may
  // be a submenu of `h`.
  auto m = find_menu(h);
  if (m == nullptr) return nullptr;
  // A position counts within this menu alone; submenus are not searched.
  if ((flags & MF_BYPOSITION) != 0) {
    if (item >= m->items.size()) return nullptr;
    if (owner != nullptr) *owner = h;
    return &m->items[item];
  }
  // Searches depth first in row order and the first match wins. A row that opens a submenu is
  // entered but not matched itself, as its id is a handle; such a row can be reached by position
  // only.
  for (auto& it : m->items) {
    if ((it.flags & MF_POPUP) != 0) {
      if (menu_item* deeper = locate(reinterpret_cast<HMENU>(it.id), item, flags, owner)) return deeper;
    } else if (it.id == item && (it.flags & MF_SEPARATOR) == 0) {
      if (owner != nullptr) *owner = h;
      return &it;
    }
  }
  return nullptr;
}

menu_item make_item(UINT flags, UINT_PTR id, LPCSTR text) {
  menu_item item;
  // MF_BYPOSITION says how the caller addressed a row and is no state of the item; kept, it would
  // come back from GetMenuState.
  item.flags = flags & ~MF_BYPOSITION;
  item.id = id;
  // For bitmap and owner-drawn items the text argument may carry something other than a string, so
  // it is not read.
  if ((flags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW)) == 0 && text != nullptr) item.text = text;
  if ((flags & MF_OWNERDRAW) != 0) item.text.clear();
  return item;
}

// ---- the popup window of a tracked menu ----------------------------------------

constexpr int ITEM_HEIGHT = 20, separator_height = 8, picture_width = 22;

// Lives on TrackPopupMenu's stack for the length of its loop. Handlers do not end the loop
// directly: they set `done`, and the loop sees it after the current message. A `chosen` of 0 means
// no command.
struct tracking {
  HWND owner = nullptr;
  UINT flags = 0;
  UINT_PTR chosen = 0;
  bool done = false;
  std::vector<HWND> levels;  // open popup windows, the first the root
};
tracking* active = nullptr;  // UI thread: the menu being tracked

// What is known of one open popup; `hot` is the highlighted row or -1, and `level` its index in
// tracking::levels.
struct popup_info {
  HMENU menu;
  int hot = -1;
  int level = 0;
  std::vector<int> heights;  // of the rows, measured once when the popup opens
};
// open_popup adds an entry and close_levels_from removes it just before the window is destroyed.
std::unordered_map<HWND, popup_info> popups;

int row_height(HWND owner, const menu_item& it, int index) {
  if ((it.flags & MF_SEPARATOR) != 0) return separator_height;
  if ((it.flags & MF_OWNERDRAW) != 0 && owner != nullptr) {
    MEASUREITEMSTRUCT m;
    m.CtlType = ODT_MENU;
    m.itemID = static_cast<UINT>(it.id);
    // The standard height is filled in beforehand, so an owner that ignores WM_MEASUREITEM gets a
    // row of 20.
    m.itemHeight = ITEM_HEIGHT;
    m.itemData = static_cast<ULONG_PTR>(index);
    SendMessageA(owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&m));
    return static_cast<int>(m.itemHeight);
  }
  return ITEM_HEIGHT;
}

// The size a row asks for. The rows of a menu with an owner look are sized
// like owner-drawn items: the owner may answer WM_MEASUREITEM (the item's
// command, or its submenu), and the look measures what it leaves unanswered.
SIZE row_size(HWND owner, HMENU menu, const menu_object& m, int index, HDC dc) {
  const menu_item& it = m.items[index];
  if (m.look != nullptr) {
    if (owner != nullptr) {
      MEASUREITEMSTRUCT mi;
      mi.CtlType = ODT_MENU;
      mi.itemID = static_cast<UINT>(it.id);
      SendMessageA(owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mi));
      if (mi.itemHeight > 0) return SIZE{static_cast<LONG>(mi.itemWidth), static_cast<LONG>(mi.itemHeight)};
    }
    return m.look->measure(dc, menu, index);
  }
  SIZE s{0, 0};
  GetTextExtentPoint32A(dc, it.text.c_str(), static_cast<int>(it.text.size()), &s);
  // Leaves room for the picture column and the right side beyond the text: a text 100 wide asks
  // for 100 + 22 + 36 = 158.
  return SIZE{s.cx + picture_width + 36, row_height(owner, it, index)};
}

// Painting, hit testing and submenu placement all take their rows from here, so they agree. Rows
// start 2 pixels down: heights 20, 8 and 20 give 2 to 22, 22 to 30 and 30 to 50, in the client
// height of 52 that open_popup computed. An unknown popup has no rows.
std::vector<RECT> rows_of(HWND popup) {
  std::vector<RECT> out;
  auto it = popups.find(popup);
  if (it == popups.end()) return out;
  RECT c;
  GetClientRect(popup, &c);
  int y = 2;
  for (int h : it->second.heights) {
    out.push_back(RECT{2, y, c.right - 2, y + h});
    y += h;
  }
  return out;
}

void paint_popup(HWND popup) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(popup, &ps);
  RECT c;
  GetClientRect(popup, &c);
  auto info = popups[popup];
  auto m = find_menu(info.menu);
  auto rows = rows_of(popup);
  SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  if (m != nullptr && m->look != nullptr) {
    m->look->paint_frame(dc, c);
    // Bounded by both counts, because the heights were measured at opening and the menu may have
    // gained or lost items since.
    for (std::size_t i = 0; i < m->items.size() && i < rows.size(); ++i)
      m->look->paint_item(dc, info.menu, static_cast<int>(i), rows[i], static_cast<int>(i) == info.hot);
    EndPaint(popup, &ps);
    return;
  }
  FillRect(dc, &c, GetSysColorBrush(COLOR_MENU));
  RECT edge = c;
  DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT);
  for (std::size_t i = 0; m != nullptr && i < m->items.size() && i < rows.size(); ++i) {
    const menu_item& it = m->items[i];
    RECT r = rows[i];
    if ((it.flags & MF_SEPARATOR) != 0) {
      // Two pixels around the row's middle: a separator from 22 to 30 gets its line at 25 to 27.
      RECT line{r.left + 1, (r.top + r.bottom) / 2 - 1, r.right - 1, (r.top + r.bottom) / 2 + 1};
      DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
      continue;
    }
    bool hot = static_cast<int>(i) == info.hot;
    bool grey = (it.flags & (MF_GRAYED | MF_DISABLED)) != 0;
    if ((it.flags & MF_OWNERDRAW) != 0) {
      DRAWITEMSTRUCT d;
      d.CtlType = ODT_MENU;
      d.itemID = static_cast<UINT>(it.id);
      d.itemAction = ODA_DRAWENTIRE;
      d.itemState =
          (hot ? ODS_SELECTED : 0) | (grey ? ODS_GRAYED : 0) | ((it.flags & MF_CHECKED) != 0 ? ODS_CHECKED : 0);
      // For menus this field carries the menu's handle instead of a window's, as in Win32.
      d.hwndItem = reinterpret_cast<HWND>(info.menu);
      d.hDC = dc;
      d.rcItem = r;
      d.itemData = static_cast<ULONG_PTR>(i);
      if (active != nullptr) SendMessageA(active->owner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&d));
      continue;
    }
    if (hot) FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(grey ? COLOR_GRAYTEXT : (hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT)));
    // A checked item without a picture for that state shows its unchecked one; the drawn check
    // mark is for items with neither.
    HBITMAP picture = (it.flags & MF_CHECKED) != 0 && it.checked != nullptr ? it.checked : it.unchecked;
    if (picture != nullptr) {
      HDC mem = CreateCompatibleDC(dc);
      HGDIOBJ old = SelectObject(mem, reinterpret_cast<HGDIOBJ>(picture));
      BITMAP bm;
      GetObjectA(reinterpret_cast<HGDIOBJ>(picture), sizeof bm, &bm);
      BitBlt(dc, r.left + 3, (r.top + r.bottom - bm.bmHeight) / 2, std::min<LONG>(bm.bmWidth, 16),
             std::min<LONG>(bm.bmHeight, 16), mem, 0, 0, SRCCOPY);
      // The picture must leave the memory DC before that is deleted, as a bitmap can be selected
      // into one DC at a time and is needed again at the next paint.
      SelectObject(mem, old);
      DeleteDC(mem);
    } else if ((it.flags & MF_CHECKED) != 0) {
      RECT box{r.left + 4, (r.top + r.bottom) / 2 - 6, r.left + 17, (r.top + r.bottom) / 2 + 7};
      DrawFrameControl(dc, &box, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED);
    }
    RECT text = r;
    text.left += picture_width;
    std::string label = it.text;
    std::string shortcut;
    // The part before the first tab is the label, the rest the shortcut: "Close\tAlt+F4" puts
    // "Close" on the left and "Alt+F4" on the right.
    if (auto tab = label.find('\t'); tab != std::string::npos) {
      shortcut = label.substr(tab + 1);
      label.resize(tab);
    }
    DrawTextA(dc, label.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    // Keeps the shortcut clear of the submenu arrow, which lies within these 14 pixels.
    text.right -= 14;
    if (!shortcut.empty()) DrawTextA(dc, shortcut.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
    if ((it.flags & MF_POPUP) != 0) {
      int cx = r.right - 8, cy = (r.top + r.bottom) / 2;
      // Four columns, each one pixel wide and 7, 5, 3 and 1 high, form a triangle pointing right.
      for (int k = 0; k < 4; ++k) {
        RECT line{cx - 3 + k, cy - 3 + k, cx - 2 + k, cy + 4 - k};
        FillRect(dc, &line, GetSysColorBrush(hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
      }
    }
  }
  EndPaint(popup, &ps);
}

// Declared ahead because hover opens submenus through it, while the definition further down needs
// helpers that come later. The flip values are the edges at which a popup without room on the
// right or below should end instead.
HWND open_popup(HMENU menu, int x, int y, UINT flags, int level, int flip_x = 0, int flip_y = 0);

// `level` is how many popups stay open: with three open, 1 closes the two submenus, innermost
// first, and 0 closes all. Does nothing once `active` is null.
void close_levels_from(std::size_t level) {
  if (active == nullptr) return;
  while (active->levels.size() > level) {
    HWND p = active->levels.back();
    // The popup leaves both lists before its window is destroyed, so messages sent during the
    // destruction no longer find it there.
    active->levels.pop_back();
    popups.erase(p);
    DestroyWindow(p);
  }
  // The innermost remaining popup takes over the mouse, since the capture was with a popup that is
  // now gone.
  if (!active->levels.empty()) SetCapture(active->levels.back());
}

// What lies under a screen point: the popup and its row, or null.
HWND popup_at(POINT screen, int* row) {
  if (active == nullptr) return nullptr;
  // Goes from the innermost popup outwards, since a submenu may cover part of its parent. Over a
  // popup's border the row is -1.
  for (auto it = active->levels.rbegin(); it != active->levels.rend(); ++it) {
    RECT wr;
    GetWindowRect(*it, &wr);
    if (!PtInRect(&wr, screen)) continue;
    POINT p = screen;
    ScreenToClient(*it, &p);
    auto rows = rows_of(*it);
    *row = -1;
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (PtInRect(&rows[i], p)) *row = static_cast<int>(i);
    return *it;
  }
  return nullptr;
}

void hover(HWND popup, int row) {
  auto& info = popups[popup];
  // Without this return every mouse move within a row would close and reopen its submenu.
  if (info.hot == row) return;
  info.hot = row;
  InvalidateRect(popup, nullptr, FALSE);
  // Keeps this popup and those it was opened from; the submenu of the row left behind must go
  // before another one opens at the same level.
  close_levels_from(static_cast<std::size_t>(info.level) + 1);
  auto m = find_menu(info.menu);
  if (m == nullptr || row < 0 || row >= static_cast<int>(m->items.size())) return;
  const menu_item& it = m->items[row];
  if ((it.flags & MF_POPUP) != 0 && (it.flags & (MF_GRAYED | MF_DISABLED)) == 0) {
    RECT r = rows_of(popup)[row];
    // `at` is the row's top right corner and `back` its bottom left. The 2 pixels up or down below
    // make up for the popup's own margin, so that the submenu's first row lines up with this row,
    // or its last row when it opens upwards.
    POINT at{r.right, r.top}, back{r.left, r.bottom};
    ClientToScreen(popup, &at);
    ClientToScreen(popup, &back);
    // A submenu that has no room on the right opens on the left of its row, one without room below ends at the row.
    open_popup(reinterpret_cast<HMENU>(it.id), at.x, at.y - 2, TPM_LEFTALIGN, info.level + 1, back.x, back.y + 2);
  }
}

void choose(HWND popup, int row) {
  auto m = find_menu(popups[popup].menu);
  if (active == nullptr || m == nullptr || row < 0 || row >= static_cast<int>(m->items.size())) return;
  const menu_item& it = m->items[row];
  // Such rows do nothing when clicked and the menu stays open; a submenu row has already been
  // opened by hover.
  if ((it.flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED | MF_POPUP)) != 0) return;
  active->chosen = it.id;
  active->done = true;
}

// A typed character in the innermost popup: the item with that mnemonic
// runs (or opens its submenu). Menus with an owner look leave the search to
// their owner (WM_MENUCHAR), as owner-drawn menus do; the others ask the
// owner only when no item has the mnemonic.
void type_char(HWND popup, UINT chr) {
  auto& info = popups[popup];
  auto m = find_menu(info.menu);
  if (m == nullptr || active == nullptr) return;
  int index = -1;
  if (m->look == nullptr) {
    const char32_t want = menu_key_of(chr);
    // The first item with the mnemonic wins. An item without one yields 0, which cannot match, as
    // popup_proc passes on characters from 0x20 up only.
    for (std::size_t i = 0; i < m->items.size() && index < 0; ++i)
      if ((m->items[i].flags & MF_SEPARATOR) == 0 && menu_mnemonic(m->items[i].text) == want)
        index = static_cast<int>(i);
  }
  if (index < 0 && active->owner != nullptr) {
    // The owner's answer carries an action in its high word and a row index in its low word. With
    // any other action than the three handled here `index` stays -1, and the key has no effect.
    LRESULT r = SendMessageA(active->owner, WM_MENUCHAR, MAKEWPARAM(static_cast<int>(chr), MF_POPUP),
                             reinterpret_cast<LPARAM>(info.menu));
    if (HIWORD(r) == MNC_CLOSE) {
      active->done = true;
      return;
    }
    if (HIWORD(r) == MNC_EXECUTE || HIWORD(r) == MNC_SELECT) {
      index = LOWORD(r);
      if (index >= static_cast<int>(m->items.size())) return;
      // Selecting moves the highlight (and opens a submenu row) but runs nothing; executing goes
      // on to the code below.
      if (HIWORD(r) == MNC_SELECT) {
        hover(popup, index);
        return;
      }
    }
  }
  if (index < 0) return;
  hover(popup, index);
  // hover opened the submenu of a popup item; a command item runs.
  if ((m->items[index].flags & MF_POPUP) == 0) choose(popup, index);
}

LRESULT CALLBACK popup_proc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_PAINT: paint_popup(h); return 0;
    // paint_popup covers the whole client area, so erasing first would only make it flicker.
    case WM_ERASEBKGND: return 1;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
      if (active == nullptr) return 0;
      // The innermost popup holds the capture and gets the mouse messages for its parents and for
      // the rest of the screen too. The point is therefore turned into screen coordinates and the
      // popup under it looked up, instead of assuming it is `h`.
      POINT screen{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
      ClientToScreen(h, &screen);
      int row = -1;
      HWND under = popup_at(screen, &row);
      if (under == nullptr) {
        if (msg == WM_LBUTTONDOWN) active->done = true;  // a click outside cancels
        return 0;
      }
      hover(under, row);
      // A command runs when the button is released, so the user can press, drag to a row and let
      // go. The right button counts only when the caller asked for it.
      bool release = msg == WM_LBUTTONUP || (msg == WM_RBUTTONUP && (active->flags & TPM_RIGHTBUTTON) != 0);
      if (release) choose(under, row);
      return 0;
    }
    case WM_KEYDOWN: {
      if (active == nullptr || active->levels.empty()) return 0;
      HWND top = active->levels.back();
      auto& info = popups[top];
      auto m = find_menu(info.menu);
      int n = m == nullptr ? 0 : static_cast<int>(m->items.size());
      auto step = [&](int d) {
        for (int k = 1; k <= n; ++k) {
          // Adding n * 2 keeps the dividend from going negative, so both directions wrap. With 3
          // rows and row 2 hot, down gives (2 + 1 + 6) % 3 = 0; with none hot, up gives (0 - 1 +
          // 6) % 3 = 2. Separators are skipped, and after n tries a menu of separators alone
          // changes nothing.
          int i = ((info.hot < 0 ? (d > 0 ? -1 : 0) : info.hot) + d * k + n * 2) % std::max(n, 1);
          if ((m->items[i].flags & MF_SEPARATOR) == 0) {
            hover(top, i);
            return;
          }
        }
      };
      if (w == VK_ESCAPE) {
        // Escape goes back one submenu at a time; on the root popup it cancels the menu.
        if (active->levels.size() > 1)
          close_levels_from(active->levels.size() - 1);
        else
          active->done = true;
      } else if (w == VK_DOWN && n > 0) {
        step(1);
      } else if (w == VK_UP && n > 0) {
        step(-1);
      } else if (w == VK_RETURN) {
        choose(top, info.hot);
      }
      return 0;
    }
    case WM_CHAR:
      // Control characters are left out: Enter and Escape also arrive as characters, and
      // WM_KEYDOWN has dealt with them already.
      if (active != nullptr && !active->levels.empty() && w >= 0x20)
        type_char(active->levels.back(), static_cast<UINT>(w));
      return 0;
    case WM_CAPTURECHANGED: return 0;
    default: return DefWindowProcA(h, msg, w, l);
  }
}

const char* popup_class() {
  // The static's initialiser registers the class once, on first use. "#32768" is the class name
  // Windows gives its own menu windows.
  static const bool registered = [] {
    WNDCLASSA wc;
    wc.lpfnWndProc = popup_proc;
    wc.lpszClassName = "#32768";
    return RegisterClassA(&wc) != 0;
  }();
  (void)registered;
  return "#32768";
}

// Where a menu of this size opens at (x, y) so that it stays on the work
// area, as Windows places it: flipped to end at flip_x (flip_y) when it
// would leave the area on the right (at the bottom), then moved inside.
POINT menu_place_on(RECT work, int x, int y, SIZE size, int flip_x, int flip_y) {
  // On a work area from 0 to 1000, a menu 200 wide at x = 950 with flip_x 950 would end at 1150,
  // so it opens at 750. The flip is taken only if the menu then fits on the other side too.
  if (x + size.cx > work.right && flip_x - size.cx >= work.left) x = flip_x - size.cx;
  if (y + size.cy > work.bottom && flip_y - size.cy >= work.top) y = flip_y - size.cy;
  // The left and top limits are applied last, so a menu larger than the work area shows its
  // beginning and loses its end.
  x = std::max<int>(work.left, std::min<int>(x, work.right - size.cx));
  y = std::max<int>(work.top, std::min<int>(y, work.bottom - size.cy));
  return POINT{x, y};
}

HWND open_popup(HMENU menu, int x, int y, UINT flags, int level, int flip_x, int flip_y) {
  auto m = find_menu(menu);
  if (m == nullptr || active == nullptr) return nullptr;
  HDC measure = CreateCompatibleDC(nullptr);
  SelectObject(measure, GetStockObject(DEFAULT_GUI_FONT));
  // Starts with the margins of 2 pixels above and below that rows_of leaves; 80 is the least
  // width.
  int width = 80, height = 4;
  std::vector<int> heights;
  for (std::size_t i = 0; i < m->items.size(); ++i) {
    SIZE s = row_size(active->owner, menu, *m, static_cast<int>(i), measure);
    // At least one pixel per row keeps the heights in step with the item indices, even if an owner
    // or look asks for none.
    heights.push_back(std::max<int>(s.cy, 1));
    height += heights.back();
    width = std::max<int>(width, s.cx + 4);
  }
  DeleteDC(measure);
  // A menu opened at a point flips around that point.
  if (level == 0) {
    flip_x = x;
    flip_y = y;
  }
  // The flip edge moves along with the alignment. A right-aligned menu 200 wide opened at 500
  // starts at 300 with flip_x 700, so flipping puts it at 700 - 200 = 500, on the other side of
  // the point.
  if ((flags & TPM_CENTERALIGN) != 0)
    x -= width / 2;
  else if ((flags & TPM_RIGHTALIGN) != 0)
    x -= width, flip_x += width;
  if ((flags & TPM_BOTTOMALIGN) != 0)
    y -= height, flip_y += height;
  else if ((flags & TPM_VCENTERALIGN) != 0)
    y -= height / 2;
  const POINT at = menu_place_on(ui_detail::work_area(), x, y, SIZE{width, height}, flip_x, flip_y);
  x = at.x;
  y = at.y;
  HWND popup = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, popup_class(), "", WS_POPUP, x, y, width, height,
                               active->owner, nullptr, nullptr, nullptr);
  // The entry has to exist before the window is shown, as painting reads the menu and row heights
  // from it.
  popups[popup] = popup_info{menu, -1, level, std::move(heights)};
  active->levels.push_back(popup);
  // Shown without being activated, so the owner remains the active window; TrackPopupMenu
  // redirects the keys for that reason.
  ShowWindow(popup, SW_SHOWNA);
  // With the capture, clicks outside the popups arrive here as well and can cancel the menu.
  SetCapture(popup);
  return popup;
}

}  // namespace

void set_menu_look(HMENU menu, std::shared_ptr<menu_look> look) {
  if (auto m = find_menu(menu)) m->look = std::move(look);
}

std::shared_ptr<menu_look> menu_look_of(HMENU menu) {
  auto m = find_menu(menu);
  return m == nullptr ? nullptr : m->look;
}

// Folds ASCII letters only, so 'C' and 'c' match; std::tolower is kept away from larger values,
// which it is not defined for.
char32_t menu_key_of(UINT chr) { return chr < 0x80 ? static_cast<char32_t>(std::tolower(static_cast<int>(chr))) : chr; }

char32_t menu_mnemonic(const std::string& text) {
  // Stops before the last byte, so a lone '&' at the end is no mnemonic.
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      // Steps over the second '&' too, or it would be taken for the mark of the character after
      // it.
      ++i;
      continue;
    }
    // One UTF-8 character follows.
    auto lead = static_cast<unsigned char>(text[i + 1]);
    // The lead byte gives the number of following bytes and the mask for its own bits. For "关" (E5
    // 85 B3) two follow and the mask is 0x0F, so c goes from 5 to 0x145 to 0x5173.
    const int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    char32_t c = more > 0 ? lead & (0x3F >> more) : lead;
    for (int k = 0; k < more; ++k) {
      // A sequence cut off by the end of the text counts as no mnemonic.
      if (i + 2 + k >= text.size()) return 0;
      c = (c << 6) | (static_cast<unsigned char>(text[i + 2 + k]) & 0x3F);
    }
    return menu_key_of(c);
  }
  return 0;
}

}  // namespace ui_detail

using namespace ui_detail;

HWND ui_test_hooks::active_menu_window() {
  return active == nullptr || active->levels.empty() ? nullptr : active->levels.back();
}

int ui_test_hooks::active_menu_hot_row(HWND popup) {
  // Uses find, since operator[] would add an entry for a window that is no popup.
  auto it = popups.find(popup);
  return it == popups.end() ? -1 : it->second.hot;
}

HMENU CreateMenu() { return make_menu(); }
HMENU CreatePopupMenu() { return make_menu(); }
BOOL IsMenu(HMENU menu) { return find_menu(menu) != nullptr ? TRUE : FALSE; }

BOOL DestroyMenu(HMENU menu) {
  auto m = find_menu(menu);
  if (m == nullptr) return FALSE;
  // Submenus go with their parent. The recursion runs before the lock is taken, because each
  // DestroyMenu locks the same mutex. A submenu that is to survive must be taken out with
  // RemoveMenu first.
  for (auto& it : m->items)
    if ((it.flags & MF_POPUP) != 0) DestroyMenu(reinterpret_cast<HMENU>(it.id));
  menu_table& t = table();
  std::lock_guard lock(t.mutex);
  t.menus.erase(menu);
  return TRUE;
}

BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR id, LPCSTR text) {
  auto m = find_menu(menu);
  if (m == nullptr) return FALSE;
  m->items.push_back(make_item(flags, id, text));
  return TRUE;
}

BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCSTR text) {
  auto m = find_menu(menu);
  if (m == nullptr) return FALSE;
  std::size_t at = m->items.size();
  if ((flags & MF_BYPOSITION) != 0) {
    // A position past the end appends, which includes -1 passed as an unsigned value.
    at = std::min<std::size_t>(position, m->items.size());
  } else {
    // A command is looked for in this menu's own rows and not in submenus; if it is not there, the
    // new item goes to the end.
    for (std::size_t i = 0; i < m->items.size(); ++i)
      if (m->items[i].id == position && (m->items[i].flags & MF_POPUP) == 0) at = i;
  }
  m->items.insert(m->items.begin() + static_cast<std::ptrdiff_t>(at), make_item(flags, id, text));
  return TRUE;
}

BOOL ModifyMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCSTR text) {
  menu_item* it = locate(menu, position, flags);
  if (it == nullptr) return FALSE;
  menu_item next = make_item(flags, id, text);
  // The new item replaces flags, id and text, but the pictures set by SetMenuItemBitmaps carry
  // over.
  next.checked = it->checked;
  next.unchecked = it->unchecked;
  *it = next;
  return TRUE;
}

namespace {
// Shared by RemoveMenu, which leaves a submenu alive for its holder, and DeleteMenu, which
// destroys it with the row.
BOOL remove_item(HMENU menu, UINT position, UINT flags, bool destroy) {
  HMENU owner = nullptr;
  menu_item* it = locate(menu, position, flags, &owner);
  if (it == nullptr) return FALSE;
  auto m = find_menu(owner);
  if (destroy && (it->flags & MF_POPUP) != 0) DestroyMenu(reinterpret_cast<HMENU>(it->id));
  // The row may sit in a submenu, so it is erased from the menu locate reported, at the index its
  // address gives. This comes last, as `it` is no longer valid afterwards.
  m->items.erase(m->items.begin() + (it - m->items.data()));
  return TRUE;
}
}  // namespace

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) { return remove_item(menu, position, flags, false); }
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) { return remove_item(menu, position, flags, true); }

int GetMenuItemCount(HMENU menu) {
  auto m = find_menu(menu);
  return m == nullptr ? -1 : static_cast<int>(m->items.size());
}

UINT GetMenuItemID(HMENU menu, int position) {
  auto m = find_menu(menu);
  if (m == nullptr || position < 0 || position >= static_cast<int>(m->items.size())) return 0xFFFFFFFFu;
  const menu_item& it = m->items[position];
  // A submenu row has no command; its id is a handle and must not be given out as one.
  return (it.flags & MF_POPUP) != 0 ? 0xFFFFFFFFu : static_cast<UINT>(it.id);
}

HMENU GetSubMenu(HMENU menu, int position) {
  auto m = find_menu(menu);
  if (m == nullptr || position < 0 || position >= static_cast<int>(m->items.size())) return nullptr;
  const menu_item& it = m->items[position];
  return (it.flags & MF_POPUP) != 0 ? reinterpret_cast<HMENU>(it.id) : nullptr;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags) {
  menu_item* it = locate(menu, item, flags);
  if (it == nullptr) return 0xFFFFFFFFu;
  DWORD old = it->flags & MF_CHECKED;
  // Only the check bit is taken from `flags`, which may also carry MF_BYPOSITION. The caller gets
  // the previous check state, or all bits set if there is no such item.
  it->flags = (it->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
  return old;
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags) {
  menu_item* it = locate(menu, item, flags);
  if (it == nullptr) return -1;
  BOOL old = static_cast<BOOL>(it->flags & (MF_GRAYED | MF_DISABLED));
  // Grey and disabled are replaced together, so MF_ENABLED, which is 0, clears both.
  it->flags = (it->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
  return old;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
  menu_item* it = locate(menu, item, flags);
  return it == nullptr ? 0xFFFFFFFFu : it->flags;
}

int GetMenuStringA(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags) {
  menu_item* it = locate(menu, item, flags);
  if (it == nullptr) return 0;
  // Without a buffer the answer is the length of the text, so a caller can size one. Otherwise at
  // most size - 1 bytes are copied and a terminator is added.
  if (buffer == nullptr || size <= 0) return static_cast<int>(it->text.size());
  int n = std::min<int>(size - 1, static_cast<int>(it->text.size()));
  std::memcpy(buffer, it->text.data(), n);
  buffer[n] = 0;
  return n;
}

BOOL SetMenuItemBitmaps(HMENU menu, UINT position, UINT flags, void* unchecked, void* checked) {
  menu_item* it = locate(menu, position, flags);
  if (it == nullptr) return FALSE;
  // Stores the handles alone; nothing here deletes the bitmaps, so the caller keeps them alive as
  // long as the menu may be shown.
  it->unchecked = static_cast<HBITMAP>(unchecked);
  it->checked = static_cast<HBITMAP>(checked);
  return TRUE;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  // One menu is tracked at a time; a second call made while one is open, for instance from an
  // owner's message handler, fails.
  if (find_menu(menu) == nullptr || active != nullptr) return FALSE;
  tracking t;
  t.owner = owner;
  t.flags = flags;
  active = &t;
  // Sent before open_popup measures the rows, so the owner can still add, check or grey items for
  // this showing.
  if (owner != nullptr && (flags & TPM_NONOTIFY) == 0)
    SendMessageA(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
  HWND previous_capture = GetCapture();
  open_popup(menu, x, y, flags, 0);
  MSG m;
  while (!t.done && !t.levels.empty()) {
    if (!GetMessageA(&m, nullptr, 0, 0)) {
      // The quit message was taken by this inner loop, so it is posted again for the program's
      // main loop, and the menu closes.
      PostQuitMessage(static_cast<int>(m.wParam));
      break;
    }
    // Keys go to the menu while it is open.
    if ((m.message == WM_KEYDOWN || m.message == WM_CHAR) && !t.levels.empty()) m.hwnd = t.levels.back();
    DispatchMessageA(&m);
  }
  // Has to come while `active` is still set, since close_levels_from does nothing without it.
  // `active` is then cleared before `t` goes out of scope.
  close_levels_from(0);
  ReleaseCapture();
  if (previous_capture != nullptr && IsWindow(previous_capture)) SetCapture(previous_capture);
  active = nullptr;
  // With TPM_RETURNCMD the caller gets the command itself, or 0 if the user cancelled, and no
  // WM_COMMAND is posted.
  if ((flags & TPM_RETURNCMD) != 0) return static_cast<BOOL>(t.chosen);
  // Posted and not sent, so that the command runs after tracking has ended and can open another
  // menu.
  if (t.chosen != 0 && owner != nullptr) PostMessageA(owner, WM_COMMAND, MAKEWPARAM(static_cast<int>(t.chosen), 0), 0);
  return TRUE;
}

HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
  if (!IsWindow(hwnd)) return nullptr;
  menu_table& t = table();
  HMENU existing = nullptr;
  {
    // The lock covers the lookup alone; DestroyMenu, IsMenu and the calls that build a new menu
    // take the same mutex themselves.
    std::lock_guard lock(t.mutex);
    auto it = t.system_menus.find(hwnd);
    if (it != t.system_menus.end()) existing = it->second;
  }
  // Reverting throws the window's menu away and returns null; the next plain call builds a fresh
  // one.
  if (revert) {
    if (existing != nullptr) DestroyMenu(existing);
    std::lock_guard lock(t.mutex);
    t.system_menus.erase(hwnd);
    return nullptr;
  }
  // The stored handle may name a menu that was destroyed through DestroyMenu meanwhile; a new one
  // then takes its place.
  if (existing != nullptr && IsMenu(existing)) return existing;
  HMENU menu = CreatePopupMenu();
  AppendMenuA(menu, MF_STRING, SC_CLOSE, "关闭(&C)\tAlt+F4");
  std::lock_guard lock(t.mutex);
  t.system_menus[hwnd] = menu;
  return menu;
}

void platform_register_menu(UINT id, platform_menu_builder build) {
  menu_table& t = table();
  std::lock_guard lock(t.mutex);
  // A later registration under the same number replaces the earlier one.
  t.resources[id] = build;
}

HMENU LoadMenuA(HINSTANCE, LPCSTR name) {
  auto id = reinterpret_cast<std::uintptr_t>(name);
  if (id > 0xFFFF) return nullptr;  // menus are known by number only
  platform_menu_builder build = nullptr;
  {
    menu_table& t = table();
    std::lock_guard lock(t.mutex);
    auto it = t.resources.find(static_cast<UINT>(id));
    if (it != t.resources.end()) build = it->second;
  }
  // Called with the lock released, because a builder that creates menus takes the same mutex in
  // make_menu. An unregistered number gives null.
  return build == nullptr ? nullptr : build();
}
