/*
 * Draws lines, ellipses and rectangles onto a frame by combining one-pixel lines, outlines and
 * solid fills. shape_draw settles the colour for the frame position and passes it to the function
 * for the shape's kind. Thick outlines are repeated one-pixel outlines with shifted edges, and
 * thick slanted lines are filled bands or bundles of lines. The filled rectangle picks among a
 * plain fill, bevels and shaded tubes. The last random colour is the one piece of state kept
 * between calls.
 */
#include "effects/shape_overlay.h"

#include "picture/colour_shades.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <initializer_list>
#include <span>
#include <utility>

namespace {

// The last random colour, shared by every shape effect of the process.
std::atomic<COLORREF> g_last_random_colour{0};

// Amounts added to the left, top, right and bottom edge. {1, 1, -1, -1} shrinks a box by one pixel
// on each side, while {1, 1, 1, 1} moves it diagonally without resizing it.
struct offsets {
  int l, t, r, b;
};

using offset_set = std::span<const offsets>;

// The set for width code k out of the sets for the codes 1, 3, 5, ... in
// that order; empty for any other code (nothing is drawn).
offset_set offsets_for_width(int k, std::initializer_list<offset_set> by_width) {
  // Halving an odd code gives its index: 1 gives 0, 3 gives 1, 9 gives 4. With three sets, code 9
  // is therefore past the end and yields the empty set. The returned span points into the caller's
  // arrays, which must outlive it; the callers here use static ones.
  if (k < 1 || k % 2 == 0 || static_cast<std::size_t>(k / 2) >= by_width.size()) return {};
  return by_width.begin()[k / 2];
}

// One outline per entry of set, its edges moved by the entry's offsets.
template <typename Draw>
void draw_offset_outlines(offset_set set, int l, int t, int r, int b, Draw draw) {
  for (const offsets& o : set) draw(l + o.l, t + o.t, r + o.r, b + o.b);
}

// Fills a convex quadrilateral with horizontal spans, from one row below its
// highest corner down to its lowest corner.
void fill_quad(Crgbimage& f, COLORREF colour, const int (&px)[4], const int (&py)[4]) {
  const int top = *std::min_element(py, py + 4), bottom = *std::max_element(py, py + 4);
  for (int y = top + 1; y <= bottom; ++y) {
    // Starting with lo above hi marks a row that no edge has reached; the test after the loop then
    // skips it.
    int lo = 1 << 30, hi = -(1 << 30);
    for (int i = 0; i < 4; ++i) {
      const int j = (i + 1) % 4;
      const int ya = py[i], yb = py[j];
      // Both ends of an edge count, so a corner's row is met by two edges. That does no harm,
      // because the row just keeps its extremes.
      if ((y < std::min(ya, yb)) || (y > std::max(ya, yb))) continue;
      int x;
      // A level edge contributes both of its ends; it must not reach the division below, where yb
      // - ya would be 0.
      if (ya == yb) {
        lo = std::min({lo, px[i], px[j]});
        hi = std::max({hi, px[i], px[j]});
        continue;
      }
      // Interpolates along the edge in integers: from (0, 0) to (10, 4), row 1 gives 0 + 1 * 10 /
      // 4 = 2.
      x = px[i] + (y - ya) * (px[j] - px[i]) / (yb - ya);
      lo = std::min(lo, x);
      hi = std::max(hi, x);
    }
    if (lo <= hi) img_draw_line(f, colour, lo, y, hi, y);
  }
}

// The number of pixels on either side of the middle line. A result of 0 also covers code 1 and
// unknown codes, and makes img_draw_thick_line draw nothing.
int half_width(int width_code) {
  switch (width_code) {
    case 3: return 1;
    case 5: return 2;
    case 7: return 3;
    case 9: return 4;
    default: return 0;
  }
}

// A band of the given thickness across the line: the parallelogram whose
// sides are offset by d along the diagonal that crosses the line.
void thick_quad(Crgbimage& f, COLORREF c, int x0, int y0, int x1, int y1, int d, bool rising, bool round_ends) {
  const int s = rising ? 1 : -1;  // rising: offsets along (1, 1); else (1, -1)
  // The corners go round the outline in order, as fill_quad joins each to the next. A line from
  // (0, 10) to (10, 0) with d = 2 and rising offsets gives (-2, 8), (2, 12), (12, 2), (8, -2).
  const int px[4] = {x0 - d, x0 + d, x1 + d, x1 - d};
  const int py[4] = {y0 - s * d, y0 + s * d, y1 + s * d, y1 - s * d};
  fill_quad(f, c, px, py);
  if (round_ends) {
    img_fill_ellipse(f, c, x0 - d, y0 - d, x0 + d, y0 + d);
    img_fill_ellipse(f, c, x1 - d, y1 - d, x1 + d, y1 + d);
  }
}

}  // namespace

