// zarvviewer's pictures, menus and strings, drawn and built in code and
// registered by number (player/app/resource.h) before any window uses them.
#pragma once

#include "skin/player_skin.h"

// Registers them once (later calls do nothing), with the skinned control
// library's own pictures.
void player_register_resources();

// Skin 0, the frame pictures among them (registered first when they are not yet).
player_skin_set player_builtin_skin();
