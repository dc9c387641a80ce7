// The "Button" class: push buttons, check boxes, radio buttons, group boxes
// and owner-drawn buttons, with BM_* and BN_CLICKED.
#include "control_support.h"

#include <cstring>

namespace ui_detail {
namespace {

// Painting reads this state and the message handlers change it, each change being followed by an
// InvalidateRect to bring it to the screen.
struct button_state {
  int check = BST_UNCHECKED;
  bool pushed = false;    // drawn pressed
  bool tracking = false;  // the mouse went down on it and is captured
  bool focused = false;
};

control_states<button_state> states;

// The kind is read from the style each time, since BM_SETSTYLE can change it while the window
// lives.
UINT kind(HWND h) { return style_of(h) & BS_TYPEMASK; }
bool is_check(UINT k) { return k == BS_CHECKBOX || k == BS_AUTOCHECKBOX || k == BS_3STATE || k == BS_AUTO3STATE; }
bool is_radio(UINT k) { return k == BS_RADIOBUTTON || k == BS_AUTORADIOBUTTON; }

// Draws the 13 pixel box or circle of a check box or radio button, with a grey face while it is
// pressed.
void draw_mark(HDC dc, const RECT& box, bool radio, int check, bool pushed) {
  HBRUSH face = GetSysColorBrush(pushed ? COLOR_BTNFACE : COLOR_WINDOW);
  if (radio) {
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, reinterpret_cast<HGDIOBJ>(face));
    Ellipse(dc, box.left, box.top, box.right, box.bottom);
    if (check != BST_UNCHECKED) {
      // Set in by 4 pixels on each side, the dot of a 13 pixel circle is 5 pixels wide.
      SelectObject(dc, GetStockObject(BLACK_BRUSH));
      Ellipse(dc, box.left + 4, box.top + 4, box.right - 4, box.bottom - 4);
    }
    return;
  }
  RECT r = box;
  FillRect(dc, &r, face);
  DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT);
  if (check == BST_UNCHECKED) return;
  HPEN pen = CreatePen(PS_SOLID, 1, check == BST_INDETERMINATE ? GetSysColor(COLOR_GRAYTEXT) : 0);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(pen));
  // The same hooked line is drawn three times, one pixel lower each time, which makes a tick 3
  // pixels thick.
  for (int i = 0; i < 3; ++i) {
    MoveToEx(dc, box.left + 3, box.top + 5 + i, nullptr);
    LineTo(dc, box.left + 5, box.top + 7 + i);
    LineTo(dc, box.left + 10, box.top + 2 + i);
  }
  // The pen must be out of the device context before it is deleted.
  SelectObject(dc, old);
  DeleteObject(reinterpret_cast<HGDIOBJ>(pen));
}

