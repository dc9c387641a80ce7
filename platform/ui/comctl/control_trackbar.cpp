// The track bar (msctls_trackbar32): range, position, selection, ticks,
// mouse and keyboard, WM_HSCROLL/WM_VSCROLL to the parent, and custom draw
// of the ticks, channel and thumb (NM_CUSTOMDRAW) for owners that paint
// those parts themselves.
#include "control_support.h"

#include <algorithm>
#include <utility>

namespace ui_detail {
namespace {

// Draws a track bar and turns mouse and keyboard input into position changes reported to the
// parent. The geometry helpers map between positions and pixels along the channel, and both
// painting and hit testing rely on them. User input goes through set_pos(), which clamps, and then
// scroll_notify(); positions set by message skip the notification. A press starts either a drag or
// a single page step, and the flag it leaves in the shared state decides what the release reports.
struct trackbar_state {
  int min = 0, max = 100, pos = 0;
  int sel_start = 0, sel_end = 0;
  int page = 20, line = 1;
  int tic_freq = 1;
  bool dragging = false;
  bool paging = false;  // a click in the channel holds the mouse until its release
  // Distance along the axis from the thumb's centre to the point where it was pressed.
  int drag_offset = 0;
};

control_states<trackbar_state> states;

bool vertical(HWND h) { return (style_of(h) & TBS_VERT) != 0; }

// The channel runs along the middle, inset by half a thumb at each end.
constexpr int THUMB_LONG = 21, thumb_short = 11, channel_thickness = 4;

// The inset is 11 / 2 + 2 = 7, so a horizontal bar 200 pixels wide has its channel from 7 to 193,
// a length of 186.
RECT channel_rect(HWND h) {
  RECT c;
  GetClientRect(h, &c);
  int inset = thumb_short / 2 + 2;
  if (vertical(h)) {
    int mid = (c.left + c.right) / 2;
    return RECT{mid - channel_thickness / 2, c.top + inset, mid + channel_thickness / 2, c.bottom - inset};
  }
  int mid = (c.top + c.bottom) / 2;
  return RECT{c.left + inset, mid - channel_thickness / 2, c.right - inset, mid + channel_thickness / 2};
}

// At least 1, so that pixel_of() can divide by it when the range is empty or reversed.
int span(const trackbar_state& s) { return std::max(s.max - s.min, 1); }

// The pixel of a position along the channel.
int pixel_of(HWND h, const trackbar_state& s, int pos) {
  RECT ch = channel_rect(h);
  int length = vertical(h) ? ch.bottom - ch.top : ch.right - ch.left;
  int start = vertical(h) ? ch.top : ch.left;
  // The product is taken in 64 bits, as a large range times the length overflows an int. With a
  // range of 0 to 100 and a channel from 7 to 193, position 50 lands on 7 + 50 * 186 / 100 = 100.
  return start + static_cast<int>(static_cast<long long>(pos - s.min) * length / span(s));
}

RECT thumb_rect(HWND h, const trackbar_state& s) {
  RECT c;
  GetClientRect(h, &c);
  int at = pixel_of(h, s, s.pos);
  if (vertical(h)) {
    int mid = (c.left + c.right) / 2;
    // The far edge is the near edge plus the full size, because halving the odd sizes 21 and 11
    // twice would lose a pixel. A thumb at pixel 100 spans 95 to 106.
    return RECT{mid - THUMB_LONG / 2, at - thumb_short / 2, mid - THUMB_LONG / 2 + THUMB_LONG,
                at - thumb_short / 2 + thumb_short};
  }
  int mid = (c.top + c.bottom) / 2;
  return RECT{at - thumb_short / 2, mid - THUMB_LONG / 2, at - thumb_short / 2 + thumb_short,
              mid - THUMB_LONG / 2 + THUMB_LONG};
}

int position_at(HWND h, const trackbar_state& s, POINT p) {
  RECT ch = channel_rect(h);
  int length = std::max<int>(vertical(h) ? ch.bottom - ch.top : ch.right - ch.left, 1);
  int offset = vertical(h) ? p.y - ch.top : p.x - ch.left;
  // The inverse of pixel_of(); adding half the length rounds to the nearest position. With a range
  // of 0 to 100 and a length of 186, offset 94 gives (9400 + 93) / 186 = 51.
  long long pos = s.min + (static_cast<long long>(offset) * span(s) + length / 2) / length;
  return static_cast<int>(std::clamp<long long>(pos, s.min, s.max));
}

void scroll_notify(HWND h, int code, int pos) {
  HWND parent = GetParent(h);
  if (parent == nullptr) return;
  // MAKEWPARAM keeps only the low 16 bits of the position; an owner with a larger range reads it
  // with TBM_GETPOS.
  SendMessageA(parent, vertical(h) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, pos), reinterpret_cast<LPARAM>(h));
}

void set_pos(HWND h, trackbar_state& s, int pos, bool redraw) {
  // std::clamp needs its bounds in order, so a maximum below the minimum is raised to it and the
  // position becomes the minimum. Nothing is sent to the parent here; that is left to the callers.
  pos = std::clamp(pos, s.min, std::max(s.min, s.max));
  if (pos == s.pos) return;
  s.pos = pos;
  if (redraw) InvalidateRect(h, nullptr, TRUE);
}

// One custom-draw stage to the parent; the parent's answer.
LRESULT custom_draw(HWND h, HDC dc, DWORD stage, DWORD_PTR part, const RECT& r, UINT state) {
  NMCUSTOMDRAW cd;
  cd.dwDrawStage = stage;
  cd.hdc = dc;
  cd.rc = r;
  cd.dwItemSpec = part;
  cd.uItemState = state;
  // The header is the first member of NMCUSTOMDRAW, so its address gives the parent the whole
  // structure.
  return notify_parent(h, NM_CUSTOMDRAW, &cd.hdr);
}

void draw_ticks(HWND h, HDC dc, const trackbar_state& s) {
  DWORD style = style_of(h);
  // The frequency is a divisor further down, so zero or less must leave here.
  if ((style & TBS_NOTICKS) != 0 || s.tic_freq <= 0) return;
  RECT c;
  GetClientRect(h, &c);
  HGDIOBJ old = SelectObject(dc, GetStockObject(BLACK_PEN));
  bool both = (style & TBS_BOTH) != 0, top = (style & TBS_TOP) != 0;
  auto tick_at = [&](long long pos) {
    int at = pixel_of(h, s, static_cast<int>(pos));
    auto tick = [&](int from, int to) {
      if (vertical(h)) {
        MoveToEx(dc, from, at, nullptr);
        LineTo(dc, to, at);
      } else {
        MoveToEx(dc, at, from, nullptr);
        LineTo(dc, at, to);
      }
    };
    int lo = vertical(h) ? c.left : c.top, hi = vertical(h) ? c.right : c.bottom;
    if (both || top) tick(lo + 1, lo + 4);
    // With neither TBS_BOTH nor TBS_TOP the ticks go to the bottom, or to the right on a vertical
    // bar.
    if (both || !top) tick(hi - 4, hi - 1);
  };
  // Ticks denser than the channel's pixels draw the same picture one a
  // pixel, and the last tick where it falls: a range of a million positions
  // is not a million lines.
  const RECT ch = channel_rect(h);
  const long long pixels = std::max<long long>(vertical(h) ? ch.bottom - ch.top : ch.right - ch.left, 1);
  // The step is rounded down to a multiple of the frequency, so that it lands on real ticks. A
  // range of 0 to 1000000 over 186 pixels with a frequency of 10 gives 1000000 / 186 = 5376, then
  // 5370; a range of 0 to 100 gives 0, and the frequency itself is used.
  const long long freq = s.tic_freq, step = std::max(freq, span(s) / pixels / freq * freq);
  if (s.max >= s.min) {
    // The last tick at or below the maximum: for 0 to 100 with a frequency of 30 it is 90. It is
    // drawn apart from the loop because a widened step can jump past it.
    const long long last = s.min + (static_cast<long long>(s.max) - s.min) / freq * freq;
    for (long long pos = s.min; pos < last; pos += step) tick_at(pos);
    tick_at(last);
  }
  SelectObject(dc, old);
}

void paint(HWND h) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  auto s = states.of(h);
  RECT c;
  GetClientRect(h, &c);
  HBRUSH back = parent_colours(h, dc, WM_CTLCOLORSTATIC);
  if (back != nullptr) FillRect(dc, &c, back);
  LRESULT want = custom_draw(h, dc, CDDS_PREPAINT, 0, c, 0);
  bool per_item = (want & CDRF_NOTIFYITEMDRAW) != 0;
  // Asks the parent first when it wants item stages, and draws the default look unless it answers
  // CDRF_SKIPDEFAULT. Calls run from back to front: ticks, channel, thumb.
  auto part = [&](DWORD_PTR which, const RECT& r, UINT state, auto&& own) {
    if (per_item && (custom_draw(h, dc, CDDS_ITEMPREPAINT, which, r, state) & CDRF_SKIPDEFAULT) != 0) return;
    own();
  };
  part(TBCD_TICS, c, 0, [&] { draw_ticks(h, dc, *s); });
  RECT ch = channel_rect(h);
  part(TBCD_CHANNEL, ch, 0, [&] {
    RECT r = ch;
    FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW));
    DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT);
    if ((style_of(h) & TBS_ENABLESELRANGE) != 0 && s->sel_start < s->sel_end) {
      RECT sel = ch;
      if (vertical(h)) {
        sel.top = pixel_of(h, *s, s->sel_start);
        sel.bottom = pixel_of(h, *s, s->sel_end);
      } else {
        sel.left = pixel_of(h, *s, s->sel_start);
        sel.right = pixel_of(h, *s, s->sel_end);
      }
      InflateRect(&sel, vertical(h) ? -1 : 0, vertical(h) ? 0 : -1);
      FillRect(dc, &sel, GetSysColorBrush(COLOR_HIGHLIGHT));
    }
  });
  if ((style_of(h) & TBS_NOTHUMB) == 0) {
    RECT th = thumb_rect(h, *s);
    part(TBCD_THUMB, th, s->dragging ? CDIS_SELECTED : 0, [&] {
      RECT r = th;
      FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
      DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
    });
  }
  if (per_item) custom_draw(h, dc, CDDS_POSTPAINT, 0, c, 0);
  EndPaint(h, &ps);
}

