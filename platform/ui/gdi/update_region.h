// What GDI offers the window core for the painting requests (InvalidateRect,
// ValidateRect, GetUpdateRect, RedrawWindow): the window's update region,
// kept with its surface. Each call takes the window's mutex.
#pragma once

#include "user/window.h"

namespace ui_detail {

// Adds `rect` (client coordinates; null for the whole client area), held to
// the client area; false when the update region stays empty.
bool invalidate_client(window& w, const RECT* rect);
// Adds a pixel, so that a frame repaint comes with the next WM_PAINT.
void invalidate_for_frame(window& w);
// Takes `rect` (null: all of it) out; true when the update region is empty then.
bool validate_client(window& w, const RECT* rect);
// The update region's bounds (when `bounds` is not null); false when it is empty.
bool update_bounds(window& w, RECT* bounds);

}  // namespace ui_detail
