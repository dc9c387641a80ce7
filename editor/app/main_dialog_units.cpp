// The main dialog's unit codes: adding, changing, deleting, moving, playing,
// copying and pasting units, the unit menu, the unit list refresh, and the
// selection of the current unit with the modify mode. The tables' side of
// each code is project/unit_commands.h's and project/unit_selection.h's;
// here are the windows' side (the unit list, the status line, the slots'
// windows) and the tests of the main window's own controls.
#include "shared/command_codes.h"
#include "app/main_dialog.h"
#include "app/job_threads.h"
#include "app/main_dialog_slots.h"
#include "project/unit_commands.h"
#include "project/unit_list_ops.h"
#include "project/unit_selection.h"
#include "project/window_globals.h"
#include "views/list_rows.h"
#include "views/source_windows.h"

#include "platform/msgbox.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// The unit list's modify button is down (modify mode).
bool modify_checked(Cunitlistpanel& panel) {
  return ::IsWindow(panel.modify_button.m_hWnd) && panel.modify_button.get_check();
}

// The unit number of the last checked row of the unit list, -1 when none.
int checked_unit_number(Cunitlistpanel& panel) {
  const int row = last_checked_row(panel.unit_list);
  return row < 0 ? -1 : row_number(panel.unit_list, row);
}

void send_self(UINT code, LPARAM argument) { ::SendMessageA(g_main_hwnd, WM_EDITCMD, code, argument); }

// The colours of the unit list's first four columns.
struct column_colour {
  int column;
  COLORREF text, back;
};
constexpr column_colour UNIT_COLUMN_COLOURS[] = {
    {0, 0x000000, 0xFFFFFF}, {1, 0x0000FF, 0x37FF37}, {3, 0xFF0000, 0x10FFFF}, {2, 0x000000, 0xFF05FF}};

}  // namespace

// ---- what every unit change ends with -------------------------------------------------------

void Cmaindialog::refresh_unit_list(int select_slot) {
  Cskinlist& list = unit_list_panel.unit_list;
  if (!::IsWindow(list.m_hWnd)) return;
  list.delete_items(SKINLIST_ITEM_ALL);
  for (int u = 0; u < g_unit_count; ++u) {
    const auto texts = unit_row_texts(g_unit_table[u]);
    const int row = list.insert_item(u, texts[0].c_str());
    if (row < 0) continue;
    list.set_item(row, 0, LVIF_PARAM, nullptr, 0, 0, 0, LPARAM(row + 1));  // the row record's user value
    for (int k = 1; k < UNIT_LIST_COLUMNS; ++k) list.SetItemText(row, k, texts[std::size_t(k)].c_str());
  }
  for (int row = 0; row < list.GetItemCount(); ++row) {
    list.SetCheck(row, FALSE);
    if (select_slot < 0) list.SetItemState(row, 0, LVIS_SELECTED | LVIS_FOCUSED);
  }
  if (select_slot >= 0) {
    for (int u = 0; u < g_unit_count; ++u) {
      if (g_unit_table[u].slot != select_slot) continue;
      list.set_check(u, TRUE);
      list.SetItemState(u, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
      send_self(CMD_MAIN_BIND_CURRENT_UNIT, 1);
      break;
    }
  }
  if (g_unit_count <= 0) return;
  if (select_slot < 0) {
    list.set_check(0, TRUE);
    list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  }
  for (int row = 0; row < list.GetItemCount(); ++row)
    for (const column_colour& c : UNIT_COLUMN_COLOURS) {
      list.set_item_text_colour(row, c.column, c.text, FALSE);
      list.set_item_back_colour(row, c.column, c.back, FALSE);
    }
  list.Invalidate();
}

namespace {

void show_status(Cmaindialog& d, const std::string& text) {
  d.status_label.set_text(text);
  d.status_label.Invalidate();
}

// The slots in use, one 160-pixel band each in slot order.
void row_layout(Cmaindialog& d) {
  int rows = 0;
  for (int s = 0; s < g_slot_count; ++s) {
    if (!slot_usable(s)) continue;
    slot_place(s, rows++);
    slot_windows_layout(d, s);
  }
  for (myscrollview* view : {d.video_page.view, d.audio_page.view})
    if (view != nullptr) view->SetScrollSizes(MM_TEXT, SIZE{d.source_area.cx - 20, SLOT_BAND_HEIGHT * rows + 1});
}

// The unit list checking the unit of slot `slot`, the timeline, the binding
// of the current unit; the project has changed.
void refresh_sequence(Cmaindialog& d, int slot) {
  d.refresh_unit_list(slot);
  d.timeline_rebuild();
  send_self(CMD_MAIN_BIND_CURRENT_UNIT, 1);
  slot_windows_refresh_all();
  g_dirty = 1;
}

std::string slot_range_text(const char* pattern, int slot) {
  return text_printf(pattern, g_slot_table[slot].path, slot_selection_start_s(slot), slot_selection_end_s(slot));
}

// The output timeline shows the unit of slot s (once there is a timeline).
void scroll_timeline_to_slot(int s) {
  int x = 0;
  if (g_timeline_hwnd == nullptr || !timeline_position_of_slot(s, g_timeline_shows_audio > 0, 0, x)) return;
  ::SendMessageA(g_timeline_hwnd, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, std::max(0, x)), 0);
}

}  // namespace

