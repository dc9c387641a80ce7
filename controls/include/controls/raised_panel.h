// The bevelled bar shared by the label, the progress bar and the tab
// control's background: a light top, a dark bottom and a shadowed right
// edge, drawn in five shades of one colour and two system shadows.
#pragma once

#include "platform/wingdi.h"

struct raised_shades {
  COLORREF light1, light2, base, dark1, dark2;
  COLORREF midpoint;  // halfway between COLOR_BTNSHADOW and COLOR_3DDKSHADOW
  COLORREF shadow;    // COLOR_BTNSHADOW
};

// base lightened and darkened by one and two steps (clamping at 0 and 255).
raised_shades raised_shades_of(COLORREF base, BYTE step);

// The bar over r (right and bottom exclusive; the shadow columns fall on
// r.right and r.right + 1). With `fill` the bar is first filled with
// light2. Nothing when r has no width.
void skin_draw_raised(HDC dc, const RECT& r, const raised_shades& s, bool fill);
