// The editor's pictures that are not the skinned controls': drawn in code
// and registered under their numbers of app/resource.h. The program's start
// (and every window test) calls editor_register_resources once before it
// makes a window.
#pragma once

#include "platform/wingdi.h"

// Registers the editor's icons and the skin pictures the dialogs lie on
// (later calls do nothing).
void editor_register_resources();

// The unit menu and the file manager's menus (editor_menus.cpp).
void editor_register_menus();

// The program icon (IDI_MAINFRAME): a film frame with a play mark, 32 x 32.
HICON editor_make_program_icon();

// The pictures of the buttons and source tabs of the main window, its unit
// list and its file manager (editor_icons.cpp).
void editor_register_button_icons();
