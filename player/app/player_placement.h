// Where the player's main window sits each time it is shown or hidden: its
// bottom edge a fixed distance above the screen's bottom, clear of the task
// bar and of the file manager below it.
#pragma once

#include "platform/winuser.h"

// The gap between the window's bottom edge and the screen's bottom.
inline constexpr int PLAYER_BOTTOM_GAP = 118;

// The top-left corner for a window now at `window` on a screen `screen`
// large. The window keeps its left edge, so hiding it to the notification
// area and showing it again brings it back where the user left it; only a
// window pushed off the screen's sides is brought back onto it.
POINT player_show_position(const RECT& window, SIZE screen);
