// The effects library's window skin, drawn here pixel by pixel: a light
// silver-blue frame (active) and a grey one (inactive) whose caption carries
// a small level-meter emblem and the window's green title, a red close
// button, and the pale background tile the effects windows, their tabs and
// labels lie on. The pictures keep the layout the skin reads: the caption's
// left cap is 76 columns and its right cap 84, the side edges' top cap is 33
// rows and their bottom cap 13, the bottom edge repeats across, and every
// picture holds its active version first. Black is the key colour the
// caption region cuts away; no visible pixel is pure black.
#include "controls/resources.h"

#if ZARV_SKIN_BUILD == ZARV_SKIN_AUDIOFX

#include "controls/skin_frame_art.h"

namespace {

using namespace skin_canvas;

constexpr int CAPTION_STRIP = 30;  // the caption's height
const frame_look LOOK{
    {{44, 74, 116}, {250, 252, 255}, {230, 240, 251}, {168, 196, 228}, {118, 148, 190}, {78, 104, 140}},
    {{104, 108, 114}, {250, 250, 250}, {236, 237, 240}, {196, 198, 204}, {152, 154, 160}, {120, 122, 128}},
    CAPTION_STRIP,
    6,
    false};
constexpr int EDGE = 6;  // thickness of the side and bottom edges
constexpr int CAPTION_WIDTH = 179;

rgb caption_row(const frame_palette& p, int y) { return frame_caption_row(LOOK, p, y); }

canvas make_caption() {
  canvas c(CAPTION_WIDTH, 2 * CAPTION_STRIP);
  for (int v = 0; v < 2; ++v) {
    const frame_palette& p = v == 0 ? LOOK.active : LOOK.inactive;
    const int top = v * CAPTION_STRIP;
    c.each(0, top, CAPTION_WIDTH, top + CAPTION_STRIP, [&](int, int y) { return caption_row(p, y); });
    // The emblem of the left cap: five level bars in a sunken well.
    const int well_top = top + 6, well_bottom = top + CAPTION_STRIP - 7;
    c.each(8, well_top, 44, well_bottom, [&](int x, int y) {
      if (x == 0 || y == 0) return shade(p.base, -46);
      if (x == 35 || y == well_bottom - well_top - 1) return p.highlight;
      return shade(p.base, -18);
    });
    const int heights[5] = {7, 11, 9, 13, 5};
    for (int b = 0; b < 5; ++b) {
      const int x = 12 + b * 6, bottom = well_bottom - 2;
      for (int y = bottom - heights[b]; y < bottom; ++y) {
        const double t = double(bottom - y) / 13;
        const rgb lit =
            v == 0 ? mix(rgb{40, 170, 60}, rgb{236, 200, 40}, t) : mix(rgb{120, 140, 124}, rgb{170, 170, 150}, t);
        c.fill(x, y, x + 4, y + 1, lit);
      }
    }
    // A groove before the place of the close button in the right cap.
    for (int y = top + 5; y < top + CAPTION_STRIP - 5; ++y) {
      c.set(150, y, shade(caption_row(p, y - top), -30));
      c.set(151, y, p.highlight);
    }
  }
  return c;
}

// Three cells of 21 x 21: normal, dimmed and light, each a rounded red face
// with a white cross.
canvas make_close_button() {
  canvas c(63, 21);
  const rgb face{206, 70, 52};
  const rgb looks[3] = {face, mix(face, rgb{150, 150, 156}, 0.6), mix(face, rgb{255, 255, 255}, 0.35)};
  for (int cell = 0; cell < 3; ++cell) {
    const rgb f = looks[cell];
    const int l = cell * 21;
    c.each(l, 0, l + 21, 21, [&](int x, int y) {
      const int cx = std::min(x, 20 - x), cy = std::min(y, 20 - y);
      if (outside_corner(cx, cy, 6)) return key;
      if (cx == 0 || cy == 0 || outside_corner(cx - 1, cy - 1, 5)) return shade(f, -80);
      if (y <= 2) return shade(f, 60);
      return mix(shade(f, 36), shade(f, -34), double(y) / 20);
    });
    const rgb ink = cell == 1 ? rgb{226, 226, 230} : rgb{255, 255, 255};
    for (int i = 6; i <= 14; ++i) {
      c.set(l + i, i, ink);
      c.set(l + i + 1, i, ink);
      c.set(l + 20 - i, i, ink);
      c.set(l + 19 - i, i, ink);
    }
  }
  return c;
}

// The background tile: a pale blue ground with a faint woven pattern.
canvas make_background() {
  canvas c(96, 96);
  std::uint32_t seed = 30050u;
  c.each(0, 0, 96, 96, [&](int x, int y) {
    seed = seed * 1103515245u + 12345u;
    const int noise = int((seed >> 16) % 5) - 2;
    const int weave = ((x + 2 * y) % 12 == 0) ? -5 : ((2 * x - y + 96) % 12 == 0) ? 3 : 0;
    return shade(rgb{224, 233, 245}, noise + weave);
  });
  return c;
}

}  // namespace

void skin_register_fx_pictures() {
  auto add = [](UINT id, const canvas& c) { platform_register_resource(nullptr, RT_BITMAP, id, c.dib()); };
  add(IDB_FX_SKIN_CAPTION, make_caption());
  add(IDB_FX_SKIN_LEFT_EDGE, frame_side(LOOK, false, EDGE, 58, EDGE));
  add(IDB_FX_SKIN_RIGHT_EDGE, frame_side(LOOK, true, EDGE, 58, EDGE));
  add(IDB_FX_SKIN_BOTTOM_EDGE, frame_bottom(LOOK, EDGE));
  add(IDB_FX_SKIN_BUTTON_CLOSE, make_close_button());
  add(IDB_FX_SKIN_BACKGROUND, make_background());
}

#endif
