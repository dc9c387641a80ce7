// The skin's pictures, drawn here pixel by pixel and registered as the
// program's bitmap resources: a steel-blue window frame (active) and a grey
// one (inactive), caption buttons, the dialog background texture, the list
// header and the scroll bar parts. Black (the skin's key colour) marks the
// pixels that the caption region cuts away; no visible pixel is pure black.
#include "controls/resources.h"
#include "controls/skin_build.h"

#include "controls/skin_frame_art.h"

namespace {

using namespace skin_canvas;

// ---- the window frame ------------------------------------------------------

constexpr int CAPTION_STRIP = 33;  // the caption's height
// Both captions, the side edges and the bottom edge are drawn from this one look, so a colour
// changed here changes in all of them and they keep matching where they meet.
const frame_look LOOK{{{16, 30, 58}, {150, 196, 240}, {92, 150, 214}, {38, 82, 148}, {24, 54, 104}, {14, 26, 50}},
                      {{52, 56, 62}, {200, 204, 210}, {160, 166, 174}, {112, 118, 126}, {84, 88, 96}, {48, 50, 56}},
                      CAPTION_STRIP,
                      5,
                      true};

rgb caption_row(const frame_palette& p, int y) { return frame_caption_row(LOOK, p, y); }

// The active strip fills rows 0 to 32 and the inactive one rows 33 to 65.
canvas make_caption() {
  canvas c(179, 2 * CAPTION_STRIP);
  for (int v = 0; v < 2; ++v) {
    const frame_palette& p = v == 0 ? LOOK.active : LOOK.inactive;
    const int top = v * CAPTION_STRIP;
    // The callback gets x and y counted from the rectangle's own corner, so the row tests below
    // serve both strips without subtracting `top`.
    c.each(0, top, 179, top + CAPTION_STRIP, [&](int x, int y) {
      rgb col = caption_row(p, y);
      // The icon well of the left cap and a groove before the buttons of the right cap.
      if (y > 2 && y < CAPTION_STRIP - 4 && x >= 4 && x < 26) col = shade(col, x == 4 || y == 3 ? -18 : 10);
      // A dark column beside a light one reads as a cut in the surface.
      if (x == 95 || x == 96) col = shade(col, x == 95 ? -22 : 22);
      return col;
    });
  }
  return c;
}

// ---- caption buttons -------------------------------------------------------

using glyph = std::function<void(canvas&, int /*cell left*/, rgb /*ink*/)>;

// The three 21 x 21 cells are the plain face, one mixed 55% towards grey and one mixed 35% towards
// white. Each glyph is drawn after its face, since the face paints the whole cell and would cover
// it.
canvas make_caption_button(rgb face, const glyph& draw_glyph) {
  canvas c(63, 21);
  const rgb looks[3] = {face, mix(face, rgb{128, 132, 140}, 0.55), mix(face, rgb{255, 255, 255}, 0.35)};
  for (int cell = 0; cell < 3; ++cell) {
    const rgb f = looks[cell];
    const int l = cell * 21;
    c.each(l, 0, l + 21, 21, [&](int x, int y) {
      // Distances to the nearer side fold the four corners into one: x = 18 gives cx = 2, the same
      // as x = 2.
      const int cx = std::min(x, 20 - x), cy = std::min(y, 20 - y);
      // The order of the tests matters: the cut corner must win over the dark border, and the
      // border over the light line in row 1 and column 1.
      if (outside_corner(cx, cy, 4)) return key;
      if (cx == 0 || cy == 0) return shade(f, -90);
      if (y == 1 || x == 1) return shade(f, 70);
      return shade(mix(shade(f, 40), shade(f, -30), double(y) / 20), 0);
    });
    draw_glyph(c, l, cell == 1 ? rgb{220, 222, 226} : rgb{255, 255, 255});
  }
  return c;
}

// The second arm mirrors the first about column 10, and each is two pixels wide: row 6 inks
// columns 6 and 7, and 13 and 14.
void glyph_cross(canvas& c, int l, rgb ink) {
  for (int i = 6; i <= 14; ++i) {
    c.set(l + i, i, ink);
    c.set(l + i + 1, i, ink);
    c.set(l + 20 - i, i, ink);
    c.set(l + 19 - i, i, ink);
  }
}
void glyph_bar(canvas& c, int l, rgb ink) { c.fill(l + 6, 13, l + 15, 15, ink); }
// Right and bottom are exclusive, as in fill. The top side is two rows thick, the other three
// sides one pixel.
void frame_box(canvas& c, int l, int t, int r, int b, rgb ink) {
  c.fill(l, t, r, t + 2, ink);
  c.fill(l, b - 1, r, b, ink);
  c.fill(l, t, l + 1, b, ink);
  c.fill(r - 1, t, r, b, ink);
}
void glyph_window(canvas& c, int l, rgb ink) { frame_box(c, l + 5, 5, l + 16, 16, ink); }
// Both boxes are outlines without a fill, so the lines of each stay visible where they overlap.
void glyph_two_windows(canvas& c, int l, rgb ink) {
  frame_box(c, l + 8, 4, l + 16, 12, ink);
  frame_box(c, l + 5, 8, l + 13, 16, ink);
}
// The ink is ignored, so the four squares keep their colours in the dimmed cell too.
void glyph_colours(canvas& c, int l, rgb) {
  c.fill(l + 5, 5, l + 10, 10, {230, 60, 50});
  c.fill(l + 11, 5, l + 16, 10, {60, 200, 70});
  c.fill(l + 5, 11, l + 10, 16, {60, 110, 235});
  c.fill(l + 11, 11, l + 16, 16, {250, 210, 40});
}

// ---- dialog background, list header and scroll bars --------------------------

canvas make_background() {
  canvas c(150, 150);
  // A fixed seed gives the same tile on each run.
  std::uint32_t seed = 12345;
  c.each(0, 0, 150, 150, [&](int x, int y) {
    seed = seed * 1103515245u + 12345u;
    // The higher bits are taken because the low bits of such a generator repeat after short
    // periods. The result runs from -4 to 4.
    const int noise = int((seed >> 16) % 9) - 4;
    // The tile's side, 150, is a multiple of 6, so the diagonals run on unbroken from one tile to
    // the next. Adding 150 keeps the difference positive without shifting them.
    const int weave = ((x + y) % 6 == 0 || (x - y + 150) % 6 == 0) ? -4 : 0;
    return shade(rgb{204, 207, 212}, noise + weave);
  });
  return c;
}

// The colours of a copy's list header and scroll bars.
struct list_palette {
  // The palettes below are filled by position, so a field moved or inserted here shifts the
  // colours after it without a compile error.
  rgb header_top, header_bottom, header_line;  // header rows: a sweep, then the line under it
  rgb edge_dark, edge_light;                   // the header's column edge
  rgb face, thumb, grip, rim, cap, ink;        // bar capsules: arrows, thumb, its grip, the rim, the caps, arrow ink
  rgb htrack_edge, htrack_dark, htrack_light;  // horizontal track: its edges, a dark to light sweep
  rgb vtrack_edge, vtrack_dark, vtrack_light;
};

// zarvcutter: steel blue.
const list_palette CUTTER_LIST{{238, 242, 250}, {168, 184, 212}, {104, 118, 146}, {96, 108, 134}, {250, 252, 255},
                               {120, 140, 190}, {170, 190, 236}, {90, 104, 150},  {76, 85, 118},  {96, 110, 150},
                               {250, 250, 255}, {76, 85, 118},   {58, 66, 96},    {96, 108, 146}, {74, 82, 107},
                               {56, 62, 90},    {94, 104, 140}};
// zarvviewer: graphite and silver.
const list_palette VIEWER_LIST{{248, 248, 250}, {184, 188, 198}, {106, 110, 122}, {116, 120, 132}, {255, 255, 255},
                               {126, 132, 148}, {196, 202, 216}, {92, 98, 114},   {68, 72, 84},    {102, 108, 124},
                               {252, 252, 252}, {68, 72, 84},    {48, 52, 62},    {92, 98, 112},   {66, 70, 82},
                               {46, 50, 60},    {90, 96, 110}};
// zarvaudiofx: sea green.
const list_palette AUDIOFX_LIST{{238, 250, 244}, {160, 208, 188}, {80, 128, 110}, {76, 122, 104}, {250, 255, 252},
                                {80, 148, 126},  {150, 216, 192}, {52, 106, 88},  {50, 82, 78},   {68, 122, 106},
                                {250, 255, 250}, {50, 82, 78},    {34, 62, 56},   {70, 112, 100}, {48, 80, 76},
                                {32, 60, 54},    {68, 108, 96}};

// Rows 0 to 14 are the sweep, with row 7 exactly halfway; all rows from 15 down take the flat line
// colour.
rgb header_row(const list_palette& p, int y) {
  if (y >= 15) return p.header_line;
  return mix(p.header_top, p.header_bottom, y / 14.0);
}
canvas make_header_middle(const list_palette& p) {
  canvas c(1, 23);
  c.each(0, 0, 1, 23, [&](int, int y) { return header_row(p, y); });
  return c;
}
// The last two columns repeat the plain header rows, so the edge joins the one-column middle
// picture without a seam.
canvas make_header_edge(const list_palette& p) {
  canvas c(4, 23);
  c.each(0, 0, 4, 23, [&](int x, int y) {
    if (x == 0) return p.edge_dark;
    if (x == 1) return p.edge_light;
    return header_row(p, y);
  });
  return c;
}

// A capsule across the bar: raised face, shaded along `across` of `length`.
rgb capsule(int along, int across, int length, int thickness, rgb face, rgb rim) {
  // As with the buttons, folded distances let one test cover four corners. Here a cut corner takes
  // the rim colour, not the key.
  const int ca = std::min(along, length - 1 - along), cb = std::min(across, thickness - 1 - across);
  if (outside_corner(ca, cb, 3)) return rim;
  if (ca == 0 || cb == 0) return shade(face, -70);
  if (across == 1) return shade(face, 60);
  // For a thickness of 12 the last inner row is 10, so the mix stops at 10/12, short of the
  // darkest shade.
  return mix(shade(face, 30), shade(face, -35), double(across) / thickness);
}

void triangle(canvas& c, int cx, int cy, int dx, int dy, rgb ink) {
  // Pointing along (dx, dy), four pixels deep.
  for (int k = 0; k < 4; ++k)
    for (int s = -k; s <= k; ++s) {
      // The tip (k = 0) is one pixel at +2 and the base (k = 3) seven pixels at -1. Pointing right
      // from cx = 13, that is column 15 back to column 12. A nonzero dx makes dy irrelevant.
      const int along = 2 - k;
      if (dx != 0)
        c.set(cx + along * dx, cy + s, ink);
      else
        c.set(cx + s, cy + along * dy, ink);
    }
}

canvas make_harrow(const list_palette& p, bool right) {
  canvas c(26, 12);
  c.each(0, 0, 26, 12, [&](int x, int y) { return capsule(x, y, 26, 12, p.face, p.rim); });
  triangle(c, 13, 5, right ? 1 : -1, 0, p.ink);
  return c;
}
canvas make_htrack(const list_palette& p) {
  canvas c(1, 12);
  // Rows 0, 1, 10 and 11 are edge; the sweep fills rows 2 to 9.
  c.each(0, 0, 1, 12,
         [&](int, int y) { return y < 2 || y > 9 ? p.htrack_edge : mix(p.htrack_dark, p.htrack_light, y / 11.0); });
  return c;
}
canvas make_hthumb(const list_palette& p) {
  canvas c(26, 12);
  c.each(0, 0, 26, 12, [&](int x, int y) { return capsule(x, y, 26, 12, p.thumb, p.rim); });
  for (int x : {10, 13, 16}) c.fill(x, 3, x + 1, 9, p.grip);
  return c;
}
canvas make_varrow(const list_palette& p, bool down) {
  canvas c(12, 26);
  // x and y are swapped for the upright bar, so the capsule's length runs down the picture and its
  // light side is the left one.
  c.each(0, 0, 12, 26, [&](int x, int y) { return capsule(y, x, 26, 12, p.face, p.rim); });
  triangle(c, 5, 13, 0, down ? 1 : -1, p.ink);
  return c;
}
canvas make_vtrack(const list_palette& p) {
  canvas c(12, 1);
  c.each(0, 0, 12, 1,
         [&](int x, int) { return x < 2 || x > 9 ? p.vtrack_edge : mix(p.vtrack_dark, p.vtrack_light, x / 11.0); });
  return c;
}
canvas make_vthumb(const list_palette& p) {
  canvas c(12, 26);
  c.each(0, 0, 12, 26, [&](int x, int y) { return capsule(y, x, 26, 12, p.thumb, p.rim); });
  for (int y : {10, 13, 16}) c.fill(3, y, 9, y + 1, p.grip);
  return c;
}
canvas make_vcap(const list_palette& p, int w, int h) {
  canvas c(w, h);
  c.each(0, 0, w, h, [&](int x, int y) { return capsule(y, x, h, w, p.cap, p.rim); });
  return c;
}

// The header's and bars' pictures in one palette, under the cutter's ids plus `offset`.
void add_list_pictures(const list_palette& p, UINT offset) {
  // Each palette needs an offset of its own, or two sets would share the same ids.
  auto add = [offset](UINT id, const canvas& c) {
    platform_register_resource(nullptr, RT_BITMAP, id + offset, c.dib());
  };
  add(IDB_SKIN_HEADER_EDGE, make_header_edge(p));
  add(IDB_SKIN_HEADER_MIDDLE, make_header_middle(p));
  add(IDB_SKIN_SCROLL_LEFT, make_harrow(p, false));
  add(IDB_SKIN_SCROLL_RIGHT, make_harrow(p, true));
  add(IDB_SKIN_SCROLL_HTRACK, make_htrack(p));
  add(IDB_SKIN_SCROLL_HTHUMB, make_hthumb(p));
  add(IDB_SKIN_SCROLL_TOP_CAP, make_vcap(p, 12, 23));
  add(IDB_SKIN_SCROLL_UP, make_varrow(p, false));
  add(IDB_SKIN_SCROLL_VTRACK, make_vtrack(p));
  add(IDB_SKIN_SCROLL_DOWN, make_varrow(p, true));
  add(IDB_SKIN_SCROLL_BOTTOM_CAP, make_vcap(p, 11, 11));
  add(IDB_SKIN_SCROLL_VTHUMB, make_vthumb(p));
}

}  // namespace

