/*
 * Derives shades of a COLORREF by one rule per channel, worked out in int so that a sum above 255
 * or a difference below 0 can be tested before the result is narrowed to a byte.
 */
#include "picture/colour_shades.h"

#include <functional>

namespace {

// Applies `channel` to red, green and blue alike.
COLORREF per_channel(COLORREF colour, const std::function<int(int)>& channel) {
  return RGB(BYTE(channel(GetRValue(colour))), BYTE(channel(GetGValue(colour))), BYTE(channel(GetBValue(colour))));
}

}  // namespace

COLORREF colour_darken(COLORREF colour, BYTE amount) {
  return per_channel(colour, [amount](int c) { return c < amount ? 0 : c - amount; });
}

COLORREF colour_lighten(COLORREF colour, BYTE amount) {
  return per_channel(colour, [amount](int c) { return c + amount > 255 ? 255 : c + amount; });
}

COLORREF colour_darken_keep(COLORREF colour, BYTE amount) {
  return per_channel(colour, [amount](int c) { return c < amount ? c : c - amount; });
}

COLORREF colour_lighten_keep(COLORREF colour, BYTE amount) {
  return per_channel(colour, [amount](int c) { return c + amount > 255 ? c : c + amount; });
}

COLORREF colour_invert(COLORREF colour) {
  // The two branches meet without a step: 223 gives 255 - 223 = 32, the same value as 224 and
  // above.
  return per_channel(colour, [](int c) { return c < 224 ? 255 - c : 32; });
}

COLORREF colour_midpoint(COLORREF a, COLORREF b) {
  // The halving truncates towards zero, so an odd difference lands nearer to x and the argument
  // order matters: 10 and 13 give 11, 13 and 10 give 12.
  auto mid = [](int x, int y) { return x + (y - x) / 2; };
  return RGB(BYTE(mid(GetRValue(a), GetRValue(b))), BYTE(mid(GetGValue(a), GetGValue(b))),
             BYTE(mid(GetBValue(a), GetBValue(b))));
}
