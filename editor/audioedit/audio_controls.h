// What the audio effect windows share about their controls: the skinned
// buttons' look (the panel's colour scheme over a gradient face) and the
// sliders' ranges and positions, which may pass 65535 (byte positions of a
// fade), so their two ends are set apart.
#pragma once

#include "controls/skin_button.h"
#include "controls/skin_slider.h"

// The button's icon, tooltip and colours: slots 0 and 4 0xFF370F, slot 1
// 0x0000FF, slot 2 the UI colour, slot 3 `text`; three gradient colours the
// UI colour with the fill styles given.
void audio_button_face(Cskinbutton& button, UINT icon, const char* tooltip, COLORREF text, int focus_style,
                       int hot_style, int normal_style);

int slider_position(const Cskinslider& slider);
void slider_set_position(Cskinslider& slider, int position);
void slider_set_range(Cskinslider& slider, int low, int high);
