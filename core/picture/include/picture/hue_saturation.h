// The hue and saturation adjustment of one pixel (blue, green, red bytes):
// through HSL, the hue scaled by kh / 128 and the saturation by ks / 128,
// and back.
#pragma once

#include "picture/gdi_types.h"

#include <vector>

// The adjustment's steps as defined, in extended precision.
void hue_saturation_reference(BYTE* pixel, int kh, int ks);

// The adjustment of many pixels at one setting, with the results of the
// reference, mostly computed in double precision: the steps are those of
// the reference, and where double precision cannot tell on which side of a
// whole number a channel falls, the extended precision decides. It does so
// most often for the lightness of grey results and for the top and bottom
// of the ramp, which hang on the lightest and darkest channel alone; the
// adjuster keeps those by the two values as it meets them.
class hue_saturation_adjuster {
public:
  hue_saturation_adjuster(int kh, int ks);
  // The pixels of a run, `step` bytes apart (3 or 4; 4 for colour-table
  // entries); four at a time in vector registers where the processor has
  // AVX2.
  void run(BYTE* first, int count, int step);
  void pixel(BYTE* px);

private:
  struct extremes {
    BYTE grey = 0, top = 0, bottom = 0;
    bool known = false;
  };
  const extremes& extremes_of(int mx, int mn);
  // Fills the channels left undecided (-1) from the extremes where they are
  // the channel's result; false when one stays open.
  bool settle(const BYTE* px, double hue, bool grey, int channel[3]);
  // Stores the channels, settled or else from the reference.
  void finish(BYTE* px, int channel[3], double hue, bool grey);

  int kh_, ks_;
  std::vector<extremes> extremes_;  // by lightest x 256 + darkest value
};

// One run at one setting.
void hue_saturation_run(BYTE* first, int count, int step, int kh, int ks);

// For the tests: off runs every pixel through the double-precision steps
// alone (returns whether the vector code was on).
bool hue_saturation_use_vector_kernel(bool on);
