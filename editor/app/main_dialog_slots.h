// What the main dialog's unit and file codes share about the slots: the
// progress window as the index imports report into it, and the calls on
// the slots' source windows (views/source_windows.h), which do nothing for
// a slot without windows.
#pragma once

#include "project/edit_slots.h"

class Cmaindialog;

// The shared progress window (g_progress_dlg), or nothing when there is none.
import_progress& progress_window();

// Makes the windows of every slot in use that has none yet (once the
// source windows exist); `tell` says so when they do not exist.
void slot_windows_open_missing(Cmaindialog& dialog, bool tell);
// Closes slot s's windows (before its data goes).
void slot_windows_close(int slot);
// Both windows of slot s show their data again.
void slot_windows_refresh(int slot);
// Slot s's two range views brought to their selection's start.
void slot_windows_scroll_to_selection(int slot);
void slot_windows_refresh_all();
// Both windows of slot s laid out in their band.
void slot_windows_layout(const Cmaindialog& dialog, int slot);
// The slots' two backdrops scrolled to their origin, or to (x, y) (at least 0).
void scroll_sources_home(Cmaindialog& dialog);
void scroll_sources_to(Cmaindialog& dialog, int x, int y);
// The backdrops scrolled to slot s's band when it is not wholly in sight.
void scroll_sources_to_slot(Cmaindialog& dialog, int slot);
// Every open slot's windows take the UI colour.
void slot_windows_apply_ui_colour();
// The file manager's rows in shades of the UI colour (its first eight columns).
void file_rows_take_ui_colour(Cmaindialog& dialog);
// The playback buttons of every usable slot's windows but `except`'s.
void slot_windows_enable_others(int except, bool on);

// The seconds of slot s's video selection, as the status texts print them.
double slot_selection_start_s(int slot);
double slot_selection_end_s(int slot);
