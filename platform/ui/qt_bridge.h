// The Qt side of the windows: every shown window is backed by a QWidget on
// the UI thread (a frameless top-level widget, or a child widget of its
// parent's) that shows the window's surface and turns Qt's input into the
// window's messages. These calls may come from any thread; they queue the
// widget work to the UI thread.
#pragma once

#include "window.h"

class QRegion;

namespace ui_detail {

void bridge_sync(HWND hwnd);     // create, move, show, hide, enable the widget as the window is
void bridge_repaint(HWND hwnd);  // the surface changed
void bridge_destroy(HWND hwnd);
// Raises the top-level windows' widgets in this order (the lowest first).
void bridge_restack(std::vector<HWND> lowest_first);
void bridge_start_move(HWND hwnd);  // the user drags the window by its caption
void bridge_focus(HWND hwnd);       // keyboard input goes to this window
// The desktop's close request on the window's widget (as its taskbar or
// window manager makes it).
void bridge_close_from_desktop(HWND hwnd);
// The window region SetWindowRgn gave, if any (window coordinates).
bool window_shape(HWND hwnd, QRegion* shape);
// The screen's size in pixels.
SIZE screen_size();
// The part of the screen windows may use (without a desktop's panels).
RECT work_area();

}  // namespace ui_detail
