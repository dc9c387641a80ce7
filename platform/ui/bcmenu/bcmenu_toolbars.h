// The tool bar resources that platform_register_toolbar keeps, for the
// classes that build their buttons from them (BCMenu, CToolBar).
#pragma once

#include "platform/wintypes.h"

#include <vector>

// The bitmap and the commands (0 a separator) of tool bar resource `id`; false when none is registered.
bool platform_find_toolbar(UINT id, UINT* bitmap_id, std::vector<UINT>* commands);
