// Real message boxes over the window layer, used by MessageBoxA once the
// UI is running on a display: a modal box with the caption, the text and
// the buttons of its type. `shown` tells whether a box could be shown.
#pragma once

#include "platform/msgbox.h"
#include "platform/wingdi.h"

namespace ui_detail {

int show_message_box(HWND owner, const char* text, const char* caption, UINT type, bool* shown);
// The picture a box of `type` shows (its MB_ICON* flags), 0 for none.
UINT box_icon_id(UINT type);

}  // namespace ui_detail
