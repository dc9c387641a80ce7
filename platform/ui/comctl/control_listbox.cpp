// The "ListBox" class: a scrolling list of entries, owner-drawn or not,
// LB_* and LBN_SELCHANGE/LBN_DBLCLK (with LBS_NOTIFY).
#include "control_list.h"

#include <algorithm>
#include <cstring>

namespace ui_detail {
namespace {

struct listbox_state {
  item_list list;
  bool focused = false;
};

control_states<listbox_state> states;

bool owner_drawn(HWND h) { return (style_of(h) & LBS_OWNERDRAWFIXED) != 0; }
// An owner-drawn list without LBS_HASSTRINGS stores the caller's value as item data and leaves the
// text empty.
bool keeps_strings(HWND h) { return !owner_drawn(h) || (style_of(h) & LBS_HASSTRINGS) != 0; }
bool notifies(HWND h) { return (style_of(h) & LBS_NOTIFY) != 0; }

// Counts whole rows: a client height of 100 with rows of 16 gives 6. It returns at least 1, so
// paging moves even in a tiny window.
int visible_rows(HWND h, const listbox_state& s) {
  RECT c;
  GetClientRect(h, &c);
  return std::max<int>(1, (c.bottom - c.top) / std::max(s.list.item_height, 1));
}

// Scrolls by the least amount that shows the row. With top 0 and 6 rows, index 8 makes top 3,
// which puts it on the last line. The caller repaints.
void make_visible(HWND h, listbox_state& s, int index) {
  int rows = visible_rows(h, s);
  if (index < s.list.top)
    s.list.top = index;
  else if (index >= s.list.top + rows)
    s.list.top = index - rows + 1;
}

// The path for mouse and keyboard choices. An invalid index is ignored, and the parent hears of it
// when the selection really changes.
void choose(HWND h, int index) {
  auto s = states.of(h);
  if (!s->list.valid(index)) return;
  bool changed = index != s->list.selected;
  s->list.selected = index;
  make_visible(h, *s, index);
  InvalidateRect(h, nullptr, FALSE);
  if (changed && notifies(h)) notify_parent(h, LBN_SELCHANGE);
}

}  // namespace

LRESULT CALLBACK listbox_proc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_CREATE:
      // The owner is asked once, at creation, for the height shared by the rows; LB_SETITEMHEIGHT
      // can change it later.
      if (owner_drawn(h)) states.of(h)->list.item_height = measure_item(h, ODT_LISTBOX, 0, 16);
      return 0;
    case WM_NCDESTROY: states.drop(h); return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      auto s = states.of(h);
      RECT c;
      GetClientRect(h, &c);
      HBRUSH back = parent_colours(h, dc, WM_CTLCOLORLISTBOX);
      FillRect(dc, &c, back != nullptr ? back : GetSysColorBrush(COLOR_WINDOW));
      paint_items(h, dc, c, s->list, ODT_LISTBOX, owner_drawn(h), s->focused);
      EndPaint(h, &ps);
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (GetFocus() != h) SetFocus(h);
      auto s = states.of(h);
      // With top 3 and rows of 16, a click at y 40 gives 3 + 2 = 5. Below the last item the index
      // is invalid and choose ignores it.
      int index = s->list.top + GET_Y_LPARAM(l) / std::max(s->list.item_height, 1);
      choose(h, index);
      // Comes after choose, so the selection is already on the clicked row when LBN_DBLCLK
      // arrives.
      if (msg == WM_LBUTTONDBLCLK && s->list.valid(index) && notifies(h)) notify_parent(h, LBN_DBLCLK);
      return 0;
    }
    case WM_MOUSEWHEEL: {
      auto s = states.of(h);
      int rows = static_cast<int>(s->list.items.size()) - visible_rows(h, *s);
      // Three rows per wheel notch; a positive delta scrolls up. The upper bound lets the last
      // item reach the bottom line, and is 0 when the list fits.
      s->list.top = std::clamp(s->list.top - GET_WHEEL_DELTA_WPARAM(w) / WHEEL_DELTA * 3, 0, std::max(rows, 0));
      InvalidateRect(h, nullptr, FALSE);
      return 0;
    }
    case WM_KEYDOWN: {
      auto s = states.of(h);
      // An empty list gives last = -1, and choose rejects the resulting index. With no selection,
      // sel is -1, so both Up and Down pick the first item.
      int last = static_cast<int>(s->list.items.size()) - 1, sel = s->list.selected;
      switch (w) {
        case VK_UP: choose(h, std::max(sel - 1, 0)); break;
        case VK_DOWN: choose(h, std::min(sel + 1, last)); break;
        case VK_PRIOR: choose(h, std::max(sel - visible_rows(h, *s), 0)); break;
        case VK_NEXT: choose(h, std::min(sel + visible_rows(h, *s), last)); break;
        case VK_HOME: choose(h, 0); break;
        case VK_END: choose(h, last); break;
        default: break;
      }
      return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      states.of(h)->focused = msg == WM_SETFOCUS;
      InvalidateRect(h, nullptr, FALSE);
      return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case LB_ADDSTRING:
    case LB_INSERTSTRING: {
      auto s = states.of(h);
      list_item item = keeps_strings(h) ? list_item{l == 0 ? "" : reinterpret_cast<const char*>(l), 0}
                                        : list_item{"", static_cast<ULONG_PTR>(l)};
      // Sorting is left out when no strings are kept, since the texts are then empty and give no
      // order. For LB_INSERTSTRING an index of -1 means the end.
      int i = msg == LB_ADDSTRING ? s->list.add(item, (style_of(h) & LBS_SORT) != 0 && keeps_strings(h))
                                  : s->list.insert(static_cast<int>(static_cast<INT_PTR>(w)), item);
      InvalidateRect(h, nullptr, FALSE);
      return i;
    }
    case LB_DELETESTRING: {
      int n = states.of(h)->list.remove(static_cast<int>(w));
      InvalidateRect(h, nullptr, FALSE);
      return n < 0 ? LB_ERR : n;
    }
    case LB_RESETCONTENT: {
      auto s = states.of(h);
      // Clears items, selection and scroll position but carries the row height over, as the owner
      // is not asked for it again.
      s->list = item_list{{}, -1, 0, s->list.item_height};
      InvalidateRect(h, nullptr, FALSE);
      return 0;
    }
    case LB_GETCOUNT: return static_cast<LRESULT>(states.of(h)->list.items.size());
    case LB_GETCURSEL: return states.of(h)->list.selected;
    case LB_SETCURSEL: {
      auto s = states.of(h);
      int i = static_cast<int>(static_cast<INT_PTR>(w));
      // An index outside the list, such as -1, clears the selection and returns LB_ERR. No
      // LBN_SELCHANGE is sent, because the change comes from the program.
      s->list.selected = s->list.valid(i) ? i : -1;
      if (s->list.valid(i)) make_visible(h, *s, i);
      InvalidateRect(h, nullptr, FALSE);
      return s->list.valid(i) ? i : LB_ERR;
    }
    case LB_GETSEL: return static_cast<int>(w) == states.of(h)->list.selected ? 1 : 0;
    case LB_GETTEXT:
    case LB_GETTEXTLEN: {
      auto s = states.of(h);
      int i = static_cast<int>(w);
      if (!s->list.valid(i)) return LB_ERR;
      const std::string& text = s->list.items[i].text;
      // Copies the terminating zero too, so the buffer must hold one byte more than LB_GETTEXTLEN
      // returns.
      if (msg == LB_GETTEXT && l != 0) std::memcpy(reinterpret_cast<char*>(l), text.c_str(), text.size() + 1);
      return static_cast<LRESULT>(text.size());
    }
    case LB_GETITEMDATA: {
      auto s = states.of(h);
      int i = static_cast<int>(w);
      return s->list.valid(i) ? static_cast<LRESULT>(s->list.items[i].data) : LB_ERR;
    }
    case LB_SETITEMDATA: {
      auto s = states.of(h);
      int i = static_cast<int>(w);
      if (!s->list.valid(i)) return LB_ERR;
      s->list.items[i].data = static_cast<ULONG_PTR>(l);
      return TRUE;
    }
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT: {
      // The search starts behind index w and wraps round; -1 searches from the first item.
      // LB_FINDSTRING accepts a matching beginning, the exact form needs the whole text.
      int i = states.of(h)->list.find(reinterpret_cast<const char*>(l), static_cast<int>(static_cast<INT_PTR>(w)),
                                      msg == LB_FINDSTRINGEXACT);
      return i < 0 ? LB_ERR : i;
    }
    case LB_GETTOPINDEX: return states.of(h)->list.top;
    case LB_SETTOPINDEX: {
      auto s = states.of(h);
      int i = static_cast<int>(w);
      if (!s->list.valid(i)) return LB_ERR;
      s->list.top = i;
      InvalidateRect(h, nullptr, FALSE);
      return 0;
    }
    // At least 1, so that rows advance while painting. The item index in w is not used, as the
    // rows share one height.
    case LB_SETITEMHEIGHT: states.of(h)->list.item_height = std::max(1, static_cast<int>(LOWORD(l))); return 0;
    case LB_GETITEMHEIGHT: return states.of(h)->list.item_height;
    case LB_GETITEMRECT: {
      auto s = states.of(h);
      int i = static_cast<int>(w);
      if (!s->list.valid(i) || l == 0) return LB_ERR;
      RECT c;
      GetClientRect(h, &c);
      // Relative to the first visible row, so items scrolled off above get negative values: item 1
      // with top 3 and height 16 starts at -32.
      int y = (i - s->list.top) * s->list.item_height;
      *reinterpret_cast<RECT*>(l) = RECT{0, y, c.right, y + s->list.item_height};
      return 0;
    }
    default: return DefWindowProcA(h, msg, w, l);
  }
}

}  // namespace ui_detail
