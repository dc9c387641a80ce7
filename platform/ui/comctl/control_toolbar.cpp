// The toolbar (ToolbarWindow32): a row of picture buttons along the top of
// its parent, with separators, check buttons and check groups; clicks reach
// the parent as WM_COMMAND with the button's command.
#include "control_support.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace ui_detail {
namespace {

// The pressed index is -1 unless the mouse went down on an enabled button and has not come up yet.
struct tb_state {
  std::vector<TBBUTTON> buttons;
  HIMAGELIST images = nullptr;
  SIZE size{24, 22};
  int pressed = -1;
};

control_states<tb_state> states;
constexpr int SEPARATOR_WIDTH = 8;

// One rectangle per button, at the same index, which callers rely on. A hidden button therefore
// keeps an entry of width 0, which no point lies in, so it cannot be clicked. With buttons 24
// wide, a button, a separator and a button span 2 to 26, 26 to 34 and 34 to 58.
std::vector<RECT> layout(const tb_state& s) {
  std::vector<RECT> out;
  int x = 2;
  for (const TBBUTTON& b : s.buttons) {
    int w = (b.fsStyle & TBSTYLE_SEP) != 0 ? SEPARATOR_WIDTH : s.size.cx;
    if ((b.fsState & TBSTATE_HIDDEN) != 0) w = 0;
    out.push_back(RECT{x, 2, x + w, 2 + s.size.cy});
    x += w;
  }
  return out;
}

// Finds the first button with the command. Separators are passed over, since their idCommand may
// equal that of a real button.
int index_of(const tb_state& s, int command) {
  for (std::size_t i = 0; i < s.buttons.size(); ++i)
    if (s.buttons[i].idCommand == command && (s.buttons[i].fsStyle & TBSTYLE_SEP) == 0) return static_cast<int>(i);
  return -1;
}

// Checking a button of a check group unchecks the rest of its group: the
// run of TBSTYLE_CHECKGROUP buttons around it.
void check(HWND h, tb_state& s, int i, bool on) {
  TBBUTTON& b = s.buttons[i];
  // TBSTYLE_CHECKGROUP combines two style bits, so the test compares the whole value; a plain
  // check button has just one of them and must not match.
  if (on && (b.fsStyle & TBSTYLE_CHECKGROUP) == TBSTYLE_CHECKGROUP) {
    auto in_group = [&](int k) {
      return k >= 0 && k < static_cast<int>(s.buttons.size()) &&
             (s.buttons[k].fsStyle & TBSTYLE_CHECKGROUP) == TBSTYLE_CHECKGROUP;
    };
    // Walks outwards until the first button that is not in a group, in either direction. A
    // separator between two runs thus keeps them independent.
    for (int k = i - 1; in_group(k); --k) s.buttons[k].fsState &= static_cast<BYTE>(~TBSTATE_CHECKED);
    for (int k = i + 1; in_group(k); ++k) s.buttons[k].fsState &= static_cast<BYTE>(~TBSTATE_CHECKED);
  }
  if (on)
    b.fsState |= TBSTATE_CHECKED;
  else
    b.fsState &= static_cast<BYTE>(~TBSTATE_CHECKED);
  InvalidateRect(h, nullptr, FALSE);
}

void fit_to_parent(HWND h, const tb_state& s) {
  HWND parent = GetParent(h);
  if (parent == nullptr) return;
  RECT pc;
  GetClientRect(parent, &pc);
  // The 6 pixels leave room around the buttons, which start 2 from the top: buttons 22 high give a
  // bar of 28.
  MoveWindow(h, 0, 0, pc.right, s.size.cy + 6, TRUE);
}

// A transparent bar shows its parent's background: the parent erases into
// the bar's DC with the origin moved to the bar's place in it.
void paint_parent_background(HWND h, HDC dc) {
  HWND parent = GetParent(h);
  if (parent == nullptr) return;
  POINT at{0, 0};
  MapWindowPoints(h, parent, &at, 1);
  POINT old;
  // For a bar at 10, 40 in its parent the origin moves by -10, -40, so what the parent draws at
  // 10, 40 lands on the bar's 0, 0.
  OffsetViewportOrgEx(dc, -at.x, -at.y, &old);
  SendMessageA(parent, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  // The buttons are drawn next in the bar's own coordinates, so the origin has to be back in
  // place.
  SetViewportOrgEx(dc, old.x, old.y, nullptr);
}

}  // namespace

LRESULT CALLBACK toolbar_proc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_CREATE: fit_to_parent(h, *states.of(h)); return 0;
    case WM_NCDESTROY: states.drop(h); return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      RECT c;
      HDC dc = begin_face_paint(h, ps, c);
      // Comes after begin_face_paint, whose button face it covers, and before the buttons.
      if ((GetWindowLongA(h, GWL_STYLE) & TBSTYLE_TRANSPARENT) != 0) paint_parent_background(h, dc);
      auto s = states.of(h);
      auto rects = layout(*s);
      for (std::size_t i = 0; i < s->buttons.size(); ++i) {
        const TBBUTTON& b = s->buttons[i];
        RECT r = rects[i];
        if ((b.fsState & TBSTATE_HIDDEN) != 0) continue;
        if ((b.fsStyle & TBSTYLE_SEP) != 0) {
          RECT line{(r.left + r.right) / 2 - 1, r.top, (r.left + r.right) / 2 + 1, r.bottom};
          DrawEdge(dc, &line, EDGE_ETCHED, BF_LEFT);
          continue;
        }
        // A checked button and one being pressed look the same: lighter, sunken, and with the
        // picture moved by one pixel.
        bool down = (b.fsState & TBSTATE_CHECKED) != 0 || static_cast<int>(i) == s->pressed;
        if (down) {
          HBRUSH light = CreateSolidBrush(RGB(232, 230, 226));
          FillRect(dc, &r, light);
          DeleteObject(reinterpret_cast<HGDIOBJ>(light));
        }
        RECT edge = r;
        DrawEdge(dc, &edge, down ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
        if (s->images != nullptr) {
          int iw = 0, ih = 0;
          ImageList_GetIconSize(s->images, &iw, &ih);
          ImageList_Draw(s->images, b.iBitmap, dc, (r.left + r.right - iw) / 2 + (down ? 1 : 0),
                         (r.top + r.bottom - ih) / 2 + (down ? 1 : 0), ILD_TRANSPARENT);
        } else if (b.iString != -1 && b.iString != 0) {
          SetTextColor(dc, GetSysColor((b.fsState & TBSTATE_ENABLED) != 0 ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
          // iString is used as a pointer to a text ended by a zero.
          DrawTextA(dc, reinterpret_cast<const char*>(b.iString), -1, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
        }
      }
      EndPaint(h, &ps);
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP: {
      auto s = states.of(h);
      POINT p{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
      auto rects = layout(*s);
      // Separators and disabled buttons do not count as hit, on pressing or on releasing.
      int under = -1;
      for (std::size_t i = 0; i < rects.size(); ++i)
        if (PtInRect(&rects[i], p) && (s->buttons[i].fsStyle & TBSTYLE_SEP) == 0 &&
            (s->buttons[i].fsState & TBSTATE_ENABLED) != 0)
          under = static_cast<int>(i);
      if (msg == WM_LBUTTONDOWN) {
        s->pressed = under;
        // Capture brings the release here even when the mouse has left the bar, so that pressed is
        // reset.
        if (under >= 0) SetCapture(h);
        InvalidateRect(h, nullptr, FALSE);
        return 0;
      }
      // Cleared before the parent hears of the click, so a repaint during its handler shows the
      // button up.
      int pressed = std::exchange(s->pressed, -1);
      if (GetCapture() == h) ReleaseCapture();
      InvalidateRect(h, nullptr, FALSE);
      // A click counts when it ends on the button it began on; sliding off cancels it. The match
      // also proves the index valid, since under comes from the present list.
      if (pressed < 0 || pressed != under) return 0;
      TBBUTTON& b = s->buttons[pressed];
      // Clicking a checked group button leaves it checked, while a plain check button toggles. The
      // group test has to come first, because group buttons carry TBSTYLE_CHECK as well.
      if ((b.fsStyle & TBSTYLE_CHECKGROUP) == TBSTYLE_CHECKGROUP)
        check(h, *s, pressed, true);
      else if ((b.fsStyle & TBSTYLE_CHECK) != 0)
        check(h, *s, pressed, (b.fsState & TBSTATE_CHECKED) == 0);
      // Sent after the state has changed, so a handler that asks TB_ISBUTTONCHECKED gets the new
      // value.
      HWND parent = GetParent(h);
      if (parent != nullptr)
        SendMessageA(parent, WM_COMMAND, MAKEWPARAM(b.idCommand, BN_CLICKED), reinterpret_cast<LPARAM>(h));
      return 0;
    }
    case TB_BUTTONSTRUCTSIZE: return 0;
    case TB_ADDBUTTONSA: {
      auto s = states.of(h);
      auto* b = reinterpret_cast<const TBBUTTON*>(l);
      if (b == nullptr) return FALSE;
      // Copies the structs but not the texts that iString points to, which must outlive the
      // button.
      s->buttons.insert(s->buttons.end(), b, b + static_cast<int>(w));
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case TB_DELETEBUTTON: {
      auto s = states.of(h);
      // w is unsigned, so this one comparison rejects all bad indices.
      if (w >= s->buttons.size()) return FALSE;
      s->buttons.erase(s->buttons.begin() + static_cast<std::ptrdiff_t>(w));
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case TB_SETBUTTONINFOA: {
      auto s = states.of(h);
      auto* info = reinterpret_cast<const TBBUTTONINFOA*>(l);
      if (info == nullptr) return FALSE;
      // With TBIF_BYINDEX w is a position, otherwise a command. An unknown command comes back as
      // -1 and fails the range check below.
      const int i = (info->dwMask & TBIF_BYINDEX) != 0 ? static_cast<int>(w) : index_of(*s, static_cast<int>(w));
      if (i < 0 || i >= static_cast<int>(s->buttons.size())) return FALSE;
      if ((info->dwMask & TBIF_STYLE) != 0) s->buttons[i].fsStyle = info->fsStyle;
      if ((info->dwMask & TBIF_STATE) != 0) s->buttons[i].fsState = info->fsState;
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case TB_BUTTONCOUNT: return static_cast<LRESULT>(states.of(h)->buttons.size());
    case TB_GETBUTTON: {
      auto s = states.of(h);
      if (w >= s->buttons.size() || l == 0) return FALSE;
      *reinterpret_cast<TBBUTTON*>(l) = s->buttons[w];
      return TRUE;
    }
    case TB_CHECKBUTTON:
    case TB_ENABLEBUTTON: {
      auto s = states.of(h);
      int i = index_of(*s, static_cast<int>(w));
      if (i < 0) return FALSE;
      bool on = LOWORD(l) != 0;
      // Checking by message keeps to the group rule but does not send WM_COMMAND to the parent.
      if (msg == TB_CHECKBUTTON)
        check(h, *s, i, on);
      else if (on)
        s->buttons[i].fsState |= TBSTATE_ENABLED;
      else
        s->buttons[i].fsState &= static_cast<BYTE>(~TBSTATE_ENABLED);
      InvalidateRect(h, nullptr, FALSE);
      return TRUE;
    }
    case TB_ISBUTTONCHECKED:
    case TB_ISBUTTONENABLED: {
      auto s = states.of(h);
      int i = index_of(*s, static_cast<int>(w));
      if (i < 0) return FALSE;
      return (s->buttons[i].fsState & (msg == TB_ISBUTTONCHECKED ? TBSTATE_CHECKED : TBSTATE_ENABLED)) != 0;
    }
    case TB_SETBUTTONSIZE: {
      auto s = states.of(h);
      // At least 4 by 4, so buttons cannot vanish. The size is stored first because fit_to_parent
      // derives the bar's height from it.
      s->size = SIZE{std::max<LONG>(LOWORD(l), 4), std::max<LONG>(HIWORD(l), 4)};
      fit_to_parent(h, *s);
      return TRUE;
    }
    case TB_AUTOSIZE: fit_to_parent(h, *states.of(h)); return 0;
    case TB_GETRECT: {
      auto s = states.of(h);
      int i = index_of(*s, static_cast<int>(w));
      if (i < 0 || l == 0) return FALSE;
      *reinterpret_cast<RECT*>(l) = layout(*s)[i];
      return TRUE;
    }
    case TB_SETIMAGELIST:
      // Returns the previous list to the caller, who goes on owning both.
      return reinterpret_cast<LRESULT>(std::exchange(states.of(h)->images, reinterpret_cast<HIMAGELIST>(l)));
    default: return DefWindowProcA(h, msg, w, l);
  }
}

}  // namespace ui_detail
