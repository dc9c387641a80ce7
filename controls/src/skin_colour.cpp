/*
 * Holds one interface colour, SKIN_DEFAULT_UI_COLOUR until a caller replaces it.
 */
#include "controls/skin_colour.h"

namespace {

COLORREF ui_colour = SKIN_DEFAULT_UI_COLOUR;

}  // namespace

COLORREF skin_ui_colour() { return ui_colour; }
void skin_set_ui_colour(COLORREF colour) { ui_colour = colour; }