COLORREF shadow_mid_colour() {
  const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), dark = GetSysColor(COLOR_3DDKSHADOW);
  COLORREF out = 0;
  for (int s = 0; s < 24; s += 8) {
    const int a = (shadow >> s) & 0xFF, b = (dark >> s) & 0xFF;
    // Halfway for this colour channel: 160 and 105 give 160 + (-55 >> 1) = 160 - 28 = 132.
    out |= static_cast<COLORREF>(a + ((b - a) >> 1)) << s;
  }
  return out;
}

// Level and upright lines become 2d + 1 parallel lines, seven for code 7. Slanted ones depend on
// their direction, since the band has to be offset along the diagonal that crosses the line. Code
// 1 draws nothing here; shape_line handles it beforehand.
void img_draw_thick_line(Crgbimage& f, COLORREF c, int x0, int y0, int x1, int y1, int k) {
  const int d = half_width(k);
  if (d == 0) return;
  if (x0 == x1 || y0 == y1) {
    for (int o = -d; o <= d; ++o) {
      if (x0 == x1)
        img_draw_line(f, c, x0 + o, y0, x1 + o, y1);
      else
        img_draw_line(f, c, x0, y0 + o, x1, y1 + o);
    }
    return;
  }
  // Both differences are nonzero here, so equal signs mean that x and y grow together, whichever
  // end comes first.
  const bool descending = (y1 - y0 > 0) == (x1 - x0 > 0);
  // Codes 3, 5 and 7 get round ends in this direction; code 9 keeps flat ones.
  if (!descending) return thick_quad(f, c, x0, y0, x1, y1, d, true, k <= 7);
  // In the descending direction, codes 3 and 5 are bundles of one-pixel lines. Some move their two
  // ends by different amounts, so they cross the bundle at a slight angle. An ellipse then rounds
  // each end.
  if (k == 3) {
    img_draw_line(f, c, x0, y0 - 1, x1, y1 - 1);
    img_draw_line(f, c, x0, y0, x1, y1);
    img_draw_line(f, c, x0, y0 + 1, x1, y1 + 1);
    img_draw_line(f, c, x0 - 1, y0 - 1, x1, y1);
    img_draw_line(f, c, x0 - 1, y0, x1, y1);
    img_draw_line(f, c, x0 - 1, y0 - 1, x1 + 1, y1 + 1);
    img_draw_line(f, c, x0 - 1, y0, x1 + 1, y1 + 1);
    img_fill_ellipse(f, c, x0 - 1, y0 - 1, x0 + 1, y0 + 1);
    img_fill_ellipse(f, c, x1 - 1, y1 - 1, x1 + 1, y1 + 1);
  } else if (k == 5) {
    img_draw_line(f, c, x0, y0 - 2, x1, y1 - 2);
    img_draw_line(f, c, x0, y0 - 1, x1, y1 - 1);
    img_draw_line(f, c, x0, y0, x1, y1);
    img_draw_line(f, c, x0, y0 + 1, x1, y1 + 1);
    img_draw_line(f, c, x0 - 1, y0 - 1, x1 + 1, y1 + 1);
    img_draw_line(f, c, x0 - 1, y0 - 1, x1 + 2, y1 + 2);
    img_draw_line(f, c, x0 - 1, y0 - 1, x1 + 1, y1 - 1);
    img_draw_line(f, c, x0 + 1, y0 + 1, x1 + 1, y1 + 1);
    img_draw_line(f, c, x0 + 2, y0 + 2, x1 + 2, y1 + 2);
    img_draw_line(f, c, x0 - 2, y0 - 2, x1 - 2, y1 - 2);
    img_draw_line(f, c, x0 + 1, y0 + 1, x1 + 1, y1 - 1);
    img_draw_line(f, c, x0 + 1, y0 + 1, x1 + 2, y1 - 2);
    img_fill_ellipse(f, c, x0 - 2, y0 - 2, x0 + 2, y0 + 2);
    img_fill_ellipse(f, c, x1 - 2, y1 - 2, x1 + 2, y1 + 2);
  } else {
    // The widest codes: a band across the line, with round ends.
    thick_quad(f, c, x0, y0, x1, y1, d, false, true);
  }
}

