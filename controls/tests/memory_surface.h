// A memory DC with a bitmap of its own, filled with one colour, for the
// tests that draw a control's stages on it and read the pixels back.
#pragma once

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