void move_by(HWND h, trackbar_state& s, int code, int delta) {
  int before = s.pos;
  set_pos(h, s, s.pos + delta, true);
  // The comparison is made after clamping. From 95 with a page of 20 and a maximum of 100 the bar
  // moves to 100 and reports it; another page down reports nothing, while TB_TOP and TB_BOTTOM are
  // sent regardless.
  if (s.pos != before || code == TB_TOP || code == TB_BOTTOM) scroll_notify(h, code, s.pos);
}

void step(HWND h, trackbar_state& s, int code, int delta) {
  move_by(h, s, code, delta);
  // Sent even when the position did not change, so each handled key press ends with TB_ENDTRACK.
  scroll_notify(h, TB_ENDTRACK, s.pos);
}

// The mouse let go after a drag or a page click: the end of the move, then
// the release of the capture, as the owner's seek handlers expect.
void end_mouse_move(HWND h) {
  // Another window may have taken the capture meanwhile, and it must not lose it.
  if (GetCapture() == h) ReleaseCapture();
  NMHDR hdr;
  notify_parent(h, NM_RELEASEDCAPTURE, &hdr);
}

}  // namespace

LRESULT CALLBACK trackbar_proc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_NCDESTROY: states.drop(h); return 0;
    case WM_PAINT: paint(h); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN: {
      auto s = states.of(h);
      if (GetFocus() != h) SetFocus(h);
      POINT p{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
      RECT th = thumb_rect(h, *s);
      if (PtInRect(&th, p)) {
        s->dragging = true;
        // Keeps the thumb from jumping to centre itself under the pointer. With the thumb at 95 to
        // 106 its centre is 100; a press at 103 stores 3, and a later move to 110 is read as 107.
        s->drag_offset = vertical(h) ? p.y - (th.top + th.bottom) / 2 : p.x - (th.left + th.right) / 2;
        SetCapture(h);
        InvalidateRect(h, nullptr, FALSE);
        return 0;
      }
      // A click beside the thumb pages towards the click; the move ends
      // when the button is let go.
      bool before = vertical(h) ? p.y < th.top : p.x < th.left;
      // One page per press: WM_MOUSEMOVE ignores moves while only paging is set, and the capture
      // just makes sure the release arrives here.
      move_by(h, *s, before ? TB_PAGEUP : TB_PAGEDOWN, before ? -s->page : s->page);
      s->paging = true;
      SetCapture(h);
      return 0;
    }
    case WM_MOUSEMOVE: {
      auto s = states.of(h);
      if (!s->dragging) return 0;
      POINT p{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
      if (vertical(h))
        p.y -= s->drag_offset;
      else
        p.x -= s->drag_offset;
      int pos = position_at(h, *s, p);
      if (pos != s->pos) {
        set_pos(h, *s, pos, true);
        scroll_notify(h, TB_THUMBTRACK, s->pos);
      }
      return 0;
    }
    case WM_LBUTTONUP: {
      auto s = states.of(h);
      if (s->paging) {
        // Cleared before the parent is told, because SendMessage runs its handler at once and that
        // handler may send messages back.
        s->paging = false;
        scroll_notify(h, TB_ENDTRACK, s->pos);
        end_mouse_move(h);
        return 0;
      }
      if (!s->dragging) return 0;
      s->dragging = false;
      InvalidateRect(h, nullptr, FALSE);
      // The final position goes out first, then the end of tracking, then the capture notice from
      // end_mouse_move().
      scroll_notify(h, TB_THUMBPOSITION, s->pos);
      scroll_notify(h, TB_ENDTRACK, s->pos);
      end_mouse_move(h);
      return 0;
    }
    case WM_KEYDOWN: {
      auto s = states.of(h);
      switch (w) {
        case VK_LEFT:
        case VK_UP: step(h, *s, TB_LINEUP, -s->line); break;
        case VK_RIGHT:
        case VK_DOWN: step(h, *s, TB_LINEDOWN, s->line); break;
        case VK_PRIOR: step(h, *s, TB_PAGEUP, -s->page); break;
        case VK_NEXT: step(h, *s, TB_PAGEDOWN, s->page); break;
        case VK_HOME: step(h, *s, TB_TOP, s->min - s->pos); break;
        case VK_END: step(h, *s, TB_BOTTOM, s->max - s->pos); break;
        default: break;
      }
      return 0;
    }
    // Makes a dialog leave the arrow keys to the bar instead of moving the focus with them.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_ENABLE: InvalidateRect(h, nullptr, TRUE); return 0;
    case TBM_GETPOS: return states.of(h)->pos;
    case TBM_GETRANGEMIN: return states.of(h)->min;
    case TBM_GETRANGEMAX: return states.of(h)->max;
    case TBM_SETPOS: set_pos(h, *states.of(h), static_cast<int>(l), w != 0); return 0;
    case TBM_SETRANGE: {
      auto s = states.of(h);
      // Both ends arrive as signed 16-bit words, so 0xFFF6 means -10; wider ranges need
      // TBM_SETRANGEMIN and TBM_SETRANGEMAX.
      s->min = static_cast<short>(LOWORD(l));
      s->max = static_cast<short>(HIWORD(l));
      s->pos = std::clamp(s->pos, s->min, std::max(s->min, s->max));
      if (w != 0) InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case TBM_SETRANGEMIN:
    case TBM_SETRANGEMAX: {
      auto s = states.of(h);
      (msg == TBM_SETRANGEMIN ? s->min : s->max) = static_cast<int>(l);
      // Between the two messages the range may be reversed. Going from 0..100 to 200..300 with the
      // minimum first leaves 200..100 for a moment, and the position is held at 200.
      s->pos = std::clamp(s->pos, s->min, std::max(s->min, s->max));
      if (w != 0) InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case TBM_SETSEL: {
      auto s = states.of(h);
      s->sel_start = static_cast<short>(LOWORD(l));
      s->sel_end = static_cast<short>(HIWORD(l));
      if (w != 0) InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case TBM_SETSELSTART:
    case TBM_SETSELEND: {
      auto s = states.of(h);
      (msg == TBM_SETSELSTART ? s->sel_start : s->sel_end) = static_cast<int>(l);
      if (w != 0) InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case TBM_GETSELSTART: return states.of(h)->sel_start;
    case TBM_GETSELEND: return states.of(h)->sel_end;
    case TBM_CLEARSEL: {
      auto s = states.of(h);
      // Equal ends count as no selection, since paint() highlights only when the start is below
      // the end.
      s->sel_start = s->sel_end = 0;
      if (w != 0) InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case TBM_SETTICFREQ:
      states.of(h)->tic_freq = static_cast<int>(w);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case TBM_SETPAGESIZE: return std::exchange(states.of(h)->page, static_cast<int>(l));
    case TBM_GETPAGESIZE: return states.of(h)->page;
    case TBM_SETLINESIZE: return std::exchange(states.of(h)->line, static_cast<int>(l));
    case TBM_GETLINESIZE: return states.of(h)->line;
    case TBM_GETCHANNELRECT:
      if (l != 0) {
        // Reported along the length whatever the orientation, as Windows does.
        RECT r = channel_rect(h);
        if (vertical(h)) r = RECT{r.top, r.left, r.bottom, r.right};
        *reinterpret_cast<RECT*>(l) = r;
      }
      return 0;
    case TBM_GETTHUMBRECT:
      if (l != 0) *reinterpret_cast<RECT*>(l) = thumb_rect(h, *states.of(h));
      return 0;
    default: return DefWindowProcA(h, msg, w, l);
  }
}

}  // namespace ui_detail
