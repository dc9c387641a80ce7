// How a decoded picture goes into the output-sized picture of a render or
// the project preview, by g_fit_mode: stretched, kept in proportion between
// black bars, or centred without scaling.
#pragma once

#include "picture/rgbimage.h"

constexpr int FIT_STRETCH = 0;
constexpr int FIT_KEEP_PROPORTIONS = 1;
constexpr int FIT_CENTRE = 2;

// Places src into dst by `mode`. 0; -1 for a source of no size (nothing is
// drawn). Where the picture does not cover dst, dst is left as it was.
int fit_frame(const Crgbimage& src, Crgbimage& dst, int mode);
// The same for a source the caller is done with: one of dst's size hands
// its pixels over instead of being copied (and holds dst's old ones after).
int fit_frame_taking(Crgbimage& src, Crgbimage& dst, int mode);
