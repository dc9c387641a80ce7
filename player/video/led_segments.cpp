/*
 * Holds the display's geometry as plain functions without shared state. A size gives the metrics,
 * and the same metrics must then go to led_positions and led_lines, or the characters would not
 * match their spacing.
 */
#include "video/led_segments.h"

#include <algorithm>
#include <array>

unsigned led_mask(char c) {
  static constexpr std::array<unsigned, 10> DIGITS = {252, 96, 218, 242, 102, 182, 190, 224, 254, 246};
  if (c >= '0' && c <= '9') return DIGITS[std::size_t(c - '0')];
  if (c == '-') return LED_MIDDLE;
  if (c == '.') return LED_POINT;
  if (c == ':') return LED_COLON;
  return 0;
}

led_metrics led_metrics_for_height(int height) {
  led_metrics m;
  m.thickness = std::max(static_cast<int>(height * 0.06), 1);
  m.length = std::max(static_cast<int>(height * 0.35), 1);
  return m;
}

led_metrics led_metrics_for_size(int width, int height) {
  led_metrics m = led_metrics_for_height(height);
  // Six digits and two colons: 8 lengths, 15 thicknesses and 2 pixels.
  const int fitting = (width - 15 * m.thickness - 2) / 8;
  // At 90 x 34 the thickness is 2 and the height allows length 11, but (90 - 30 - 2) / 8 = 7 wins.
  // A very narrow width makes the quotient negative; the length then stays at 1 and the time
  // overruns.
  m.length = std::max(std::min(m.length, fitting), 1);
  return m;
}

std::vector<int> led_positions(const std::string& text, const led_metrics& m) {
  std::vector<int> x;
  x.reserve(text.size());
  int at = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A colon is narrow: it and the digit after it move on by less.
    if (i > 0) {
      // With thickness 1 and length 7 a colon starts 8 after its digit, the next digit 8 after the
      // colon, and neighbouring digits are 11 apart.
      if (text[i] == ':')
        at += m.length + m.thickness;
      else if (text[i - 1] == ':')
        at += m.length + 1;
      else
        at += m.length + 4 * m.thickness;
    }
    x.push_back(at);
  }
  return x;
}

std::vector<led_line> led_lines(unsigned mask, int x, const led_metrics& m) {
  const int t = m.thickness, L = m.length;
  // The point and colon codes share no bit with the segments, so the loop below would draw nothing
  // for them.
  if (mask == LED_POINT) return {{x + 2 * t, 2 * L + 4 * t, x + L / 2, 2 * L + 4 * t}};
  if (mask == LED_COLON)
    return {{x + 4 * t, L, x + L / 2 + 2 * t, L}, {x + 4 * t, 2 * L + t, x + L / 2 + 2 * t, 2 * L + t}};
  struct segment {
    unsigned bit;
    led_line line;
  };
  // Coordinates are the centre lines of strokes t thick. With t 1 and L 7 the horizontal ones lie
  // at y 1, 10 and 18.
  const segment segments[] = {
      {LED_TOP, {x + 2 * t, t, x + L, t}},
      {LED_UPPER_RIGHT, {x + L + t, 2 * t, x + L + t, L + 2 * t}},
      {LED_LOWER_RIGHT, {x + L + t, L + 4 * t, x + L + t, 2 * L + 3 * t}},
      {LED_BOTTOM, {x + 2 * t, 2 * L + 4 * t, x + L, 2 * L + 4 * t}},
      {LED_LOWER_LEFT, {x + t, L + 4 * t, x + t, 2 * L + 3 * t}},
      {LED_UPPER_LEFT, {x + t, 2 * t, x + t, L + 2 * t}},
      {LED_MIDDLE, {x + 2 * t, L + 3 * t, x + L, L + 3 * t}},
  };
  std::vector<led_line> lines;
  for (const segment& s : segments)
    if ((mask & s.bit) != 0) lines.push_back(s.line);
  return lines;
}
