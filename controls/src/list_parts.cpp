/*
 * Paints a list's column header and scroll bars from bitmap pictures and lets the bars drive the
 * list. Painting goes through an off-screen DC, so overlapping pieces appear at once. The bars
 * send scroll messages to the list and then call update_thumb, which places the thumb and redraws.
 * A press sets flags that the timer and mouse-move handlers read, and button-up clears them.
 */
#include "controls/list_parts.h"

#include "controls/memdc.h"
#include "controls/resources.h"

#include <algorithm>
#include <map>
#include <string>

namespace {

// The list parts' pictures, loaded once per process.
const Cskinbitmap& picture(UINT id) {
  // A map keeps its elements in place, so references returned earlier stay valid as more are
  // added. An id whose load fails stays in the map as an empty picture and is not tried again;
  // draw_part then draws nothing.
  static std::map<UINT, Cskinbitmap> pictures;
  auto [it, added] = pictures.try_emplace(id);
  if (added) {
    skin_register_pictures();
    it->second.load_resource_picture(id, RT_BITMAP, nullptr, 0x0C0C01);
  }
  return it->second;
}

// This copy's own picture for the part that zarvcutter draws from `id`.
constexpr UINT own_picture(UINT id) {
  if constexpr (SKIN_BUILD_IS_VIEWER) return id + SKIN_VIEWER_LIST_PICTURES;
  if constexpr (SKIN_BUILD_IS_AUDIOFX) return id + SKIN_AUDIOFX_LIST_PICTURES;
  return id;
}

void copy(CDC* dc, UINT id, int x, int y, int sx, int sy, int w, int h) {
  RECT src{sx, sy, sx + w, sy + h};
  picture(own_picture(id)).draw_part(dc, x, y, &src);
}

// A header strip: the 16 rows the header's look is drawn from, then, for
// the rows of the work area below them, the picture's lower rows (the
// pictures are 23 rows high), so that no unpainted row shows under a
// header taller than 16 pixels.
void copy_header_strip(CDC* dc, UINT id, int x, int y, int w, int area_bottom) {
  copy(dc, id, x, y, 0, 0, w, 16);
  const int below = std::min(area_bottom - (y + 16), 23 - 16);
  if (below > 0) copy(dc, id, x, y + 16, 0, 16, w, below);
}

int header_bitmap_set([[maybe_unused]] const Cskinheader& header) {
#if ZARV_SKIN_BUILD == ZARV_SKIN_CUTTER
  return header.bitmap_set;
#else
  return 1;
#endif
}

constexpr COLORREF HEADER_TEXT_COLOUR = SKIN_BUILD_IS_CUTTER ? 0xF50505 : 0xFF0000;

bool inside(const RECT& r, POINT p) { return PtInRect(&r, p) != FALSE; }

}  // namespace

int list_vertical_position(const CListCtrl& list) { return list.GetTopIndex(); }
// At least 1, because the vertical bar divides by it; 60 rows with 20 on a page give 40.
int list_vertical_limit(const CListCtrl& list) { return std::max(1, list.GetItemCount() - list.GetCountPerPage()); }

// ---- header ------------------------------------------------------------------

