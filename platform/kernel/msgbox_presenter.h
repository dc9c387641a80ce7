// Who shows a message box as a window. The kernel services record every box
// and answer it; a real box needs the window library, which is not in every
// process (a codec or a decoder loads only the kernel services). So the
// window library, once loaded, hands its presenter in here; without one a
// box takes its default answer.
#pragma once

#include "platform/msgbox.h"

namespace platform_detail {

// Shows the box and returns the user's answer, with `shown` false when it
// could not be shown (no UI running, or nobody to answer it).
using message_box_presenter = int (*)(HWND owner, const char* text, const char* caption, UINT type, bool* shown);

void set_message_box_presenter(message_box_presenter presenter);

}  // namespace platform_detail
