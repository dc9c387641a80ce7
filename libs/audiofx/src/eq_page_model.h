// What the equaliser page computes, apart from its window: slider
// positions and gains, the linked tuning that drags neighbouring bands
// along, and where the band sliders and their labels go.
#pragma once

#include "platform/wintypes.h"

#include <array>
#include <vector>

namespace audiofx {

// A band slider runs from +20 dB at the top (position 0) to -20 dB (50).
constexpr int EQ_BAND_POSITIONS = 50;
constexpr int EQ_BAND_ZERO = 25;
// The preamp slider: (position - 12) x 1.5 dB, -18 .. +18 dB.
constexpr int EQ_PREAMP_POSITIONS = 24;
constexpr int EQ_PREAMP_ZERO = 12;
constexpr int EQ_SLIDERS = 32;  // 31 bands and a spare pair the page never shows

float eq_gain_of_position(int position);
int eq_position_of_gain(double gain);
double eq_preamp_of_position(int position);

// One band to set: its gain for the engine and the slider's new position.
struct eq_band_change {
  int band;
  float gain;
  int position;
};

// Band `band` moved to `position`: the changes to make, the band itself
// first, then (with linked tuning) the neighbours it drags along. `stored`
// holds each band's last whole-dB gain, the base of linked tuning, and is
// updated.
std::vector<eq_band_change> eq_move_band(int band, int position, bool linked, int band_count,
                                         std::array<int, EQ_SLIDERS>& stored);

// A rectangle in the page's client pixels.
struct eq_box {
  int left = 0, top = 0, width = 0, height = 0;
};

struct eq_layout_input {
  eq_box group;                // the frame round the band area (control 3003)
  eq_box label;                // the first band's label as the template places it
  int slider_width;            // the template's band slider width plus 4
  int slider_height;           // the template's band slider height
  int band_count;              // 10, 15, 25 or 31
  std::vector<float> centres;  // centre frequency of each band of the active table
};

struct eq_band_place {
  eq_box slider, label;
  COLORREF label_colour, selection_colour, channel_colour;
};

// The scale marks "-20", "0", "+20" beside each row.
enum EQ_SCALE { EQ_SCALE_LOW, EQ_SCALE_MIDDLE, EQ_SCALE_HIGH };
struct eq_layout {
  std::vector<eq_band_place> bands;
  std::array<eq_box, 3> first_row_scale{};
  bool second_row = false;
  std::array<eq_box, 3> second_row_scale{};
};

eq_layout eq_layout_bands(const eq_layout_input& in);

}  // namespace audiofx
