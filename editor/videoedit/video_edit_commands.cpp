// The video editing window's WM_EDITCMD handler and its effect list
// commands: add an effect of a kind, open an effect's properties, delete,
// move up and down, zoom, follow the timeline's scrolling, take the unit's
// sound once the source window has it. Every change of the lists goes
// through the list model (video_edit_list.h) under the worker's lock, then
// asks for the result strips again from the first changed row.
// Range editing, previews and the result view: video_edit_range.cpp; the
// parameter dialogs' reports: video_edit_reports.cpp.
#include "videoedit/video_edit_dlg.h"

#include "shared/command_codes.h"
#include "shared/resource.h"
#include "project/edit_slots.h"
#include "project/window_globals.h"
#include "videoedit/effect_list_ops.h"
#include "videoedit/effect_reports.h"
#include "videoedit/video_edit_list.h"
#include "videoedit/video_edit_out_view.h"

#include "platform/msgbox.h"
#include "platform/winuser.h"

#include <climits>
#include <cstdio>

LRESULT Cvideoeditdlg::on_editcmd(WPARAM code, LPARAM argument) {
  using D = Cvideoeditdlg;
  using row = command_row<D>;
  static constexpr auto report = [](D& d, UINT code, LPARAM action) { d.on_dialog_report(int(code), int(action)); };
  // Each change of the lists waits for the worker through the list model's lock, so nothing here is refused.
  static constexpr row COMMANDS[] = {
      {CMD_EDIT_SLOT_DATA_DONE, [](D& d, UINT, LPARAM) { d.slot_data_done(); }},
      {CMD_EDIT_RENDER_PROGRESS, [](D& d, UINT, LPARAM frames) { d.on_render_progress(int(frames)); }},
      {CMD_EDIT_ADD_EFFECT, [](D& d, UINT, LPARAM kind) { d.add_effect_of_kind(int(kind)); }},
      {CMD_EDIT_VIEW, [](D& d, UINT, LPARAM shown) { d.show_result_view(int(shown)); }},
      {CMD_EDIT_ZOOM_IN, [](D& d, UINT, LPARAM) { d.on_zoom_in(); }},
      {CMD_EDIT_ZOOM_OUT, [](D& d, UINT, LPARAM) { d.on_zoom_out(); }},
      {CMD_EDIT_PREVIEW, [](D& d, UINT, LPARAM row) { d.preview_row(int(row)); }},
      {CMD_EDIT_STOP, [](D&, UINT, LPARAM) { g_playing = 0; }},
      {CMD_EDIT_MOVE_UP, [](D& d, UINT, LPARAM row) { d.move_effect(int(row), -1); }},
      {CMD_EDIT_MOVE_DOWN, [](D& d, UINT, LPARAM row) { d.move_effect(int(row), +1); }},
      {CMD_EDIT_SEL_END, [](D& d, UINT, LPARAM frame) { d.select_edge(true, int(frame)); }},
      {CMD_EDIT_SEL_START, [](D& d, UINT, LPARAM frame) { d.select_edge(false, int(frame)); }},
      {CMD_EDIT_DELETE, [](D& d, UINT, LPARAM row) { d.delete_effect(int(row)); }},
      {CMD_EDIT_MODIFY, [](D& d, UINT, LPARAM row) { d.modify_effect(int(row)); }},
      {CMD_EDIT_RANGE_CONFIRM, [](D& d, UINT, LPARAM row) { d.range_confirm(int(row)); }},
      {CMD_EDIT_RANGE_EDIT_ON, [](D& d, UINT, LPARAM row) { d.range_edit_on(int(row)); }},
      {CMD_EDIT_RANGE_EDIT_OFF, [](D& d, UINT, LPARAM row) { d.range_edit_off(int(row)); }},
      {CMD_EDIT_RANGE_START, [](D& d, UINT, LPARAM row) { d.range_start(int(row)); }},
      {CMD_EDIT_RANGE_START_IDLE, [](D& d, UINT, LPARAM) { d.timeline->start_pick = false; }},
      {CMD_EDIT_RANGE_END, [](D& d, UINT, LPARAM row) { d.range_end(int(row)); }},
      {CMD_EDIT_RANGE_END_IDLE, [](D& d, UINT, LPARAM) { d.timeline->end_pick = false; }},
      {CMD_EDIT_SCROLLED, [](D& d, UINT, LPARAM) { d.on_scrolled(); }},
      // The parameter dialogs' reports, each with its report code.
      {CMD_EDIT_SECOND_VIDEO, report},
      {CMD_EDIT_PICTURE_OVERLAY, report},
      {CMD_EDIT_TEXT_OVERLAY, report},
      {CMD_EDIT_EFFECT_DIALOG, report},
      {CMD_EDIT_SHAPE_DIALOG, report},
      {CMD_EDIT_HOVER_ROW, UINT(INT_MAX),
       [](D& d, UINT code, LPARAM entry) { d.hover_row(int(code - CMD_EDIT_HOVER_ROW), int(entry)); },
       while_running::allowed},
  };
  if (timeline == nullptr) return 0;
  dispatch_command(COMMANDS, *this, UINT(code), argument, false);
  return 0;
}

// ---- shared steps ----------------------------------------------------------------------------------------

