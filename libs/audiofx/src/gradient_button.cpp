/*
 * Keeps two ready-made faces for a button and picks one at drawing time from the mouse and pressed
 * state. build_faces takes the window's size at that moment, so it needs the window to exist and
 * must run again after a resize.
 */
#include "gradient_button.h"

#include "engine.h"
#include "random.h"

void Cgradientbutton::build_faces(const face_style& style) {
  RECT r;
  GetWindowRect(&r);
  const face_colours system{GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNHIGHLIGHT)};
  // The noise comes from the library's generator, which the engine shares.
  audiofx::with_engine([&](audiofx::engine_state&) {
    build_gradient_faces(normal_, lighter_, r.right - r.left, r.bottom - r.top, style, system, audiofx::fx_rand);
  });
  Invalidate(TRUE);
}

void Cgradientbutton::DrawItem(LPDRAWITEMSTRUCT item) {
  // Recorded before the base class draws, because draw_background gets no item state of its own.
  pressed_now_ = (item->itemState & ODS_SELECTED) != 0;
  Cskinbutton::DrawItem(item);
}

int Cgradientbutton::draw_background(CDC* dc, RECT*) {
  if (!hot())
    normal_.draw(*dc, 0, 0);
  else if (pressed_now_)
    lighter_.draw(*dc, 1, 1);
  else
    lighter_.draw(*dc, 0, 0);
  return 1;
}

int Cgradientbutton::draw_border(CDC* dc, RECT* rect) {
  Cskinbutton::draw_border(dc, rect);
  return 0;
}
