// The scroll bars of windows (WS_HSCROLL / WS_VSCROLL): their ranges and
// positions, their drawing in the non-client area and their clicks, and the
// flat look and disabled arrows that the flat scroll bar calls give them.
#include "window.h"

#include "platform/wingdi.h"
#include "message_queue.h"

#include "platform/commctrl.h"

#include <algorithm>
#include <vector>

namespace ui_detail {

// The bar's rectangle in window coordinates (empty when not shown).
RECT scroll_bar_rect(const window& w, int bar) {
  // The bars lie just outside the client area. A client area from (0, 0) to (100, 80) has its
  // vertical bar at x 100 to 116 and its horizontal one at y 80 to 96.
  if (!scroll_bar_shown(w, bar)) return RECT{};
  RECT c = client_area(w);
  if (bar == 1) return RECT{c.right, c.top, c.right + SCROLL_BAR_SIZE, c.bottom};
  return RECT{c.left, c.bottom, c.right, c.bottom + SCROLL_BAR_SIZE};
}

namespace {

// In window coordinates: less is the arrow at the top or left, more the one at the bottom or
// right, and the track is what remains between them.
struct bar_parts {
  RECT less, more, thumb, track;
};

bar_parts parts_of(const window& w, int bar) {
  RECT r = scroll_bar_rect(w, bar);
  window::scroll_bar b;
  {
    std::lock_guard lock(w.mutex);
    // The whole state is copied under the lock, so the reckoning below cannot mix old and new
    // values.
    b = w.bars[bar];
  }
  bar_parts p;
  bool vertical = bar == 1;
  int length = vertical ? r.bottom - r.top : r.right - r.left;
  // On a bar shorter than two full arrows each takes half: a length of 20 gives arrows of 10 and
  // no track.
  int arrow = std::min(SCROLL_BAR_SIZE, length / 2);
  if (vertical) {
    p.less = RECT{r.left, r.top, r.right, r.top + arrow};
    p.more = RECT{r.left, r.bottom - arrow, r.right, r.bottom};
    p.track = RECT{r.left, r.top + arrow, r.right, r.bottom - arrow};
  } else {
    p.less = RECT{r.left, r.top, r.left + arrow, r.bottom};
    p.more = RECT{r.right - arrow, r.top, r.right, r.bottom};
    p.track = RECT{r.left + arrow, r.top, r.right - arrow, r.bottom};
  }
  int track = vertical ? p.track.bottom - p.track.top : p.track.right - p.track.left;
  // The maximum is itself a position, so 0 to 99 counts 100. The lower limit of 1 keeps a reversed
  // range from dividing by zero below.
  int range = std::max(b.max - b.min + 1, 1);
  // Without a page size the thumb is drawn as if a page were a tenth of the range.
  int page = b.page > 0 ? b.page : std::max(range / 10, 1);
  // The thumb takes the page's share of the track: 168 pixels, a page of 25 and a range of 100
  // give 42. The smallest is 8 pixels, and the upper bound is raised to 8 as well because
  // std::clamp needs its bounds in order.
  int thumb = std::clamp(track * page / range, 8, std::max(track, 8));
  int span = std::max(range - std::max(b.page, 1), 1);
  // At the last position the thumb meets the end of the track: (168 - 42) * 75 / 75 = 126, and 126
  // + 42 = 168.
  int offset = (track - thumb) * std::clamp(b.pos - b.min, 0, span) / span;
  if (vertical)
    p.thumb = RECT{r.left, p.track.top + offset, r.right, p.track.top + offset + thumb};
  else
    p.thumb = RECT{p.track.left + offset, r.top, p.track.left + offset + thumb, r.bottom};
  return p;
}

// Null for SB_BOTH and other values that name no single bar. The caller must hold the window's
// mutex while it uses the pointer.
window::scroll_bar* bar_of(const window_ptr& w, int bar) {
  return bar == SB_HORZ || bar == SB_VERT ? &w->bars[bar] : nullptr;
}

int clamp_pos(const window::scroll_bar& b, int pos) {
  // The last position is the one that shows the last page: 0 to 99 with a page of 10 stops at 90,
  // with a page of 0 or 1 at 99. A page larger than the range pins the position to the minimum.
  int most = b.max - std::max(b.page - 1, 0);
  return std::clamp(pos, b.min, std::max(b.min, most));
}

// Call this without the window's mutex: SendMessageA may wait for the window's own thread, which
// could need that mutex to answer.
void changed_layout(HWND hwnd, bool shown_before, bool shown_now) {
  if (shown_before != shown_now) {
    RECT c;
    GetClientRect(hwnd, &c);
    // A bar that appears or goes changes the client area although the window keeps its size, so
    // the window is told its new client size.
    SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.right, c.bottom));
  }
  RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
}

