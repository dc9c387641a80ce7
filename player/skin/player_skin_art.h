// The pictures of the player's skins, drawn in code: skin 0 in the
// program's own blues (carried by the program as bitmap resources) and the
// two darker looks of the file skins, which zarvviewer_make_skins writes
// into the "skin" folder beside the program. Every look keeps the layout
// the frame painter reads: the caption's left cap is 76 columns and its
// right cap 84, the side edges' top cap is 33 rows and their bottom cap 13,
// the bottom edge repeats across, each frame picture holds its active
// version first and each caption button three cells side by side. Black is
// the key colour the caption region cuts away; no visible pixel is black.
#pragma once

#include "skin/player_skin.h"

#include "controls/skin_frame_art.h"

struct player_skin_look {
  skin_canvas::frame_look frame;
  int caption_width;            // 2 x frame.caption_strip high
  int left_width, right_width;  // of one version
  int left_height, right_height;
  int bottom_thickness;  // of one version
  int button_cell;       // a caption button's cell is square
  skin_canvas::rgb close_face, minimise_face;
  skin_canvas::rgb dialog_base;  // the properties window's background tile
  int dialog_width, dialog_height;
};

// The look of skin n (0, 1 or 2; other numbers give skin 0's).
const player_skin_look& player_skin_look_of(int n);
// One picture of a look.
skin_canvas::canvas player_skin_draw(const player_skin_look& look, player_skin_part part);
