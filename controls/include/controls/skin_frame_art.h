// The window frame's pictures as both skins draw them: a caption strip
// shaded row by row, side edges whose top cap continues the caption with a
// rounded outer corner and whose bottom cap turns into the bottom edge, and
// the bottom edge itself. Each picture holds the active version first, then
// the inactive one. The skins differ in colours, sizes and two shading
// details (a frame_look each).
#pragma once

#include "controls/skin_canvas.h"

namespace skin_canvas {

struct frame_palette {
  rgb outline, highlight, light, base, dark, inner;
};

struct frame_look {
  frame_palette active, inactive;
  int caption_strip;    // the caption's height
  int corner_radius;    // of the side edges' outer top corner
  bool edge_dark_line;  // the edges' last row but one is the palette's dark colour
};

// The caption strip's colour at row y: an outline, a highlight, a light to
// dark sweep, then the dark line above the client area.
inline rgb frame_caption_row(const frame_look& look, const frame_palette& p, int y) {
  if (y == 0) return p.outline;
  if (y == 1) return p.highlight;
  if (y >= look.caption_strip - 1) return p.inner;
  if (y == look.caption_strip - 2) return p.dark;
  return mix(p.light, p.base, double(y - 2) / (look.caption_strip - 5));
}

// An edge t pixels thick at distance d from the window's outside.
inline rgb frame_edge_depth(const frame_look& look, const frame_palette& p, int d, int t) {
  if (d <= 0) return p.outline;
  if (d == 1) return p.highlight;
  if (d >= t - 1) return p.inner;
  if (look.edge_dark_line) {
    if (d == t - 2) return p.dark;
    return mix(p.light, p.base, double(d - 2) / std::max(1, t - 4));
  }
  return mix(p.light, p.base, double(d - 2) / std::max(1, t - 3));
}

// The left (right = false) or right edge, `width` pixels per version; the
// bottom cap's last 13 rows turn into a bottom edge `bottom_thickness` deep
// (its last row is never drawn).
inline canvas frame_side(const frame_look& look, bool right, int width, int height, int bottom_thickness) {
  const int tail = height - 13;
  canvas c(2 * width, height);
  for (int v = 0; v < 2; ++v) {
    const frame_palette& p = v == 0 ? look.active : look.inactive;
    c.each(v * width, 0, (v + 1) * width, height, [&](int x, int y) {
      const int d = right ? width - 1 - x : x;
      if (y < look.caption_strip) {
        if (outside_corner(d, y, look.corner_radius)) return key;
        rgb col = frame_caption_row(look, p, y);
        if (d == 0 && y > 0) col = p.outline;
        if (d == 1 && y > 1 && y < look.caption_strip - 1) col = p.highlight;
        return col;
      }
      const int to_bottom = y >= tail ? (height - 2) - y : 99;
      return to_bottom < d ? frame_edge_depth(look, p, to_bottom, bottom_thickness)
                           : frame_edge_depth(look, p, d, width);
    });
  }
  return c;
}

// The bottom edge, 57 columns, `thickness` rows per version.
inline canvas frame_bottom(const frame_look& look, int thickness) {
  canvas c(57, 2 * thickness);
  for (int v = 0; v < 2; ++v) {
    const frame_palette& p = v == 0 ? look.active : look.inactive;
    c.each(0, v * thickness, 57, (v + 1) * thickness,
           [&](int, int y) { return frame_edge_depth(look, p, thickness - 1 - y, thickness); });
  }
  return c;
}

}  // namespace skin_canvas