BEGIN_MESSAGE_MAP(Cskinheader, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

void Cskinheader::OnPaint() {
  CPaintDC paint(this);
  RECT area;
  GetClientRect(&area);
  area.bottom += 3;
  Cmemdc dc(&paint, area);
  const int bitmap_set = header_bitmap_set(*this);
  const UINT background = bitmap_set == 0 ? IDB_SKIN_HEADER_EDGE : IDB_SKIN_HEADER_MIDDLE;
  const UINT first_edge = bitmap_set == 0 ? IDB_SKIN_HEADER_MIDDLE : IDB_SKIN_HEADER_EDGE;
  const UINT middle = background, right_edge = first_edge;
  const int bottom = area.bottom;
  for (int x = 0; x < area.right; ++x) copy_header_strip(&dc, background, x + 2, 0, 1, bottom);
  const int count = int(SendMessage(HDM_GETITEMCOUNT));
  for (int i = 0; i < count; ++i) {
    char text[256] = {};
    HDITEMA item;
    item.mask = HDI_TEXT | HDI_FORMAT;
    item.pszText = text;
    item.cchTextMax = 255;
    SendMessage(HDM_GETITEM, WPARAM(i), reinterpret_cast<LPARAM>(&item));
    RECT r{};
    SendMessage(HDM_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&r));
    // Later items start one pixel early, over the last column of the previous right edge. An item
    // from 100 to 180 gets its left edge at 99 and 100, the middle from 101 to 177 and the right
    // edge at 178 and 179.
    if (i == 0) {
      copy_header_strip(&dc, first_edge, r.left, r.top, 2, bottom);
    } else {
      copy_header_strip(&dc, right_edge, r.left - 1, r.top, 2, bottom);
      copy_header_strip(&dc, middle, r.left + 1, r.top, 1, bottom);
    }
    for (int x = 0; x <= r.right - r.left - 5; ++x) copy_header_strip(&dc, middle, r.left + 2 + x, 0, 1, bottom);
    copy_header_strip(&dc, right_edge, r.right - 2, 0, 2, bottom);

    CFont font;
    font.CreateFont(12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "宋体");
    HGDIOBJ old = SelectObject(dc, font.m_hObject);
    dc.SetBkMode(TRANSPARENT);
    const UINT format = DT_CENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;
    RECT t = r;
    OffsetRect(&t, -1, 2);
    dc.SetTextColor(0xFFFFFF);
    dc.DrawText(text, -1, &t, format);
    // The offsets add up: the white copy lies at (-1, 2) and the coloured one at (0, 3) from the
    // item's rectangle, which gives the text a light edge.
    OffsetRect(&t, 1, 1);
    dc.SetTextColor(HEADER_TEXT_COLOUR);
    dc.DrawText(text, -1, &t, format);
    SelectObject(dc, old);
  }
}

// ---- both bars ------------------------------------------------------------------

BEGIN_MESSAGE_MAP(Cskinscrollbar, CStatic)
ON_WM_LBUTTONDOWN()
ON_WM_TIMER()
ON_WM_PAINT()
END_MESSAGE_MAP()

void Cskinscrollbar::OnPaint() {
  // draw uses a client DC rather than BeginPaint, so the window must be validated here or Windows
  // would keep sending WM_PAINT.
  ValidateRect(nullptr);
  draw();
}

// Capture brings the button-up here even when the pointer has left the bar. An arrow does not
// scroll on the press itself: stepping begins after the 250 ms delay and repeats every 50 ms, and
// a release on the arrow adds one step.
void Cskinscrollbar::OnLButtonDown(UINT, CPoint point) {
  SetCapture();
  const POINT p{point.x, point.y};
  if (inside(thumb_area(), p)) thumb_pressed = 1;
  const bool first = inside(first_arrow_area(), p), second = inside(second_arrow_area(), p);
  if (first) first_arrow = 1;
  if (second) second_arrow = 1;
  if (first || second) SetTimer(TIMER_FIRST_DELAY, 250);
  Default();
}

void Cskinscrollbar::OnTimer(UINT_PTR id) {
  if (id == TIMER_FIRST_DELAY && (first_arrow || second_arrow)) {
    KillTimer(TIMER_FIRST_DELAY);
    SetTimer(TIMER_REPEAT, 50);
  } else if (id == TIMER_REPEAT) {
    if (first_arrow) line_first();
    if (second_arrow) line_second();
  }
  Default();
}

// ---- horizontal bar ---------------------------------------------------------------

BEGIN_MESSAGE_MAP(Cskinhscroll, Cskinscrollbar)
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