// A small triangle pointing away from the bar's middle: up or left for
// the first arrow, down or right for the second.
void paint_glyph(HDC dc, const RECT& r, bool vertical, bool first, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  for (int k = 0; k < 4; ++k) {
    // The four lines are 2 * reach + 1 pixels wide: 1, 3, 5, 7 for the first arrow and 7, 5, 3, 1
    // for the second.
    int reach = first ? k : 3 - k;  // half width of this line of the glyph
    RECT line = vertical ? RECT{cx - reach, cy - 2 + k, cx + reach + 1, cy - 1 + k}
                         : RECT{cx - 2 + k, cy - reach, cx - 1 + k, cy + reach + 1};
    FillRect(dc, &line, brush);
  }
  // This brush was made here and must be deleted here, unlike the system colour brushes used
  // elsewhere, which belong to the system.
  DeleteObject(reinterpret_cast<HGDIOBJ>(brush));
}

// Flat look: parts without raised edges, outlined in the shadow colour; a
// disabled arrow's glyph in the grey text colour, no thumb on a bar whose
// arrows are both disabled.
void paint_flat_bar(HDC dc, const bar_parts& p, bool vertical, UINT disabled) {
  RECT track = p.track;
  FillRect(dc, &track, GetSysColorBrush(COLOR_SCROLLBAR));
  HBRUSH face = GetSysColorBrush(COLOR_BTNFACE), outline = GetSysColorBrush(COLOR_BTNSHADOW);
  for (int side = 0; side < 2; ++side) {
    RECT r = side == 0 ? p.less : p.more;
    FillRect(dc, &r, face);
    FrameRect(dc, &r, outline);
    bool off = (disabled & (side == 0 ? ESB_DISABLE_LTUP : ESB_DISABLE_RTDN)) != 0;
    paint_glyph(dc, r, vertical, side == 0, GetSysColor(off ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
  }
  if ((disabled & ESB_DISABLE_BOTH) != ESB_DISABLE_BOTH) {
    RECT thumb = p.thumb;
    FillRect(dc, &thumb, face);
    FrameRect(dc, &thumb, outline);
  }
}

}  // namespace

void paint_scroll_bars(const window_ptr& w, HDC dc) {
  for (int bar = 0; bar < 2; ++bar) {
    if (!scroll_bar_shown(*w, bar)) continue;
    // This takes the window's mutex itself and releases it again; the flags are then read under a
    // lock of their own, and the drawing is done without it.
    bar_parts p = parts_of(*w, bar);
    bool flat;
    UINT disabled;
    {
      std::lock_guard lock(w->mutex);
      flat = w->flat_bars;
      disabled = w->bars[bar].disabled;
    }
    if (flat) {
      paint_flat_bar(dc, p, bar == 1, disabled);
      continue;
    }
    RECT track = p.track;
    FillRect(dc, &track, GetSysColorBrush(COLOR_SCROLLBAR));
    // The thumb goes last; with both arrows disabled it is left out and the bare track shows.
    std::vector<RECT> raised{p.less, p.more};
    if ((disabled & ESB_DISABLE_BOTH) != ESB_DISABLE_BOTH) raised.push_back(p.thumb);
    for (RECT r : raised) {
      FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
      DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
    }
  }
  if (scroll_bar_shown(*w, 0) && scroll_bar_shown(*w, 1)) {
    RECT h = scroll_bar_rect(*w, 0), v = scroll_bar_rect(*w, 1);
    // Neither bar covers the square where they meet. For a client area of 100 by 80 at the origin
    // it runs from (100, 80) to (116, 96).
    RECT corner{v.left, h.top, v.right, h.bottom};
    FillRect(dc, &corner, GetSysColorBrush(COLOR_BTNFACE));
  }
}

LRESULT scroll_bar_hit(const window_ptr& w, POINT local) {
  // A bar that is not shown has an empty rectangle, which contains no point, so it needs no test
  // of its own.
  RECT h = scroll_bar_rect(*w, 0), v = scroll_bar_rect(*w, 1);
  if (PtInRect(&v, local)) return HTVSCROLL;
  if (PtInRect(&h, local)) return HTHSCROLL;
  return HTNOWHERE;
}

// A click on a bar: the SB_* code for the part under the point.
// A disabled arrow takes no click; a bar with both arrows disabled takes none at all.
void scroll_bar_click(const window_ptr& w, int bar, POINT local) {
  bar_parts p = parts_of(*w, bar);
  UINT disabled;
  {
    std::lock_guard lock(w->mutex);
    disabled = w->bars[bar].disabled;
  }
  if ((disabled & ESB_DISABLE_BOTH) == ESB_DISABLE_BOTH) return;
  int code;
  // The arrows are tested before the thumb and the track. A press on the thumb sends nothing, and
  // the rest of the bar pages towards the side of the thumb that was hit.
  if (PtInRect(&p.less, local)) {
    if ((disabled & ESB_DISABLE_LTUP) != 0) return;
    code = SB_LINEUP;
  } else if (PtInRect(&p.more, local)) {
    if ((disabled & ESB_DISABLE_RTDN) != 0) return;
    code = SB_LINEDOWN;
  } else if (PtInRect(&p.thumb, local))
    return;
  else if (bar == 1 ? local.y < p.thumb.top : local.x < p.thumb.left)
    code = SB_PAGEUP;
  else
    code = SB_PAGEDOWN;
  // The horizontal codes have the same values as the vertical ones (SB_LINELEFT equals SB_LINEUP),
  // so only the message differs. The position is not changed here; that is left to the window's
  // handler.
  UINT msg = bar == 1 ? WM_VSCROLL : WM_HSCROLL;
  SendMessageA(w->handle, msg, MAKEWPARAM(code, 0), 0);
  SendMessageA(w->handle, msg, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
}

}  // namespace ui_detail

using namespace ui_detail;

int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, BOOL redraw) {
  // Here the window is the scroll bar control itself, so it is asked by message and keeps its own
  // state.
  if (bar == SB_CTL)
    return static_cast<int>(SendMessageA(hwnd, SBM_SETSCROLLINFO, redraw, reinterpret_cast<LPARAM>(info)));
  auto w = find_window(hwnd);
  if (w == nullptr || info == nullptr) return 0;
  // SB_BOTH is no index into the bars, so it must not reach scroll_bar_shown; bar_of refuses it
  // below.
  bool before = bar == SB_BOTH ? false : scroll_bar_shown(*w, bar);
  int pos;
  {
    std::lock_guard lock(w->mutex);
    auto* b = bar_of(w, bar);
    if (b == nullptr) return 0;
    if ((info->fMask & SIF_RANGE) != 0) {
      b->min = info->nMin;
      b->max = info->nMax;
    }
    if ((info->fMask & SIF_PAGE) != 0) b->page = static_cast<int>(info->nPage);
    if ((info->fMask & SIF_POS) != 0) b->pos = info->nPos;
    // Done whichever fields were given, since a new range or page can put the old position out of
    // reach: position 90 in 0 to 99 becomes 75 when the page grows to 25.
    b->pos = clamp_pos(*b, b->pos);
    pos = b->pos;
  }
  // Runs after the lock is released, as changed_layout requires. Without redraw the window gets
  // neither WM_SIZE nor a repaint.
  if (redraw) changed_layout(hwnd, before, scroll_bar_shown(*w, bar));
  return pos;
}

BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info) {
  if (bar == SB_CTL) return static_cast<BOOL>(SendMessageA(hwnd, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)));
  auto w = find_window(hwnd);
  if (w == nullptr || info == nullptr) return FALSE;
  std::lock_guard lock(w->mutex);
  auto* b = bar_of(w, bar);
  if (b == nullptr) return FALSE;
  // Only the fields asked for in fMask are written; the others keep what the caller had in them.
  if ((info->fMask & SIF_RANGE) != 0) {
    info->nMin = b->min;
    info->nMax = b->max;
  }
  if ((info->fMask & SIF_PAGE) != 0) info->nPage = static_cast<UINT>(b->page);
  if ((info->fMask & SIF_POS) != 0) info->nPos = b->pos;
  if ((info->fMask & SIF_TRACKPOS) != 0) info->nTrackPos = b->track;
  return TRUE;
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
  SCROLLINFO before;
  before.fMask = SIF_POS;
  if (!GetScrollInfo(hwnd, bar, &before)) return 0;
  SCROLLINFO info;
  info.fMask = SIF_POS;
  info.nPos = pos;
  SetScrollInfo(hwnd, bar, &info, redraw);
  // The position before the change, whereas SetScrollInfo returns the one after clamping. A 0 can
  // also mean that the bar was not found.
  return before.nPos;
}

