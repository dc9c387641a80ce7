/*
 * Collects drawing in an off-screen bitmap, using the target's own coordinates, and copies it to
 * the target on destruction, so the target must outlive this object.
 */
#include "controls/memdc.h"

Cmemdc::Cmemdc(CDC* target, const RECT& area) : target_(target), area_(area) {
  CreateCompatibleDC(target);
  bitmap_.CreateCompatibleBitmap(target, area.right - area.left, area.bottom - area.top);
  old_bitmap_ = ::SelectObject(m_hDC, bitmap_.m_hObject);
  SetViewportOrg(-area.left, -area.top);
}

Cmemdc::~Cmemdc() {
  SetViewportOrg(0, 0);
  target_->BitBlt(area_.left, area_.top, area_.right - area_.left, area_.bottom - area_.top, this, 0, 0, SRCCOPY);
  ::SelectObject(m_hDC, old_bitmap_);
  bitmap_.DeleteObject();
  DeleteDC();
}