int Cskinhscroll::width() const {
  RECT r;
  GetClientRect(&r);
  return r.right;
}

RECT Cskinhscroll::first_arrow_area() const { return RECT{0, 0, 26, 20}; }
RECT Cskinhscroll::second_arrow_area() const { return RECT{width() - 26, 0, width(), 20}; }
RECT Cskinhscroll::thumb_area() const { return RECT{thumb_pos, 0, thumb_pos + 26, 20}; }

// Keeps the thumb between the arrows. In a bar 200 wide, positions above 148 become 149. The lower
// limit is tested last, so it wins when the bar is too narrow for both.
void Cskinhscroll::clamp() {
  const int W = width();
  if (W - 26 < thumb_pos + 26) thumb_pos = W - 51;
  if (thumb_pos < 25) thumb_pos = 25;
}

void Cskinhscroll::draw() {
  CClientDC client(this);
  RECT r;
  GetClientRect(&r);
  // Declared after the client DC, so it is destroyed first and copies its picture while that DC
  // still exists.
  Cmemdc dc(&client, r);
  dc.FillSolidRect(&r, 0x76554C);
  copy(&dc, IDB_SKIN_SCROLL_LEFT, 0, 0, 0, 0, 26, 12);
  for (int x = 26; x < r.right; ++x) copy(&dc, IDB_SKIN_SCROLL_HTRACK, x, 0, 0, 0, 1, 12);
  copy(&dc, IDB_SKIN_SCROLL_RIGHT, r.right - 26, 0, 0, 0, 26, 12);
  copy(&dc, IDB_SKIN_SCROLL_HTHUMB, thumb_pos, 0, 0, 0, 26, 12);
}

// The list keeps no horizontal scroll state the layer reports: the thumb stays at its start.
void Cskinhscroll::update_thumb() {
  scale = double(width() - 75);
  thumb_pos = 25;
  clamp();
  draw();
}

void Cskinhscroll::line_left() {
  if (list != nullptr) list->SendMessage(WM_HSCROLL, SB_LINELEFT, 0);
  update_thumb();
}

void Cskinhscroll::line_right() {
  if (list != nullptr) list->SendMessage(WM_HSCROLL, SB_LINERIGHT, 0);
  update_thumb();
}

void Cskinhscroll::OnLButtonUp(UINT, CPoint point) {
  update_thumb();
  KillTimer(TIMER_REPEAT);
  ReleaseCapture();
  const POINT p{point.x, point.y};
  bool scrolled = false;
  if (inside(first_arrow_area(), p)) {
    line_left();
    scrolled = true;
  } else if (inside(second_arrow_area(), p)) {
    line_right();
    scrolled = true;
  }
  if (!scrolled && !inside(thumb_area(), p) && list != nullptr) {
    // update_thumb has already put the thumb back to 25, so a release at x 100 compares with that
    // start position and sends SB_PAGERIGHT.
    list->SendMessage(WM_HSCROLL, thumb_pos < p.x ? SB_PAGERIGHT : SB_PAGELEFT, 0);
    update_thumb();
  }
  first_arrow = second_arrow = dragging = thumb_pressed = 0;
  if (list != nullptr) list->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  Default();
}

void Cskinhscroll::OnMouseMove(UINT, CPoint point) {
  if (thumb_pressed) dragging = 1;
  if (dragging && list != nullptr) {
    thumb_pos = point.x - 13;
    clamp();
    draw();
    list->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  }
  Default();
}

// ---- vertical bar ---------------------------------------------------------------

BEGIN_MESSAGE_MAP(Cskinvscroll, Cskinscrollbar)
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

int Cskinvscroll::height() const {
  RECT r;
  GetClientRect(&r);
  return r.bottom;
}

RECT Cskinvscroll::first_arrow_area() const { return RECT{0, 11, 12, 37}; }
RECT Cskinvscroll::second_arrow_area() const { return RECT{0, height() - 37, 12, height() - 11}; }
RECT Cskinvscroll::thumb_area() const { return RECT{0, thumb_pos, 12, thumb_pos + 26}; }

