/*
 * Fills a rectangle with a gradient made of solid bands, each the base colour put through
 * colour_darken by its own amount. skin_fill_gradient handles rectangles too small to shade and
 * decides whether a plain fill goes underneath; draw_style then picks shape and shade from the
 * build and the style number. The gradient class cuts the range into bands with walk and paints
 * them through fill. Most styles come in pairs, where the odd number reverses the shading of the
 * even one. Bands may be inset, and whatever was there before shows beside them.
 */
#include "controls/skin_gradient.h"

#include "controls/skin_colour.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <numbers>

namespace {

bool one_of(int style, std::initializer_list<int> styles) {
  return std::find(styles.begin(), styles.end(), style) != styles.end();
}

// The styles each build draws with a look of its own.
bool known_style(SKIN_GRADIENT_BUILD build, int s) {
  // A style missing from its build's list is not an error; draw_style gives it the fallback look
  // instead. A new case there has no effect until its number is listed here.
  const bool common = one_of(s, {7, 8, 17, 18, 19, 20, 21, 22, 27, 28, 37, 38});
  switch (build) {
    case SKIN_GRADIENT_REFERENCE:
    case SKIN_GRADIENT_LABEL_PANEL: return common || one_of(s, {47, 48, 57, 58, 67, 68, 77, 78, 88, 97, 98});
    case SKIN_GRADIENT_BALLOON:
    case SKIN_GRADIENT_LIST: return common;
    case SKIN_GRADIENT_PANEL:
    case SKIN_GRADIENT_PANEL_BEZEL: return one_of(s, {7, 8, 19, 20, 21, 22});
    case SKIN_GRADIENT_BUTTON: return common || one_of(s, {47, 48, 97, 98});
    case SKIN_GRADIENT_COMBO: return one_of(s, {7, 8, 19, 20, 21, 22});
    case SKIN_GRADIENT_TAB: return common || one_of(s, {9, 10, 47, 48, 107, 108});
  }
  return false;
}

int clamp255(int v) { return std::clamp(v, 0, 255); }

// One gradient fill: the rectangle, its measures and the band painter.
class gradient {
public:
  gradient(HDC dc, COLORREF base, RECT r) : dc_(dc), base_(base), r_(r), w_(r.right - r.left), h_(r.bottom - r.top) {
    // Half the height is a divisor in the row formulas, so they need a height of at least 2.
    m_ = h_ / 2;
  }

  int width() const { return w_; }
  int height() const { return h_; }
  int middle() const { return m_; }
  // A height of 30 gives steps of 1 row, 50 gives 2, and 100 or more stays at 3 so that bands do
  // not become visible.
  int row_step() const { return std::clamp(h_ / 20, 1, 3); }
  int column_step() const { return std::clamp(w_ / 50, 1, 4); }

  // 1 at the middle row, 0 at the first and last rows.
  double profile(int i, int centre) const {
    // With a centre of 10, row 10 gives 1, row 5 about 0.71 and row 20 gives 0.
    return std::cos(std::numbers::pi / 2 * std::abs(centre - i) / double(centre));
  }
  double profile(int i) const { return profile(i, m_); }
  // The amount is 0 at the centre and grows to 255 at the edges: with a centre of 10, rows 5 and
  // 15 both give 127. The clamp matters for odd sizes, where the last index lies further from the
  // centre than the first.
  int centred(int i, int centre) const { return clamp255(255 * std::abs(centre - i) / centre); }
  int centred_rows(int i) const { return centred(i, m_); }
  int centred_columns(int i) const { return centred(i, w_ / 2); }
  // Falls from 255 towards 0: for n = 20, index 1 gives 242, 10 gives 127 and 20 gives 0.
  static int linear(int i, int n) { return clamp255(255 * (n - i) / n); }

  // Bands end at every multiple of step after 0 and at the last index;
  // f(start, end) paints the band of indexes start .. end - 1.
  template <class F>
  void walk(int step, int last, F f) const {
    // Step 3 and last 10 give the bands 0-3, 3-6, 6-9 and 9-10. Callers shade by the end index,
    // and index last itself is not painted, so a walk to H - 1 leaves the bottom row alone while a
    // walk to H covers it.
    int previous = 0;
    for (int i = 0; i <= last; ++i) {
      if ((i > 0 && i % step == 0) || i == last) {
        f(previous, i);
        previous = i;
      }
    }
  }

