// The main dialog's unit codes: adding, changing, deleting, moving, playing,
// copying and pasting units, the unit menu, the unit list refresh, and the
// selection of the current unit with the modify mode.
#include "app/main_dialog.h"
#include "project/feature_pending.h"

// ---- unit list operations ----------------------------------------------------------------------

void Cmaindialog::on_unit_add_range(int) { feature_pending("CMD_MAIN_UNIT_ADD_RANGE（增加FLV单元）"); }
void Cmaindialog::on_unit_add_range_copy(int) { feature_pending("CMD_MAIN_UNIT_ADD_RANGE_COPY（增加FLV单元）"); }
void Cmaindialog::on_unit_update_range(int) { feature_pending("CMD_MAIN_UNIT_UPDATE_RANGE（修改FLV单元）"); }
void Cmaindialog::on_unit_update_audio_range(int) {
  feature_pending("CMD_MAIN_UNIT_UPDATE_AUDIO_RANGE（修改FLV单元声音）");
}
void Cmaindialog::on_unit_delete(int) { feature_pending("CMD_MAIN_UNIT_DELETE（删除FLV单元）"); }
void Cmaindialog::on_unit_move_forward(int) { feature_pending("CMD_MAIN_UNIT_MOVE_FORWARD（FLV单元前移）"); }
void Cmaindialog::on_unit_move_back(int) { feature_pending("CMD_MAIN_UNIT_MOVE_BACK（FLV单元后移）"); }
void Cmaindialog::on_unit_play(int) { feature_pending("CMD_MAIN_UNIT_PLAY（播放FLV单元）"); }
void Cmaindialog::on_unit_clipboard(LPARAM) { feature_pending("CMD_MAIN_UNIT_CLIPBOARD（复制及粘贴FLV单元）"); }
void Cmaindialog::on_unit_menu(LPARAM) { feature_pending("CMD_MAIN_UNIT_MENU（FLV单元菜单）"); }
// Run at start-up and after every project change: nothing to show until the list exists.
void Cmaindialog::refresh_unit_list(int) {}

// ---- unit selection and modify mode -------------------------------------------------------------

void Cmaindialog::set_context_unit(int unit) { context_unit = unit; }
// Run at start-up: nothing to bind until the panels exist.
void Cmaindialog::bind_current_unit(LPARAM) {}
void Cmaindialog::on_unit_pick(int) { feature_pending("CMD_MAIN_UNIT_PICK（选择FLV单元）"); }
void Cmaindialog::on_slot_select(int) { feature_pending("CMD_MAIN_SLOT_SELECT（选择编辑窗口）"); }
void Cmaindialog::on_unit_select(int) { feature_pending("CMD_MAIN_UNIT_SELECT（选择FLV单元）"); }
void Cmaindialog::on_unit_modify(int) { feature_pending("CMD_MAIN_UNIT_MODIFY（修改FLV单元）"); }
void Cmaindialog::on_slot_cancel() { feature_pending("CMD_MAIN_SLOT_CANCEL（取消修改）"); }
