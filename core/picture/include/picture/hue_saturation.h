// The hue and saturation adjustment of one pixel (blue, green, red bytes):
// through HSL, the hue scaled by kh / 128 and the saturation by ks / 128,
// and back.
#pragma once

#include "picture/gdi_types.h"

// The adjustment's steps as defined, in extended precision.
void hue_saturation_reference(BYTE* pixel, int kh, int ks);

// The same results, mostly computed in double precision: the steps are
// those of the reference, and where double precision cannot tell on which
// side of a whole number a channel falls, the reference decides.
void hue_saturation_pixel(BYTE* pixel, int kh, int ks);

// The pixels of a run, `step` bytes apart (3 or 4; 4 for colour-table
// entries), as hue_saturation_pixel; four at a time in vector registers
// where the processor has AVX2.
void hue_saturation_run(BYTE* first, int count, int step, int kh, int ks);

// For the tests: off runs every pixel through hue_saturation_pixel
// (returns whether the vector code was on).
bool hue_saturation_use_vector_kernel(bool on);