void shape_line(int l, int t, int r, int b, int k, COLORREF c, Crgbimage& f) {
  if (k == 1) return img_draw_line(f, c, l, t, r, b);
  // A line that runs leftwards and level or down is turned round: (10, 0) to (0, 10) becomes (0,
  // 10) to (10, 0). One that runs leftwards and up keeps its order.
  if (r < l && b >= t) {
    std::swap(l, r);
    std::swap(t, b);
  }
  img_draw_thick_line(f, c, l, t, r, b, k);
}

// Thickness comes from drawing the same ellipse in several shifted or resized boxes. The tables
// for codes 3 and 5 mix concentric boxes with diagonally shifted ones; the table for code 7 is
// purely concentric, from three pixels inside to three outside.
void shape_ellipse(int l, int t, int r, int b, int k, COLORREF c, Crgbimage& f) {
  static const offsets w1[] = {{0, 0, 0, 0}};
  static const offsets w3[] = {{1, 1, -1, -1}, {0, 0, 0, 0}, {-1, -1, 1, 1}, {-1, -1, -1, -1}, {1, 1, 1, 1},
                               {0, 0, -1, -1}, {0, 0, 1, 1}, {-1, -1, 0, 0}, {1, 1, 0, 0}};
  static const offsets w5[] = {{0, 0, -2, -2},   {0, 0, 1, 1},   {0, 0, -1, -1},   {0, 0, 2, 2},     {-1, -1, 0, 0},
                               {1, 1, 0, 0},     {-2, -2, 0, 0}, {2, 2, 0, 0},     {2, 2, -2, -2},   {1, 1, -1, -1},
                               {0, 0, 0, 0},     {-1, -1, 1, 1}, {-2, -2, 2, 2},   {-1, -1, -1, -1}, {1, 1, 1, 1},
                               {-2, -2, -2, -2}, {2, 2, 1, 2},   {-1, -1, -2, -2}, {1, 1, 2, 2}};
  static const offsets w7[] = {{3, 3, -3, -3}, {2, 2, -2, -2}, {1, 1, -1, -1}, {0, 0, 0, 0},
                               {-1, -1, 1, 1}, {-2, -2, 2, 2}, {-3, -3, 3, 3}};
  static const offsets w9[] = {{4, 4, -4, -4}, {3, 3, -3, -3}, {3, 2, -2, -2}, {1, 1, -1, -1}, {0, 0, 0, 0},
                               {-1, -1, 1, 1}, {-2, -2, 2, 2}, {-3, -3, 3, 3}, {-4, -4, 4, 4}};
  draw_offset_outlines(offsets_for_width(k, {w1, w3, w5, w7, w9}), l, t, r, b,
                       [&](int x0, int y0, int x1, int y1) { img_draw_ellipse(f, c, x0, y0, x1, y1); });
}

// The unnamed width code has no effect on a filled shape.
void shape_filled_ellipse(int l, int t, int r, int b, int, COLORREF c, Crgbimage& f) {
  img_fill_ellipse(f, c, l, t, r, b);
}

void shape_rectangle(int l, int t, int r, int b, int k, COLORREF c, Crgbimage& f) {
  static const offsets w1[] = {{0, 0, 0, 0}};
  static const offsets w3[] = {{1, 1, -1, -1}, {0, 0, 0, 0}, {-1, -1, 1, 1}};
  static const offsets w5[] = {{1, 1, -1, -1}, {0, 0, 0, 0},   {-1, -1, 1, 1}, {1, 1, -2, -2},
                               {-1, -1, 2, 2}, {-2, -2, 2, 2}, {2, 2, 2, 2}};
  if (k == 7 || k == 9) {
    // Nested outlines, as many inside as outside the given rectangle.
    const int d = half_width(k);
    // Positive o shrinks the box and negative o enlarges it. For code 7, a box from 10 to 20 runs
    // from 13 to 17 at first and ends as 7 to 23.
    for (int o = d; o >= -d; --o) img_draw_rect(f, c, l + o, t + o, r - o, b - o);
    return;
  }
  draw_offset_outlines(offsets_for_width(k, {w1, w3, w5}), l, t, r, b,
                       [&](int x0, int y0, int x1, int y1) { img_draw_rect(f, c, x0, y0, x1, y1); });
}

