// The band-by-band gradient that fills the faces of the skinned controls.
// A style number (SKIN_FILL_STYLE) chooses the look; each control draws
// with its own variant of the routine (SKIN_GRADIENT_BUILD), which differs
// from the reference in a few styles.
#pragma once

#include "platform/wingdi.h"

// Style numbers with a look of their own; every other number draws the
// column gradient centred on the middle column.
enum SKIN_FILL_STYLE : int {
  SKIN_FILL_ROWS_CENTRED_DARK = 7,
  SKIN_FILL_ROWS_CENTRED_LIGHT = 8,
  SKIN_FILL_PILL_DARK = 17,
  SKIN_FILL_PILL_LIGHT = 18,
  SKIN_FILL_COLUMNS_DARK = 19,
  SKIN_FILL_COLUMNS_LIGHT = 20,
  SKIN_FILL_ROWS_LINEAR_DARK = 21,
  SKIN_FILL_ROWS_LINEAR_LIGHT = 22,
};

enum SKIN_GRADIENT_BUILD {
  SKIN_GRADIENT_REFERENCE,    // the label's and balloon's routine
  SKIN_GRADIENT_LABEL_PANEL,  // the label while it draws its panel: rows 21/22 cut every H / 16 rows
  SKIN_GRADIENT_BALLOON,
  SKIN_GRADIENT_BUTTON,
  SKIN_GRADIENT_COMBO,
  SKIN_GRADIENT_TAB,
  SKIN_GRADIENT_LIST,
  SKIN_GRADIENT_PANEL,        // the editor's display panel: columns 19/20 every W / 8 columns (1 to 20)
  SKIN_GRADIENT_PANEL_BEZEL,  // the same inside its bezel: rows 21/22 every H / 32 rows (1 to 32)
};

// Fills rect (right and bottom exclusive) with bands of `base` darkened by
// the style's amounts, one solid brush per band. The DC's selected objects
// are left as they were. A rectangle less than 2 pixels high (or, for the
// column walks, wide) is filled with the plain base colour.
void skin_fill_gradient(HDC dc, COLORREF base, RECT rect, int style,
                        SKIN_GRADIENT_BUILD build = SKIN_GRADIENT_REFERENCE);
