// The seven-segment geometry of the LED time display: which segments a
// character lights, where each character starts and the line of each
// segment, for a display of a given height.
#pragma once

#include <string>
#include <vector>

// One bit per segment; the point and the colon are codes of their own.
enum LED_SEGMENT : unsigned {
  LED_TOP = 0x80,
  LED_UPPER_RIGHT = 0x40,
  LED_LOWER_RIGHT = 0x20,
  LED_BOTTOM = 0x10,
  LED_LOWER_LEFT = 0x08,
  LED_UPPER_LEFT = 0x04,
  LED_MIDDLE = 0x02,
  LED_POINT = 256,
  LED_COLON = 257,
};
inline constexpr unsigned LED_ALL_SEGMENTS = 0xFE;

// The mask of a character: digits, '-', '.' and ':'; 0 (nothing lit) for any other.
unsigned led_mask(char c);

// The segment sizes, taken from the display's height on its first paint.
struct led_metrics {
  int thickness = 1;
  int length = 1;
};
led_metrics led_metrics_for_height(int height);
// The same, with the segments shortened where a time ("00:00:00") would not
// fit the width (the displays the platform's dialog units make are
// narrower for their height than the original ones).
led_metrics led_metrics_for_size(int width, int height);

// The left edge of every character of text.
std::vector<int> led_positions(const std::string& text, const led_metrics& m);

struct led_line {
  int x0, y0, x1, y1;
};
// The lines that draw mask at x: the seven segments by their bits, or the
// point, or the colon's two dots.
std::vector<led_line> led_lines(unsigned mask, int x, const led_metrics& m);
