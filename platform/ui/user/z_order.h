// The stacking of the top-level windows, as Windows keeps it: topmost
// windows above the others, and every owned window above its owner. A
// window brought to the top takes the windows it owns along above it.
#pragma once

#include "platform/winuser.h"

#include <vector>

namespace ui_detail {

void z_order_add(HWND hwnd);  // a new top-level window, on top of the others of its kind
void z_order_remove(HWND hwnd);
// Brings hwnd and the windows it owns to the top (below the topmost windows
// unless it is one); returns the windows whose place changed, the lowest first.
std::vector<HWND> z_order_bring_to_top(HWND hwnd);
// The top-level windows, the topmost first.
std::vector<HWND> z_order_top_first();
// The top-level window that owns hwnd (a child's parents are walked up to it), or null.
HWND owner_of(HWND hwnd);

}  // namespace ui_detail
