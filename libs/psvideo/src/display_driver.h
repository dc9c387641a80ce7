// Video output drivers: the objects the decode loop draws through. Each
// driver fills the operations it has; an empty slot is not called.
#pragma once
#include <cstdint>

#include "platform/wintypes.h"
#include "platform/winuser.h"
#include "yuv2rgb.h"

struct display_setup_args {
  int width, height;
  HWND host_wnd;
  int x, y, w, h;
  const char* class_name;
  int window_mode;
  const char* overlay_text;
  int overlay_packed;
  HWND status_wnd;
  int status_msg;
};

struct display_setup_result_rec {
  convert_setup_fn converter = nullptr;  // none: the decoder's YUV planes as they are
};

struct display_driver_rec {
  int (*setup_sequence)(display_driver_rec* self, const display_setup_args& args,
                        display_setup_result_rec* result) = nullptr;  // 0 ok, 1 failure
  void (*create_frame_buffer)(display_driver_rec* self, uint8_t* buf[3], void** id) = nullptr;
  void (*next_frame_buffer)(display_driver_rec* self, uint8_t* buf[3], void** id) = nullptr;
  void (*begin_frame_buffer)(display_driver_rec* self, uint8_t* const buf[3], void* id) = nullptr;
  void (*show_picture)(display_driver_rec* self, uint8_t* const buf[3], void* id) = nullptr;
  void (*release_frame_buffer)(display_driver_rec* self, uint8_t* const buf[3], void* id) = nullptr;
  void (*close_driver)(display_driver_rec* self, const char* class_name) = nullptr;
  int (*set_window_mode)(int style, int size) = nullptr;
  HWND (*get_window)() = nullptr;
  int (*picture_count)() = nullptr;
  // the driver's own data
  void* data = nullptr;
  // bytes per pixel of the frame buffers' first plane when the driver
  // draws RGB, 0 for YUV planes (a picture grab copies only RGB pictures)
  int rgb_bytes = 0;
};

// True when the three planes of a YUV frame buffer are there: the decoder
// may name a buffer for display that never got any.
inline bool frame_has_planes(uint8_t* const buf[3]) {
  return buf != nullptr && buf[0] != nullptr && buf[1] != nullptr && buf[2] != nullptr;
}

struct display_driver_entry {
  const char* name;
  display_driver_rec* (*open)();
};

// Ended by a row whose name is null.
extern const display_driver_entry DISPLAY_DRIVER_TABLE[];

const display_driver_entry* display_driver_find(const char* name);

// The driver mpeg_init opens: "dxrgb" unless a test host chose another
// (the "memory" driver lets a host without a screen see the pictures).
const char* display_driver_chosen();
void display_driver_choose(const char* name);