void paint(HWND h, HDC dc, const button_state& s) {
  RECT client;
  GetClientRect(h, &client);
  UINT k = kind(h);
  DWORD style = style_of(h);
  bool enabled = IsWindowEnabled(h) != 0;
  // The parent paints an owner-drawn button entirely, so it gets the state as ODS_* flags and
  // nothing else is drawn here.
  if (k == BS_OWNERDRAW) {
    UINT state = (s.pushed ? ODS_SELECTED : 0) | (s.focused ? ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED) |
                 (s.check != 0 ? ODS_CHECKED : 0);
    send_draw_item(h, ODT_BUTTON, dc, client, 0, ODA_DRAWENTIRE, state, 0);
    return;
  }
  // A check box or radio button with BS_PUSHLIKE is drawn as a push button and stays down while it
  // is checked.
  bool push = k == BS_PUSHBUTTON || k == BS_DEFPUSHBUTTON || ((style & BS_PUSHLIKE) != 0);
  HBRUSH back = parent_colours(h, dc, push ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC);
  // A group box is a frame over its siblings: only its frame and caption are painted.
  if (back != nullptr && k != BS_GROUPBOX) FillRect(dc, &client, back);
  select_window_font(h, dc);
  SetBkMode(dc, TRANSPARENT);
  if (!enabled) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  std::string text = platform_window_text(h);
  RECT label = client;
  if (push) {
    bool down = s.pushed || ((style & BS_PUSHLIKE) != 0 && s.check != 0);
    RECT edge = client;
    if (k == BS_DEFPUSHBUTTON) {
      FrameRect(dc, &edge, GetSysColorBrush(COLOR_WINDOWFRAME));
      InflateRect(&edge, -1, -1);
    }
    DrawEdge(dc, &edge, down ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    // The caption moves with the pressed face by one pixel right and down.
    if (down) OffsetRect(&label, 1, 1);
    DrawTextA(dc, text.c_str(), -1, &label, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    if (s.focused) {
      RECT f = client;
      InflateRect(&f, -4, -4);
      DrawFocusRect(dc, &f);
    }
    return;
  }
  if (k == BS_GROUPBOX) {
    RECT frame = client;
    // The frame starts 6 pixels down so that its top edge runs behind the caption.
    frame.top += 6;
    DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
    SIZE extent;
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    // The caption's ground is filled over the frame line to open a gap for the text. Text 40 wide
    // clears x from 8 to 52 and starts at 10.
    RECT caption{8, 0, 8 + extent.cx + 4, extent.cy};
    if (back != nullptr) FillRect(dc, &caption, back);
    caption.left += 2;
    DrawTextA(dc, text.c_str(), -1, &caption, DT_SINGLELINE | DT_LEFT | DT_TOP);
    return;
  }
  int mid = (client.top + client.bottom) / 2;
  RECT box{client.left, mid - 6, client.left + 13, mid + 7};
  // Moves the box to the right edge. In a client 100 wide it covers 87 to 100 and the label ends
  // at 83; without the style the box covers 0 to 13 and the label starts at 17.
  if ((style & BS_LEFTTEXT) != 0) OffsetRect(&box, client.right - 13 - box.left, 0);
  draw_mark(dc, box, is_radio(k), s.check, s.pushed);
  if ((style & BS_LEFTTEXT) != 0)
    label.right = box.left - 4;
  else
    label.left = box.right + 4;
  DrawTextA(dc, text.c_str(), -1, &label, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
}

// Changes and repaints only when the value differs, and tells the parent nothing; only clicked
// sends BN_CLICKED.
void set_check(HWND h, int check) {
  auto s = states.of(h);
  if (s->check == check) return;
  s->check = check;
  InvalidateRect(h, nullptr, FALSE);
}

// An automatic radio button clears the others of its group when clicked.
void check_in_group(HWND h) {
  HWND parent = GetParent(h);
  if (parent == nullptr) return;
  HWND first = h;
  // Walks back to the sibling with WS_GROUP that starts the group, or to the first sibling if none
  // has it.
  while ((style_of(first) & WS_GROUP) == 0) {
    HWND prev = GetWindow(first, GW_HWNDPREV);
    if (prev == nullptr) break;
    first = prev;
  }
  for (HWND c = first; c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
    // The next WS_GROUP starts another group, so the walk ends there. The first window is exempt,
    // because it normally carries the style itself.
    if (c != first && (style_of(c) & WS_GROUP) != 0) break;
    if (kind(c) == BS_AUTORADIOBUTTON) set_check(c, c == h ? BST_CHECKED : BST_UNCHECKED);
  }
}

// Used by mouse, space bar and BM_CLICK alike. The check state changes before the parent is told,
// so a BN_CLICKED handler that asks for it gets the new value.
void clicked(HWND h) {
  UINT k = kind(h);
  auto s = states.of(h);
  if (k == BS_AUTOCHECKBOX)
    set_check(h, s->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
  else if (k == BS_AUTO3STATE)
    set_check(h, (s->check + 1) % 3);
  else if (k == BS_AUTORADIOBUTTON)
    check_in_group(h);
  notify_parent(h, BN_CLICKED);
}

}  // namespace

LRESULT CALLBACK button_proc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_CREATE:
      if (kind(h) == BS_GROUPBOX)
        SetWindowLongA(h, GWL_EXSTYLE, GetWindowLongA(h, GWL_EXSTYLE) | static_cast<LONG_PTR>(WS_EX_TRANSPARENT));
      return 0;
    case WM_NCDESTROY: states.drop(h); return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      paint(h, dc, *states.of(h));
      EndPaint(h, &ps);
      return 0;
    }
    // Reports the background as erased, so it is not wiped before paint runs; that avoids flicker
    // and keeps a group box from clearing its siblings.
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDBLCLK:
      if (kind(h) == BS_OWNERDRAW || is_radio(kind(h))) notify_parent(h, BN_DOUBLECLICKED);
      // The second press of a double click also counts as an ordinary press, so rapid clicking
      // loses no clicks.
      [[fallthrough]];
    case WM_LBUTTONDOWN: {
      auto s = states.of(h);
      s->tracking = true;
      s->pushed = true;
      // The capture brings the moves and the release here even when the mouse has left the button.
      SetCapture(h);
      if (GetFocus() != h) SetFocus(h);
      InvalidateRect(h, nullptr, FALSE);
      return 0;
    }
    case WM_MOUSEMOVE: {
      auto s = states.of(h);
      if (!s->tracking) return 0;
      RECT c;
      GetClientRect(h, &c);
      bool inside = PtInRect(&c, POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)}) != 0;
      // While the mouse is held, the button rises when the pointer leaves it and sinks again when
      // it returns.
      if (inside != s->pushed) {
        s->pushed = inside;
        InvalidateRect(h, nullptr, FALSE);
      }
      return 0;
    }
    case WM_LBUTTONUP: {
      auto s = states.of(h);
      if (!s->tracking) return 0;
      // Tracking ends before the capture is released, so the WM_CAPTURECHANGED that follows finds
      // nothing to cancel.
      s->tracking = false;
      bool was_pushed = s->pushed;
      s->pushed = false;
      if (GetCapture() == h) ReleaseCapture();
      InvalidateRect(h, nullptr, FALSE);
      RECT c;
      GetClientRect(h, &c);
      // The click comes last, after state and capture are settled, because the parent's handler
      // may open a dialog or change the button.
      if (was_pushed && PtInRect(&c, POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)})) clicked(h);
      return 0;
    }
    case WM_CAPTURECHANGED: {
      auto s = states.of(h);
      // lParam names the window that gains the capture. If another window takes it, the press is
      // dropped without a click.
      if (s->tracking && reinterpret_cast<HWND>(l) != h) {
        s->tracking = false;
        s->pushed = false;
        InvalidateRect(h, nullptr, FALSE);
      }
      return 0;
    }
    case WM_KEYDOWN:
      if (w == VK_SPACE) {
        states.of(h)->pushed = true;
        InvalidateRect(h, nullptr, FALSE);
      }
      return 0;
    case WM_KEYUP:
      // The release counts only if the button is still pressed, so a space bar that went down in
      // another window does not click here.
      if (w == VK_SPACE && states.of(h)->pushed) {
        states.of(h)->pushed = false;
        InvalidateRect(h, nullptr, FALSE);
        clicked(h);
      }
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      states.of(h)->focused = msg == WM_SETFOCUS;
      InvalidateRect(h, nullptr, FALSE);
      return 0;
    case WM_ENABLE: InvalidateRect(h, nullptr, FALSE); return 0;
    case WM_SETTEXT: {
      // The default procedure stores the text first; the repaint then reads the new one.
      LRESULT r = DefWindowProcA(h, msg, w, l);
      InvalidateRect(h, nullptr, FALSE);
      return r;
    }
    // The dialog manager uses the answer to move the default button and to treat radio buttons as
    // a group.
    case WM_GETDLGCODE: {
      UINT k = kind(h);
      if (k == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
      if (k == BS_PUSHBUTTON || k == BS_OWNERDRAW) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
      if (is_radio(k)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
      if (k == BS_GROUPBOX) return DLGC_STATIC;
      return DLGC_BUTTON;
    }
    case BM_GETCHECK: return states.of(h)->check;
    case BM_SETCHECK: {
      UINT k = kind(h);
      // Kinds without a check state ignore the message, and a value above 2 counts as checked.
      if (is_check(k) || is_radio(k) || k == BS_OWNERDRAW || (style_of(h) & BS_PUSHLIKE) != 0)
        set_check(h, static_cast<int>(w) > 2 ? BST_CHECKED : static_cast<int>(w));
      return 0;
    }
    case BM_GETSTATE: {
      auto s = states.of(h);
      // The check value fills the low bits and the flags are added above it: checked with the
      // focus gives 1 | 8 = 9.
      return s->check | (s->pushed ? BST_PUSHED : 0) | (s->focused ? BST_FOCUS : 0);
    }
    case BM_SETSTATE: {
      auto s = states.of(h);
      s->pushed = w != 0;
      InvalidateRect(h, nullptr, FALSE);
      return 0;
    }
    case BM_SETSTYLE:
      // Only the low 16 bits, which hold the BS_* styles, are replaced; the WS_* styles above them
      // stay.
      SetWindowLongA(h, GWL_STYLE, static_cast<LONG_PTR>((style_of(h) & ~0xFFFFu) | (w & 0xFFFFu)));
      if (LOWORD(l) != 0) InvalidateRect(h, nullptr, TRUE);
      return 0;
    case BM_CLICK:
      if (IsWindowEnabled(h)) clicked(h);
      return 0;
    case WM_NCHITTEST:
      // A group box lets the mouse through to what lies under it.
      if (kind(h) == BS_GROUPBOX) return HTTRANSPARENT;
      return DefWindowProcA(h, msg, w, l);
    default: return DefWindowProcA(h, msg, w, l);
  }
}

}  // namespace ui_detail
