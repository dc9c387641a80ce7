// The player's own picture output: the engines that decode pictures
// themselves (FLV, SWF, MTV/AMV, MP4/3GP) show packed 4:2:2 frames (Y0 U Y1
// V, width x height x 2 bytes) in the video window through a DirectDraw
// overlay, and hand a frame to a pending frame grab. Also the pixel
// conversions of the frame grabs.
#pragma once

#include "platform/winuser.h"

#include <atomic>

// The window the engines show pictures in (the main window's video window,
// created hidden at start) and its shown flag, 1 while an engine uses it.
// The flag may be null.
void video_output_attach(HWND window, std::atomic<BYTE>* shown);
HWND video_output_window();

// Titles, shows and places the window at (x, y, w, h), sets up the overlay
// for a w x h picture and makes the window topmost with a caption.
// 0, or -2 when the overlay cannot be set up.
int video_window_open(int x, int y, int w, int h, const char* path);
// How a frame is placed: the FLV engine stretches the destination as the
// overlay's capabilities ask and writes a caption over the picture.
struct video_present_options {
  bool fit_to_caps = false;
  const char* caption = nullptr;
};
// Copies the engine's frame (w x h x 2 bytes, as opened) into the overlay
// and shows it in the window's client area; serves a pending frame grab
// first. 0, or -1 when the overlay cannot be locked or placed (the engine
// ends).
int video_present_frame(const unsigned char* frame, const video_present_options* options = nullptr);
// Releases the overlay and hides the window again.
void video_window_close();
// Frames presented since the program started (tests and benchmarks read it
// to know which picture the window shows).
long video_frames_presented();

// ---- pixel conversions of the frame grabs -------------------------------------------

// The BT.601 video-range YCbCr-to-RGB tables of yuv420_to_rgb24. -1.
int yuv_tables_init();
// In place: width x height 16-bit 5-6-5 pixels become 3-byte B, G, R
// pixels (the buffer holds width x height x 3 bytes).
void rgb565_to_rgb24(unsigned char* pixels, int width, int height);
// Packed 4:2:2 to planes: a width x height Y plane and width / 2 x
// height / 2 U and V planes (each pair of rows keeps its second row's
// chroma). Returns width / 2.
int yuy2_to_planar(int width, int height, const unsigned char* src, unsigned char* y, unsigned char* u,
                   unsigned char* v);
// Planar 4:2:0 to packed R, G, B bytes (rows of 3 x width); returns the end
// of the output.
unsigned char* yuv420_to_rgb24(const unsigned char* y, const unsigned char* cb, const unsigned char* cr,
                               unsigned char* dst, int width, int height);