// ---- unit list operations ----------------------------------------------------------------------

void Cmaindialog::on_unit_add_range(int slot) {
  const int n = ::unit_add_range(slot, progress_window());
  if (n < 0) return;
  context_unit = n;
  slot_windows_open_missing(*this, false);
  refresh_sequence(*this, slot);
  show_status(*this, slot_range_text("增加FLV单元文件%s 开始%.2f秒 结束%.2f秒成功", slot));
}

void Cmaindialog::on_unit_add_range_copy(int slot) {
  const int n = ::unit_add_range_copy(slot, progress_window());
  slot_windows_open_missing(*this, false);
  if (n < 0) {
    slot_windows_refresh_all();
    return;
  }
  context_unit = n;
  const int copy = g_unit_table[n].slot;
  refresh_sequence(*this, copy);
  show_status(*this, slot_range_text("增加FLV单元文件%s 开始%.2f秒 结束%.2f秒成功", copy));
  scroll_sources_home(*this);
  row_layout(*this);
}

namespace {

// After a unit's range changed in its windows: the windows back to the
// unit's new range, modify mode left, the lists refilled.
void finish_range_change(Cmaindialog& d, int slot) {
  slot_windows_enable_others(slot, false);
  d.unit_list_panel.enable_unit_buttons(FALSE);
  g_slot_windows[slot].video.add_tooltip = MODIFY_UNIT_TIP;
  slot_restore_unit_range(slot);
  slot_windows_refresh(slot);
  show_status(d, slot_range_text("修改FLV单元文件%s 开始%.2f秒 结束%.2f秒", slot));
  d.refresh_unit_list(slot);
  d.timeline_rebuild();
  g_dirty = 1;
  d.unit_list_panel.modify_button.set_check(FALSE, TRUE);
  send_self(CMD_MAIN_UNIT_MODIFY, slot);
  send_self(CMD_MAIN_BIND_CURRENT_UNIT, 1);
}

}  // namespace

namespace {

// A range change sent by a window in modify mode: the unit takes it.
void change_range(Cmaindialog& d, int slot, int (*change)(int, import_progress&)) {
  if (!modify_checked(d.unit_list_panel)) return;
  const int u = change(slot, progress_window());
  if (u < 0) return;
  d.context_unit = u;
  finish_range_change(d, slot);
}

}  // namespace

void Cmaindialog::on_unit_update_range(int slot) { change_range(*this, slot, ::unit_update_range); }
void Cmaindialog::on_unit_update_audio_range(int slot) { change_range(*this, slot, ::unit_update_audio_range); }

void Cmaindialog::on_unit_delete(int slot) {
  if (slot < 0 || slot >= g_slot_count || !slot_usable(slot) || unit_of_slot(slot) < 0) return;
  const std::string status = slot_range_text("删除FLV单元文件%s 开始%.2f秒 结束%.2f秒成功", slot);
  if (::unit_delete(slot) < 0) return;
  if (context_unit >= g_unit_count) context_unit = -1;
  show_status(*this, status);
  scroll_sources_home(*this);
  row_layout(*this);
  refresh_sequence(*this, 0);
}

