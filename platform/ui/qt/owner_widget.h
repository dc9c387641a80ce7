// The widget of a window's top-level window, for the dialogs Qt shows on
// the layer's behalf (the common dialogs): made with it as their parent,
// they are owned by the window, above it and centred on it, as Win32's
// are by their owner.
#pragma once

#include "platform/winuser.h"

class QWidget;

namespace ui_detail {

// On the UI thread: the widget of the top-level window holding `hwnd` (a
// top-level window or a child of one), or null when it has none shown.
QWidget* owner_widget(HWND hwnd);

}  // namespace ui_detail
