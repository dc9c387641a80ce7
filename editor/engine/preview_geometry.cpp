/*
 * Pure rectangle and style arithmetic for a preview window: nothing here keeps state or calls the
 * window system. A step or command argument is first mapped to a size step or frame kind, which
 * then selects a rectangle or style. The overlay placement works separately, from the client area,
 * the driver's capabilities and the screen size.
 */
#include "engine/preview_geometry.h"

RECT pvw_size_rect(int step, const pvw_picture& p, SIZE screen) {
  switch (step) {
    case 0:
    case 2: return RECT{p.x, p.y, p.x + p.width, p.y + p.height};
    case 1: return RECT{p.x, p.y, p.x + p.width / 2, p.y + p.height / 2};
    default: return RECT{0, 0, screen.cx, screen.cy};
  }
}

int pvw_size_step_of_command(LPARAM argument) {
  // The range test comes before the cast, so a large argument cannot be narrowed into a valid
  // step; 2 gives step 1, while 0 or 4 gives 3.
  return argument >= 1 && argument <= 3 ? static_cast<int>(argument) - 1 : 3;
}

pvw_frame pvw_frame_of_click(int state) {
  switch (state) {
    case 0: return pvw_frame::saved;
    case 1: return pvw_frame::popup;
    default: return pvw_frame::thick;
  }
}

// The numbering differs from the click states: 2 means thick here, and 0 falls to the popup.
pvw_frame pvw_frame_of_command(LPARAM argument) {
  if (argument == 1) return pvw_frame::saved;
  if (argument == 2) return pvw_frame::thick;
  return pvw_frame::popup;
}

DWORD pvw_frame_style(pvw_frame frame, DWORD saved_style) {
  switch (frame) {
    case pvw_frame::saved: return saved_style;
    case pvw_frame::popup: return WS_POPUP;
    default: return WS_THICKFRAME;
  }
}

RECT pvw_frame_rect(pvw_frame frame, RECT r) {
  if (frame != pvw_frame::popup) return r;
  return RECT{r.left - 2, r.top - 2, r.right + 2, r.bottom + 2};
}

pvw_overlay_rects pvw_place_overlay(POINT p, RECT c, const DDCAPS& caps, int picture_width, int picture_height,
                                    SIZE screen) {
  // Factors are in thousandths, with 1000 as the floor so the overlay is never shrunk: at 1500, a
  // client width of 101 becomes 152, rounded up.
  const unsigned stretch = caps.dwMinOverlayStretch < 1000 ? 1000 : caps.dwMinOverlayStretch;
  pvw_overlay_rects r;
  RECT& d = r.dst;
  d.left = c.left + p.x;
  d.top = c.top + p.y;
  d.right = c.left + static_cast<LONG>((stretch * static_cast<unsigned>(c.right) + 999) / 1000) + p.x;
  d.bottom = p.y + static_cast<LONG>(stretch * static_cast<unsigned>(c.bottom) / 1000);
  if ((caps.dwCaps & DDCAPS_ALIGNSIZEDEST) && caps.dwAlignSizeDest != 0) {
    const LONG a = static_cast<LONG>(caps.dwAlignSizeDest);
    d.right = (d.right + a - 1) / a * a;
  }
  RECT& s = r.src;
  s = RECT{0, 0, picture_width, picture_height};
  // Cut at the screen's edges, right, left, bottom, top in turn, the
  // source in proportion to what is left of the destination.
  auto width = [&] { return d.right - d.left; };
  auto height = [&] { return d.bottom - d.top; };
  if (d.right > screen.cx && width() > 0) {
    // The source edge must be computed before the destination edge moves, because width() reads
    // the current rectangle. With left 600, right 1240, screen 1000 and picture width 640, s.right
    // is 400.
    s.right = (screen.cx - d.left) * picture_width / width();
    d.right = screen.cx;
  }
  if (d.left < 0 && width() > 0) {
    s.left = -(d.left * picture_width / width());
    d.left = 0;
  }
  if (d.bottom > screen.cy && height() > 0) {
    s.bottom = (screen.cy - d.top) * picture_height / height();
    d.bottom = screen.cy;
  }
  if (d.top < 0 && height() > 0) {
    s.top = -(picture_height * d.top / height());
    d.top = 0;
  }
  if ((caps.dwCaps & DDCAPS_ALIGNSIZESRC) && caps.dwAlignSizeSrc != 0)
    s.right -= s.right % static_cast<LONG>(caps.dwAlignSizeSrc);
  return r;
}
