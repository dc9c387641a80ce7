// The skin pictures the library brings along: packed device-independent
// bitmaps registered as the program's RT_BITMAP resources in the platform's
// registry (platform_register_resource), as the resource section of a
// Windows program would hold them.
#pragma once

#include "controls/skin_build.h"

#include "platform/resources.h"

// Resource ids of the skin pictures the library brings along.
enum SKIN_PICTURE_ID : UINT {
  IDB_SKIN_SCROLL_LEFT = 129,
  IDB_SKIN_SCROLL_RIGHT = 130,
  IDB_SKIN_SCROLL_HTRACK = 131,
  IDB_SKIN_SCROLL_HTHUMB = 132,
  IDB_SKIN_SCROLL_BOTTOM_CAP = 133,
  IDB_SKIN_SCROLL_DOWN = 134,
  IDB_SKIN_SCROLL_VTRACK = 135,
  IDB_SKIN_SCROLL_VTHUMB = 136,
  IDB_SKIN_SCROLL_TOP_CAP = 137,
  IDB_SKIN_SCROLL_UP = 138,
  IDB_SKIN_HEADER_EDGE = 139,
  IDB_SKIN_HEADER_MIDDLE = 140,
  IDB_SKIN_BACKGROUND = 142,
  IDB_SKIN_LEFT_EDGE = 144,
  IDB_SKIN_RIGHT_EDGE = 145,
  IDB_SKIN_BOTTOM_EDGE = 146,
  IDB_SKIN_BUTTON_CLOSE = 147,
  IDB_SKIN_BUTTON_MINIMISE = 148,
  IDB_SKIN_BUTTON_MAXIMISE = 149,
  IDB_SKIN_BUTTON_RESTORE = 150,
  IDB_SKIN_CAPTION = 151,
  IDB_SKIN_BUTTON_COLOUR = 284,
};

// The list header's and scroll bars' pictures of zarvviewer and zarvaudiofx:
// the same sizes and shapes as the ones above (129-140) in colours of their
// own. Resource ids are one table per process, and the player carries its
// own copy of the library beside the one inside zarvaudiofx, so each copy
// keeps its pictures under ids of its own: zarvviewer's are the ids above
// plus 1000 (1129-1140), zarvaudiofx's plus 2000 (2129-2140).
inline constexpr UINT SKIN_VIEWER_LIST_PICTURES = 1000;
inline constexpr UINT SKIN_AUDIOFX_LIST_PICTURES = 2000;

#if ZARV_SKIN_BUILD == ZARV_SKIN_AUDIOFX
// The effects library's own window skin: its frame, its close button and the
// background tile its windows lie on. Numbered apart from the editor's
// pictures above, since resource ids are one table for the whole process.
enum SKIN_FX_PICTURE_ID : UINT {
  IDB_FX_SKIN_BACKGROUND = 3005,
  IDB_FX_SKIN_CAPTION = 3006,
  IDB_FX_SKIN_LEFT_EDGE = 3007,
  IDB_FX_SKIN_RIGHT_EDGE = 3008,
  IDB_FX_SKIN_BOTTOM_EDGE = 3009,
  IDB_FX_SKIN_BUTTON_CLOSE = 3055,
};
// Registers the effects library's frame pictures (called by skin_register_pictures).
void skin_register_fx_pictures();
#endif

// Registers the library's own skin pictures as the program's resources
// (once; later calls do nothing).
void skin_register_pictures();
