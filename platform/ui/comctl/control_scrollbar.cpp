// The "ScrollBar" control: a bar of its own (SBS_HORZ / SBS_VERT) whose
// clicks reach its parent as WM_HSCROLL / WM_VSCROLL with the control.
#include "control_support.h"

#include <algorithm>

namespace ui_detail {
namespace {

// Both ends of min to max are included, and page is the amount visible at once. dragging_from is
// the client coordinate, along the bar's axis, where the thumb was pressed, or -1 when no drag is
// under way. Mouse input never changes pos: the parent is notified and has to set the new position
// itself.
struct bar_state {
  int min = 0, max = 100, page = 0, pos = 0;
  int dragging_from = -1;
};

control_states<bar_state> states;

bool vertical(HWND h) { return (style_of(h) & SBS_VERT) != 0; }

struct parts {
  RECT less, more, thumb, track;
};

// Computes the part rectangles in client coordinates. Painting, hit testing and dragging share it,
// so what is drawn is also what reacts to the mouse.
parts layout(HWND h, const bar_state& s) {
  RECT c;
  GetClientRect(h, &c);
  bool v = vertical(h);
  int length = v ? c.bottom : c.right, breadth = v ? c.right : c.bottom;
  // Arrows are square until the bar gets too short, then they split its length. A bar 20 long and
  // 16 wide gets two arrows of 10 and no track.
  int arrow = std::min(breadth, length / 2);
  parts p;
  if (v) {
    p.less = RECT{0, 0, c.right, arrow};
    p.more = RECT{0, c.bottom - arrow, c.right, c.bottom};
    p.track = RECT{0, arrow, c.right, c.bottom - arrow};
  } else {
    p.less = RECT{0, 0, arrow, c.bottom};
    p.more = RECT{c.right - arrow, 0, c.right, c.bottom};
    p.track = RECT{arrow, 0, c.right - arrow, c.bottom};
  }
  int track = std::max<int>(v ? p.track.bottom - p.track.top : p.track.right - p.track.left, 0);
  int range = std::max(s.max - s.min + 1, 1);
  // With a page, the thumb covers the same share of the track as the page does of the range, but
  // at least 8 pixels: range 0 to 99, page 10 and track 200 give 20. Without a page it is square,
  // limited to the track. The upper limit is raised to 8 because std::clamp needs ordered limits.
  int thumb = s.page > 0 ? std::clamp(track * s.page / range, 8, std::max(track, 8)) : std::min(breadth, track);
  // Distance between the first and last reachable position, matching clamp_pos. In the same
  // example it is 100 - 10 = 90, so pos 45 puts the thumb at (200 - 20) * 45 / 90 = 90 pixels into
  // the track. The minimum of 1 prevents a division by zero.
  int span = std::max(range - std::max(s.page, 1), 1);
  int offset = (track - thumb) * std::clamp(s.pos - s.min, 0, span) / span;
  if (v)
    p.thumb = RECT{0, p.track.top + offset, c.right, p.track.top + offset + thumb};
  else
    p.thumb = RECT{p.track.left + offset, 0, p.track.left + offset + thumb, c.bottom};
  return p;
}

// The highest position is the one that shows the last full page: 90 for range 0 to 99 with page
// 10. Pages 0 and 1 both allow max itself, and a page larger than the range leaves only min.
int clamp_pos(const bar_state& s, int pos) {
  return std::clamp(pos, s.min, std::max(s.min, s.max - std::max(s.page - 1, 0)));
}

// Sends synchronously, so the parent's handler may send messages back to this bar before the call
// returns. Only the low 16 bits of pos fit in the high word of wParam.
void notify(HWND h, int code, int pos) {
  HWND parent = GetParent(h);
  if (parent != nullptr)
    SendMessageA(parent, vertical(h) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, pos), reinterpret_cast<LPARAM>(h));
}

}  // namespace

