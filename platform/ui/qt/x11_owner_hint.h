// The owner hint of a window already shown on an X11 screen (qt_bridge.cpp's).
#pragma once

class QWindow;

namespace ui_detail {

// Writes the owner of a window that is already shown as its X11 owner hint
// (WM_TRANSIENT_FOR; Qt writes it only when it shows a window), or removes
// the hint for no owner; elsewhere, and for a hidden window, nothing.
void x11_update_owner_hint(QWindow* window, QWindow* owner);

}  // namespace ui_detail