int GetScrollPos(HWND hwnd, int bar) {
  SCROLLINFO info;
  info.fMask = SIF_POS;
  return GetScrollInfo(hwnd, bar, &info) ? info.nPos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL redraw) {
  SCROLLINFO info;
  info.fMask = SIF_RANGE;
  info.nMin = min;
  info.nMax = max;
  // SetScrollInfo returns a position, where 0 is a valid answer, so its result is dropped and
  // success is judged by whether the window exists.
  return IsWindow(hwnd) && (SetScrollInfo(hwnd, bar, &info, redraw), TRUE);
}

BOOL GetScrollRange(HWND hwnd, int bar, int* min, int* max) {
  SCROLLINFO info;
  info.fMask = SIF_RANGE;
  if (!GetScrollInfo(hwnd, bar, &info)) return FALSE;
  if (min != nullptr) *min = info.nMin;
  if (max != nullptr) *max = info.nMax;
  return TRUE;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
  auto w = find_window(hwnd);
  if (w == nullptr) return FALSE;
  bool before_h = scroll_bar_shown(*w, 0), before_v = scroll_bar_shown(*w, 1);
  {
    std::lock_guard lock(w->mutex);
    // Only the flag changes; range, page and position are kept and are still there when the bar is
    // shown again.
    if (bar == SB_HORZ || bar == SB_BOTH) w->bars[0].hidden = !show;
    if (bar == SB_VERT || bar == SB_BOTH) w->bars[1].hidden = !show;
  }
  changed_layout(hwnd, before_h || before_v, scroll_bar_shown(*w, 0) || scroll_bar_shown(*w, 1));
  return TRUE;
}

// ---- flat scroll bars ------------------------------------------------------------------

namespace {

void redraw_bars(HWND hwnd) { RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE); }

}  // namespace

BOOL InitializeFlatSB(HWND hwnd) {
  auto w = find_window(hwnd);
  if (w == nullptr) return FALSE;
  {
    std::lock_guard lock(w->mutex);
    w->flat_bars = true;
  }
  redraw_bars(hwnd);
  return TRUE;
}

HRESULT UninitializeFlatSB(HWND hwnd) {
  auto w = find_window(hwnd);
  if (w == nullptr) return E_FAIL;
  {
    std::lock_guard lock(w->mutex);
    w->flat_bars = false;
    // Plain bars obey these flags too, in scroll_bar_click, so arrows left disabled would stay
    // dead after the flat look is gone.
    for (auto& b : w->bars) b.disabled = 0;
  }
  redraw_bars(hwnd);
  return S_OK;
}

BOOL FlatSB_EnableScrollBar(HWND hwnd, int bar, UINT arrows) {
  auto w = find_window(hwnd);
  if (w == nullptr || (bar != SB_HORZ && bar != SB_VERT && bar != SB_BOTH)) return FALSE;
  bool changed = false;
  {
    std::lock_guard lock(w->mutex);
    for (int b = 0; b < 2; ++b) {
      // The loop index is the bar's own number, SB_HORZ being 0 and SB_VERT 1.
      if (bar != SB_BOTH && bar != b) continue;
      UINT now = arrows & ESB_DISABLE_BOTH;
      // Compared before it is overwritten, and added up over both bars. Disabling arrows that are
      // already disabled therefore returns FALSE and repaints nothing.
      changed = changed || w->bars[b].disabled != now;
      w->bars[b].disabled = now;
    }
  }
  if (changed) redraw_bars(hwnd);
  return changed ? TRUE : FALSE;
}

// The rest is the plain bars' state: flat bars differ only in look and in
// their disabled arrows.
BOOL FlatSB_ShowScrollBar(HWND hwnd, int bar, BOOL show) { return ShowScrollBar(hwnd, bar, show); }
BOOL FlatSB_GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info) { return GetScrollInfo(hwnd, bar, info); }
int FlatSB_SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, BOOL redraw) {
  return SetScrollInfo(hwnd, bar, info, redraw);
}
int FlatSB_GetScrollPos(HWND hwnd, int bar) { return GetScrollPos(hwnd, bar); }
// Returns the position before the change, unlike FlatSB_SetScrollInfo, which returns the new one.
int FlatSB_SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) { return SetScrollPos(hwnd, bar, pos, redraw); }
BOOL FlatSB_GetScrollRange(HWND hwnd, int bar, int* min, int* max) { return GetScrollRange(hwnd, bar, min, max); }
BOOL FlatSB_SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL redraw) {
  return SetScrollRange(hwnd, bar, min, max, redraw);
}
