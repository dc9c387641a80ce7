#include "preview_window.h"

int pvw_overlay_open(HWND, int, int) { return 1; }
int pvw_overlay_close() { return 0; }
IDirectDrawSurface7* pvw_overlay_surface() { return nullptr; }
IDirectDrawSurface7* pvw_primary_surface() { return nullptr; }
IDirectDraw7* pvw_directdraw() { return nullptr; }
LRESULT pvw_wndproc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) { return DefWindowProcA(hwnd, msg, w, l); }
void pvw_subclass(HWND, const pvw_placement&) {}
void message_pump() {}
