/*
 * Sets the surface up in the constructor and releases it in the destructor, so the DC is valid
 * just as long as the object.
 */
#include "memory_surface.h"

#include "platform/winuser.h"

Cmemorysurface::Cmemorysurface(int w, int h, COLORREF fill) {
  dc_ = CreateCompatibleDC(nullptr);
  HDC screen = GetDC(nullptr);
  bitmap_ = CreateCompatibleBitmap(screen, w, h);
  ReleaseDC(nullptr, screen);
  old_ = SelectObject(dc_, reinterpret_cast<HGDIOBJ>(bitmap_));
  RECT r{0, 0, w, h};
  HBRUSH b = CreateSolidBrush(fill);
  FillRect(dc_, &r, b);
  DeleteObject(reinterpret_cast<HGDIOBJ>(b));
}

Cmemorysurface::~Cmemorysurface() {
  // A bitmap cannot be deleted while selected.
  SelectObject(dc_, old_);
  DeleteObject(reinterpret_cast<HGDIOBJ>(bitmap_));
  DeleteDC(dc_);
}
