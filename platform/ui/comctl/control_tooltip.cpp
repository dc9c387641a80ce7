// Tooltips (tooltips_class32): tools are windows or areas of a window; the
// owner relays its mouse messages (TTM_RELAYEVENT, or TTF_SUBCLASS does it)
// and the tip pops up after the initial delay, as a rectangle or a balloon.
#include "control_support.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace ui_detail {
namespace {

// Keeps a list of tools per tooltip window and turns relayed mouse moves into a delayed popup.
// TTM_RELAYEVENT finds the tool under the pointer, stores its index in current and starts a timer;
// WM_TIMER then calls show(), which measures the text and places the window, and WM_PAINT draws
// that tool's text. These steps share one tip_state per window. Because current is an index into
// its tools, deleting a tool resets it. Mouse buttons, deletion, TTM_POP and deactivation take the
// tip down through hide().
struct tool {
  UINT flags;
  HWND hwnd;
  UINT_PTR id;
  RECT rect;
  std::string text;
};

struct tip_state {
  std::vector<tool> tools;
  bool active = true;
  int initial_delay = 500;
  // -1 means no tool; show() and WM_PAINT check the index against the list before using it.
  int current = -1;  // the tool under the mouse
  bool shown = false;
  COLORREF back = RGB(255, 255, 225), text = 0;
  int max_width = 300;
  // Screen coordinates of the latest relayed move, kept because the timer that leads to show()
  // brings no position.
  POINT last{0, 0};
};

control_states<tip_state> states;
constexpr UINT_PTR SHOW_TIMER = 1;

// With TTF_IDISHWND the id is itself the tool's window handle, and tool_at() then ignores rect.
HWND tool_window(const tool& t) { return (t.flags & TTF_IDISHWND) != 0 ? reinterpret_cast<HWND>(t.id) : t.hwnd; }

// The tool under a point given in `from`'s client coordinates.
int tool_at(const tip_state& s, HWND from, POINT p) {
  POINT screen = p;
  ClientToScreen(from, &screen);
  // The first match wins, so where tools overlap the one added earlier is reported.
  for (std::size_t i = 0; i < s.tools.size(); ++i) {
    const tool& t = s.tools[i];
    HWND w = tool_window(t);
    RECT r;
    if ((t.flags & TTF_IDISHWND) != 0) {
      GetWindowRect(w, &r);
    } else {
      r = t.rect;
      POINT a{r.left, r.top}, b{r.right, r.bottom};
      ClientToScreen(w, &a);
      ClientToScreen(w, &b);
      r = RECT{a.x, a.y, b.x, b.y};
    }
    if (PtInRect(&r, screen)) return static_cast<int>(i);
  }
  return -1;
}

void hide(HWND h, tip_state& s) {
  // The timer goes even when nothing is visible yet, which cancels a popup still waiting for its
  // delay.
  KillTimer(h, SHOW_TIMER);
  if (s.shown) ShowWindow(h, SW_HIDE);
  s.shown = false;
}

void show(HWND h, tip_state& s) {
  if (s.current < 0 || s.current >= static_cast<int>(s.tools.size())) return;
  HDC dc = GetDC(h);
  select_window_font(h, dc);
  RECT box{0, 0, s.max_width, 0};
  // DT_CALCRECT draws nothing; it wraps the text at max_width and writes the needed size back into
  // box.
  DrawTextA(dc, s.tools[s.current].text.c_str(), -1, &box, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  ReleaseDC(h, dc);
  bool balloon = (style_of(h) & TTS_BALLOON) != 0;
  // WM_PAINT insets by the same 8 or 3 pixels; if the two differ, the text wraps differently from
  // how it was measured. A text of 100 x 16 gives a window of 106 x 22, or 116 x 32 as a balloon.
  int pad = balloon ? 8 : 3;
  POINT at{s.last.x + 4, s.last.y + 20};
  SetWindowPos(h, HWND_TOPMOST, at.x, at.y, box.right + 2 * pad, box.bottom + 2 * pad, SWP_NOACTIVATE);
  ShowWindow(h, SW_SHOWNA);
  InvalidateRect(h, nullptr, TRUE);
  s.shown = true;
}

}  // namespace

LRESULT CALLBACK tooltip_proc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_NCDESTROY: states.drop(h); return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      auto s = states.of(h);
      RECT c;
      GetClientRect(h, &c);
      HBRUSH back = CreateSolidBrush(s->back);
      bool balloon = (style_of(h) & TTS_BALLOON) != 0;
      if (balloon) {
        FillRect(dc, &c, GetSysColorBrush(COLOR_WINDOW));
        HGDIOBJ old_brush = SelectObject(dc, reinterpret_cast<HGDIOBJ>(back));
        HGDIOBJ old_pen = SelectObject(dc, GetStockObject(BLACK_PEN));
        RoundRect(dc, c.left, c.top, c.right, c.bottom, 12, 12);
        SelectObject(dc, old_pen);
        SelectObject(dc, old_brush);
      } else {
        FillRect(dc, &c, back);
        FrameRect(dc, &c, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      }
      DeleteObject(reinterpret_cast<HGDIOBJ>(back));
      if (s->current >= 0 && s->current < static_cast<int>(s->tools.size())) {
        select_window_font(h, dc);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, s->text);
        RECT t = c;
        InflateRect(&t, balloon ? -8 : -3, balloon ? -8 : -3);
        DrawTextA(dc, s->tools[s->current].text.c_str(), -1, &t, DT_WORDBREAK | DT_NOPREFIX);
      }
      EndPaint(h, &ps);
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_NCHITTEST: return HTTRANSPARENT;
    case WM_TIMER:
      if (w == SHOW_TIMER) {
        // A window timer repeats until killed, and the tip should pop up once per delay.
        KillTimer(h, SHOW_TIMER);
        show(h, *states.of(h));
      }
      return 0;
    case TTM_ADDTOOLA: {
      auto* info = reinterpret_cast<const TOOLINFOA*>(l);
      if (info == nullptr) return FALSE;
      states.of(h)->tools.push_back(
          tool{info->uFlags, info->hwnd, info->uId, info->rect, info->lpszText == nullptr ? "" : info->lpszText});
      return TRUE;
    }
    case TTM_DELTOOLA: {
      auto* info = reinterpret_cast<const TOOLINFOA*>(l);
      if (info == nullptr) return 0;
      auto s = states.of(h);
      std::erase_if(s->tools, [&](const tool& t) { return t.hwnd == info->hwnd && t.id == info->uId; });
      // Erasing shifts the later tools down, so the old index could name another tool.
      s->current = -1;
      hide(h, *s);
      return 0;
    }
    case TTM_UPDATETIPTEXTA: {
      auto* info = reinterpret_cast<const TOOLINFOA*>(l);
      if (info == nullptr) return 0;
      for (auto& t : states.of(h)->tools)
        if (t.hwnd == info->hwnd && t.id == info->uId) t.text = info->lpszText == nullptr ? "" : info->lpszText;
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case TTM_GETTOOLCOUNT: return static_cast<LRESULT>(states.of(h)->tools.size());
    case TTM_ACTIVATE: {
      auto s = states.of(h);
      s->active = w != 0;
      if (!s->active) hide(h, *s);
      return 0;
    }
    case TTM_SETDELAYTIME:
      if (w == TTDT_INITIAL || w == TTDT_AUTOMATIC)
        states.of(h)->initial_delay = std::max(0, static_cast<int>(static_cast<short>(LOWORD(l))));
      return 0;
    case TTM_SETTIPBKCOLOR: states.of(h)->back = static_cast<COLORREF>(w); return 0;
    case TTM_SETTIPTEXTCOLOR: states.of(h)->text = static_cast<COLORREF>(w); return 0;
    // Widths below 20 are stored as 20; the previous width is the answer.
    case TTM_SETMAXTIPWIDTH: return std::exchange(states.of(h)->max_width, std::max(static_cast<int>(l), 20));
    case TTM_POP: hide(h, *states.of(h)); return 0;
    case TTM_RELAYEVENT: {
      auto* m = reinterpret_cast<const MSG*>(l);
      auto s = states.of(h);
      if (m == nullptr || !s->active) return 0;
      if (m->message == WM_LBUTTONDOWN || m->message == WM_RBUTTONDOWN || m->message == WM_MBUTTONDOWN ||
          m->message == WM_MOUSELEAVE) {
        // Forgetting the tool lets the next move over it count as an entry and start the delay
        // again.
        s->current = -1;
        hide(h, *s);
        return 0;
      }
      if (m->message != WM_MOUSEMOVE) return 0;
      POINT p{GET_X_LPARAM(m->lParam), GET_Y_LPARAM(m->lParam)};
      int under = tool_at(*s, m->hwnd, p);
      POINT screen = p;
      ClientToScreen(m->hwnd, &screen);
      // Updated even when the tool stays the same, so the tip appears where the pointer is when
      // the delay ends, not where it entered.
      s->last = screen;
      if (under == s->current) return 0;
      s->current = under;
      // Must come before SetTimer, since hide() kills the same timer.
      hide(h, *s);
      if (under >= 0) SetTimer(h, SHOW_TIMER, static_cast<UINT>(std::max(s->initial_delay, 10)), nullptr);
      return 0;
    }
    default: return DefWindowProcA(h, msg, w, l);
  }
}

}  // namespace ui_detail
