/*
 * Draws a raised, bevelled panel edge from one-pixel lines in shades taken from one base colour.
 * raised_shades_of works out the shades, and skin_draw_raised paints with them through polyline
 * and single pixels. The optional fill comes first, since it would cover the edge.
 */
#include "controls/raised_panel.h"

#include "controls/skin_colour.h"

#include <initializer_list>

namespace {

// Lines include their start point and exclude their end point.
void polyline(HDC dc, COLORREF colour, std::initializer_list<POINT> points) {
  // The first point is read without a check, so the list must hold at least one; a single point
  // draws nothing.
  HPEN pen = CreatePen(PS_SOLID, 1, colour);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(pen));
  auto p = points.begin();
  MoveToEx(dc, p->x, p->y, nullptr);
  for (++p; p != points.end(); ++p) LineTo(dc, p->x, p->y);
  // A pen still selected into a device context must not be deleted, so the old one goes back
  // first.
  SelectObject(dc, old);
  DeleteObject(reinterpret_cast<HGDIOBJ>(pen));
}

}  // namespace

raised_shades raised_shades_of(COLORREF base, BYTE step) {
  // The last two shades come from the system colours and ignore base and step. The values are
  // positional and must follow the member order of raised_shades.
  const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
  return {colour_lighten(base, step),
          colour_lighten(colour_lighten(base, step), step),
          base,
          colour_darken(base, step),
          colour_darken(colour_darken(base, step), step),
          colour_midpoint(shadow, GetSysColor(COLOR_3DDKSHADOW)),
          shadow};
}

void skin_draw_raised(HDC dc, const RECT& rect, const raised_shades& s, bool fill) {
  const int x = rect.left, y = rect.top, r = rect.right, b = rect.bottom;
  if (x == r) return;
  // LineTo combines the pen with the screen by the current mix mode, so copy mode is set here and
  // the caller's mode restored at the end.
  const int old_rop = SetROP2(dc, R2_COPYPEN);
  if (fill) {
    HBRUSH brush = CreateSolidBrush(s.light2);
    FillRect(dc, &rect, brush);
    DeleteObject(reinterpret_cast<HGDIOBJ>(brush));
  }
  // With x 0, r 20 and b 10 this colours pixels 2 to 17 of row 6.
  polyline(dc, s.light1, {{x + 2, b - 4}, {r - 2, b - 4}});
  polyline(dc, s.light1, {{x + 2, y + 2}, {r - 2, y + 2}});
  SetPixel(dc, x + 1, b - 3, s.light1);
  SetPixel(dc, x + 1, y + 1, s.light1);
  polyline(dc, s.light2, {{x + 2, b - 5}, {r - 3, b - 5}, {r - 3, y + 3}, {x + 1, y + 3}});
  SetPixel(dc, x + 1, b - 4, s.light2);
  SetPixel(dc, x + 1, y + 2, s.light2);
  polyline(dc, s.base, {{x, b - 1}, {x, y}, {x + 2, y}});
  SetPixel(dc, x + 1, b - 2, s.base);
  polyline(dc, s.base, {{x + 2, b - 3}, {r - 2, b - 3}});
  polyline(dc, s.base, {{x + 2, y + 1}, {r - 1, y + 1}});
  // The open end at y + 1 leaves that corner pixel in the base shade drawn just before.
  polyline(dc, s.dark1, {{x + 2, b - 2}, {r - 2, b - 2}, {r - 2, y + 1}});
  SetPixel(dc, x + 1, b - 1, s.dark1);
  polyline(dc, s.dark1, {{x + 2, y}, {r, y}});
  polyline(dc, s.dark2, {{x + 2, b - 1}, {r - 1, b - 1}, {r - 1, y}});
  // This column and the next lie at r and r + 1, outside the rectangle, whose right edge is
  // exclusive.
  polyline(dc, s.midpoint, {{r, y}, {r, b}});
  polyline(dc, s.shadow, {{r + 1, y}, {r + 1, b}});
  SetROP2(dc, old_rop);
}
