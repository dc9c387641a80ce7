// zarvpixconv: colour adjustments (RGB offsets, hue and saturation,
// brightness and contrast) applied to a caller's picture buffer in the DIB
// layout (bottom-up rows padded to 4 bytes).
#pragma once
#include "platform/wintypes.h"

// Adjustment kinds of zarvpic_change.
enum ZARVPIC_TYPE { ZARVPIC_RGB = 1, ZARVPIC_HUE_SATURATION = 2, ZARVPIC_BRIGHTNESS_CONTRAST = 3 };

ZARV_EXPORT int WEP(int);
// (Re)creates the library's picture; returns its byte size.
ZARV_EXPORT int zarvpic_init(int width, int height, int bpp);
ZARV_EXPORT int zarvpic_close();
// 0, or -1 when len is not the picture's byte size (nothing changed).
ZARV_EXPORT int zarvpic_change(unsigned char* pixels, int len, int type, int a, int b, int c);
