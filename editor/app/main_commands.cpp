// The main dialog's dispatcher: one row per CMD_MAIN code, in the order the
// codes are tested. The rows that change the file, unit or slot tables (or
// start a job on them) are refused while a job runs: its thread reads those
// tables without a lock.
#include "app/analysis_dlg.h"
#include "shared/command_codes.h"
#include "app/main_dialog.h"
#include "project/project_tables.h"
#include "project/window_globals.h"

namespace {

using D = Cmaindialog;

// Most codes first hide the colour settings window.
template <void (D::*handler)(int)>
void hiding_with_int(D& d, UINT, LPARAM argument) {
  d.hide_colour_window();
  (d.*handler)(int(argument));
}
template <void (D::*handler)(LPARAM)>
void hiding_with_argument(D& d, UINT, LPARAM argument) {
  d.hide_colour_window();
  (d.*handler)(argument);
}
template <void (D::*handler)()>
void hiding(D& d, UINT, LPARAM) {
  d.hide_colour_window();
  (d.*handler)();
}

void colour_changed(D& d, UINT, LPARAM) { d.apply_ui_color(); }
void hide_popup(D& d, UINT, LPARAM) { d.hide_colour_window(); }
void set_context_unit(D& d, UINT, LPARAM unit) { d.set_context_unit(int(unit)); }
void timeline_refresh(D& d, UINT, LPARAM) { d.on_timeline_refresh(); }
void show_thumb(D& d, UINT code, LPARAM frame) { d.on_show_thumb(int(code - CMD_MAIN_SHOW_THUMB), int(frame)); }

// The file actions, one row per FILEACT argument.
template <void (D::*handler)()>
void calling(D& d, UINT, LPARAM) {
  (d.*handler)();
}
const cmd_main_row FILE_ACTIONS[] = {
    {UINT(FILEACT_OPEN), calling<&D::on_file_open>},  // its windows in a slot
    {UINT(FILEACT_CONVERT), calling<&D::on_file_convert>},
    {UINT(FILEACT_PLAY), calling<&D::on_file_play>},
    {UINT(FILEACT_PAUSE), calling<&D::on_file_pause>},
    {UINT(FILEACT_STOP), calling<&D::on_file_stop>},  // every running job
};
void file_action(D& d, UINT, LPARAM action) { dispatch_choice(FILE_ACTIONS, d, action, 0, false); }
void file_list(D& d, UINT, LPARAM action) { d.on_file_list(action); }

// Opening a file's windows and starting a conversion touch the tables; the
// play, pause and stop of a file do not (stop ends the job).
bool file_action_changes_tables(LPARAM action) { return action == FILEACT_OPEN || action == FILEACT_CONVERT; }
// Saving the file list only reads the file table.
bool file_list_changes_tables(LPARAM action) { return action != FILELIST_SAVE; }

constexpr auto refused = while_running::refused;

const cmd_main_row ROWS[] = {
    {CMD_MAIN_COLOR_CHANGED, colour_changed},
    {CMD_MAIN_HIDE_POPUP, hide_popup},
    {CMD_MAIN_SET_CONTEXT_UNIT, set_context_unit},
    {CMD_MAIN_TIMELINE_REFRESH, timeline_refresh},
    {CMD_MAIN_PLAY_EFFECT, hiding_with_argument<&D::on_play_effect>, refused},
    {CMD_MAIN_UNIT_MENU, hiding_with_argument<&D::on_unit_menu>, refused},
    {CMD_MAIN_RENDER, hiding<&D::on_render>, refused},
    {CMD_MAIN_PREVIEW_OUTPUT, hiding<&D::on_preview_output>, refused},
    {CMD_MAIN_BIND_CURRENT_UNIT, hiding_with_argument<&D::bind_current_unit>},
    {CMD_MAIN_UNIT_PICK, hiding_with_int<&D::on_unit_pick>},
    {CMD_MAIN_SLOT_SELECT, hiding_with_int<&D::on_slot_select>},
    {CMD_MAIN_UNIT_SELECT, hiding_with_int<&D::on_unit_select>},
    {CMD_MAIN_UNIT_PLAY, hiding_with_int<&D::on_unit_play>, refused},
    {CMD_MAIN_UNIT_DELETE, hiding_with_int<&D::on_unit_delete>, refused},
    {CMD_MAIN_UNIT_MOVE_FORWARD, hiding_with_int<&D::on_unit_move_forward>, refused},
    {CMD_MAIN_UNIT_MOVE_BACK, hiding_with_int<&D::on_unit_move_back>, refused},
    {CMD_MAIN_SLOT_CANCEL, hiding<&D::on_slot_cancel>},
    {CMD_MAIN_UNIT_MODIFY, hiding_with_int<&D::on_unit_modify>},
    {CMD_MAIN_UNIT_UPDATE_AUDIO_RANGE, hiding_with_int<&D::on_unit_update_audio_range>, refused},
    {CMD_MAIN_UNIT_UPDATE_RANGE, hiding_with_int<&D::on_unit_update_range>, refused},
    {CMD_MAIN_UNIT_ADD_RANGE, hiding_with_int<&D::on_unit_add_range>, refused},
    {CMD_MAIN_UNIT_ADD_RANGE_COPY, hiding_with_int<&D::on_unit_add_range_copy>, refused},
    {CMD_MAIN_HIDE_POPUP_ALT, hide_popup},
    {CMD_MAIN_SHOW_THUMB, CMD_MAIN_SHOW_THUMB_LAST, show_thumb, while_running::allowed},
    {CMD_MAIN_FILE_ANALYSE, hiding_with_int<&D::on_file_analyse>, refused},
    {CMD_MAIN_SLOT_CLOSE, hiding_with_int<&D::on_slot_close>, refused},
    {CMD_MAIN_UNIT_CLIPBOARD, hiding_with_argument<&D::on_unit_clipboard>, refused},
    {CMD_MAIN_FILE_ACTION, file_action, file_action_changes_tables},
    {CMD_MAIN_FILE, file_list, file_list_changes_tables},
};

}  // namespace

const std::span<const cmd_main_row> CMD_MAIN_TABLE{ROWS};

LRESULT Cmaindialog::on_command(WPARAM code, LPARAM argument) {
  if (dispatch_command(CMD_MAIN_TABLE, *this, UINT(code), argument, job_running()) == command_result::refused)
    refuse_while_running();
  return 0;
}

bool Cmaindialog::job_running() const { return g_playing != 0 || job.running() || g_analysis_busy != 0; }

void Cmaindialog::refuse_while_running() {
  // An analysis alone cannot be stopped from here: the user waits for it.
  const bool analysing = g_analysis_busy != 0 && g_playing == 0 && !job.running();
  status_label.set_text(analysing ? "正在分析多媒体文件，不能修改编辑单元、文件列表及编辑窗口，请等待分析结束"
                                  : "正在播放或输出，不能修改编辑单元、文件列表及编辑窗口，请先停止");
}
