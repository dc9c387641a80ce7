// The menus of the audio effect editors: the add menus of the "增加音量"
// and "增加滤波" buttons, and the timeline's right-click menu.
#pragma once

void audio_edit_register_menus();
