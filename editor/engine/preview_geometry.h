// What the preview video window computes, without the window: the sizes
// its left button and PVW_SIZE step through, the frames its right button
// and PVW_STYLE step through, and where the overlay goes on the screen
// (stretched over the client area, cut at the screen's edges).
#pragma once

#include "platform/ddraw.h"
#include "platform/winuser.h"

// The picture given to pvw_show: its corner and size.
struct pvw_picture {
  int x = 0, y = 0, width = 0, height = 0;
};

// ---- sizes -------------------------------------------------------------------
// The left button steps through four sizes, 0 picture size, 1 half the
// picture size, 2 picture size, 3 full screen; the size state names the
// step the next click takes, and the click leaves it at the next step.
constexpr int PVW_SIZE_STEPS = 4;
RECT pvw_size_rect(int step, const pvw_picture& picture, SIZE screen);
inline int pvw_next_size_state(int step) { return (step + 1) % PVW_SIZE_STEPS; }
// The step PVW_SIZE's argument takes: 1, 2, 3 picture, half, picture;
// anything else full screen. The size state is then the step after it.
int pvw_size_step_of_command(LPARAM argument);

// ---- frames ------------------------------------------------------------------
enum class pvw_frame {
  saved,  // the caption and thick frame the window was made with
  popup,  // no frame, the rectangle grown by 2 pixels on each side
  thick,  // a thick frame without caption
};
constexpr int PVW_FRAME_STEPS = 3;
// The right button: state 0 the saved frame, 1 the popup, 2 the thick
// frame; the click leaves the state at the next one.
pvw_frame pvw_frame_of_click(int state);
inline int pvw_next_frame_state(int state) { return (state + 1) % PVW_FRAME_STEPS; }
// PVW_STYLE's argument: 1 the saved frame (the state becomes 1), 2 the
// thick frame, anything else the popup (the state stays).
pvw_frame pvw_frame_of_command(LPARAM argument);
DWORD pvw_frame_style(pvw_frame frame, DWORD saved_style);
RECT pvw_frame_rect(pvw_frame frame, RECT window_rect);

// ---- the overlay's place -------------------------------------------------------
struct pvw_overlay_rects {
  RECT src{};  // the part of the picture shown
  RECT dst{};  // where, in screen coordinates
};
// client_origin: the client area's top-left corner on the screen; client:
// GetClientRect. The destination is the client area, stretched by the
// overlay's least stretch factor and aligned as the capabilities ask; what
// lies beyond the screen is cut off, the source cut in proportion.
pvw_overlay_rects pvw_place_overlay(POINT client_origin, RECT client, const DDCAPS& caps, int picture_width,
                                    int picture_height, SIZE screen);