// In a bar 200 high the thumb runs from 36 to 138, a span of 102, which is the height - 98 that
// the scale uses.
void Cskinvscroll::clamp() {
  const int H = height();
  if (H - 37 < thumb_pos + 26) thumb_pos = H - 62;
  if (thumb_pos < 36) thumb_pos = 36;
}

void Cskinvscroll::draw() {
  CClientDC client(this);
  RECT r;
  GetClientRect(&r);
  Cmemdc dc(&client, r);
  dc.FillSolidRect(&r, 0x6B524A);
  copy(&dc, IDB_SKIN_SCROLL_TOP_CAP, 0, 0, 0, 0, 12, 16);
  copy(&dc, IDB_SKIN_SCROLL_UP, 0, 16, 0, 0, 12, 26);
  // The track starts at 37 and covers the last rows of the up arrow's picture; the down arrow,
  // bottom cap and thumb are drawn later so that they lie on top.
  for (int y = 37; y < r.bottom; ++y) copy(&dc, IDB_SKIN_SCROLL_VTRACK, 0, y, 0, 0, 12, 1);
  copy(&dc, IDB_SKIN_SCROLL_DOWN, 0, r.bottom - 37, 0, 0, 12, 26);
  copy(&dc, IDB_SKIN_SCROLL_BOTTOM_CAP, 1, r.bottom - 11, 0, 0, 11, 11);
  copy(&dc, IDB_SKIN_SCROLL_VTHUMB, 0, thumb_pos, 0, 0, 12, 26);
}

void Cskinvscroll::update_thumb() {
  if (list != nullptr) {
    // Maps the list's top row to pixels. At height 178 with a limit of 40 the scale is 2, so top
    // row 10 puts the thumb at 56.
    scale = double(height() - 98) / list_vertical_limit(*list);
    thumb_pos = int(scale * list_vertical_position(*list)) + 36;
  }
  clamp();
  draw();
}

void Cskinvscroll::line_up() {
  if (list != nullptr) list->SendMessage(WM_VSCROLL, SB_LINEUP, 0);
  update_thumb();
}

void Cskinvscroll::line_down() {
  if (list != nullptr) list->SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
  update_thumb();
}

void Cskinvscroll::OnLButtonUp(UINT, CPoint point) {
  update_thumb();
  KillTimer(TIMER_REPEAT);
  ReleaseCapture();
  const POINT p{point.x, point.y};
  bool scrolled = false;
  // A step needs both the press and the release on the same arrow.
  if (inside(first_arrow_area(), p) && first_arrow) {
    line_up();
    scrolled = true;
  } else if (inside(second_arrow_area(), p) && second_arrow) {
    line_down();
    scrolled = true;
  }
  if (!scrolled && !inside(thumb_area(), p) && list != nullptr) {
    list->SendMessage(WM_VSCROLL, thumb_pos < p.y ? SB_PAGEDOWN : SB_PAGEUP, 0);
    update_thumb();
  }
  first_arrow = second_arrow = dragging = thumb_pressed = 0;
  Default();
}

void Cskinvscroll::OnMouseMove(UINT, CPoint point) {
  if (thumb_pressed && list != nullptr) {
    thumb_pos = point.y - 13;
    scale = double(height() - 98) / list_vertical_limit(*list);
    // The reverse of update_thumb's mapping, less the current top row, since LVM_SCROLL moves by a
    // distance in pixels; a row counts as 13. At scale 2, a thumb at 56 means row 10, so from top
    // row 4 the list moves 6 rows, or 78 pixels.
    const int rows = int((thumb_pos - 36) / scale) - list_vertical_position(*list);
    list->SendMessage(LVM_SCROLL, 0, rows * 13);
    clamp();
    draw();
    list->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  }
  Default();
}
