// The main dialog's file list and window codes (adding, deleting, saving and
// reloading the file list, analysing a file, opening and closing a slot's
// windows, the thumbnail of a slot's frame, the timeline refresh) and the
// edit-window slot operations that the unit codes and the project loader call.
#include "app/command_codes.h"
#include "app/main_dialog.h"
#include "project/feature_pending.h"
#include "project/project_file.h"

// ---- file list and window commands -------------------------------------------------------------

void Cmaindialog::on_file_list(LPARAM action) {
  // The file list file is read at every start: nothing to read until the list exists.
  if (action == FILELIST_LOAD) return;
  feature_pending("CMD_MAIN_FILE（文件列表）");
}
void Cmaindialog::on_file_analyse(int) { feature_pending("CMD_MAIN_FILE_ANALYSE（媒体文件分析）"); }
void Cmaindialog::on_file_open() { feature_pending("FILEACT_OPEN（打开FLV编辑窗口）"); }
void Cmaindialog::on_slot_close(int) { feature_pending("CMD_MAIN_SLOT_CLOSE（关闭FLV编辑窗口）"); }
// A slot without a video window shows nothing.
void Cmaindialog::on_show_thumb(int, int) {}
void Cmaindialog::on_timeline_refresh() { timeline_rebuild(); }

// ---- edit-window slots --------------------------------------------------------------------------

int Cmaindialog::slot_clone(int) { return feature_pending("slot_clone（复制FLV编辑窗口）"); }
// The project loader calls this for each unit it reads; until the windows
// exist the slot records the unit's file.
int Cmaindialog::slot_open_for_unit(int, int unit, int file, int) {
  if (unit < 0) return -1;
  return project_open_slot_data(file, g_unit_table[unit]);
}
int Cmaindialog::slot_copy_index_data(int, int) { return feature_pending("slot_copy_index_data"); }
int Cmaindialog::slot_import_video(int, int, int) { return feature_pending("slot_import_video（导入视频索引）"); }
int Cmaindialog::slot_import_audio(int, int) { return feature_pending("slot_import_audio（导入音频索引）"); }
int Cmaindialog::unit_sound_silence(int, int) { return feature_pending("unit_sound_silence（静音作为声音）"); }
int Cmaindialog::unit_sound_update(int, int, int, int) { return feature_pending("unit_sound_update（更新单元声音）"); }
