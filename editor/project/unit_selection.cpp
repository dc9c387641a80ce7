/*
 * Keeps the slots' window data in step with the unit table. Selecting, entering and leaving modify
 * mode only change flags, tips and ranges in g_slot_windows, while the unit records are just read.
 * Entering saves the current selections, and leaving reloads the ranges from the unit's record.
 * The last two functions look up a unit's files and its place on the timeline.
 */
#include "project/unit_selection.h"

#include "project/unit_list_ops.h"

namespace {

// Every window is in the mode; only the modified unit's windows edit in it.
void set_modify(source_window_data& w, bool on, bool editing = false) {
  // The view carries its own copy of the flag, so both are set together; modifying can never be on
  // while modify is off.
  w.modify = w.view.modify = on;
  w.modifying = on && editing;
}

// Runs `f` on both windows of every usable slot but `except`.
template <typename F>
void for_other_windows(int except, F f) {
  for (int i = 0; i < g_slot_count; ++i) {
    if (i == except || !slot_usable(i)) continue;
    f(g_slot_windows[i].video);
    f(g_slot_windows[i].audio);
  }
}

}  // namespace

void slot_restore_unit_range(int s) {
  if (s < 0 || s >= SLOT_CAPACITY) return;
  slot_windows_rec& w = g_slot_windows[s];
  if (const int u = unit_of_slot(s); u >= 0) {
    const unit_rec& unit = g_unit_table[u];
    w.video.view.sel_start = unit.video_start;
    w.video.view.sel_end = unit.video_end;
    w.audio.view.select(unit.audio_start, unit.audio_end);
  }
  set_modify(w.video, false);
  set_modify(w.audio, false);
}

slot_selection slots_select(int s) {
  slot_selection result;
  if (slot_usable(s)) {
    g_slot_windows[s].video.add_tooltip = ADD_UNIT_TIP;
    slot_restore_unit_range(s);
  }
  // The restore above has already run, so modify mode ends for a usable slot even when a full
  // table refuses the selection here.
  if (s < 0 || s >= g_slot_count || !unit_table_has_room()) return result;
  result.handled = true;
  result.unit = unit_of_slot(s);
  result.usable = slot_usable(s);
  if (result.unit >= 0 && result.usable) {
    const unit_rec& unit = g_unit_table[result.unit];
    g_slot_windows[s].video.view.select(unit.video_start, unit.video_end);
    g_slot_windows[s].audio.view.select(unit.audio_start, unit.audio_end);
  }
  // No slot has index -1, so every usable pair loses its mark, including s's own, before s's is
  // set.
  for_other_windows(-1, [](source_window_data& w) { w.selected = false; });
  if (!result.usable) return result;
  g_slot_windows[s].video.selected = g_slot_windows[s].audio.selected = true;
  slot_restore_unit_range(s);
  return result;
}

void slot_modify_enter(int s) {
  if (!slot_usable(s)) return;
  for_other_windows(s, [](source_window_data& w) { set_modify(w, true); });
  for (source_window_data* w : {&g_slot_windows[s].video, &g_slot_windows[s].audio}) {
    w->view.saved_start = w->view.sel_start;
    w->view.saved_end = w->view.sel_end;
    set_modify(*w, true, true);
  }
  g_slot_windows[s].video.add_tooltip = MODIFY_UNIT_TIP;
}

void slot_modify_leave(int s) {
  if (!slot_usable(s)) return;
  for_other_windows(s, [](source_window_data& w) { set_modify(w, false); });
  g_slot_windows[s].video.add_tooltip = ADD_UNIT_TIP;
  slot_restore_unit_range(s);
}

void slots_modify_cancel() {
  for_other_windows(-1, [](source_window_data& w) { set_modify(w, false); });
}

bool bind_unit_of_slot(int s, unit_binding& out) {
  out = unit_binding{};
  const int u = s >= 0 ? unit_of_slot(s) : -1;
  if (u < 0) return false;
  const unit_rec& unit = g_unit_table[u];
  const int f = infile_find(unit.source_path);
  const int a = unit_sound_file(unit);
  // -99 stands for silence and passes; any other negative sound index fails, and out keeps its -1
  // defaults.
  if (f < 0 || (a < 0 && a != -99)) return false;
  out = unit_binding{u, f, a, s};
  return true;
}

bool timeline_position_of_slot(int s, bool sound_display, int scale, int& x) {
  // Sums the lengths of the units before the slot's unit, in the display's own measure. With 10000
  // ms before it, scale 1 gives 10000 * 50 / 1000 - 192 = 308 and scale 2 gives 2308. The first
  // unit yields a negative x, and x stays untouched when false is returned.
  long long sum = 0;
  for (int u = 0; u < g_unit_count; ++u) {
    const unit_rec& unit = g_unit_table[u];
    if (unit.slot == s) {
      if (sound_display)
        x = int(sum - 10);
      else if (scale == 1)
        x = int(sum * 50 / 1000 - 192);
      else if (scale == 2)
        x = int(sum * 250 / 1000 - 192);
      else
        x = int(3 * sum - 192);
      return true;
    }
    if (sound_display)
      sum += unit.audio_end - unit.audio_start;
    else if (scale == 1 || scale == 2)
      sum += unit.video_end_ms - unit.video_start_ms;
    else
      sum += unit.video_end - unit.video_start;
  }
  return false;
}
