// The video window of the DirectDraw drivers: the common set-up (window,
// DirectDraw primary surface and clipper, overlay settings), the window
// procedure with its click-driven size and border cycles, the window-mode
// operations and the blinking text drawn over the video.
#pragma once
#include <cstdint>
#include <vector>

#include "display_driver.h"
#include "platform/ddraw.h"

// What the DirectDraw drivers keep (the driver object's data).
struct dx_driver_data {
  int width = 0, height = 0;
  HWND wnd = nullptr;
  RECT dest{};  // the client area in screen coordinates
  IDirectDraw2* dd = nullptr;
  IDirectDrawSurface2* primary = nullptr;
  IDirectDrawClipper* clipper = nullptr;
  // frame surfaces of this and earlier set-ups, released when the driver closes
  std::vector<IDirectDrawSurface2*> frames;
  int frame_count = 0;
  // "dx": the overlay, the surface drawn into (its back buffer) and its planes
  IDirectDrawSurface2* overlay = nullptr;
  IDirectDrawSurface2* overlay_back = nullptr;
  uint8_t* planes[3] = {};  // Y, U, V
  int pitch = 0;
};

constexpr UINT_PTR VIDEO_OVERLAY_TIMER = 199;

// 0 ok, 1 failure (the reason on the standard error stream).
int video_window_setup(display_driver_rec* self, const display_setup_args& args);
// Dispatches the video window's pending messages (on the decoding thread).
void video_window_pump(dx_driver_data& d);
void video_window_draw_overlay(dx_driver_data& d);
// Releases DirectDraw, stops the timer, deletes the font and, when the
// library created the window, destroys it and unregisters its class.
void video_window_close(dx_driver_data& d, const char* class_name);
void video_window_count_picture();

// Driver slots 7-9.
int video_window_set_mode(int style, int size);
HWND video_window_get();
int video_window_picture_count();

// Shows the overlay at the destination rectangle.
void video_window_show_overlay(dx_driver_data& d);
