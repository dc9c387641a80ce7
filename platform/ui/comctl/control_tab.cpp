// The tab control (SysTabControl32): a row of tabs along the top (or the
// bottom), owner-drawn or not, with images, TCM_* and TCN_SELCHANGING /
// TCN_SELCHANGE.
#include "control_support.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace ui_detail {
namespace {

// The defaults matter on insertion: a field whose mask bit is missing keeps them, so a tab given
// only a text has no image and a param of 0.
struct tab_item {
  std::string text;
  int image = -1;
  LPARAM param = 0;
};

// Selected and focus are indices into items, -1 for none, so inserting and deleting tabs has to
// keep selected pointing at the same tab.
struct tab_state {
  std::vector<tab_item> items;
  int selected = -1;
  int focus = -1;
  HIMAGELIST images = nullptr;
  // Zero in either direction means that direction is measured from the tabs' contents.
  SIZE fixed{0, 0};
};

control_states<tab_state> states;

// The least height of a measured tab; a fixed height may be smaller.
constexpr int TAB_HEIGHT = 20;

bool at_bottom(HWND h) { return (style_of(h) & TCS_BOTTOM) != 0; }

// The tabs' height: the fixed size when one is set, else room for the
// image list's pictures (3 pixels above and below) and for the text.
int tab_height(HWND h, const tab_state& s) {
  if (s.fixed.cy > 0) return s.fixed.cy;
  int height = TAB_HEIGHT;
  if (s.images != nullptr) {
    int iw = 0, ih = 0;
    ImageList_GetIconSize(s.images, &iw, &ih);
    height = std::max(height, ih + 6);
  }
  // A DC of its own, since the height is also asked for outside WM_PAINT. A font 16 pixels high
  // asks for 24, more than the minimum of 20.
  HDC dc = GetDC(h);
  select_window_font(h, dc);
  TEXTMETRICA tm;
  if (GetTextMetricsA(dc, &tm)) height = std::max<int>(height, tm.tmHeight + 8);
  ReleaseDC(h, dc);
  return height;
}

// The rectangles of the tabs, in client coordinates.
std::vector<RECT> layout(HWND h, const tab_state& s) {
  std::vector<RECT> out;
  RECT c;
  GetClientRect(h, &c);
  HDC dc = GetDC(h);
  select_window_font(h, dc);
  int x = 2;
  const int height = tab_height(h, s);
  // The row keeps 2 pixels from the window's edge, at the top or the bottom; the bands in paint
  // and TCM_ADJUSTRECT add the same 2.
  int top = at_bottom(h) ? c.bottom - height - 2 : 2;
  for (const tab_item& item : s.items) {
    int width = s.fixed.cx;
    // The fixed width is exact only with TCS_FIXEDWIDTH. Otherwise the tab is measured and the
    // fixed width is a minimum: a text 40 wide without an image needs 52, and a fixed width of 60
    // raises that to 60.
    if (width <= 0 || (style_of(h) & TCS_FIXEDWIDTH) == 0) {
      SIZE text;
      GetTextExtentPoint32A(dc, item.text.c_str(), static_cast<int>(item.text.size()), &text);
      int image_w = 0;
      if (item.image >= 0 && s.images != nullptr) ImageList_GetIconSize(s.images, &image_w, nullptr);
      width = std::max<int>(text.cx + 12 + (image_w > 0 ? image_w + 3 : 0), s.fixed.cx);
    }
    out.push_back(RECT{x, top, x + width, top + height});
    x += width;
  }
  ReleaseDC(h, dc);
  return out;
}

// Draws from back to front: the parent's background, the frame of the page, then the tabs in index
// order over its edge.
void paint(HWND h) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  auto s = states.of(h);
  RECT c;
  GetClientRect(h, &c);
  HBRUSH back = parent_colours(h, dc, WM_CTLCOLORSTATIC);
  FillRect(dc, &c, back != nullptr ? back : GetSysColorBrush(COLOR_BTNFACE));
  auto rects = layout(h, *s);
  bool buttons = (style_of(h) & TCS_BUTTONS) != 0;
  if (!buttons) {
    RECT page = c;
    // With a tab height of 20 the page starts at 22, just where the row of tabs ends.
    const int band = tab_height(h, *s) + 2;
    if (at_bottom(h))
      page.bottom -= band;
    else
      page.top += band;
    DrawEdge(dc, &page, EDGE_RAISED, BF_RECT);
  }
  select_window_font(h, dc);
  SetBkMode(dc, TRANSPARENT);
  for (std::size_t i = 0; i < rects.size(); ++i) {
    RECT r = rects[i];
    bool selected = static_cast<int>(i) == s->selected;
    // The selected tab grows by 2 pixels on every side, so that it stands out and overlaps the
    // page's frame.
    if (selected && !buttons) InflateRect(&r, 2, 2);
    if ((style_of(h) & TCS_OWNERDRAWFIXED) != 0) {
      RECT item = r;
      InflateRect(&item, -2, -2);
      // The parent draws the whole inside of the tab, and identifies it by its index and the param
      // stored with it.
      send_draw_item(h, ODT_TAB, dc, item, static_cast<UINT>(i), ODA_DRAWENTIRE, selected ? ODS_SELECTED : 0,
                     static_cast<ULONG_PTR>(s->items[i].param));
      continue;
    }
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    RECT edge = r;
    // The side towards the page has no edge, so that the tab seems to run into it; button-style
    // tabs get all four.
    DrawEdge(dc, &edge, buttons && selected ? EDGE_SUNKEN : EDGE_RAISED,
             buttons ? BF_RECT : (at_bottom(h) ? BF_LEFT | BF_RIGHT | BF_BOTTOM : BF_LEFT | BF_TOP | BF_RIGHT));
    RECT text = r;
    text.left += 6;
    if (s->items[i].image >= 0 && s->images != nullptr) {
      int iw = 0, ih = 0;
      ImageList_GetIconSize(s->images, &iw, &ih);
      ImageList_Draw(s->images, s->items[i].image, dc, text.left, (r.top + r.bottom - ih) / 2, ILD_TRANSPARENT);
      text.left += iw + 3;
    }
    DrawTextA(dc, s->items[i].text.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
  EndPaint(h, &ps);
}

// The user's choice: the owner may refuse it (TCN_SELCHANGING returns TRUE).
void user_select(HWND h, int index) {
  // This pointer keeps the state alive even if the owner destroys the window during a
  // notification.
  auto s = states.of(h);
  if (index < 0 || index >= static_cast<int>(s->items.size()) || index == s->selected) return;
  NMHDR hdr;
  if (notify_parent(h, TCN_SELCHANGING, &hdr) != 0) return;
  s->selected = s->focus = index;
  InvalidateRect(h, nullptr, TRUE);
  notify_parent(h, TCN_SELCHANGE, &hdr);
}

// Only fields named in the mask are touched, so TCM_SETITEM can change a text and leave image and
// param alone. The text is copied; the caller's buffer is not needed afterwards.
void copy_item(tab_item& to, const TCITEMA& from) {
  if ((from.mask & TCIF_TEXT) != 0) to.text = from.pszText == nullptr ? "" : from.pszText;
  if ((from.mask & TCIF_IMAGE) != 0) to.image = from.iImage;
  if ((from.mask & TCIF_PARAM) != 0) to.param = from.lParam;
}

}  // namespace

LRESULT CALLBACK tab_proc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_NCDESTROY: states.drop(h); return 0;
    case WM_PAINT: paint(h); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN: {
      auto s = states.of(h);
      POINT p{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
      auto rects = layout(h, *s);
      for (std::size_t i = 0; i < rects.size(); ++i)
        if (PtInRect(&rects[i], p)) {
          if ((style_of(h) & TCS_FOCUSNEVER) == 0 && GetFocus() != h) SetFocus(h);
          // NM_CLICK follows even when the selection did not change or was refused.
          user_select(h, static_cast<int>(i));
          NMHDR hdr;
          notify_parent(h, NM_CLICK, &hdr);
          break;
        }
      return 0;
    }
    case WM_KEYDOWN: {
      auto s = states.of(h);
      // No bounds are needed here: stepping left from tab 0 gives -1, which user_select ignores,
      // as it does an index past the last tab.
      if (w == VK_LEFT)
        user_select(h, s->selected - 1);
      else if (w == VK_RIGHT)
        user_select(h, s->selected + 1);
      return 0;
    }
    // Without this a dialog would use the arrow keys to move the focus to another control.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case TCM_GETITEMCOUNT: return static_cast<LRESULT>(states.of(h)->items.size());
    case TCM_INSERTITEM: {
      auto s = states.of(h);
      if (l == 0) return -1;
      tab_item item;
      copy_item(item, *reinterpret_cast<const TCITEMA*>(l));
      int at = insert_clamped(s->items, static_cast<int>(w), item);
      // With nothing selected, the first tab becomes the selected one, without a notification.
      // Otherwise the index moves along with its tab: with tab 1 selected, an insertion at 0 makes
      // it 2.
      if (s->selected < 0)
        s->selected = 0;
      else if (s->selected >= at && s->items.size() > 1)
        ++s->selected;
      InvalidateRect(h, nullptr, TRUE);
      return at;
    }
    case TCM_SETITEM:
    case TCM_GETITEM: {
      auto s = states.of(h);
      int i = static_cast<int>(w);
      if (l == 0 || !in_range(s->items, i)) return FALSE;
      auto* item = reinterpret_cast<TCITEMA*>(l);
      if (msg == TCM_SETITEM) {
        copy_item(s->items[i], *item);
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
      }
      // The mask says what the caller wants back. The text goes into the caller's own buffer, cut
      // to cchTextMax.
      if ((item->mask & TCIF_TEXT) != 0) copy_text_out(s->items[i].text, item->pszText, item->cchTextMax);
      if ((item->mask & TCIF_IMAGE) != 0) item->iImage = s->items[i].image;
      if ((item->mask & TCIF_PARAM) != 0) item->lParam = s->items[i].param;
      return TRUE;
    }
    case TCM_DELETEITEM: {
      auto s = states.of(h);
      int i = static_cast<int>(w);
      if (!in_range(s->items, i)) return FALSE;
      s->items.erase(s->items.begin() + i);
      // Deleting the selected tab leaves none selected and does not pick a neighbour. Deleting one
      // before it shifts the index: 3 becomes 2 when tab 1 goes.
      if (s->selected == i)
        s->selected = -1;
      else if (s->selected > i)
        --s->selected;
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case TCM_DELETEALLITEMS: {
      auto s = states.of(h);
      s->items.clear();
      s->selected = s->focus = -1;
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case TCM_GETCURSEL: return states.of(h)->selected;
    // A change by the program: no notification and no veto, unlike TCM_SETCURFOCUS, which goes
    // through user_select. Returns the tab selected before, or -1 for an index outside the list.
    case TCM_SETCURSEL: {
      auto s = states.of(h);
      int i = static_cast<int>(static_cast<INT_PTR>(w));
      if (!in_range(s->items, i)) return -1;
      int old = s->selected;
      s->selected = s->focus = i;
      InvalidateRect(h, nullptr, TRUE);
      return old;
    }
    case TCM_GETCURFOCUS: return states.of(h)->focus;
    case TCM_SETCURFOCUS: user_select(h, static_cast<int>(w)); return 0;
    case TCM_GETITEMRECT: {
      auto s = states.of(h);
      auto rects = layout(h, *s);
      int i = static_cast<int>(w);
      if (l == 0 || !in_range(rects, i)) return FALSE;
      *reinterpret_cast<RECT*>(l) = rects[i];
      return TRUE;
    }
    case TCM_HITTEST: {
      auto s = states.of(h);
      auto* info = reinterpret_cast<TCHITTESTINFO*>(l);
      if (info == nullptr) return -1;
      auto rects = layout(h, *s);
      for (std::size_t i = 0; i < rects.size(); ++i)
        if (PtInRect(&rects[i], info->pt)) return static_cast<LRESULT>(i);
      return -1;
    }
    case TCM_ADJUSTRECT: {
      // TRUE: from a display rectangle to the window's; FALSE: the other way.
      auto* r = reinterpret_cast<RECT*>(l);
      if (r == nullptr) return 0;
      // The two directions undo each other. With tabs 20 high at the top the band is 22: the
      // window rectangle 0, 0, 200, 100 becomes the display rectangle 2, 24, 198, 98, and w != 0
      // turns that back.
      const int band = tab_height(h, *states.of(h)) + 2;
      if (w != 0) {
        InflateRect(r, 2, 2);
        if (at_bottom(h))
          r->bottom += band;
        else
          r->top -= band;
      } else {
        InflateRect(r, -2, -2);
        if (at_bottom(h))
          r->bottom -= band;
        else
          r->top += band;
      }
      return 0;
    }
    case TCM_SETIMAGELIST:
      // The list stays the caller's: the previous handle is returned and nothing here destroys it.
      return reinterpret_cast<LRESULT>(std::exchange(states.of(h)->images, reinterpret_cast<HIMAGELIST>(l)));
    case TCM_GETIMAGELIST: return reinterpret_cast<LRESULT>(states.of(h)->images);
    case TCM_SETITEMSIZE: {
      auto s = states.of(h);
      SIZE old = s->fixed;
      // Width in the low word, height in the high word; the old size is returned packed the same
      // way.
      s->fixed = SIZE{LOWORD(l), HIWORD(l)};
      InvalidateRect(h, nullptr, TRUE);
      return MAKELONG(WORD(old.cx), WORD(old.cy));
    }
    default: return DefWindowProcA(h, msg, w, l);
  }
}

}  // namespace ui_detail
