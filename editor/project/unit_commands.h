// The unit commands on the tables, as the main window's dispatcher runs
// them: adding a slot's selection as a unit (on its own slot or on a copy
// of it), changing a unit's video or audio range, deleting, moving and
// pasting units. Each tests what the tables allow and does nothing (-1, or
// false) when it refuses; the main window tests what its own controls
// allow (the modify button) and shows the results (unit list, status
// line, windows).
#pragma once

#include "project/edit_slots.h"

// Adds slot s's selection as a new unit with the sound the slot's video
// window chose. The new unit's index, or -1.
int unit_add_range(int s, import_progress& progress);
// Adds it as a unit of a copy of slot s (a slot already cut into a unit),
// with the sound that slot's pending fields hold. The new unit's index
// (its `slot` is the copy), or -1.
int unit_add_range_copy(int s, import_progress& progress);
// The unit of slot s takes the video window's selection; its effects
// follow by the window's range mode, its sound is re-derived. The unit's
// index, or -1.
int unit_update_range(int s, import_progress& progress);
// The unit of slot s takes the audio window's selection. The unit's index, or -1.
int unit_update_audio_range(int s, import_progress& progress);
// Deletes the unit of slot s with its effects and frees the slot. The
// index the unit had, or -1.
int unit_delete(int s);
// Swaps the unit of slot s with the one before it (forward) or after it.
bool unit_move_forward(int s);
bool unit_move_back(int s);
// Unit u to the first or the last place.
bool unit_move_first(int u);
bool unit_move_last(int u);
// A copy of the unit of `clip_slot` in a copy of its slot, appended
// (at < 0) or inserted at place `at`. The new unit's index, or -1.
int unit_paste(int clip_slot, int at, import_progress& progress);
