// The pre-computed face of the gradient push button: an 8-bit picture in a
// palette that runs from the shadow colour through the face colour to the
// highlight, filled with a bevelled, slightly noisy pattern.
#pragma once

#include "index_dib.h"

#include <functional>

struct face_colours {
  COLORREF shadow, face, highlight;
};

// Entries 0 .. 128 from the shadow to the face colour, 128 .. 255 from the
// face colour to the highlight.
void fill_face_palette(Cindexdib& dib, face_colours colours);

// The only pattern the buttons use: light rows at the top and dark ones at
// the bottom with a flat middle, then bands at the left and right edges
// that narrow towards the top and bottom rows; every pixel gets noise.
// `random` gives 0 .. 32767.
constexpr int FACE_PATTERN_BEVEL = 7;
void fill_bevel_pattern(Cindexdib& dib, int granularity, const std::function<int()>& random);

struct face_style {
  int pattern;
  BYTE granularity, highlight_percent, colouring_percent;
  COLORREF colour;
};
// The normal face of w x h and its lighter copy for hover and press.
void build_gradient_faces(Cindexdib& normal, Cindexdib& lighter, int w, int h, const face_style& style,
                          face_colours colours, const std::function<int()>& random);
