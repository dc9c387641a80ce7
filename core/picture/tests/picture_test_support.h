// Pictures with known pixels for the tests of the pictures and their effects.
#pragma once

#include <cstdint>

#include "picture/rgbimage.h"

namespace test_support {

// A picture whose pixel (x, y) has the bytes (x * 16 + y, x * 8 + y * 16, 200 - x - y).
inline Crgbimage gradient(int w, int h) {
  Crgbimage p(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      BYTE* q = p.pixel(x, y);
      q[0] = static_cast<BYTE>(x * 16 + y);
      q[1] = static_cast<BYTE>(x * 8 + y * 16);
      q[2] = static_cast<BYTE>(200 - x - y);
    }
  return p;
}

// The pixel value 0x00RRGGBB at (x, y).
inline std::uint32_t px(const Crgbimage& p, int x, int y) {
  const BYTE* q = p.row(y) + 3 * x;
  return q[0] | (q[1] << 8) | (q[2] << 16);
}

inline void set_px(Crgbimage& p, int x, int y, std::uint32_t v) {
  BYTE* q = p.pixel(x, y);
  q[0] = v & 0xFF;
  q[1] = (v >> 8) & 0xFF;
  q[2] = (v >> 16) & 0xFF;
}

}  // namespace test_support
