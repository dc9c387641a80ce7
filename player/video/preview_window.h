// The overlay set-up of the player's video window and the procedure that
// serves the window while an engine shows pictures in it: its size and
// style codes (WM_USER+33 with 8888 or 9999), the right-button border
// toggle, and the message pump an engine runs after each frame. The colour
// conversion into the overlay's frames is the shared core's (core/yuv).
#pragma once

#include "platform/ddraw.h"
#include "platform/winuser.h"

#include <functional>

// Placement of the picture the window shows (x, y, width, height), read by
// the size codes and by the presentation.
struct pvw_placement {
  int x, y, width, height;
};

// DirectDraw for the window: the primary surface with a clipper bound to
// it and a width x height packed 4:2:2 overlay. 0, or 1 on any failure
// (also for a zero argument).
int pvw_overlay_open(HWND wnd, int width, int height);
// Releases the surfaces and the DirectDraw object, hides the video window,
// clears its shown flag and g_video_hwnd. 0.
int pvw_overlay_close();
// The overlay, the primary surface and the DirectDraw object while open.
IDirectDrawSurface7* pvw_overlay_surface();
IDirectDrawSurface7* pvw_primary_surface();
IDirectDraw7* pvw_directdraw();
// Whether the overlay took the UYVY layout (the engines' frames are YUY2
// and are reordered while copied), the conversion work buffer (width x
// height x 4 bytes) and the screen size taken at the set-up.
bool pvw_overlay_is_uyvy();
unsigned char* pvw_work_buffer();
SIZE pvw_screen_size();

// Fills the overlay through `write` while it is locked, under the lock its
// showing and repainting take: the UI thread's repaint never reads a frame
// the engine is writing. false when no overlay is set up or the lock fails.
bool pvw_overlay_write(const std::function<void(const DDSURFACEDESC2&)>& write);

// Shows the overlay's source part in the destination (screen
// coordinates), and again with the last rectangles when the window
// repaints. false when no overlay is set up.
bool pvw_overlay_show(RECT src, RECT dst);
void pvw_overlay_redraw();

// The window procedure installed on the video window while an engine
// shows pictures; the window's own procedure handles the rest.
LRESULT pvw_wndproc(HWND hwnd, UINT msg, WPARAM w, LPARAM l);
// Installs pvw_wndproc on the window (its previous procedure is kept the
// first time only) with the placement it serves.
void pvw_subclass(HWND hwnd, const pvw_placement& placement);
// Handles every message waiting for the video window.
void message_pump();
