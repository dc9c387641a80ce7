// The look every drop-down list of the overlay dialogs shares: gradient
// items in yellow on blue with a red selection, filled in code order.
#pragma once

#include <vector>

#include "controls/skin_combo.h"

// Empties the list, gives it the overlay dialogs' look and fills it with
// names (item index = code); selection is then chosen.
void overlay_fill_list(Cskincombo& combo, const std::vector<const char*>& names, int selection);
