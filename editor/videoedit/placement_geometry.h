// The placement preview's rectangle logic without a window: which handle the
// pointer is over, where the rubber band goes during a drag, how a release
// changes the rectangle, and the size and position presets of its menu.
// The view keeps one placement_rect and calls these on its mouse messages.
#pragma once

#include <cstdint>

enum PICVIEW_MODE : std::int32_t {
  PICVIEW_MODE_PLACE = 0,
  PICVIEW_MODE_PICTURE = 1,
  PICVIEW_MODE_TEXT = 2,
  PICVIEW_MODE_VIDEO = 3,
};

enum DRAG_HANDLE : std::int32_t {
  DRAG_HANDLE_NONE = 0,
  DRAG_HANDLE_LEFT = 1,
  DRAG_HANDLE_TOP = 2,
  DRAG_HANDLE_RIGHT = 3,
  DRAG_HANDLE_BOTTOM = 4,
  DRAG_HANDLE_TOP_LEFT = 5,
  DRAG_HANDLE_BOTTOM_LEFT = 6,
  DRAG_HANDLE_TOP_RIGHT = 7,
  DRAG_HANDLE_BOTTOM_RIGHT = 8,
  DRAG_HANDLE_MOVE = 99,
};

// Menu commands of the preset popup.
enum PLACE_PRESET : std::int32_t {
  PLACE_PRESET_QUARTER_W_QUARTER_H = 32901,
  PLACE_PRESET_QUARTER_W_HALF_H = 32902,
  PLACE_PRESET_QUARTER_W_FULL_H = 32903,
  PLACE_PRESET_HALF_W_QUARTER_H = 32904,
  PLACE_PRESET_HALF_W_HALF_H = 32905,
  PLACE_PRESET_HALF_W_FULL_H = 32906,
  PLACE_PRESET_FULL_W_QUARTER_H = 32907,
  PLACE_PRESET_FULL_W_HALF_H = 32908,
  PLACE_PRESET_FULL = 32909,
  PLACE_PRESET_TOP_LEFT = 32910,
  PLACE_PRESET_BOTTOM_LEFT = 32911,
  PLACE_PRESET_TOP_RIGHT = 32912,
  PLACE_PRESET_BOTTOM_RIGHT = 32913,
  PLACE_PRESET_CENTRE_H = 32914,
  PLACE_PRESET_CENTRE_V = 32915,
  PLACE_PRESET_NONE = 32916,
};

struct place_point {
  int x = 0, y = 0;
};

// The effect rectangle in frame pixels with its two hit-test corners, which
// every change recomputes from the four members.
struct placement_rect {
  int x = 0, y = 0, w = 0, h = 0;
  place_point tl, br;
  void set(int nx, int ny, int nw, int nh);
  void sync_corners();
};

// The handle under frame point (px, py), first matching rule winning:
// corners and edges within 2 pixels of a line, then strictly inside (move).
int place_hit_test(const placement_rect& r, int px, int py);

// The rubber band of a drag in client coordinates.
struct place_band {
  place_point first, second;
};

// Moves the band with the pointer at client (cx, cy); scroll is the view's
// scroll position (client = frame - scroll).
void place_band_follow(place_band& band, const placement_rect& r, int handle, int cx, int cy, int grab_dx, int grab_dy,
                       place_point scroll);
// The corner a drag report names, in frame coordinates.
place_point place_band_report(const place_band& band, int handle, place_point scroll);

// The rectangle after a drag with the handle is released at frame (px, py)
// over a frame of W x H; the result is normalised (positive sizes).
void place_release(placement_rect& r, int handle, int px, int py, int grab_dx, int grab_dy, int W, int H);

// Applies a preset command; returns false for a command that is no preset.
bool place_preset(placement_rect& r, int command, int W, int H);

// Whether an effect kind covers the whole frame, so that the mouse and the
// presets leave its rectangle alone (the fades).
inline bool place_kind_fixed(int kind) { return kind >= 40 && kind <= 49; }

// A point as the view's reports pack it: x in the upper 16 bits.
inline std::intptr_t place_pack(int x, int y) {
  return static_cast<std::intptr_t>(
      static_cast<std::int32_t>((static_cast<std::uint32_t>(x) << 16) + static_cast<std::uint32_t>(y)));
}

// The status prefix naming a dragged handle ("坐标 " for none).
const char* place_handle_name(int handle);
