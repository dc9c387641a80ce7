// The pictures of the file skins: files beside the program that anyone may
// have put there, so read as untrusted input. A BMP, GIF (its first frame),
// JPEG or PNG file, told by its first bytes, becomes a 24-bit picture; a
// damaged, unknown or oversized file becomes nothing, never a crash.
#pragma once

#include "platform/wintypes.h"

#include <optional>
#include <string>
#include <vector>

// No side of a skin picture is longer (a frame edge is a few dozen pixels).
inline constexpr int SKIN_PICTURE_MAX_SIDE = 4096;

struct skin_picture {
  int width = 0, height = 0;
  std::vector<COLORREF> pixels;  // rows top first, COLORREF (red in the low byte)
};

std::optional<skin_picture> skin_picture_read(const std::string& path);