LRESULT CALLBACK scrollbar_proc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_NCDESTROY: states.drop(h); return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      auto s = states.of(h);
      parts p = layout(h, *s);
      RECT track = p.track;
      FillRect(dc, &track, GetSysColorBrush(COLOR_SCROLLBAR));
      for (RECT r : {p.less, p.more, p.thumb}) {
        FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
        DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
      }
      EndPaint(h, &ps);
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN: {
      auto s = states.of(h);
      parts p = layout(h, *s);
      POINT pt{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
      if (PtInRect(&p.thumb, pt)) {
        s->dragging_from = vertical(h) ? pt.y : pt.x;
        // Capture keeps mouse moves and the release coming here after the pointer leaves the bar.
        SetCapture(h);
        return 0;
      }
      // The thumb has been ruled out above, so a click that misses both arrows is on the track,
      // before or after the thumb.
      int code = PtInRect(&p.less, pt)                                      ? SB_LINEUP
                 : PtInRect(&p.more, pt)                                    ? SB_LINEDOWN
                 : (vertical(h) ? pt.y < p.thumb.top : pt.x < p.thumb.left) ? SB_PAGEUP
                                                                            : SB_PAGEDOWN;
      // Only the thumb codes carry a position, hence the 0.
      notify(h, code, 0);
      notify(h, SB_ENDSCROLL, 0);
      return 0;
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP: {
      auto s = states.of(h);
      // Also drops the release that follows a click on an arrow or the track.
      if (s->dragging_from < 0) return 0;
      parts p = layout(h, *s);
      int at = vertical(h) ? GET_Y_LPARAM(l) : GET_X_LPARAM(l);
      int track = std::max<int>(vertical(h) ? (p.track.bottom - p.track.top) - (p.thumb.bottom - p.thumb.top)
                                            : (p.track.right - p.track.left) - (p.thumb.right - p.thumb.left),
                                1);
      int span = std::max(s->max - s->min + 1 - std::max(s->page, 1), 1);
      int pos = clamp_pos(*s, s->pos + (at - s->dragging_from) * span / track);
      if (msg == WM_LBUTTONUP) {
        // The drag is cleared before the parent is told, so messages its handler causes find no
        // drag under way. The capture is released only if this window still holds it.
        s->dragging_from = -1;
        if (GetCapture() == h) ReleaseCapture();
        notify(h, SB_THUMBPOSITION, pos);
        notify(h, SB_ENDSCROLL, 0);
      } else {
        notify(h, SB_THUMBTRACK, pos);
      }
      return 0;
    }
    case SBM_SETPOS: {
      auto s = states.of(h);
      int old = s->pos;
      // Here w is the new position and a nonzero l asks for a repaint.
      s->pos = clamp_pos(*s, static_cast<int>(w));
      if (l != 0) InvalidateRect(h, nullptr, FALSE);
      return old;
    }
    case SBM_GETPOS: return states.of(h)->pos;
    case SBM_SETRANGE: {
      auto s = states.of(h);
      s->min = static_cast<int>(w);
      s->max = static_cast<int>(l);
      s->pos = clamp_pos(*s, s->pos);
      InvalidateRect(h, nullptr, FALSE);
      return 0;
    }
    case SBM_GETRANGE: {
      auto s = states.of(h);
      // Either pointer may be null when the caller wants just one bound.
      if (w != 0) *reinterpret_cast<int*>(w) = s->min;
      if (l != 0) *reinterpret_cast<int*>(l) = s->max;
      return 0;
    }
    case SBM_SETSCROLLINFO:
    case SBM_GETSCROLLINFO: {
      auto s = states.of(h);
      auto* info = reinterpret_cast<SCROLLINFO*>(l);
      if (info == nullptr) return 0;
      if (msg == SBM_GETSCROLLINFO) {
        // Only the fields selected in fMask are filled in; the others keep the caller's values.
        if ((info->fMask & SIF_RANGE) != 0) {
          info->nMin = s->min;
          info->nMax = s->max;
        }
        if ((info->fMask & SIF_PAGE) != 0) info->nPage = static_cast<UINT>(s->page);
        if ((info->fMask & SIF_POS) != 0) info->nPos = s->pos;
        return TRUE;
      }
      if ((info->fMask & SIF_RANGE) != 0) {
        s->min = info->nMin;
        s->max = info->nMax;
      }
      if ((info->fMask & SIF_PAGE) != 0) s->page = static_cast<int>(info->nPage);
      if ((info->fMask & SIF_POS) != 0) s->pos = info->nPos;
      // Clamping waits until every selected field is stored, because the limit depends on range
      // and page. Setting range 0 to 99, page 10 and pos 95 in one call gives 90. It also pulls
      // back an old position when only the range or page changed.
      s->pos = clamp_pos(*s, s->pos);
      if (w != 0) InvalidateRect(h, nullptr, FALSE);
      return s->pos;
    }
    default: return DefWindowProcA(h, msg, w, l);
  }
}

}  // namespace ui_detail
