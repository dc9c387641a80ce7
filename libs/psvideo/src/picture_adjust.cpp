/*
 * Recolours a packed picture in place. Offsets and contrast go through 256-entry tables built once
 * per call, hue and saturation through an adjuster run on each pixel; neutral settings return
 * before any of that.
 */
#include "picture_adjust.h"

#include "picture/hue_saturation.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace {

using table = std::array<std::uint8_t, 256>;

table offset_table(int offset) {
  table t{};
  // Clamped so that 250 + 10 stays at 255 instead of wrapping to 4.
  for (int v = 0; v < 256; ++v) t[std::size_t(v)] = std::uint8_t(std::clamp(v + offset, 0, 255));
  return t;
}

// Contrast about 128 by percent / 100, then the brightness shift.
table contrast_table(int contrast, int brightness) {
  table t{};
  // Brightness 0 to 200 becomes a shift of -128 to 128; 150 gives 64.
  const int shift = (brightness - 100) * 128 / 100;
  for (int v = 0; v < 256; ++v)
    t[std::size_t(v)] = std::uint8_t(std::clamp((v - 128) * contrast / 100 + 128 + shift, 0, 255));
  return t;
}

// A step of 4 leaves the spare byte untouched.
void map_channels(std::uint8_t* p, std::size_t count, int step, const table& blue, const table& green,
                  const table& red) {
  for (std::size_t i = 0; i < count; ++i, p += step) {
    p[0] = blue[p[0]];
    p[1] = green[p[1]];
    p[2] = red[p[2]];
  }
}

}  // namespace

void psvideo_adjust_picture(std::uint8_t* pixels, int width, int height, int bytes_per_pixel, int type, int a, int b,
                            int c) {
  if (pixels == nullptr || width <= 0 || height <= 0 || (bytes_per_pixel != 3 && bytes_per_pixel != 4)) return;
  const std::size_t count = std::size_t(width) * std::size_t(height);
  switch (type) {
    case 1:
      if (a == 128 && b == 128 && c == 128) return;
      // The arguments come as red, green, blue but the pixel starts with blue, hence c first.
      map_channels(pixels, count, bytes_per_pixel, offset_table(c - 128), offset_table(b - 128), offset_table(a - 128));
      return;
    case 2: {
      if (a == 100 && b == 100) return;
      // Rescales percent so that 100 becomes 128 and 200 becomes 256.
      hue_saturation_adjuster adjust(std::clamp(a, 0, 200) * 128 / 100, std::clamp(b, 0, 200) * 128 / 100);
      for (std::size_t i = 0; i < count; ++i) adjust.pixel(pixels + i * std::size_t(bytes_per_pixel));
      return;
    }
    case 3: {
      if (a == 100 && b == 100) return;
      const table t = contrast_table(std::clamp(a, 0, 200), std::clamp(b, 0, 200));
      map_channels(pixels, count, bytes_per_pixel, t, t, t);
      return;
    }
    default: return;
  }
}