  void fill(RECT band, int amount) const {
    // Insets can meet or cross in a narrow rectangle, so empty and reversed bands are dropped here
    // and callers need not check.
    if (band.left >= band.right || band.top >= band.bottom) return;
    // The amount is narrowed to a byte, so callers must keep it within 0 to 255.
    HBRUSH brush = CreateSolidBrush(colour_darken(base_, BYTE(amount)));
    FillRect(dc_, &band, brush);
    DeleteObject(reinterpret_cast<HGDIOBJ>(brush));
  }
  // Rows start .. end - 1 between the two x positions (absolute).
  void rows(int start, int end, int left, int right, int amount) const {
    fill(RECT{left, r_.top + start, right, r_.top + end}, amount);
  }
  void rows_inset(int start, int end, int inset_left, int inset_right, int amount) const {
    rows(start, end, r_.left + inset_left, r_.right - inset_right, amount);
  }
  void columns(int start, int end, int inset_top, int inset_bottom, int amount) const {
    fill(RECT{r_.left + start, r_.top + inset_top, r_.left + end, r_.bottom - inset_bottom}, amount);
  }
  void fill_base() const { fill(r_, 0); }
  const RECT& rect() const { return r_; }

private:
  HDC dc_;
  COLORREF base_;
  RECT r_;
  int w_, h_, m_;
};

// For v from 0 to 255 the even styles go from 0 to 170 and the odd ones from 170 to 0, so no band
// gets the full 255.
int two_thirds(bool odd, int v) { return odd ? (510 - 2 * v) / 3 : 2 * v / 3; }
// Only the odd styles use three fifths, running from 153 down to 0; the even ones keep two thirds.
int three_fifths(bool odd, int v) { return odd ? (765 - 3 * v) / 5 : 2 * v / 3; }

void draw_style(const gradient& g, SKIN_GRADIENT_BUILD build, int style) {
  const bool odd = style % 2 != 0;
  const int H = g.height(), W = g.width(), m = g.middle();
  const int sr = g.row_step();
  const bool button = build == SKIN_GRADIENT_BUTTON;
  const RECT& r = g.rect();
  // The button rounds its faces: the first and the last band lose a pixel at both ends.
  auto end_band = [](int step, int last, int i) { return i == step || i == last; };

  if (!known_style(build, style)) {
    // The panel draws nothing more than its plain fill for the other styles.
    if (build == SKIN_GRADIENT_PANEL || build == SKIN_GRADIENT_PANEL_BEZEL) return;
    if (build == SKIN_GRADIENT_TAB) {
      // The middle part shaded as the centred rows, the sides a little darker.
      g.walk(sr, H - 1, [&](int a, int i) {
        // The side parts widen away from the middle row. With W 100, H 20 and row 5, side is 25,
        // so the middle part covers 25 to 75.
        const int side = std::abs(m - i) * W / H;
        const int v = g.centred_rows(i);
        const int sides = std::min(int(1.05 * v), 255);
        g.rows(a, i, r.left + side, r.right - side, style == 11 ? 255 - v : v);
        g.rows(a, i, r.left, r.left + side, style == 11 ? 255 - sides : sides);
        g.rows(a, i, r.right - side, r.right, style == 11 ? 255 - sides : sides);
      });
      return;
    }
    // The button uses finer steps relative to its width: 120 pixels give bands of 3 columns,
    // against 2 elsewhere.
    const int step = button ? std::clamp(W / 40, 1, 4) : g.column_step();
    g.walk(step, W, [&](int a, int i) {
      const int v = g.centred_columns(i);
      if (button) {
        const int cut = end_band(step, W, i) ? 1 : 0;
        g.columns(a, i, cut, cut, style == 9 ? (510 - 2 * v) / 3 : 2 * v / 3);
      } else {
        g.columns(a, i, 0, 0, style == 9 ? 255 - v : v);
      }
    });
    return;
  }

  switch (style) {
    case 7:
    case 8: {
      // These builds shade the bottom row too for style 8; elsewhere the walk stops one row short
      // and that row keeps what was there.
      const bool to_h = style == 8 && (build == SKIN_GRADIENT_REFERENCE || build == SKIN_GRADIENT_LABEL_PANEL ||
                                       build == SKIN_GRADIENT_BALLOON || build == SKIN_GRADIENT_PANEL ||
                                       build == SKIN_GRADIENT_PANEL_BEZEL);
      const int last = to_h ? H : H - 1;
      g.walk(sr, last, [&](int a, int i) {
        const int v = g.centred_rows(i);
        if (button) {
          const int cut = end_band(sr, last, i) ? 1 : 0;
          // The button goes up to 191 here, three quarters of the range, where the other builds
          // stop at 170.
          g.rows_inset(a, i, cut, cut, odd ? (765 - 3 * v) / 4 : 3 * v / 4);
        } else {
          g.rows_inset(a, i, 0, 0, two_thirds(odd, v));
        }
      });
      return;
    }
    case 9:
    case 10:  // the tab control's own column look
      g.walk(g.column_step(), W - 1,
             [&](int a, int i) { g.columns(a, i, 0, 0, two_thirds(odd, g.centred_columns(i))); });
      return;
    case 17:
    case 18:
      g.walk(sr, H - 1, [&](int a, int i) {
        // The inset follows a cosine and rounds both ends. With H 20 it is 0 at row 10, 2 at row 5
        // and 8 at row 19.
        const int p = int(m - g.profile(i) * H / 2);
        g.rows_inset(a, i, p, p, two_thirds(odd, g.centred_rows(i)));
      });
      return;
    case 19:
    case 20: {
      const bool panel = build == SKIN_GRADIENT_PANEL || build == SKIN_GRADIENT_PANEL_BEZEL;
      // The panel uses about eight broad columns, 10 pixels each at a width of 80, but none wider
      // than 20.
      const int step = panel ? std::clamp(W / 8, 1, 20) : g.column_step();
      g.walk(step, W, [&](int a, int i) {
        const int v = gradient::linear(i, W);
        if (panel) {
          g.columns(a, i, 0, 0, odd ? (255 - v) / 2 : v / 2);
        } else if (button) {
          const int cut = end_band(step, W, i) ? 1 : 0;
          g.columns(a, i, cut, cut, two_thirds(odd, v));
        } else {
          g.columns(a, i, 0, 0, odd ? 255 - v : v);
        }
      });
      return;
    }
    case 21:
    case 22: {
      const int step = build == SKIN_GRADIENT_LABEL_PANEL   ? std::clamp(H / 16, 1, 24)
                       : build == SKIN_GRADIENT_PANEL_BEZEL ? std::clamp(H / 32, 1, 32)
                                                            : sr;
      g.walk(step, H, [&](int a, int i) {
        int v = gradient::linear(i, H);
        int amount = two_thirds(odd, v);
        if (build == SKIN_GRADIENT_LIST) {
          // The cap limits the start of the list's gradient: the odd style begins at 26 instead of
          // near 0, and the even one at 107.
          v = std::min(v, 215);
          amount = odd ? (510 - 2 * v) / 3 : v / 2;
        }
        const int cut = button && end_band(step, H, i) ? 1 : 0;
        g.rows_inset(a, i, cut, cut, amount);
      });
      return;
    }
    case 27:
    case 28:
      g.walk(sr, H - 1, [&](int a, int i) {
        // The two insets differ, which skews the shape. With H 30, row 15 loses 10 pixels at the
        // left and 5 at the right, while row 30 loses none at the left and 15 at the right.
        const int p = int(m - g.profile(i) * H / 3);
        g.rows_inset(a, i, m - p, p, two_thirds(odd, gradient::linear(i, H)));
      });
      return;
    case 37:
    case 38: {
      const int step = build == SKIN_GRADIENT_BUTTON || build == SKIN_GRADIENT_LIST ? sr : 1;
      g.walk(step, H, [&](int a, int i) {
        const int amount = three_fifths(odd, gradient::linear(i, H));
        if (build == SKIN_GRADIENT_TAB) {
          // With H 20 the middle row runs from left + 8 to the full right edge, and the bottom row
          // from the left edge to right - 10.
          const int p = int(g.profile(i) * H / 2);
          g.rows(a, i, r.left + int(0.8 * p), r.right - m + p, amount);
        } else {
          const int n = int(g.profile(i) * H / 3);
          g.rows(a, i, r.left + int(1.05 * n), r.right - m + 3 * n / 2, amount);
        }
      });
      return;
    }
    case 47:
    case 48:
      if (button) {
        g.walk(sr, H - 1, [&](int a, int i) {
          const int p = int(m - g.profile(i) * H / 2);
          g.rows_inset(a, i, p, p, two_thirds(odd, gradient::linear(i, H)));
        });
      } else {
        // Measuring against one row more than the height keeps the shade from reaching its end
        // value: with H 20 the last band has v = 12, not 0.
        const int N = H + 1;
        g.walk(sr, H, [&](int a, int i) {
          const int p = int(N / 2 - g.profile(i) * N / 2);
          g.rows_inset(a, i, p, p, two_thirds(odd, gradient::linear(i, N)));
        });
      }
      return;
    case 57:
    case 58:
    case 67:
    case 68:
    case 77:
    case 78: {
      // The even styles count one row more, so their walk reaches H and covers the bottom row,
      // while the odd ones stop at H - 1.
      const int N = odd ? H : H + 1;
      g.walk(sr, N - 1, [&](int a, int i) {
        // Used directly as the inset, the cosine makes the shape narrowest at the middle row, the
        // reverse of styles 17 and 18.
        const int q = int(g.profile(i) * N / 2);
        const int v = style < 60 ? g.centred_rows(i) : gradient::linear(i, N);
        int left = q;
        // With H 20, row 5 has q = 7, so the left inset is 4 and the right one 7; from row 10 on
        // the left edge is straight.
        if (style == 77) left = i < N / 2 ? int(1.5 * (N / 2 - q)) : 0;
        g.rows_inset(a, i, left, q, two_thirds(odd, v));
      });
      return;
    }
    case 88: {
      // The centre lies one row below the middle, and the inset there is a fifth of the height, 4
      // pixels for H 20.
      const int centre = H / 2 + 1;
      g.walk(sr, H, [&](int a, int i) {
        const int inset = int(g.profile(i, centre) * H * 0.2);
        // This uses the odd formula although 88 is even, so the middle gets the largest amount,
        // 170.
        g.rows_inset(a, i, inset, inset, (510 - 2 * g.centred(i, centre)) / 3);
      });
      return;
    }
    case 97:
    case 98:
      g.walk(button ? sr : 1, H, [&](int a, int i) {
        const int amount = three_fifths(odd, gradient::linear(i, H));
        if (button) {
          const int n = int(g.profile(i) * H / 3);
          // With H 30 the middle row is inset by 4 at the left and 10 at the right, and the bottom
          // row by 15 and 0.
          g.rows_inset(a, i, m - int(1.1 * n), n, amount);
        } else {
          const int p = int(g.profile(i) * H / 2);
          // Mirrors the tab's shape for 37 and 38: here the left end bulges and the right one
          // curves inwards.
          g.rows_inset(a, i, m - p, int(0.8 * p), amount);
        }
      });
      return;
    case 107:
    case 108:
      g.walk(sr, H, [&](int a, int i) {
        // Only the right end is shaped. With H 30 it reaches the full width at the middle row and
        // stops 15 pixels short at the bottom.
        const int n = int(g.profile(i) * H / 3);
        g.rows(a, i, r.left, r.right - m + 3 * n / 2, three_fifths(odd, gradient::linear(i, H)));
      });
      return;
    default: return;
  }
}

bool walks_columns(SKIN_GRADIENT_BUILD build, int style) {
  // This must agree with the column cases in draw_style, because the width check in
  // skin_fill_gradient depends on it. The fallback look runs in columns except for the tab.
  if (!known_style(build, style)) return build != SKIN_GRADIENT_TAB;
  return style == 19 || style == 20 || style == 9 || style == 10;
}

}  // namespace

void skin_fill_gradient(HDC dc, COLORREF base, RECT rect, int style, SKIN_GRADIENT_BUILD build) {
  gradient g(dc, base, rect);
  // A height below 2 makes half the height 0, and a width below 2 does the same for column styles,
  // so the formulas would divide by zero. Such slivers get the plain base fill.
  if (g.height() < 2 || (walks_columns(build, style) && g.width() < 2)) {
    g.fill_base();
    return;
  }
  // Shaped styles from 10 up mostly skip the base fill, so the corners beside their bands keep the
  // earlier background. The combo is filled first whatever the style.
  const bool first_fill =
      build == SKIN_GRADIENT_COMBO || (style < 10 && build != SKIN_GRADIENT_TAB && build != SKIN_GRADIENT_LIST);
  if (first_fill) g.fill_base();
  draw_style(g, build, style);
}
