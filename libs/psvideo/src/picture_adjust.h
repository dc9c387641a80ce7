// The picture requests of mpeg_picdo applied to a shown RGB picture (blue,
// green, red and, at 4 bytes a pixel, a spare byte; rows packed): type 1
// adds red, green and blue offsets (a, b, c from 0 to 255, 128 none), type 2
// scales hue and saturation (a, b from 0 to 200, 100 none), type 3 scales
// the contrast about the middle grey and shifts the brightness (a and b
// from 0 to 200, 100 none). Type 0 and the types without a meaning leave
// the picture as it is.
#pragma once

#include <cstdint>

void psvideo_adjust_picture(std::uint8_t* pixels, int width, int height, int bytes_per_pixel, int type, int a, int b,
                            int c);
