// The header control (SysHeader32) of report lists: column buttons with
// text, owner draw (HDF_OWNERDRAW) and HDN_ITEMCLICK.
#include "control_support.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace ui_detail {
namespace {

struct header_item {
  std::string text;
  // In pixels; copy_in keeps it from going negative.
  int width = 0;
  int fmt = HDF_LEFT | HDF_STRING;
  LPARAM param = 0;
};

struct header_state {
  std::vector<header_item> items;
  // Index of the button held down by the mouse, or -1. It is set on button down, and paint draws
  // that item sunken.
  int pressed = -1;
};

control_states<header_state> states;

// Adds up the widths of the items before i, which must be a valid index. With widths 50, 80 and
// 40, item 2 spans 130 to 170.
RECT item_rect(HWND h, const header_state& s, int i) {
  RECT c;
  GetClientRect(h, &c);
  int x = 0;
  for (int k = 0; k < i; ++k) x += s.items[k].width;
  return RECT{x, 0, x + s.items[i].width, c.bottom};
}

// Changes just the fields named in the mask, so HDM_SETITEM leaves the others alone and a new item
// keeps its defaults. A null text becomes empty.
void copy_in(header_item& to, const HDITEMA& from) {
  if ((from.mask & HDI_TEXT) != 0) to.text = from.pszText == nullptr ? "" : from.pszText;
  if ((from.mask & HDI_WIDTH) != 0) to.width = std::max(0, from.cxy);
  if ((from.mask & HDI_FORMAT) != 0) to.fmt = from.fmt;
  if ((from.mask & HDI_LPARAM) != 0) to.param = from.lParam;
}

void paint(HWND h) {
  PAINTSTRUCT ps;
  RECT c;
  HDC dc = begin_face_paint(h, ps, c);
  auto s = states.of(h);
  for (int i = 0; i < static_cast<int>(s->items.size()); ++i) {
    RECT r = item_rect(h, *s, i);
    const header_item& item = s->items[i];
    if ((item.fmt & HDF_OWNERDRAW) != 0) {
      // The item's lParam travels as the item data, by which the owner can recognise what to draw.
      send_draw_item(h, ODT_HEADER, dc, r, static_cast<UINT>(i), ODA_DRAWENTIRE, i == s->pressed ? ODS_SELECTED : 0,
                     static_cast<ULONG_PTR>(item.param));
      continue;
    }
    RECT edge = r;
    DrawEdge(dc, &edge, i == s->pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    RECT text = r;
    InflateRect(&text, -4, 0);
    UINT align = (item.fmt & HDF_CENTER) != 0 ? DT_CENTER : ((item.fmt & HDF_RIGHT) != 0 ? DT_RIGHT : DT_LEFT);
    DrawTextA(dc, item.text.c_str(), -1, &text, align | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
  }
  EndPaint(h, &ps);
}

// Returns -1 for a point right of the last item. An item of width 0 cannot be hit, since PtInRect
// excludes the right edge.
int item_at(HWND h, const header_state& s, POINT p) {
  for (int i = 0; i < static_cast<int>(s.items.size()); ++i) {
    RECT r = item_rect(h, s, i);
    if (PtInRect(&r, p)) return i;
  }
  return -1;
}

}  // namespace

LRESULT CALLBACK header_proc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_NCDESTROY: states.drop(h); return 0;
    case WM_PAINT: paint(h); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN: {
      auto s = states.of(h);
      // Without HDS_BUTTONS no press is recorded, so the button-up branch finds -1 and reports no
      // click.
      if ((style_of(h) & HDS_BUTTONS) == 0) return 0;
      s->pressed = item_at(h, *s, POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)});
      // The capture brings the button-up message here even when the mouse has left the header;
      // without it the item could stay pressed.
      if (s->pressed >= 0) SetCapture(h);
      InvalidateRect(h, nullptr, FALSE);
      return 0;
    }
    case WM_LBUTTONUP: {
      auto s = states.of(h);
      // Takes the index and clears it in one step, before the capture is released and the parent
      // is told, so neither can meet a stale press.
      int pressed = std::exchange(s->pressed, -1);
      if (GetCapture() == h) ReleaseCapture();
      InvalidateRect(h, nullptr, FALSE);
      // A click counts when the button is released over the item it was pressed on; dragging away
      // cancels it.
      if (pressed >= 0 && item_at(h, *s, POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)}) == pressed) {
        NMHEADERA n;
        n.iItem = pressed;
        notify_parent(h, HDN_ITEMCLICK, &n.hdr);
      }
      return 0;
    }
    case HDM_GETITEMCOUNT: return static_cast<LRESULT>(states.of(h)->items.size());
    case HDM_INSERTITEM: {
      auto s = states.of(h);
      if (l == 0) return -1;
      header_item item;
      copy_in(item, *reinterpret_cast<const HDITEMA*>(l));
      int at = insert_clamped(s->items, static_cast<int>(w), item);
      InvalidateRect(h, nullptr, TRUE);
      return at;
    }
    case HDM_DELETEITEM: {
      auto s = states.of(h);
      int i = static_cast<int>(w);
      if (!in_range(s->items, i)) return FALSE;
      s->items.erase(s->items.begin() + i);
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case HDM_GETITEM:
    case HDM_SETITEM: {
      auto s = states.of(h);
      int i = static_cast<int>(w);
      if (l == 0 || !in_range(s->items, i)) return FALSE;
      auto* item = reinterpret_cast<HDITEMA*>(l);
      if (msg == HDM_SETITEM) {
        copy_in(s->items[i], *item);
        InvalidateRect(h, nullptr, TRUE);
        NMHEADERA n;
        n.iItem = i;
        // Sent after the item has been changed, so the parent can read the new values back.
        notify_parent(h, HDN_ITEMCHANGED, &n.hdr);
        return TRUE;
      }
      const header_item& it = s->items[i];
      if ((item->mask & HDI_WIDTH) != 0) item->cxy = it.width;
      if ((item->mask & HDI_FORMAT) != 0) item->fmt = it.fmt;
      if ((item->mask & HDI_LPARAM) != 0) item->lParam = it.param;
      // Text goes to the caller's own buffer, whose size is passed in cchTextMax; the internal
      // string is not handed out.
      if ((item->mask & HDI_TEXT) != 0) copy_text_out(it.text, item->pszText, item->cchTextMax);
      return TRUE;
    }
    case HDM_GETITEMRECT: {
      auto s = states.of(h);
      int i = static_cast<int>(w);
      if (l == 0 || !in_range(s->items, i)) return FALSE;
      *reinterpret_cast<RECT*>(l) = item_rect(h, *s, i);
      return TRUE;
    }
    default: return DefWindowProcA(h, msg, w, l);
  }
}

}  // namespace ui_detail
