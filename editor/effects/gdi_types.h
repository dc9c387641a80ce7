// The few GDI records the picture code exchanges (rectangles, bitmap headers
// and palette entries), with their Win32 layouts. They belong with the
// platform's drawing layer; this header stands in until that layer exists.
#pragma once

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