void skin_register_pictures() {
  // Later calls return at once, so the pictures are built and registered a single time.
  static bool done = false;
  if (done) return;
  done = true;
  auto add = [](UINT id, const canvas& c) { platform_register_resource(nullptr, RT_BITMAP, id, c.dib()); };
  add(IDB_SKIN_CAPTION, make_caption());
  add(IDB_SKIN_LEFT_EDGE, frame_side(LOOK, false, 10, 58, 13));
  add(IDB_SKIN_RIGHT_EDGE, frame_side(LOOK, true, 12, 56, 13));
  add(IDB_SKIN_BOTTOM_EDGE, frame_bottom(LOOK, 13));
  add(IDB_SKIN_BUTTON_CLOSE, make_caption_button({196, 58, 48}, glyph_cross));
  add(IDB_SKIN_BUTTON_MINIMISE, make_caption_button({58, 104, 178}, glyph_bar));
  add(IDB_SKIN_BUTTON_RESTORE, make_caption_button({58, 104, 178}, glyph_two_windows));
  add(IDB_SKIN_BUTTON_MAXIMISE, make_caption_button({58, 104, 178}, glyph_window));
  add(IDB_SKIN_BUTTON_COLOUR, make_caption_button({70, 86, 120}, glyph_colours));
  add(IDB_SKIN_BACKGROUND, make_background());
  add_list_pictures(CUTTER_LIST, 0);
  // Outside a template the branch not taken is still compiled, so both palettes and their offsets
  // must exist in each build.
  if constexpr (SKIN_BUILD_IS_VIEWER) add_list_pictures(VIEWER_LIST, SKIN_VIEWER_LIST_PICTURES);
  if constexpr (SKIN_BUILD_IS_AUDIOFX) add_list_pictures(AUDIOFX_LIST, SKIN_AUDIOFX_LIST_PICTURES);
#if ZARV_SKIN_BUILD == ZARV_SKIN_AUDIOFX
  // This function is defined under the same preprocessor condition, so the call has to be under it
  // too.
  skin_register_fx_pictures();
#endif
}