void Cmaindialog::on_unit_move_forward(int slot) {
  if (::unit_move_forward(slot)) refresh_sequence(*this, slot);
}

void Cmaindialog::on_unit_move_back(int slot) {
  if (::unit_move_back(slot)) refresh_sequence(*this, slot);
}

void Cmaindialog::on_unit_play(int slot) {
  if (slot < 0 || slot >= g_slot_count || !unit_table_has_room() || !slot_usable(slot)) return;
  if (g_slot_table[slot].video_wnd != nullptr && g_source_windows.play_unit != nullptr &&
      g_source_windows.play_unit(slot))
    return;
  // A slot whose windows do not play it plays its unit from their data.
  play_slot = slot;
  start_job(g_job_threads.preview_slot_unit_thread, "preview_unit_thread（播放FLV单元）");
}

namespace {

// A copy of the copied unit appended (at < 0) or inserted at `at`.
void paste_unit(Cmaindialog& d, int at) {
  const int n = ::unit_paste(d.clip_slot, at, progress_window());
  slot_windows_open_missing(d, false);
  if (n < 0) return;
  const int copy = g_unit_table[n].slot;
  refresh_sequence(d, copy);
  show_status(d, text_printf("粘贴FLV单元[%d]文件%s 开始%.2f秒 结束%.2f秒成功", copy, g_slot_table[copy].path,
                             slot_selection_start_s(copy), slot_selection_end_s(copy)));
  for (int s = 0; s < g_slot_count; ++s) {
    if (!slot_usable(s)) continue;
    g_slot_windows[s].video.selected = g_slot_windows[s].audio.selected = s == copy;
    slot_restore_unit_range(s);
  }
  slot_windows_refresh_all();
  scroll_sources_home(d);
  row_layout(d);
}

}  // namespace

void Cmaindialog::on_unit_clipboard(LPARAM action) {
  if (action == CLIPBOARD_PASTE) {
    paste_unit(*this, -1);
    return;
  }
  if (action != CLIPBOARD_COPY || modify_checked(unit_list_panel) || g_playing == 1 || g_unit_count == 0) return;
  const int slot = checked_unit_number(unit_list_panel);
  if (slot < 0 || slot >= SLOT_CAPACITY) return;
  clip_slot = slot;
  show_status(*this, text_printf("复制FLV单元[%d]文件%s 开始%.2f秒 结束%.2f秒成功", slot, g_slot_table[slot].path,
                                 slot_selection_start_s(slot), slot_selection_end_s(slot)));
}

// ---- the unit menu ------------------------------------------------------------------------------

