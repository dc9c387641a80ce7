// Turns a GIF file into the pictures a picture overlay shows: for an
// animation, the logical screen as it looks after each frame; otherwise the
// first frame alone, at its own place on the screen.
//
// Pixels no frame covers are pure green, the colour an overlay leaves out.
// Each frame takes its own colour table when it has one (else the global
// table), interlaced frames are put back in row order, and the previous
// frame's disposal is applied before the next is drawn: 2 clears its area to
// green, 3 restores what was under it.
#pragma once

#include <memory>
#include <vector>

#include "picture/rgbimage.h"

struct gif_pictures {
  int screen_width = 0;
  int screen_height = 0;
  // The screen after each decoded frame (animations), or the one picture.
  std::vector<std::unique_ptr<Crgbimage>> frames;
};

// Frames an animation keeps at most.
constexpr int GIF_MAX_ANIM_FRAMES = 255;

// Loads path. With animate set and a file of 2 or more frames every frame is
// composited (up to GIF_MAX_ANIM_FRAMES; a damaged frame ends the decoding
// and the frames before it stay); otherwise only the first frame is used,
// its transparency ignored. Returns the number of pictures, or -1 when the
// file cannot be read, holds no frame or its first frame cannot be decoded.
int gif_load_pictures(const char* path, bool animate, gif_pictures& out);
