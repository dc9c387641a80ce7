// The progress bar (msctls_progress32): range, position and step.
#include "control_support.h"

#include <algorithm>
#include <utility>

namespace ui_detail {
namespace {

// Per-window state. CLR_INVALID in a colour means paint falls back to a system colour. low may be
// greater than high, since PBM_SETRANGE32 stores its bounds as given, so code that needs ordered
// bounds takes their min and max.
struct progress_state {
  int low = 0, high = 100, pos = 0, step = 10;
  COLORREF bar = CLR_INVALID, back = CLR_INVALID;
};

control_states<progress_state> states;

// Stores pos limited to the range and returns the previous position, which the callers pass back
// as the message result. Ordering the bounds first matters because std::clamp requires its lower
// limit not to exceed its upper one.
int set_pos(HWND h, progress_state& s, int pos) {
  int old = s.pos;
  s.pos = std::clamp(pos, std::min(s.low, s.high), std::max(s.low, s.high));
  if (s.pos != old) InvalidateRect(h, nullptr, FALSE);
  return old;
}

void paint(HWND h) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  auto s = states.of(h);
  RECT c;
  GetClientRect(h, &c);
  HBRUSH back = s->back != CLR_INVALID ? CreateSolidBrush(s->back) : nullptr;
  FillRect(dc, &c, back != nullptr ? back : GetSysColorBrush(COLOR_BTNFACE));
  // Only a brush created here is deleted; the ones from GetSysColorBrush belong to the system.
  if (back != nullptr) DeleteObject(reinterpret_cast<HGDIOBJ>(back));
  int range = s->high - s->low;
  // An empty range draws no bar and would otherwise divide by zero below.
  if (range != 0) {
    RECT bar = c;
    bool tall = (style_of(h) & PBS_VERTICAL) != 0;
    // The 64-bit type keeps the product with the pixel size from overflowing. With range 0 to 100,
    // pos 30 and a width of 200, the bar is 30 * 200 / 100 = 60 pixels. In a reversed range both
    // difference and range are negative, so the signs cancel.
    long long done = static_cast<long long>(s->pos - s->low);
    // A vertical bar grows upwards from the bottom edge.
    if (tall)
      bar.top = c.bottom - static_cast<int>(done * (c.bottom - c.top) / range);
    else
      bar.right = c.left + static_cast<int>(done * (c.right - c.left) / range);
    HBRUSH b = s->bar != CLR_INVALID ? CreateSolidBrush(s->bar) : nullptr;
    FillRect(dc, &bar, b != nullptr ? b : GetSysColorBrush(COLOR_HIGHLIGHT));
    if (b != nullptr) DeleteObject(reinterpret_cast<HGDIOBJ>(b));
  }
  EndPaint(h, &ps);
}

}  // namespace

LRESULT CALLBACK progress_proc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_CREATE:
      // The common control always has its sunken static edge, border or not.
      SetWindowLongA(
          h, GWL_EXSTYLE,
          LONG_PTR((GetWindowLongA(h, GWL_EXSTYLE) & ~(WS_EX_CLIENTEDGE | WS_EX_WINDOWEDGE)) | WS_EX_STATICEDGE));
      // SWP_FRAMECHANGED makes Windows recalculate the frame, without which the new edge style
      // would not take effect.
      SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
      return 0;
    case WM_NCDESTROY: states.drop(h); return 0;
    case WM_PAINT: paint(h); return 0;
    // Paint fills the whole client area, so erasing first would only add flicker.
    case WM_ERASEBKGND: return 1;
    case PBM_SETRANGE:
    case PBM_SETRANGE32: {
      auto s = states.of(h);
      // The result has room for 16 bits per bound; PBM_GETRANGE gives the full values.
      LRESULT old = MAKELONG(WORD(s->low), WORD(s->high));
      if (msg == PBM_SETRANGE) {
        s->low = LOWORD(l);
        s->high = HIWORD(l);
      } else {
        s->low = static_cast<int>(w);
        s->high = static_cast<int>(l);
      }
      set_pos(h, *s, s->pos);
      // set_pos repaints only when the position changes, but a new range alters the bar's length
      // even at the same position.
      InvalidateRect(h, nullptr, FALSE);
      return old;
    }
    case PBM_GETRANGE:
      if (l != 0) {
        auto s = states.of(h);
        reinterpret_cast<int*>(l)[0] = s->low;
        reinterpret_cast<int*>(l)[1] = s->high;
      }
      return w != 0 ? states.of(h)->low : states.of(h)->high;
    case PBM_SETPOS: return set_pos(h, *states.of(h), static_cast<int>(w));
    case PBM_GETPOS: return states.of(h)->pos;
    case PBM_DELTAPOS: {
      auto s = states.of(h);
      return set_pos(h, *s, s->pos + static_cast<int>(w));
    }
    case PBM_SETSTEP: return std::exchange(states.of(h)->step, static_cast<int>(w));
    case PBM_STEPIT: {
      auto s = states.of(h);
      // Stepping past the end starts again from the beginning, as Windows does.
      int next = s->pos + s->step;
      // With range 0 to 100, pos 95 and step 10, next is 105 and wraps to 5. Landing exactly on
      // 100 does not wrap, and a negative step simply stops at the lower bound in set_pos.
      if (next > std::max(s->low, s->high)) next = std::min(s->low, s->high) + (next - std::max(s->low, s->high));
      return set_pos(h, *s, next);
    }
    case PBM_SETBARCOLOR: {
      auto s = states.of(h);
      COLORREF old = s->bar;
      s->bar = static_cast<COLORREF>(l);
      InvalidateRect(h, nullptr, FALSE);
      return old;
    }
    case PBM_SETBKCOLOR: {
      auto s = states.of(h);
      COLORREF old = s->back;
      s->back = static_cast<COLORREF>(l);
      InvalidateRect(h, nullptr, FALSE);
      return old;
    }
    default: return DefWindowProcA(h, msg, w, l);
  }
}

}  // namespace ui_detail
