/*
 * Gives a memory DC its own bitmap for the object's lifetime, and calls the slider's custom-draw
 * handler with a hand-filled item notification, so that it draws on that DC.
 */
#include "stage_drawing.h"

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
  // A bitmap still selected into a DC cannot be deleted, so the old one goes back first.
  SelectObject(dc_, old_);
  DeleteObject(reinterpret_cast<HGDIOBJ>(bitmap_));
  DeleteDC(dc_);
}

LRESULT Cprobeslider::stage(HDC dc, DWORD_PTR part, RECT rc) {
  NMCUSTOMDRAW cd{};
  cd.hdr.hwndFrom = m_hWnd;
  cd.hdr.code = NM_CUSTOMDRAW;
  cd.dwDrawStage = CDDS_ITEMPREPAINT;
  cd.dwItemSpec = part;
  cd.hdc = dc;
  cd.rc = rc;
  LRESULT result = 0;
  on_custom_draw(&cd.hdr, &result);
  return result;
}
