// The picture a picture overlay is made from: a BMP, JPEG or GIF file read
// into a Crgbimage, and for an animated GIF the screen after each frame.
// The picture page keeps what this loads and shows it; the overlay dialog
// cuts or stretches it into the overlay picture.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "picture/rgbimage.h"

enum PICLOAD : std::int32_t {
  PICLOAD_JPEG = 1,
  PICLOAD_GIF = 2,
  PICLOAD_BMP = 3,
  PICLOAD_FAILED = -1,     // cannot be opened or decoded
  PICLOAD_TOO_SHORT = -2,  // fewer than 16 bytes
  PICLOAD_UNKNOWN = -3,    // none of the three types
  PICLOAD_BAD_PATH = -5,   // a path shorter than 4 characters
};

// The file type named by a file's first 16 bytes (the later rule wins when
// two match: JFIF/Exif at byte 6, a GIF87a/GIF89a signature, "BM", then the
// JPEG start-of-image marker with an APPn marker); PICLOAD_UNKNOWN when none does.
int picture_detect_type(const std::uint8_t head[16]);

// The loaded picture and, after an animated GIF, its frames. A load that
// fails keeps the previous picture; anim_count says how many of the frames
// belong to the current picture (0 while nothing valid is loaded).
struct loaded_picture {
  std::unique_ptr<Crgbimage> picture;  // an animation: its last frame
  std::vector<std::unique_ptr<Crgbimage>> anim_frames;
  int anim_count = 0;  // 1 after a still picture, n after an animation
};

// Loads path into into; animate: a GIF of two or more frames keeps every
// frame (picture and animated-GIF overlays), otherwise its first frame only.
// A GIF without a frame is a failure.
int picture_load(const char* path, bool animate, loaded_picture& into);
