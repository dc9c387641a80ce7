#include "skin/player_skin_art.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

using namespace skin_canvas;

// Skin 0: the blues of the main window's button bar and file box, a light
// caption the green title reads on.
const player_skin_look BUILTIN{
    {{{12, 24, 84}, {244, 248, 255}, {212, 226, 248}, {132, 162, 222}, {32, 68, 192}, {16, 32, 112}},
     {{60, 64, 74}, {236, 238, 242}, {210, 214, 222}, {160, 166, 178}, {104, 110, 124}, {70, 74, 84}},
     33,
     5,
     true},
    179,
    10,
    12,
    58,
    56,
    13,
    21,
    {214, 56, 44},
    {40, 92, 200},
    {176, 196, 232},
    100,
    30};

// Skin 1: midnight blue with a gold line, for the raised yellow title.
const player_skin_look MIDNIGHT{
    {{{6, 8, 22}, {96, 116, 176}, {54, 68, 128}, {22, 28, 66}, {12, 16, 40}, {206, 164, 44}},
     {{30, 30, 34}, {120, 122, 130}, {84, 86, 94}, {50, 52, 58}, {36, 38, 42}, {110, 104, 84}},
     33,
     5,
     true},
    179,
    10,
    12,
    58,
    56,
    13,
    21,
    {190, 40, 36},
    {36, 54, 120},
    {40, 48, 92},
    100,
    30};

// Skin 2: wine red and graphite, lower and slimmer than the others.
const player_skin_look WINE{{{{22, 6, 10}, {196, 104, 116}, {132, 40, 58}, {66, 16, 28}, {34, 8, 16}, {224, 184, 96}},
                             {{34, 30, 32}, {128, 122, 124}, {92, 86, 88}, {58, 54, 56}, {42, 40, 42}, {120, 110, 96}},
                             30,
                             6,
                             false},
                            200,
                            8,
                            8,
                            60,
                            60,
                            8,
                            18,
                            {200, 60, 40},
                            {120, 36, 52},
                            {92, 36, 48},
                            120,
                            20};

// The caption: the strip shaded row by row, a sunken well where the window's
// icon goes and a groove where the repeated middle meets the right cap.
canvas draw_caption(const player_skin_look& look) {
  const int strip = look.frame.caption_strip, w = look.caption_width;
  const int groove = w - 84;
  canvas c(w, 2 * strip);
  for (int v = 0; v < 2; ++v) {
    const frame_palette& p = v == 0 ? look.frame.active : look.frame.inactive;
    const int top = v * strip;
    c.each(0, top, w, top + strip, [&](int x, int y) {
      rgb col = frame_caption_row(look.frame, p, y);
      if (y > 2 && y < strip - 4 && x >= 4 && x < 26) col = shade(col, x == 4 || y == 3 ? -24 : 12);
      if (x == groove || x == groove + 1) col = shade(col, x == groove ? -26 : 26);
      return col;
    });
  }
  return c;
}

// A caption button: three square cells (normal, pressed, lit), each a
// rounded face with a white glyph; `cross` for close, else a bar.
canvas draw_button(const player_skin_look& look, rgb face, bool cross) {
  const int n = look.button_cell;
  canvas c(3 * n, n);
  const rgb faces[3] = {face, shade(face, -40), mix(face, rgb{255, 255, 255}, 0.3)};
  for (int cell = 0; cell < 3; ++cell) {
    const rgb f = faces[cell];
    const int l = cell * n;
    c.each(l, 0, l + n, n, [&](int x, int y) {
      const int cx = std::min(x, n - 1 - x), cy = std::min(y, n - 1 - y);
      if (outside_corner(cx, cy, n / 3)) return key;
      if (cx == 0 || cy == 0) return shade(f, -80);
      if (y <= 2) return shade(f, 64);
      return mix(shade(f, 30), shade(f, -36), double(y) / n);
    });
    const rgb ink{255, 255, 255};
    const int lo = n / 3, hi = n - 1 - n / 3;
    if (cross) {
      for (int i = lo; i <= hi; ++i)
        for (int t : {0, 1}) {
          c.set(l + i + t, i, ink);
          c.set(l + n - 1 - i - t, i, ink);
        }
    } else {
      c.fill(l + lo, hi - 1, l + hi + 1, hi + 1, ink);
    }
  }
  return c;
}

// The properties window's background: a fine diagonal weave with a little noise.
canvas draw_dialog(const player_skin_look& look) {
  canvas c(look.dialog_width, look.dialog_height);
  std::uint32_t seed = 2027;
  c.each(0, 0, look.dialog_width, look.dialog_height, [&](int x, int y) {
    seed = seed * 1664525u + 1013904223u;
    const int noise = int((seed >> 24) % 7) - 3;
    const int weave = (x + y) % 5 == 0 ? 10 : (x + 2 * y) % 7 == 0 ? -8 : 0;
    return shade(look.dialog_base, noise + weave);
  });
  return c;
}

}  // namespace

const player_skin_look& player_skin_look_of(int n) {
  switch (n) {
    case 1: return MIDNIGHT;
    case 2: return WINE;
    default: return BUILTIN;
  }
}

canvas player_skin_draw(const player_skin_look& look, player_skin_part part) {
  switch (part) {
    case PLAYER_SKIN_DIALOG: return draw_dialog(look);
    case PLAYER_SKIN_CAPTION: return draw_caption(look);
    case PLAYER_SKIN_LEFT:
      return frame_side(look.frame, false, look.left_width, look.left_height, look.bottom_thickness);
    case PLAYER_SKIN_RIGHT:
      return frame_side(look.frame, true, look.right_width, look.right_height, look.bottom_thickness);
    case PLAYER_SKIN_BOTTOM: return frame_bottom(look.frame, look.bottom_thickness);
    case PLAYER_SKIN_CLOSE: return draw_button(look, look.close_face, true);
    case PLAYER_SKIN_MINIMISE: return draw_button(look, look.minimise_face, false);
  }
  return canvas(1, 1);
}