void img_draw_bevel_bar(Crgbimage& f, COLORREF colour, int l, int t, int r, int b, int variant) {
  if (l == r) return;
  const COLORREF e = img_color_lighten(colour, 51), fl = img_color_lighten(colour, 102);
  const COLORREF g = img_color_darken(colour, 51), h = img_color_darken(colour, 102);
  const COLORREF o = shadow_mid_colour();
  // The light fill and the outline come first, because the lines of each variant are painted over
  // them.
  img_fill_rect(f, fl, l, t, r, b);
  img_draw_rect(f, o, l, t, r, b);
  auto line = [&](COLORREF c, int x0, int y0, int x1, int y1) { img_draw_line(f, c, x0, y0, x1, y1); };
  auto dot = [&](COLORREF c, int x, int y) { img_set_pixel(f, c, x, y); };
  // Both edge rows belong to the bar, hence the + 1.
  const int n = b - t + 1, half = n / 2;
  switch (variant) {
    case 0:
      line(e, l + 2, b - 4, r - 2, b - 4);
      line(e, l + 2, t + 2, r - 2, t + 2);
      dot(e, l + 1, b - 3);
      dot(e, l + 1, t + 1);
      line(fl, l + 2, b - 5, r - 3, b - 5);
      line(fl, r - 3, b - 5, r - 3, t + 3);
      line(fl, r - 3, t + 3, l + 1, t + 3);
      dot(fl, l + 1, b - 4);
      dot(fl, l + 1, t + 2);
      // These lines replace part of the outline: the left column and the start of the top row take
      // the base colour, and the rest of the top row a darker one. Apart from the corners, the
      // bottom row and right column keep the outline.
      line(colour, l, b - 1, l, t);
      line(colour, l, t, l + 2, t);
      dot(colour, l + 1, b - 2);
      line(colour, l + 2, b - 3, r - 2, b - 3);
      line(colour, l + 2, t + 1, r - 1, t + 1);
      line(g, l + 2, b - 2, r - 2, b - 2);
      line(g, r - 2, b - 2, r - 2, t + 1);
      line(g, l + 2, t, r, t);
      dot(g, l + 1, b - 1);
      line(h, l + 1, b - 1, r - 1, b - 1);
      line(h, r - 1, b - 1, r - 1, t);
      break;
    case 1:
      for (int i = 0; i < n; ++i) line(i < half ? fl : e, l, t + i, l + i, t);
      for (int i = 0; i < n; ++i) line(i < half ? h : g, r, b - i, r - i, b);
      break;
    case 2:
      for (int i = 0; i < n; ++i) line(i < half ? h : g, l, b - i, l + i, b);
      for (int i = 0; i < n; ++i) line(i < half ? fl : e, r, t + i, r - i, t);
      break;
    default: break;
  }
}

void img_draw_bevel_column(Crgbimage& f, COLORREF colour, int l, int t, int r, int b) {
  if (t == b) return;
  const COLORREF e = img_color_lighten(colour, 51), fl = img_color_lighten(colour, 102);
  const COLORREF g = img_color_darken(colour, 51), h = img_color_darken(colour, 102);
  img_fill_rect(f, fl, l, t, r, b);
  img_draw_rect(f, shadow_mid_colour(), l, t, r, b);
  // The upright lines below run from b - 3 to t + 1. At a height difference of 4 they shrink to
  // one row; below that their ends would cross, so the plain colour is used.
  if (b - t < 4) return img_fill_rect(f, colour, l, t, r, b);
  auto line = [&](COLORREF c, int x0, int y0, int x1, int y1) { img_draw_line(f, c, x0, y0, x1, y1); };
  auto dot = [&](COLORREF c, int x, int y) { img_set_pixel(f, c, x, y); };
  line(colour, l, t + 1, l, t);
  line(colour, l, t, r, t);
  line(colour, l + 1, b - 2, l + 1, t + 1);
  line(colour, r - 3, b - 3, r - 3, t + 1);
  dot(colour, r - 2, t + 1);
  line(e, r - 4, b - 3, r - 4, t + 1);
  dot(e, l + 1, t + 1);
  dot(e, r - 3, t + 1);
  line(fl, l + 3, b - 3, l + 3, t + 1);
  line(fl, r - 5, b - 3, r - 5, t + 1);
  dot(fl, l + 2, t + 1);
  dot(fl, r - 4, t + 1);
  line(g, l, b - 1, l, t + 1);
  line(g, l + 2, b - 2, r - 2, b - 2);
  line(g, r - 2, b - 2, r - 2, t + 1);
  dot(g, r - 1, t + 1);
  line(h, l + 1, b - 1, r - 1, b - 1);
  line(h, r - 1, b - 1, r - 1, t + 1);
}

