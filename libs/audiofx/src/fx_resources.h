// zarvaudiofx's own pictures: the icons of its buttons and tabs and the
// small images of the effect list, drawn in code and registered under their
// numbers of resource.h, beside the skin pictures of its controls. The
// effects window registers them before it is made.
#pragma once

#include "platform/wintypes.h"

// Registers the pictures (again after the library was loaded anew; the
// registrations point into the library).
void fx_register_resources();

// The effect list's images: two 16 x 16 pictures side by side (on, off) on
// the see-through colour.
inline constexpr UINT IDB_FX_LIST_IMAGES = 3050;
inline constexpr COLORREF FX_LIST_IMAGES_KEY = 0xFF00FF;
