// Colour conversion of the overlay formats to the window's 32-bit pixels
// (0x00RRGGBB), BT.601 video range, as a video overlay shows them.
#pragma once

#include "platform/winuser.h"

#include <cstdint>
#include <vector>

namespace platform_detail {

std::uint32_t yuv_to_rgb(int y, int u, int v);

// The nearest-pixel stretch of `span` source places from `first` over n
// destination places: the source place of each.
std::vector<int> stretch_map(int first, int span, int n);

// One surface's memory as the overlay converter reads it.
struct yuv_picture {
  DWORD fourcc;  // "YUY2", "UYVY" or "YV12"
  const std::uint8_t* bits;
  long pitch;  // bytes per row (of the Y plane for YV12)
  int width, height;
};

// The source rectangle of the picture, converted and stretched (nearest
// pixel) to dst_w x dst_h pixels, rows top-down, into `out` (whose memory
// is used again from one picture to the next).
void yuv_stretch_to_rgb(const yuv_picture& picture, const RECT& src, int dst_w, int dst_h,
                        std::vector<std::uint32_t>& out);

}  // namespace platform_detail
