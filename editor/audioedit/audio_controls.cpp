/*
 * Gives skinned buttons their icon, tooltip, colours and gradient fill styles, and wraps the
 * trackbar messages that read and set a slider's position and range.
 */
#include "audioedit/audio_controls.h"

#include "project/settings_file.h"

#include "platform/commctrl.h"

void audio_button_face(Cskinbutton& b, UINT icon, const char* tooltip, COLORREF text, int focus_style, int hot_style,
                       int normal_style) {
  b.set_icon(icon, 0);
  b.set_tooltip_text(tooltip, TRUE);
  b.set_colour(SKINBTN_COLOUR_HOT_BACK, 0xFF370F, FALSE);
  b.set_colour(SKINBTN_COLOUR_FOCUS_BACK, 0xFF370F, FALSE);
  b.set_colour(SKINBTN_COLOUR_HOT_TEXT, 0x0000FF, FALSE);
  b.set_colour(SKINBTN_COLOUR_NORMAL_BACK, g_ui_color, FALSE);
  b.set_colour(SKINBTN_COLOUR_NORMAL_TEXT, text, FALSE);
  b.focus_fill_colour = b.hot_fill_colour = b.normal_fill_colour = g_ui_color;
  b.focus_fill_style = BYTE(focus_style);
  b.hot_fill_style = BYTE(hot_style);
  b.normal_fill_style = BYTE(normal_style);
}

int slider_position(const Cskinslider& slider) { return int(::SendMessageA(slider.m_hWnd, TBM_GETPOS, 0, 0)); }

void slider_set_position(Cskinslider& slider, int position) { slider.SendMessage(TBM_SETPOS, TRUE, position); }

void slider_set_range(Cskinslider& slider, int low, int high) {
  // The low end goes in without a redraw and the high end with one, so the slider is not painted
  // with half of a new range. TBM_SETRANGE would pack both ends into 16-bit halves.
  slider.SendMessage(TBM_SETRANGEMIN, FALSE, low);
  slider.SendMessage(TBM_SETRANGEMAX, TRUE, high);
}
