// The look the buttons of the effects window share: an icon, the hot face
// a little lighter, a balloon text and the page's background behind them.
#pragma once

#include "controls/skin_button.h"

#include <initializer_list>

struct fx_button_look {
  UINT in_icon = 0;
  UINT out_icon = 0;
  const char* tooltip = nullptr;
  COLORREF hot_text = 0x0000FF;
  COLORREF normal_text = 0xFF0000;
  // Over a copy of what lies behind; a button that paints its own whole face does not need it.
  bool transparent = true;
};

// Icons, hot face and tooltip as the look gives them, drawn transparent.
void style_fx_button(Cskinbutton& button, const fx_button_look& look);

// Copies what the labels drew into the dialog's background under them, so
// that the see-through controls lying on a label show the label: a control
// drawn over its parent's background copies the parent's pixels only.
void underlay_labels(CWnd& dialog, CDC* dc, std::initializer_list<CWnd*> labels);

// The faces of the effect control page's move and command buttons.
void style_fx_faces(Cskinbutton& button, BYTE normal_style, COLORREF normal, BYTE hot_style, COLORREF hot);
