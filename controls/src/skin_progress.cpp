/*
 * Draws a progress bar in a chosen colour with raised edges. A new colour recomputes the stored
 * shades at once, and painting combines them with the range and position the control reports at
 * that moment. Painting fills the whole client area first, which is why the separate erase step
 * does nothing.
 */
#include "controls/skin_progress.h"

#include "controls/memdc.h"
#include "controls/skin_colour.h"

BEGIN_MESSAGE_MAP(Cskinprogress, CProgressCtrl)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

Cskinprogress::Cskinprogress() : bar_colour_(GetSysColor(COLOR_HIGHLIGHT)) { make_shades(); }

void Cskinprogress::make_shades() {
  // The bar keeps a channel that would pass 255 (or 0) instead of clamping it.
  const COLORREF c = bar_colour_;
  // Each step starts from the previous one: a channel of 100 gives 151 and then 202, while 180
  // gives 231 and stays there.
  const COLORREF l1 = colour_lighten_keep(c, 51), l2 = colour_lighten_keep(l1, 51);
  const COLORREF d1 = colour_darken_keep(c, 51), d2 = colour_darken_keep(d1, 51);
  const COLORREF s = GetSysColor(COLOR_BTNSHADOW);
  shades_ = {l1, l2, c, d1, d2, colour_midpoint(s, GetSysColor(COLOR_3DDKSHADOW)), s};
  light3_ = colour_lighten_keep(l2, 51);
}

void Cskinprogress::set_bar_colour(COLORREF colour) {
  bar_colour_ = colour;
  make_shades();
  // The colour may be set before the window exists; the next paint then picks it up.
  if (::IsWindow(m_hWnd)) RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void Cskinprogress::OnPaint() {
  CPaintDC paint(this);
  RECT r;
  GetClientRect(&r);
  {
    Cmemdc dc(&paint, r);
    dc.FillSolidRect(&r, GetSysColor(COLOR_BTNFACE));
    int range[2] = {0, 0};
    SendMessage(PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(range));
    const int pos = GetPos();
    // An empty range shows no bar.
    if (range[1] != range[0]) {
      RECT bar = r;
      // Position 50 in a range of 0 to 100 fills 100 of 200 pixels; fractions are cut off.
      bar.right = r.left + int(double(pos - range[0]) * (r.right - r.left) / double(range[1] - range[0]));
      if (bar.right > bar.left) {
        dc.FillSolidRect(&bar, light3_);
        skin_draw_raised(dc, bar, shades_, false);
      }
    }
  }
}

BOOL Cskinprogress::OnEraseBkgnd(CDC*) { return TRUE; }
