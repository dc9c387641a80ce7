/*
 * Keeps a copy of the latest levels and repaints the whole strip from it whenever Windows asks.
 * New levels only invalidate the window; the paint handler then draws background, grid, bars and
 * outlines, in that order, through a memory DC.
 */
#include "level_strip_view.h"

#include "controls/memdc.h"
#include "controls/skin_colour.h"

#include <algorithm>
#include <vector>

BEGIN_MESSAGE_MAP(Clevelstripview, CStatic)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

namespace {
constexpr COLORREF BACKGROUND = RGB(32, 192, 255);
constexpr COLORREF GRID = RGB(0, 32, 0);
constexpr COLORREF LEVELS = RGB(212, 212, 16);
constexpr int GRID_ROWS = 6;
constexpr int GRID_COLUMN_STEP = 10;

void line(CDC* dc, int x1, int y1, int x2, int y2) {
  dc->MoveTo(x1, y1);
  dc->LineTo(x2, y2);
}
}  // namespace

void Clevelstripview::show_levels(const levels& l) {
  levels_ = l;
  // Levels may arrive before the window exists; they are then kept for its first paint.
  if (::IsWindow(m_hWnd)) Invalidate(FALSE);
}

SIZE Clevelstripview::drawing_size() const {
  RECT c;
  GetClientRect(&c);
  return SIZE{c.right, c.bottom + 1};
}

// The bands cover the whole client area, so erasing first would only add flicker.
BOOL Clevelstripview::OnEraseBkgnd(CDC*) { return TRUE; }

void Clevelstripview::OnPaint() {
  CPaintDC dc(this);
  RECT c;
  GetClientRect(&c);
  Cmemdc memory(&dc, c);
  const SIZE s = drawing_size();
  draw(&memory, s.cx, s.cy);
}

void Clevelstripview::draw(CDC* dc, int width, int height) const {
  const int half = height / 2;
  // Bands four rows high, darkest in the middle of the strip.
  int top = 0;
  for (int y = 0; y < height; ++y) {
    if (!((y > 0 && y % 4 == 0) || y == height - 1)) continue;
    // The value peaks at 255 on the middle line and falls by 2 a row: at height 61, y = 4 gives
    // 255 - 60 + 8 = 203.
    const int v = std::clamp(y <= half ? 255 - 2 * half + 2 * y : 255 + 2 * half - 2 * y, 0, 255);
    RECT band{0, top, width, y};
    dc->FillSolidRect(&band, colour_darken_keep(BACKGROUND, BYTE(v * 3 / 4)));
    top = y;
  }

  CPen grid(PS_SOLID, 1, GRID), bars(PS_SOLID, 1, LEVELS);
  CPen white(PS_SOLID, 1, RGB(255, 255, 255)), black(PS_SOLID, 1, RGB(0, 0, 0));
  CPen* old = dc->SelectObject(&grid);
  const int step = height / GRID_ROWS;
  for (int k = 0; k < GRID_ROWS; ++k) {
    // The middle line uses half because the rounded step can miss it: at height 65, 3 * 10 is 30
    // but half is 32.
    const int y = k == 3 ? half : k * step;
    line(dc, 1, y, width - 2, y);
  }
  line(dc, 1, height - 2, width - 2, height - 2);
  for (int k = 0; k < width / GRID_COLUMN_STEP; ++k)
    line(dc, GRID_COLUMN_STEP * k, 1, GRID_COLUMN_STEP * k, height - 1);
  line(dc, width - 2, 1, width - 2, height - 1);

  const int columns = std::min({levels_.columns, width, MAX_COLUMNS});
  if (columns > 0) {
    // Level 128 spans about half the strip: at height 61 it is 29.6 rows, so a bar from row 30
    // reaches row 0.
    const double scale = (height - 2) / 255.0;
    auto up = [&](int x) { return int(half - levels_.left[std::size_t(x)] * scale); };
    auto down = [&](int x) { return int(half + levels_.right[std::size_t(x)] * scale); };
    dc->SelectObject(&bars);
    dc->MoveTo(0, up(0));
    for (int x = 0; x < columns; ++x) line(dc, x, up(x), x, down(x));
    dc->SelectObject(&white);
    std::vector<POINT> outline;
    // One row beyond the bar's end, so the outline does not cover the bar.
    for (int x = 0; x < columns; ++x) outline.push_back(POINT{x, up(x) - 1});
    dc->Polyline(outline.data(), int(outline.size()));
    dc->SelectObject(&black);
    outline.clear();
    for (int x = 0; x < columns; ++x) outline.push_back(POINT{x, down(x) + 1});
    dc->Polyline(outline.data(), int(outline.size()));
  }
  // The local pens must not be selected in the DC when they are destroyed.
  dc->SelectObject(old);
}
