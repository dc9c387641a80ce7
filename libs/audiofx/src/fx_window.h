// The effects window as the library's exported functions and its pages
// reach it. Every call runs on the thread that made the window and none
// holds the engine's lock: they take it themselves for what they read or
// write there.
#pragma once

#include "platform/wintypes.h"

// Makes the window once (hidden, topmost, without a parent).
void fx_window_begin();
void fx_window_close();
bool fx_window_exists();
// A new stream: the first tab, every page reset, the level strip measured;
// shown with the command buttons laid out when show is 1.
void fx_window_after_init(int show);
// A configuration was loaded: every control follows the engine.
void fx_window_after_set();
// zarvmix_setdisp: shown (1, buttons laid out) or hidden (any other value).
void fx_window_show(char show);
// The command buttons and the About page's close button for the mode.
void fx_window_lay_out(int mode);
void fx_window_set_check(int effect, BOOL on);

// What the pages ask of the window and the host.
void fx_window_hide();  // hides the whole window; the display status becomes 0
int fx_display_mode();
void fx_notify_host(int notice);  // ZARVMIX_NOTIFY to the host window, and waits for it
