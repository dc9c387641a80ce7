// The hot-key registry's side of window destruction.
#pragma once

#include "platform/winuser.h"

namespace ui_detail {

// A destroyed window's hot keys go with it (and their grabs on the X server).
void drop_hot_keys_of(HWND hwnd);

}  // namespace ui_detail
