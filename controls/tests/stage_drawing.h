// What the tests of the controls' drawing stages draw on and with: a memory
// DC with a bitmap of its own, and a slider whose custom-draw stages a test
// calls on such a DC.
#pragma once

#include "controls/skin_slider.h"

#include "platform/wingdi.h"

class Cmemorysurface {
public:
  Cmemorysurface(int w, int h, COLORREF fill);
  ~Cmemorysurface();
  Cmemorysurface(const Cmemorysurface&) = delete;
  Cmemorysurface& operator=(const Cmemorysurface&) = delete;
  HDC dc() const { return dc_; }
  COLORREF at(int x, int y) const { return GetPixel(dc_, x, y); }

private:
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
};

class Cprobeslider : public Cskinslider {
public:
  // The item stage of `part` (TBCD_CHANNEL, TBCD_THUMB) for the rectangle
  // rc, drawn on dc; the stage's result.
  LRESULT stage(HDC dc, DWORD_PTR part, RECT rc);
};
