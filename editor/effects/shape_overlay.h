// The shape overlays (line, ellipse, filled ellipse, rectangle, filled
// rectangle with ten fill styles), built from the picture's one-pixel
// primitives. Colours are COLORREFs.
#pragma once

#include "picture/rgbimage.h"

// Chooses the colour by colour_mode (0 fixed, 1 random every fourth frame,
// other: rising from black over the range) and draws the shape of kind 11-15.
void shape_draw(int kind, COLORREF colour, int width_code, int fill_style, int colour_mode, int left, int top,
                int right, int bottom, Crgbimage& frame, int pos, int len);

void shape_line(int left, int top, int right, int bottom, int width_code, COLORREF colour, Crgbimage& frame);
void shape_ellipse(int left, int top, int right, int bottom, int width_code, COLORREF colour, Crgbimage& frame);
void shape_filled_ellipse(int left, int top, int right, int bottom, int width_code, COLORREF colour, Crgbimage& frame);
void shape_rectangle(int left, int top, int right, int bottom, int width_code, COLORREF colour, Crgbimage& frame);
void shape_filled_rectangle(int left, int top, int right, int bottom, int fill_style, COLORREF colour,
                            Crgbimage& frame);

void img_draw_thick_line(Crgbimage& frame, COLORREF colour, int x0, int y0, int x1, int y1, int width_code);
void img_draw_bevel_bar(Crgbimage& frame, COLORREF colour, int left, int top, int right, int bottom, int variant);
void img_draw_bevel_column(Crgbimage& frame, COLORREF colour, int left, int top, int right, int bottom);
void img_fill_tube(Crgbimage& frame, COLORREF colour, int left, int top, int right, int bottom, int variant);

// The middle shade between the system's button shadow and dark shadow
// colours, edging the filled rectangles.
COLORREF shadow_mid_colour();
