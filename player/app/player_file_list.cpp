// The main window's file list: the table, the combo box and (while it
// exists) the file manager's list kept row for row, built from the optical
// drive and the cache file, added to, deleted from and saved.
#include "shared/command_codes.h"
#include "app/drive_scan.h"
#include "app/file_list.h"
#include "app/player_dialog.h"
#include "app/player_state.h"
#include "shared/resource.h"
#include "playback/engine_frame.h"

#include "controls/skin_list.h"

#include "platform/msgbox.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The item's picture in the list (image index) and in the combo box (icon), by its type name.
int kind_of(const player_file_rec& rec) {
  if (std::strncmp(rec.type_name, "RM", 2) == 0) return 3;
  if (std::strncmp(rec.type_name, "AS", 2) == 0) return 1;
  if (std::strncmp(rec.type_name, "MO", 2) == 0) return 2;
  return 0;
}
constexpr UINT KIND_ICONS[] = {IDI_FILE_OTHER, IDI_FILE_AS, IDI_FILE_MO, IDI_FILE_RM};

// The file manager's report list, while the file manager exists.
Cskinlist* file_manager_list() {
  if (g_file_manager == nullptr || g_file_manager->m_hWnd == nullptr) return nullptr;
  return dynamic_cast<Cskinlist*>(CWnd::FromHandlePermanent(GetDlgItem(g_file_manager->m_hWnd, IDC_FILES_LIST)));
}

std::string number(int v) { return std::to_string(v); }

// The list row of a record: its number and picture, then its figures.
void add_list_row(Cskinlist& list, const player_file_rec& r, int row_number) {
  const int row = list.insert_item(list.get_item_count(1), number(row_number).c_str());
  list.set_item_image(row, 0, kind_of(r));
  char frame_rate[32];
  std::snprintf(frame_rate, sizeof frame_rate, "%.3f", r.frame_rate);
  const std::string columns[] = {r.path,
                                 number(r.file_size),
                                 r.type_name,
                                 number(r.seconds),
                                 number(r.width),
                                 number(r.height),
                                 frame_rate,
                                 number(r.video_bit_rate),
                                 number(r.type_copy),
                                 number(r.audio_bit_rate),
                                 number(static_cast<int>(r.sample_rate)),
                                 number(r.channels),
                                 number(r.type)};
  for (int c = 0; c < 13; ++c) list.SetItemText(row, c + 1, columns[c].c_str());
}

bool refuse_while_playing(HWND owner, bool playing) {
  if (!playing) return false;
  MessageBoxA(owner, "多媒体文件正在播放，请停止播放后再修改文件列表", PLAYER_CAPTION, MB_OK);
  return true;
}

}  // namespace

void Cplayerdialog::add_combo_entry(const player_file_rec& rec) {
  const int kind = kind_of(rec);
  if (kind_icons_[kind] == nullptr) kind_icons_[kind] = LoadIconA(nullptr, MAKEINTRESOURCEA(KIND_ICONS[kind]));
  const int entry = file_combo.add_item(rec.path);
  file_combo.SetItemData(entry, reinterpret_cast<DWORD_PTR>(kind_icons_[kind]));
}

void Cplayerdialog::add_list_entry(int index) {
  if (Cskinlist* list = file_manager_list()) add_list_row(*list, g_file_table[index], g_list_rows);
  add_combo_entry(g_file_table[index]);
}

// Appends a record to all three places; false (after the message) when the table is full.
bool Cplayerdialog::append_item(const player_file_rec& rec) {
  const int index = file_table_append(rec);
  if (index < 0) {
    MessageBoxA(m_hWnd, FILE_TABLE_FULL_TEXT, PLAYER_CAPTION, MB_OK);
    return false;
  }
  add_list_entry(index);
  ++g_list_rows;
  return true;
}

void Cplayerdialog::build_file_list() {
  // The list's small pictures of the file kinds (magenta is see-through).
  if (Cskinlist* list = file_manager_list()) {
    if (file_images_.m_hImageList == nullptr) {
      CBitmap strip;
      strip.LoadBitmap(IDB_FILE_TYPES);
      file_images_.Create(16, 16, ILC_COLOR24 | ILC_MASK, 4, 0);
      file_images_.Add(&strip, RGB(255, 0, 255));
    }
    list->SetImageList(file_images_, LVSIL_SMALL);
  }
  // The drive's items first: only the first optical drive is looked at.
  const std::string drive = first_optical_drive();
  if (!drive.empty()) {
    for (const player_file_rec& rec : optical_drive_items(drive, [&drive] { return read_cd_toc(drive); }))
      if (!append_item(rec)) break;
  }
  make_picture_folder();
  const cache_contents cache = read_file_cache(file_cache_path());
  for (const player_file_rec& rec : cache.records) {
    // Files that went since the last run are dropped (and leave the cache at its next save).
    if (file_exists(rec.path) != 0) continue;
    if (!append_item(rec)) break;
  }
  if (g_file_count > 0) file_combo.SetCurSel(0);
  set_list_colours();
}

