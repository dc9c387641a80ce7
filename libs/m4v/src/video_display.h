// The engine's video window and its DirectDraw overlay: the window settings
// of rkdivx_setwin, the set-up on the first rkdivx_play, the copy of each
// YUY2 picture into the overlay and its placement over the window's client
// area, and the tear-down.
#pragma once

#include "rkdivx_engine.h"

namespace m4v {

constexpr UINT PVW_CMD = WM_USER + 33;
constexpr WPARAM PVW_STYLE = 8888;
constexpr WPARAM PVW_SIZE = 9999;

// Whether rkdivx_setwin gave a rectangle that rkdivx_play accepts.
bool display_rect_valid();
// 0, -1 when the window cannot be made, -2 when the overlay cannot be set up.
int display_open(rkdivx_engine& e);
// 0, -11 lock failed, -13 overlay placement failed, 1 no driver capabilities.
int display_show(rkdivx_engine& e);
void display_pump(rkdivx_engine& e);
void display_close(rkdivx_engine& e);

}  // namespace m4v
