/*
 * Works on plain numbers and keeps no state of its own. eq_move_band turns one slider move into a
 * list of changes and updates the caller's stored gains, which the next move measures from, so the
 * same array must be passed each time. eq_layout_bands depends on its input alone and combines the
 * geometry of one or two rows with the colours by frequency.
 */
#include "eq_page_model.h"

namespace audiofx {
namespace {

// The neighbours linked tuning drags along, in the order they are set, and
// how much of the moved band's change each one follows.
struct neighbour {
  int offset;
  float share;
};
constexpr neighbour NEIGHBOURS[] = {{1, 0.75f}, {2, 0.6f}, {-1, 0.75f}, {-2, 0.6f}};
// The first band drags its second neighbour less: it has none below.
constexpr float FIRST_BAND_SECOND_SHARE = 0.5f;

// The band colours by centre frequency; k counts the bands of the same
// group already coloured. The shades step in 8-bit arithmetic.
eq_band_place coloured(float centre, int k) {
  eq_band_place p{};
  // The cast wraps below zero: base 60 in steps of 10 gives 246 at k = 7.
  auto step = [k](int base, int by) { return BYTE(base - by * k); };
  if (centre < 800) {
    const BYTE x = step(60, 4);
    p.label_colour = 0x20FF20;
    p.selection_colour = RGB(x, x, 255);
    p.channel_colour = RGB(x, 255, x);
  } else if (centre < 4000) {
    const BYTE y = step(60, 10), x = step(90, 10);
    p.label_colour = 0xFF0000;
    p.selection_colour = RGB(255, y, y);
    p.channel_colour = RGB(x, x, 255);
  } else if (centre < 8000) {
    const BYTE x = step(90, 10);
    p.label_colour = 0x0000FF;
    p.selection_colour = RGB(x, 255, x);
    p.channel_colour = RGB(255, x, x);
  } else {
    const BYTE y = step(60, 10), x = step(225, 10);
    p.label_colour = 0xFFFFFF;
    p.selection_colour = RGB(y, 225, 225);
    p.channel_colour = RGB(x, x, x);
  }
  return p;
}

// These limits must stay the same as in coloured, or a band would be counted in one group and
// painted in another.
int group_of(float centre) { return centre < 800 ? 0 : centre < 4000 ? 1 : centre < 8000 ? 2 : 3; }

}  // namespace

float eq_gain_of_position(int position) { return 20.0f - 0.8f * static_cast<float>(position); }

// The cast drops the fraction: 8 dB gives 15 exactly, while 6 dB gives 17.5 and lands on 17.
int eq_position_of_gain(double gain) { return static_cast<int>(25 - 1.25 * gain); }

double eq_preamp_of_position(int position) { return (position - EQ_PREAMP_ZERO) * 1.5; }

std::vector<eq_band_change> eq_move_band(int band, int position, bool linked, int band_count,
                                         std::array<int, EQ_SLIDERS>& stored) {
  std::vector<eq_band_change> changes;
  if (band < 0 || band >= EQ_SLIDERS) return changes;
  const float gain = eq_gain_of_position(position);
  // Must be taken before the stored value is overwritten. From 0 dB, a move to position 15 gives 8
  // dB and a difference of 8; linked bands on either side, also at 0, then rise by 0.75 * 8 = 6
  // dB.
  const float difference = gain - static_cast<float>(stored[std::size_t(band)]);
  stored[std::size_t(band)] = static_cast<int>(gain);
  changes.push_back({band, gain, position});
  if (!linked) return changes;
  for (const neighbour& n : NEIGHBOURS) {
    const int j = band + n.offset;
    // Neighbours beyond the bands in use are skipped: with 10 bands, band 9 drags only 8 and 7.
    if (j < 0 || j >= band_count || j >= EQ_SLIDERS) continue;
    const float share = band == 0 && n.offset == 2 ? FIRST_BAND_SECOND_SHARE : n.share;
    const float g = static_cast<float>(stored[std::size_t(j)]) + share * difference;
    stored[std::size_t(j)] = static_cast<int>(g);
    changes.push_back({j, g, eq_position_of_gain(g)});
  }
  return changes;
}

eq_layout eq_layout_bands(const eq_layout_input& in) {
  eq_layout out;
  const int n = in.band_count;
  const bool two_rows = n >= 25;
  int width = in.slider_width, height = in.slider_height;
  if (n == 10) {
    width += 4;
    height += 26;
  }
  const int lw = in.label.width, lh = in.label.height;
  const int gw = in.group.width, gh = in.group.height;
  // Two rows hold 13 and 12 bands, or 16 and 15. With 10 bands in a group 500 wide, step is (500 -
  // 40) / 10 = 46 and the first slider starts 46 / 4 = 11 past the margin.
  int margin, per_row, step, y0, x0;
  if (!two_rows) {
    margin = n == 10 ? 20 : 15;
    per_row = n;
    step = n > 0 ? (gw - 2 * margin) / n : 0;
    y0 = (gh - lh - height) / 2 + in.group.top;
    x0 = step / 4 + in.group.left + margin;
  } else {
    per_row = n == 25 ? 13 : 16;
    margin = n == 25 ? 20 : 15;
    step = (gw - 2 * margin) / per_row;
    y0 = (gh - 2 * (lh + height)) / 2 + in.group.top;
    x0 = step / 2 + in.group.left + margin;
  }

  constexpr int SCALE_X = 8, SCALE_W = 20, SCALE_H = 12;
  auto scale = [&](int y) { return eq_box{SCALE_X, y, SCALE_W, SCALE_H}; };
  // Listed in EQ_SCALE order. The low mark ends level with the slider's bottom and the middle one
  // is centred on its half height.
  out.first_row_scale = {scale(y0 + height - 12), scale(y0 + height / 2 - 6), scale(y0 + 4)};
  out.second_row = n > 15;
  if (out.second_row)
    out.second_row_scale = {scale(y0 + 2 * height + lh - 12), scale(y0 + height / 2 + lh + height - 6),
                            scale(y0 + lh + height + 4)};

  int coloured_in_group[4] = {};
  for (int i = 0; i < n; ++i) {
    // A band without a centre in the table counts as 0 Hz and takes the first group's colours.
    const float centre = i < static_cast<int>(in.centres.size()) ? in.centres[std::size_t(i)] : 0.0f;
    eq_band_place p = coloured(centre, coloured_in_group[group_of(centre)]++);
    const bool first_row = !two_rows || i < per_row;
    const int column = first_row ? i : i - per_row;
    const int top = first_row ? y0 : y0 + lh + height;
    const int x = x0 + column * step;
    p.slider = {x, top, width, height};
    p.label = {x - (lw - width) / 3 - 2, top + height - 4, lw, lh};
    out.bands.push_back(p);
  }
  return out;
}

}  // namespace audiofx