void Cplayerdialog::on_refresh() {
  if (g_cmdline_file == 1) {
    delete_cmdline_file();
    return;
  }
  // The playing file's record is the engine's to read until it ends.
  if (refuse_while_playing(m_hWnd, engine_busy())) return;
  file_table_clear();
  file_combo.ResetContent();
  file_combo.clear_items();
  if (Cskinlist* list = file_manager_list()) list->delete_items(1);
  g_list_rows = 0;
  build_file_list();
}

void Cplayerdialog::delete_cmdline_file() {
  if (engine_busy()) {
    MessageBoxA(m_hWnd, "多媒体文件正在播放 无法删除", PLAYER_CAPTION, MB_OK);
    return;
  }
  const std::string question = std::string("确认删除") + g_cmdline_path + "多媒体文件";
  if (MessageBoxA(m_hWnd, question.c_str(), PLAYER_CAPTION, MB_YESNO) != IDYES) return;
  DeleteFileA(g_cmdline_path);
  on_exit();
}

void Cplayerdialog::add_file() {
  if (refuse_while_playing(m_hWnd, engine_busy())) return;
  player_file_rec rec{};
  // The list's record keeps at most 255 bytes of a path: a longer one would
  // name another file when the list is read back.
  if (std::strlen(g_add_path) >= sizeof rec.path) {
    MessageBoxA(m_hWnd, "多媒体文件路径太长", "多媒体文件增加", MB_OK);
    return;
  }
  if (probe_media_file(g_add_path, &rec) < 0) return;
  if (file_table_find(g_add_path) >= 0) {
    MessageBoxA(m_hWnd, "多媒体文件已存在", "多媒体文件增加", MB_OK);
    return;
  }
  rec.list_number = g_list_rows;
  std::snprintf(rec.path, sizeof rec.path, "%s", g_add_path);
  const bool was_empty = g_file_count == 0;
  if (!append_item(rec)) return;
  if (was_empty) file_combo.SetCurSel(0);
  set_list_colours();
  SendMessage(WM_PLAYERCMD, PLAYER_CMD_SAVE, 0);
}

void Cplayerdialog::save_file_list() {
  // A player started with a file leaves the list and its cache alone.
  if (g_cmdline_file == 1) return;
  write_file_cache(file_cache_path(), g_file_table, g_file_count);
}

void Cplayerdialog::delete_item(int list_row) {
  Cskinlist* list = file_manager_list();
  if (list == nullptr || refuse_while_playing(m_hWnd, engine_busy())) return;
  const CString path = list->GetItemText(list_row, 1);
  const int index = file_table_find(path);
  if (index < 0) return;
  list->delete_item(list_row, FALSE);
  file_table_remove(index);
  SendMessage(WM_PLAYERCMD, PLAYER_CMD_SAVE, 0);
  rebuild_combo();
}

void Cplayerdialog::rebuild_combo() {
  file_combo.ResetContent();
  file_combo.clear_items();
  for (int i = 0; i < g_file_count; ++i) add_combo_entry(g_file_table[i]);
  if (g_file_count > 0) file_combo.SetCurSel(0);
  file_combo.Invalidate();
}

void Cplayerdialog::set_list_colours() {
  Cskinlist* list = file_manager_list();
  if (list == nullptr) return;
  struct colours {
    COLORREF text, back;
  };
  static constexpr colours COLUMNS[] = {
      {RGB(255, 255, 255), RGB(8, 8, 175)},   {RGB(255, 255, 255), RGB(16, 16, 255)},
      {RGB(255, 255, 255), RGB(16, 96, 225)}, {RGB(255, 0, 0), RGB(2, 255, 255)},
      {RGB(255, 0, 0), RGB(2, 155, 155)},     {RGB(0, 0, 0), RGB(255, 5, 255)},
  };
  for (int c = 0; c < 6; ++c) {
    list->set_item_text_colour(-1, c, COLUMNS[c].text, FALSE);
    list->set_item_back_colour(-1, c, COLUMNS[c].back, TRUE);
  }
}