void Cvideoeditdlg::refresh_results(int row) {
  if (data.frame_count >= VIDEO_EDIT_WORKER_FRAMES && worker_running()) {
    request_refresh(row);
    return;
  }
  {
    auto lock = hold_lists();
    timeline_render_options o;
    o.end = data.frame_count;
    o.from_row = row;
    o.compress = compress;
    o.uncompress = uncompress;
    timeline_render(data, o);
  }
  timeline->Invalidate(TRUE);
}

void Cvideoeditdlg::set_rows_mode(int mode, int except, int except_mode) {
  for (int k = 0; k + 2 < VIDEO_EDIT_ROWS; ++k) {
    range_row& row = rows[std::size_t(k) + 2];
    if (row.dialog && row.dialog->m_hWnd != nullptr) row.dialog->set_mode(k == except ? except_mode : mode);
  }
}

effect_editor_request Cvideoeditdlg::editor_request(int kind) const {
  effect_editor_request r;
  r.owner = m_hWnd;
  r.unit_index = unit_index;
  r.slot_index = slot_index;
  r.file_index = video_file;
  r.source_width = picture_width;
  r.source_height = picture_height;
  r.mode = 0;
  r.kind = kind;
  return r;
}

void Cvideoeditdlg::set_row_status(const char* pattern, int row) {
  set_status(text_printf(pattern, row, effect_name(row).c_str()));
}

// ---- the list commands -----------------------------------------------------------------------------------

void Cvideoeditdlg::add_effect_of_kind(int kind) {
  if (!video_edit_add_kind(kind)) return;
  // The strip table holds no more: refused before the user fills a dialog.
  if (video_edit_list_full(data)) {
    MessageBoxA(m_hWnd, VIDEO_EDIT_FULL_TEXT, VIDEO_EDIT_FULL_CAPTION, MB_OK);
    return;
  }
  if (kind == VEFFECT_PICTURE)
    on_add_picture(ID_VFX_ADD_PICTURE);
  else if (kind == VEFFECT_TEXT)
    on_add_text();
  else
    on_add_effect(ID_VFX_RGB + UINT(kind - VEFFECT_RGB));
}

void Cvideoeditdlg::modify_effect(int row) {
  const int count = data.working.size();
  if (count == 0) return;
  // Until the dialog that opens now reports, no range is edited.
  set_rows_mode(FXRANGE_MODE_LOCKED);
  bool opened = false;
  if (row >= 0 && row < count && data.working[row].kind >= 0) {
    free_preview_extra();
    close_editors();
    const veffect_rec& stored = data.working[row];
    const int which = effect_dialog_for_kind(stored.kind);
    const effect_editor_opener open = which != EFFECT_DIALOG_NONE ? editor_openers[std::size_t(which)] : nullptr;
    if (open != nullptr) {
      effect_editor_request r = editor_request(stored.kind);
      r.mode = 1;
      r.x = stored.x, r.y = stored.y, r.width = stored.w, r.height = stored.h;
      r.effect_index = r.range_source_index = row;
      r.stored = &stored;
      if (stored.kind == VEFFECT_SECOND_VIDEO) r.source_path = stored.second_video_path;
      editor_of(which) = open(r);
      opened = editor_of(which) != nullptr;
      if (opened) modify_row = row;
    }
  }
  // No dialog will report: the rows are not left locked.
  if (!opened) set_rows_mode(FXRANGE_MODE_FIXED);
  set_row_status("开始修改视频效果[%d] 类型[%s]属性", row);
}

void Cvideoeditdlg::delete_effect(int row) {
  if (row < 0 || row >= data.working.size()) return;
  const std::string name = effect_name(row);
  const std::string question = text_printf("确认删除视频效果调整[%d] 类型 %s (Y/N)", row, name.c_str());
  if (MessageBoxA(m_hWnd, question.c_str(), "视频效果调整删除", MB_YESNO) != IDYES) return;
  set_status(text_printf("删除视频效果[%d] 类型[%s]成功", row, name.c_str()));
  // A dialog changing an effect would write into the record that takes its place.
  free_preview_extra();
  close_editors();
  {
    auto lock = hold_lists();
    video_edit_delete(data, row);
  }
  rebuild_rows();
  refresh_results(row);
  timeline->relayout();
  move_rows();
}

void Cvideoeditdlg::move_effect(int row, int by) {
  const int count = data.working.size();
  if (by == 0 || row < 0 || row >= count || row + by < 0 || row + by >= count) return;
  // An open dialog changing one of the two effects would write into the other.
  close_editors();
  int from = -1;
  {
    auto lock = hold_lists();
    from = video_edit_move(data, row, by);
  }
  if (from < 0) return;
  rebuild_rows();
  refresh_results(from);
}

void Cvideoeditdlg::slot_data_done() {
  if (slot_index < 0 || slot_index >= SLOT_CAPACITY) return;
  const std::vector<aidx_entry_rec>& entries = g_slot_windows[slot_index].audio.view.audio;
  {
    auto lock = hold_lists();
    video_edit_take_payloads(data, entries.data(), int(entries.size()));
  }
  rebuild_levels();
  timeline->Invalidate(TRUE);
}

void Cvideoeditdlg::on_scrolled() { move_rows(); }

void Cvideoeditdlg::on_render_progress(int frame) {
  if (frame == 0) {
    set_progress("后台处理完成");
    return;
  }
  set_progress(text_printf("后台进度:%d/%d", frame, data.frame_count));
}
