// Colours of the skinned controls: the shades of a base colour (in the shared
// picture core) and the program's user-interface colour.
#pragma once

#include "picture/colour_shades.h"
#include "platform/wintypes.h"

// The user-interface colour of the program (the editor's settings and
// colour dialog set it; the caption text and the balloon read it).
inline constexpr COLORREF SKIN_DEFAULT_UI_COLOUR = 0x085C5C;
COLORREF skin_ui_colour();
void skin_set_ui_colour(COLORREF colour);