namespace {

// Each choice of the unit menu (its UNITMENU code) is one row that carries
// the choice out on the context unit u. A row that needs u's record runs
// only while u is a unit of the table, and is given u's slot.
using unit_menu_row = command_row<Cmaindialog>;

template <void (*action)(Cmaindialog& d, int unit, int slot)>
void on_context_unit(Cmaindialog& d, UINT, LPARAM unit) {
  if (int(unit) < g_unit_count) action(d, int(unit), g_unit_table[unit].slot);
}

void paste_at(Cmaindialog& d, int u, int) { paste_unit(d, u); }

void confirm_delete(Cmaindialog& d, int u, int slot) {
  const unit_rec& unit = g_unit_table[u];
  const std::string text = text_printf("确认删除FLV单元[%d] 文件%s 时间[%.2f到%.2f秒]的FLV单元记录(Y/N)", u,
                                       unit.source_path, unit.video_start_ms * 0.001, unit.video_end_ms * 0.001);
  if (MessageBoxA(d.m_hWnd, text.c_str(), "删除FLV编辑单元记录", MB_YESNO | MB_ICONQUESTION) == IDYES)
    d.on_unit_delete(slot);
}

void modify(Cmaindialog& d, int, int slot) {
  d.unit_list_panel.modify_button.set_check(TRUE, TRUE);
  d.on_unit_modify(slot);
}

void play(Cmaindialog& d, int, int slot) {
  if (g_playing == 0) d.on_unit_play(slot);
}

void move_forward(Cmaindialog& d, int, int slot) { d.on_unit_move_forward(slot); }
void move_back(Cmaindialog& d, int, int slot) { d.on_unit_move_back(slot); }

void move_first(Cmaindialog& d, int u, int) {
  if (::unit_move_first(u)) refresh_sequence(d, g_unit_table[0].slot);
}

void move_last(Cmaindialog& d, int u, int) {
  if (::unit_move_last(u)) refresh_sequence(d, g_unit_table[g_unit_count - 1].slot);
}

// The video window asks for the new sound: a slot whose windows are gone gets them again first.
void change_sound(Cmaindialog& d, int, int slot) {
  if (g_slot_table[slot].video_wnd == nullptr) slot_windows_open_missing(d, true);
  if (g_slot_table[slot].video_wnd == nullptr || g_source_windows.edit_sound == nullptr) return;
  modify(d, -1, slot);
  g_source_windows.edit_sound(slot);
}

const unit_menu_row UNIT_MENU_ROWS[] = {
    {UNITMENU_PASTE_APPEND, [](Cmaindialog& d, UINT, LPARAM) { d.on_unit_clipboard(CLIPBOARD_PASTE); }},
    {UNITMENU_PASTE_INSERT, on_context_unit<paste_at>},
    {UNITMENU_DELETE, on_context_unit<confirm_delete>},
    {UNITMENU_MODIFY, on_context_unit<modify>},
    {UNITMENU_COPY, [](Cmaindialog& d, UINT, LPARAM) { d.on_unit_clipboard(CLIPBOARD_COPY); }},
    {UNITMENU_PLAY, on_context_unit<play>},
    {UNITMENU_MOVE_FIRST, on_context_unit<move_first>},
    {UNITMENU_MOVE_LAST, on_context_unit<move_last>},
    {UNITMENU_MOVE_FORWARD, on_context_unit<move_forward>},
    {UNITMENU_MOVE_BACK, on_context_unit<move_back>},
    {UNITMENU_EDIT_VIDEO, [](Cmaindialog& d, UINT, LPARAM) { d.unit_video_panel.on_edit_video(); }},
    {UNITMENU_EDIT_AUDIO, [](Cmaindialog& d, UINT, LPARAM) { d.unit_audio_panel.on_edit_audio(); }},
    {UNITMENU_MODIFY_AUDIO, on_context_unit<change_sound>},
};

}  // namespace

// The whole menu is refused while a job runs (CMD_MAIN_TABLE), so its rows run only when none does.
void Cmaindialog::on_unit_menu(LPARAM command) {
  if (context_unit >= 0) dispatch_choice(UNIT_MENU_ROWS, *this, command, context_unit, false);
}

// ---- unit selection and modify mode -------------------------------------------------------------

void Cmaindialog::set_context_unit(int unit) { context_unit = unit; }

void Cmaindialog::bind_current_unit(LPARAM argument) {
  if (argument != 1) return;
  Cunitlistpanel& p = unit_list_panel;
  p.cur_unit = p.cur_file = p.cur_slot = p.cur_sound_file = -1;
  Cunitvideopanel& v = unit_video_panel;
  const int shown = v.unit_index;
  v.unit_index = v.video_file = v.sound_file = v.slot_index = v.checked_effect = -1;
  unit_audio_panel.bind_unit(-1, -1, -1, -1);
  unit_binding b;
  if (!bind_unit_of_slot(checked_unit_number(p), b)) return;
  cur_unit = p.cur_unit = v.unit_index = b.unit;
  cur_file = p.cur_file = v.video_file = b.file;
  cur_sound_file = p.cur_sound_file = v.sound_file = b.sound_file;
  cur_slot = p.cur_slot = v.slot_index = b.slot;
  // Another unit, or this one changed behind the list: the list shows it anew.
  if (shown != b.unit || v.effect_list.GetItemCount() != g_unit_table[b.unit].veffect_count) v.fill_list(-1);
  cur_veffect = v.checked_effect = v.checked_effect_number();
  unit_audio_panel.bind_unit(b.unit, b.file, b.sound_file, b.slot);
  cur_aeffect = unit_audio_panel.checked_effect;
}

