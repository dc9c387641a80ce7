// The window regions SetWindowRgn gives, which the desktop side shapes the
// windows' widgets by.
#pragma once

#include "platform/winuser.h"

class QRegion;

namespace ui_detail {

// The window region SetWindowRgn gave, if any (window coordinates).
bool window_shape(HWND hwnd, QRegion* shape);

}  // namespace ui_detail
