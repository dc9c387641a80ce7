// The few GDI records the picture code exchanges (rectangles, bitmap headers
// and palette entries), with their Win32 layouts. They belong with the
// platform's drawing layer; until that layer is there, they are defined here.
#pragma once

#if __has_include("platform/wingdi.h") && __has_include("platform/winuser.h")
#include "platform/wingdi.h"
#include "platform/winuser.h"
#else
#include "platform/wintypes.h"

struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};

struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};

struct RGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};

#define BI_RGB 0u
#define BI_BITFIELDS 3u
#endif