namespace {

// The common steps of the three selection codes; whether the slot was selected.
bool select_slot(Cmaindialog& d, int slot) {
  d.context_unit = -1;
  slot_windows_enable_others(slot, true);
  d.unit_list_panel.enable_unit_buttons(TRUE);
  d.unit_list_panel.modify_button.set_check(FALSE, TRUE);
  const slot_selection chosen = slots_select(slot);
  if (chosen.unit >= 0) d.context_unit = chosen.unit;
  slot_windows_refresh_all();
  if (chosen.handled && !chosen.usable && d.video_page.view != nullptr) d.video_page.view->ScrollToPosition({0, 0});
  return chosen.handled && chosen.usable;
}

// The unit list shows exactly the rows of slot s's unit checked and selected.
void mark_unit_rows(Cunitlistpanel& panel, int slot) {
  Cskinlist& list = panel.unit_list;
  for (int row = 0; row < list.GetItemCount(); ++row) {
    const bool mine = row_number(list, row) == slot;
    list.SetCheck(row, mine);
    list.SetItemState(row, mine ? LVIS_SELECTED | LVIS_FOCUSED : 0, LVIS_SELECTED | LVIS_FOCUSED);
  }
}

void show_selection(Cmaindialog& d, int slot, bool timeline) {
  const editslot_rec& s = g_slot_table[slot];
  scroll_sources_to(d, s.x, s.y - 9);
  slot_windows_scroll_to_selection(slot);
  mark_unit_rows(d.unit_list_panel, slot);
  if (timeline) scroll_timeline_to_slot(slot);
  send_self(CMD_MAIN_BIND_CURRENT_UNIT, 1);
  show_status(d, slot_range_text("选择文件%s 开始%.2f秒 结束%.2f秒", slot));
}

}  // namespace

void Cmaindialog::on_unit_pick(int slot) {
  Cskinlist& list = unit_list_panel.unit_list;
  for (int row = 0; row < list.GetItemCount(); ++row)
    if (list.GetCheck(row) && row_number(list, row) == slot) return;
  if (select_slot(*this, slot)) show_selection(*this, slot, false);
}

void Cmaindialog::on_slot_select(int slot) {
  if (select_slot(*this, slot)) show_selection(*this, slot, true);
}

void Cmaindialog::on_unit_select(int slot) {
  if (!select_slot(*this, slot)) return;
  const editslot_rec& s = g_slot_table[slot];
  scroll_sources_to_slot(*this, slot);
  slot_windows_refresh(slot);
  slot_windows_scroll_to_selection(slot);
  scroll_timeline_to_slot(slot);
  if (const int u = unit_of_slot(slot); u >= 0)
    show_status(*this, text_printf("选择FLV单元[%d] 文件%s 开始%.2f秒 结束%.2f秒", slot, s.path,
                                   g_unit_table[u].video_start_ms * 0.001, g_unit_table[u].video_end_ms * 0.001));
  send_self(CMD_MAIN_BIND_CURRENT_UNIT, 1);
}

void Cmaindialog::on_unit_modify(int slot) {
  if (slot < 0 || slot >= g_slot_count || !unit_table_has_room() || !slot_usable(slot)) return;
  const bool entering = modify_checked(unit_list_panel);
  if (entering) {
    slot_modify_enter(slot);
    show_status(*this, slot_range_text("修改FLV单元文件%s 开始%.2f秒 结束%.2f秒", slot));
  } else {
    slot_modify_leave(slot);
    show_status(*this, slot_range_text("取消修改FLV单元文件%s 开始%.2f秒 结束%.2f秒", slot));
  }
  slot_windows_enable_others(slot, !entering);
  unit_list_panel.enable_unit_buttons(entering ? FALSE : TRUE);
  slot_windows_refresh_all();
}

void Cmaindialog::on_slot_cancel() {
  if (!modify_checked(unit_list_panel)) return;
  slots_modify_cancel();
  slot_windows_enable_others(-1, true);
  unit_list_panel.enable_unit_buttons(TRUE);
  unit_list_panel.modify_button.set_check(FALSE, TRUE);
  slot_windows_refresh_all();
}
