// The "ComboBox" class as the windows use it: a drop-down list (with or
// without an edit field look), owner-drawn or not, CB_* and CBN_*. The list
// drops down as a popup window of its own ("ComboLBox").
#include "control_list.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace ui_detail {
namespace {

// The state of one combo box. popup is null while the list is closed. drop_height is the full
// height given at creation, field included, and field_height includes 6 pixels for the edges. hot
// is kept apart from the selection, so moving the mouse over the list chooses nothing yet.
struct combo_state {
  item_list list;
  HWND popup = nullptr;
  int drop_height = 100;
  int dropped_width = 0;
  int field_height = 0;
  bool focused = false;
  int hot = -1;        // the entry under the mouse in the open list
  bool armed = false;  // the mouse has been in the open list: a release outside closes it
};

control_states<combo_state> states;

bool owner_drawn(HWND h) { return (style_of(h) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0; }
// Without strings an owner-drawn entry has only its data value, and the text messages below must
// treat it differently.
bool keeps_strings(HWND h) { return !owner_drawn(h) || (style_of(h) & CBS_HASSTRINGS) != 0; }

// The lParam of an added entry is its data when no strings are kept, else its text. A null text
// becomes an empty one.
list_item item_from(HWND h, LPARAM l) {
  if (!keeps_strings(h)) return list_item{"", static_cast<ULONG_PTR>(l)};
  return list_item{l == 0 ? "" : reinterpret_cast<const char*>(l), 0};
}

void close_list(HWND h, bool chosen);

LRESULT CALLBACK popup_proc(HWND p, UINT msg, WPARAM w, LPARAM l) {
  // The combo's handle is stored only after the popup has been created, so messages sent during
  // creation find null here and must cope with it.
  HWND combo = reinterpret_cast<HWND>(GetWindowLongA(p, GWL_USERDATA));
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(p, &ps);
      RECT c;
      GetClientRect(p, &c);
      FillRect(dc, &c, GetSysColorBrush(COLOR_WINDOW));
      if (combo != nullptr) {
        auto s = states.of(combo);
        // Works on a copy of the list, so the entry under the mouse can be drawn as selected while
        // the real selection stays as it was.
        item_list shown = s->list;
        shown.selected = s->hot;
        paint_items(combo, dc, c, shown, ODT_COMBOBOX, owner_drawn(combo), true);
      }
      EndPaint(p, &ps);
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP: {
      if (combo == nullptr) return 0;
      auto s = states.of(combo);
      RECT c;
      GetClientRect(p, &c);
      POINT pt{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
      // With a height of 16 and top at 2, y = 40 gives 2 + 40 / 16 = 4. The lower bound of 1
      // prevents a division by zero. The index is used only after the test that the point lies
      // inside.
      int index = s->list.top + pt.y / std::max(s->list.item_height, 1);
      // The popup holds the capture, so clicks anywhere on the screen can arrive here; a press
      // outside closes the list.
      if (!PtInRect(&c, pt)) {
        // The release of the click that opened the list leaves it open.
        if (msg == WM_LBUTTONDOWN || (msg == WM_LBUTTONUP && s->armed)) close_list(combo, false);
        return 0;
      }
      s->armed = true;
      if (msg == WM_LBUTTONDOWN) return 0;
      if (s->list.valid(index) && index != s->hot) {
        s->hot = index;
        InvalidateRect(p, nullptr, FALSE);
      }
      if (msg == WM_LBUTTONUP && s->list.valid(index)) {
        bool changed = index != s->list.selected;
        // The selection is set before CBN_SELCHANGE goes out, so a handler that asks for it gets
        // the new entry. Choosing the entry that was already selected closes the list without that
        // notification.
        s->list.selected = index;
        InvalidateRect(combo, nullptr, FALSE);
        if (changed) notify_parent(combo, CBN_SELCHANGE);
        close_list(combo, true);
      }
      return 0;
    }
    default: return DefWindowProcA(p, msg, w, l);
  }
}

const char* popup_class() {
  // The static initializer registers the window class once, at the first opening of a list.
  static const bool registered = [] {
    WNDCLASSA wc;
    wc.lpfnWndProc = popup_proc;
    wc.lpszClassName = "ComboLBox";
    return RegisterClassA(&wc) != 0;
  }();
  (void)registered;
  return "ComboLBox";
}

void open_list(HWND h) {
  auto s = states.of(h);
  if (s->popup != nullptr) return;
  s->armed = false;
  s->hot = s->list.selected;
  // The parent is told before the rows are counted, so it can still fill the list in its handler.
  notify_parent(h, CBN_DROPDOWN);
  RECT r;
  GetWindowRect(h, &r);
  // A drop height of 100, a field of 22 and entries of 16 leave room for 78 / 16 = 4 rows. Fewer
  // entries make the list shorter, but an empty one still shows one row.
  int rows = std::max<int>(1, std::min<int>(static_cast<int>(s->list.items.size()),
                                            (s->drop_height - s->field_height) / std::max(s->list.item_height, 1)));
  // The list is never narrower than the combo box itself.
  int width = std::max<int>(r.right - r.left, s->dropped_width);
  // The list hangs from the lower edge of the field, and the 2 extra pixels are its border: 4 rows
  // of 16 make it 66 high.
  s->popup = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, popup_class(), "", WS_POPUP | WS_BORDER, r.left,
                             r.bottom, width, rows * s->list.item_height + 2, h, nullptr, nullptr, nullptr);
  SetWindowLongA(s->popup, GWL_USERDATA, reinterpret_cast<LONG_PTR>(h));
  // Scrolls so that the selected entry is the last visible row: entry 6 with 4 rows gives top 3,
  // which shows entries 3 to 6.
  if (s->list.valid(s->list.selected) && s->list.selected >= rows)
    s->list.top = s->list.selected - rows + 1;
  else
    s->list.top = 0;
  // Shown without activation, so the focus stays with the combo box; losing it would close the
  // list at once.
  ShowWindow(s->popup, SW_SHOWNA);
  SetCapture(s->popup);
}

// Does nothing when the list is closed. `chosen` only picks the notification; setting the
// selection is the caller's part.
void close_list(HWND h, bool chosen) {
  auto s = states.of(h);
  if (s->popup == nullptr) return;
  // The member is cleared before the window goes and before the parent is told, so a nested call
  // returns at once and CB_GETDROPPEDSTATE already answers FALSE.
  HWND p = std::exchange(s->popup, nullptr);
  if (GetCapture() == p) ReleaseCapture();
  DestroyWindow(p);
  notify_parent(h, chosen ? CBN_SELENDOK : CBN_SELENDCANCEL);
  notify_parent(h, CBN_CLOSEUP);
  InvalidateRect(h, nullptr, FALSE);
}

void paint(HWND h) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  auto s = states.of(h);
  RECT c;
  GetClientRect(h, &c);
  HBRUSH back = parent_colours(h, dc, WM_CTLCOLOREDIT);
  FillRect(dc, &c, back != nullptr ? back : GetSysColorBrush(COLOR_WINDOW));
  RECT edge = c;
  DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT);
  int button_w = GetSystemMetrics(SM_CXVSCROLL);
  // The arrow button lies at the right, inside the 2 pixel sunken edge, and is as wide as a
  // vertical scroll bar.
  RECT button{c.right - 2 - button_w, c.top + 2, c.right - 2, c.bottom - 2};
  FillRect(dc, &button, GetSysColorBrush(COLOR_BTNFACE));
  RECT bedge = button;
  DrawEdge(dc, &bedge, s->popup != nullptr ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  // The arrow: a small black triangle pointing down.
  int cx = (button.left + button.right) / 2, cy = (button.top + button.bottom) / 2;
  // Four rows, 7, 5, 3 and 1 pixels wide, each one pixel high.
  for (int i = 0; i < 4; ++i) {
    RECT line{cx - 3 + i, cy - 1 + i, cx + 4 - i, cy + i};
    FillRect(dc, &line, GetSysColorBrush(IsWindowEnabled(h) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  }
  RECT field{c.left + 3, c.top + 3, button.left - 1, c.bottom - 3};
  int sel = s->list.selected;
  if (owner_drawn(h)) {
    UINT state =
        ODS_COMBOBOXEDIT | (s->focused ? ODS_SELECTED | ODS_FOCUS : 0) | (IsWindowEnabled(h) ? 0 : ODS_DISABLED);
    // With nothing selected the index -1 goes out as an id with all bits set and data 0, so the
    // parent has to expect an empty field.
    send_draw_item(h, ODT_COMBOBOX, dc, field, static_cast<UINT>(sel), ODA_DRAWENTIRE, state,
                   s->list.valid(sel) ? s->list.items[sel].data : 0);
  } else if (s->list.valid(sel)) {
    select_window_font(h, dc);
    SetBkMode(dc, TRANSPARENT);
    if (s->focused) {
      FillRect(dc, &field, GetSysColorBrush(COLOR_HIGHLIGHT));
      SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    } else if (!IsWindowEnabled(h)) {
      SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    }
    RECT t = field;
    t.left += 1;
    // Entries are data, not captions, so an ampersand in them is shown as it is.
    DrawTextA(dc, s->list.items[sel].text.c_str(), -1, &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
  EndPaint(h, &ps);
}

// An index that is invalid or already selected is ignored, so pressing Up on the first entry sends
// no CBN_SELCHANGE.
void select(HWND h, int index, bool notify) {
  auto s = states.of(h);
  if (!s->list.valid(index) || index == s->list.selected) return;
  s->list.selected = index;
  InvalidateRect(h, nullptr, FALSE);
  if (notify) notify_parent(h, CBN_SELCHANGE);
}

}  // namespace

LRESULT CALLBACK combobox_proc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_CREATE: {
      auto s = states.of(h);
      auto* cs = reinterpret_cast<CREATESTRUCTA*>(l);
      // The creation height covers field and open list together; it is kept here because the
      // window is shrunk below.
      s->drop_height = cs->cy;
      s->list.item_height = owner_drawn(h) ? measure_item(h, ODT_COMBOBOX, 0, 16) : 16;
      // The field of an owner-drawn combo is measured separately, as item -1, and may differ from
      // the entries. A field item of 16 gives a window 22 high.
      int field_item = owner_drawn(h) ? measure_item(h, ODT_COMBOBOX, -1, s->list.item_height) : s->list.item_height;
      // The window is only as tall as its field; the rest of its height is the list's.
      s->field_height = field_item + 6;
      SetWindowPos(h, nullptr, 0, 0, cs->cx, s->field_height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_NCDESTROY:
      // The open list looks up its combo's state, so it has to go before that state is dropped.
      if (auto s = states.of(h); s->popup != nullptr) DestroyWindow(s->popup);
      states.drop(h);
      return 0;
    case WM_PAINT: paint(h); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (GetFocus() != h) SetFocus(h);
      if (states.of(h)->popup != nullptr)
        close_list(h, false);
      else
        open_list(h);
      return 0;
    case WM_KEYDOWN: {
      auto s = states.of(h);
      int sel = s->list.selected;
      // -1 for an empty list. With nothing selected, Down then asks for min(0, -1) = -1, which
      // select ignores; in a filled list it asks for entry 0.
      int last = static_cast<int>(s->list.items.size()) - 1;
      switch (w) {
        case VK_UP:
        case VK_LEFT: select(h, std::max(sel - 1, 0), true); break;
        case VK_DOWN:
        case VK_RIGHT: select(h, std::min(sel + 1, last), true); break;
        case VK_HOME: select(h, 0, true); break;
        case VK_END: select(h, last, true); break;
        case VK_F4: open_list(h); break;
        case VK_RETURN:
        case VK_ESCAPE: close_list(h, w == VK_RETURN); break;
        default: break;
      }
      return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      states.of(h)->focused = msg == WM_SETFOCUS;
      // The list closes first, so the parent gets the closing notifications before CBN_KILLFOCUS.
      if (msg == WM_KILLFOCUS) close_list(h, false);
      InvalidateRect(h, nullptr, FALSE);
      notify_parent(h, msg == WM_SETFOCUS ? CBN_SETFOCUS : CBN_KILLFOCUS);
      return 0;
    }
    case WM_ENABLE: InvalidateRect(h, nullptr, FALSE); return 0;
    // Without this answer a dialog would use the arrow keys to move the focus instead of the
    // selection.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
      auto s = states.of(h);
      // The window's text is that of the selected entry, or empty when none is selected.
      std::string text = s->list.valid(s->list.selected) ? s->list.items[s->list.selected].text : "";
      if (msg == WM_GETTEXTLENGTH) return static_cast<LRESULT>(text.size());
      if (w == 0 || l == 0) return 0;
      // Leaves room for the closing zero: a buffer of 5 gets "Bana" from "Banana", and the result
      // is 4.
      std::size_t n = std::min<std::size_t>(w - 1, text.size());
      std::memcpy(reinterpret_cast<char*>(l), text.data(), n);
      reinterpret_cast<char*>(l)[n] = 0;
      return static_cast<LRESULT>(n);
    }
    case CB_ADDSTRING: {
      auto s = states.of(h);
      // Entries without strings have no text to order by, so CBS_SORT is ignored for them.
      int i = s->list.add(item_from(h, l), (style_of(h) & CBS_SORT) != 0 && keeps_strings(h));
      InvalidateRect(h, nullptr, FALSE);
      return i;
    }
    case CB_INSERTSTRING: return states.of(h)->list.insert(static_cast<int>(w), item_from(h, l));
    case CB_DELETESTRING: {
      int n = states.of(h)->list.remove(static_cast<int>(w));
      InvalidateRect(h, nullptr, FALSE);
      return n < 0 ? CB_ERR : n;
    }
    case CB_RESETCONTENT: {
      auto s = states.of(h);
      s->list.items.clear();
      s->list.selected = -1;
      s->list.top = 0;
      InvalidateRect(h, nullptr, FALSE);
      return 0;
    }
    case CB_GETCOUNT: return static_cast<LRESULT>(states.of(h)->list.items.size());
    case CB_GETCURSEL: return states.of(h)->list.selected;
    case CB_SETCURSEL: {
      auto s = states.of(h);
      // An index of -1, or any other that is not valid, clears the selection and returns CB_ERR.
      // The parent is not notified, unlike for a choice by mouse or key.
      int i = static_cast<int>(static_cast<INT_PTR>(w));
      s->list.selected = s->list.valid(i) ? i : -1;
      InvalidateRect(h, nullptr, FALSE);
      return s->list.valid(i) ? i : CB_ERR;
    }
    case CB_GETLBTEXT:
    case CB_GETLBTEXTLEN: {
      auto s = states.of(h);
      int i = static_cast<int>(w);
      if (!s->list.valid(i)) return CB_ERR;
      if (!keeps_strings(h)) {
        // Without strings the item's "text" is its data.
        if (msg == CB_GETLBTEXT && l != 0)
          std::memcpy(reinterpret_cast<void*>(l), &s->list.items[i].data, sizeof(ULONG_PTR));
        return sizeof(ULONG_PTR);
      }
      const std::string& text = s->list.items[i].text;
      // The text is copied whole with its closing zero and without a limit, so the caller's buffer
      // must hold CB_GETLBTEXTLEN + 1 bytes.
      if (msg == CB_GETLBTEXT && l != 0) std::memcpy(reinterpret_cast<char*>(l), text.c_str(), text.size() + 1);
      return static_cast<LRESULT>(text.size());
    }
    case CB_GETITEMDATA: {
      auto s = states.of(h);
      int i = static_cast<int>(w);
      return s->list.valid(i) ? static_cast<LRESULT>(s->list.items[i].data) : CB_ERR;
    }
    case CB_SETITEMDATA: {
      auto s = states.of(h);
      int i = static_cast<int>(w);
      if (!s->list.valid(i)) return CB_ERR;
      s->list.items[i].data = static_cast<ULONG_PTR>(l);
      return TRUE;
    }
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT: {
      int i = states.of(h)->list.find(reinterpret_cast<const char*>(l), static_cast<int>(static_cast<INT_PTR>(w)),
                                      msg == CB_FINDSTRINGEXACT);
      return i < 0 ? CB_ERR : i;
    }
    // Finds and selects in one step, by the same search as CB_FINDSTRING; if nothing matches, the
    // selection stays.
    case CB_SELECTSTRING: {
      auto s = states.of(h);
      int i = s->list.find(reinterpret_cast<const char*>(l), static_cast<int>(static_cast<INT_PTR>(w)), false);
      if (i < 0) return CB_ERR;
      s->list.selected = i;
      InvalidateRect(h, nullptr, FALSE);
      return i;
    }
    case CB_SETITEMHEIGHT: {
      auto s = states.of(h);
      // Index -1 means the field, not an entry. A height of 20 resizes the window to 26, and
      // CB_GETITEMHEIGHT gives 20 back.
      if (static_cast<INT_PTR>(w) == -1) {
        s->field_height = static_cast<int>(l) + 6;
        RECT r;
        GetClientRect(h, &r);
        SetWindowPos(h, nullptr, 0, 0, r.right, s->field_height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      } else {
        // One height serves all entries, whatever index is given; it is kept at 1 or more because
        // rows are found by dividing by it.
        s->list.item_height = std::max(1, static_cast<int>(l));
      }
      return 0;
    }
    case CB_GETITEMHEIGHT: {
      auto s = states.of(h);
      return static_cast<INT_PTR>(w) == -1 ? s->field_height - 6 : s->list.item_height;
    }
    case CB_SHOWDROPDOWN:
      if (w != 0)
        open_list(h);
      else
        close_list(h, false);
      return TRUE;
    case CB_GETDROPPEDSTATE: return states.of(h)->popup != nullptr ? TRUE : FALSE;
    // Returns the former width. The new one counts from the next opening, and a list already open
    // keeps its size.
    case CB_SETDROPPEDWIDTH: return std::exchange(states.of(h)->dropped_width, static_cast<int>(w));
    default: return DefWindowProcA(h, msg, w, l);
  }
}

}  // namespace ui_detail
