// The current unit and the modify mode, on the slots' windows' data: which
// slot's windows are the selected pair, which selection each view shows,
// which windows are in unit-modify mode, and which unit, files and slot the
// unit panels are bound to. The main window runs these and then shows the
// result (buttons, list checks, status line).
#pragma once

#include "project/edit_slots.h"

// The add button's tool tips outside and inside modify mode.
constexpr const char* ADD_UNIT_TIP = "添加选择的FLV文件单元到输出文件中";
constexpr const char* MODIFY_UNIT_TIP = "修改选择的FLV文件单元保存到输出文件中";

// Both views of slot s show the range of the slot's unit again (the video
// view its selection, the audio view its selection and saved selection)
// and leave modify mode. Nothing for a slot without a unit but the modify flags.
void slot_restore_unit_range(int s);

// What the common selection steps found.
struct slot_selection {
  int unit = -1;         // the unit of the slot (the context unit), -1 none
  bool usable = false;   // the slot holds windows: it is the selected pair now
  bool handled = false;  // the slot and the table allowed the selection
};
// The selection of slot S: S's windows leave modify mode and show its
// unit's range, every other pair loses the selected mark, S's pair gets it.
slot_selection slots_select(int s);

// Enters modify mode for slot s: s's views save their selections, every
// window is in modify mode, s's add button's tip says so.
void slot_modify_enter(int s);
// Leaves it: every window out of modify mode, s's views back to the unit's range.
void slot_modify_leave(int s);
// Every usable slot's windows leave modify mode (an edit was given up).
void slots_modify_cancel();

// The unit the panels are bound to and its files.
struct unit_binding {
  int unit = -1, file = -1, sound_file = -1, slot = -1;
};
// The binding of slot s's unit: its source file and its sound's file
// (-99 for silence). False when s has no unit or a file is not in the list.
bool bind_unit_of_slot(int s, unit_binding& out);

// The output timeline's scroll position that shows slot s's unit: the
// length of the units before it, in sound entries (sound display) or by
// the frame scale (0: 3 pixels a frame, 1: 50 pixels a second, 2: 250),
// less the margin. False when no unit has slot s.
bool timeline_position_of_slot(int s, bool sound_display, int scale, int& x);