// Shades a rectangle in bands whose darkness depends on the distance from the middle. Variants 0
// and 1 stack the bands downwards, the others place them side by side. A size below 2 returns
// early, since half would be 0 and is a divisor.
void img_fill_tube(Crgbimage& f, COLORREF colour, int l, int t, int r, int b, int variant) {
  const bool horizontal = variant <= 1;
  const int n = horizontal ? b - t : r - l;
  if (n < 2) return;
  // Larger areas use wider bands: a height of 45 gives 45 / 20 = 2 pixels, and the clamp stops at
  // 3, or at 4 across the width.
  const int step = horizontal ? std::clamp(n / 20, 1, 3) : std::clamp(n / 50, 1, 4);
  const int half = n / 2;
  const int last = (variant == 2) ? n : n - 1;
  int previous = 0;
  for (int i = 0; i <= last; ++i) {
    // A band is painted when its far edge is reached. The last index always closes one, so a
    // remainder shorter than step is still filled.
    if (!((i > 0 && i % step == 0) || i == last)) continue;
    // 0 in the middle and 255 at the edge: with n = 40, i = 10 gives 255 * 10 / 20 = 127. The
    // clamp matters for odd sizes in variant 2, where n = 5 and i = 5 would give 382.
    const int m = std::clamp(255 * std::abs(i - half) / half, 0, 255);
    unsigned amount;
    // Variants 0 and 2 darken towards the edges, by up to 170 and 255; variants 1 and 3 darken
    // towards the middle by the same maxima.
    switch (variant) {
      case 0: amount = 2 * m / 3; break;
      case 1: amount = (510 - 2 * m) / 3; break;
      case 2: amount = m; break;
      default: amount = 255 - m; break;
    }
    const COLORREF c = colour_darken_keep(colour, static_cast<BYTE>(amount));
    if (horizontal)
      img_fill_rect(f, c, l, t + previous, r, t + i);
    else
      img_fill_rect(f, c, l + previous, t, l + i, b);
    previous = i;
  }
}

void shape_filled_rectangle(int l, int t, int r, int b, int s, COLORREF c, Crgbimage& f) {
  if (s < 0) return;
  switch (s) {
    case 0: {
      img_fill_rect(f, c, l, t, r, b);
      const COLORREF o = shadow_mid_colour();
      img_draw_line(f, o, l, t, l, b);
      img_draw_line(f, o, l, t, r, t);
      img_draw_line(f, o, r, t, r, b);
      img_draw_line(f, o, l, b, r, b);
      break;
    }
    case 1: img_draw_bevel_bar(f, c, l, t, r, b, 0); break;
    case 2: img_draw_bevel_column(f, c, l, t, r, b); break;
    case 3:
      img_draw_bevel_bar(f, c, l, t, r, b, 0);
      // Starting two rows down leaves the top of the bar visible above the column.
      img_draw_bevel_column(f, c, l, t + 2, r, b - 1);
      break;
    case 4: img_draw_bevel_bar(f, c, l, t, r, b, 1); break;
    case 5: img_draw_bevel_bar(f, c, l, t, r, b, 2); break;
    // Styles 6 to 9 become tube variants 0 to 3, and higher numbers also use variant 3.
    default: img_fill_tube(f, c, l, t, r, b, std::min(s - 6, 3)); break;
  }
}

void shape_draw(int kind, COLORREF colour, int width_code, int fill_style, int colour_mode, int l, int t, int r, int b,
                Crgbimage& frame, int pos, int len) {
  COLORREF c = colour;
  if (colour_mode == 1) {
    // Positions between multiples of 4 reuse the stored colour. A shape first drawn at position 5
    // takes whatever was stored last, or black if nothing was.
    if (pos % 4 == 0) {
      const int c0 = std::rand() % 256, c1 = std::rand() % 256, c2 = std::rand() % 256;
      g_last_random_colour = static_cast<COLORREF>(c0 | (c1 << 8) | (c2 << 16));
    }
    c = g_last_random_colour;
  } else if (colour_mode != 0 && len > 0) {
    c = 0;
    // Scales each channel by pos / len: 200 at position 25 of 100 gives 50. The wide product
    // avoids overflow with large positions. A len of 0 or less never gets here and keeps the given
    // colour.
    for (int s = 0; s < 24; s += 8)
      c |= static_cast<COLORREF>(static_cast<long long>((colour >> s) & 0xFF) * pos / len) << s;
  }
  switch (kind) {
    case 11: shape_line(l, t, r, b, width_code, c, frame); break;
    case 12: shape_ellipse(l, t, r, b, width_code, c, frame); break;
    case 13: shape_filled_ellipse(l, t, r, b, width_code, c, frame); break;
    case 14: shape_rectangle(l, t, r, b, width_code, c, frame); break;
    case 15: shape_filled_rectangle(l, t, r, b, fill_style, c, frame); break;
    default: break;
  }
}
