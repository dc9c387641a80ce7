// The audio editing window's timeline menu ("音频右键编辑", with its two
// add submenus); the add buttons' menus are the panel's (editor_menus.cpp).
#pragma once

void audio_edit_register_menus();
