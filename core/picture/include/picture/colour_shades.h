// Shades of one colour: a base colour made lighter or darker by a fixed
// amount per channel. The skinned controls draw every face, band and frame
// line this way; the editor's shapes take their shaded outlines from it.
#pragma once

#include "platform/wintypes.h"

// c - amount per channel, 0 where the channel is smaller than amount.
COLORREF colour_darken(COLORREF colour, BYTE amount);
// c + amount per channel, 255 where the sum passes 255.
COLORREF colour_lighten(COLORREF colour, BYTE amount);
// As colour_darken, but a channel smaller than amount stays as it is.
COLORREF colour_darken_keep(COLORREF colour, BYTE amount);
// As colour_lighten, but a channel whose sum would pass 255 stays as it is.
COLORREF colour_lighten_keep(COLORREF colour, BYTE amount);
// 255 - c per channel; channels of 224 or more become 32, so that light
// colours turn into a dark grey instead of black.
COLORREF colour_invert(COLORREF colour);
// Per channel a + (b - a) / 2: the shade halfway between two colours.
COLORREF colour_midpoint(COLORREF a, COLORREF b);
