// The "memory" video output: every shown picture is kept in memory (YUV
// planes, or one RGB plane when an RGB depth is chosen), for hosts without
// a screen.
#pragma once
#include <cstdint>
#include <vector>

#include "display_driver.h"

struct memory_picture {
  int width = 0, height = 0;
  std::vector<uint8_t> planes[3];  // Y, U, V; or the RGB picture in planes[0]
};

// 0 keeps YUV planes; 15, 16, 24 or 32 decodes into RGB frame buffers of
// that depth in RGB order.
void memory_driver_set_rgb_bits(int bits);
// Pictures shown since the driver was last opened, and its set-ups.
const std::vector<memory_picture>& memory_driver_pictures();
int memory_driver_setups();

display_driver_rec* memory_driver_open();
