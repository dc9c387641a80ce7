// The main dialog's file list and window codes (adding, deleting, saving and
// reloading the file list, analysing a file, opening and closing a slot's
// windows, the thumbnail of a slot's frame, the timeline refresh) and the
// edit-window slot operations that the unit codes and the project loader
// call.
#include "app/analysis_dlg.h"
#include "shared/command_codes.h"
#include "app/file_manager_dlg.h"
#include "app/main_dialog.h"
#include "app/main_dialog_slots.h"
#include "outputui/progress_dlg.h"
#include "effects/rgbimage_gdi.h"
#include "project/codec_binding.h"
#include "project/feature_pending.h"
#include "project/file_list_file.h"
#include "project/media_probe.h"
#include "project/settings_file.h"
#include "project/unit_list_ops.h"
#include "project/window_globals.h"
#include "views/list_rows.h"
#include "views/source_windows.h"

#include "controls/skin_colour.h"

#include "platform/commdlg.h"
#include "platform/msgbox.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// ---- the progress window ------------------------------------------------------------------

class progress_window_report : public import_progress {
public:
  // Each call looks the dialog up again through g_progress_dlg and does nothing when it is null,
  // so an import can report progress whether or not the window exists.
  void show(const std::string& caption, const char* status) override {
    if (Cprogressdialog* d = g_progress_dlg; d != nullptr) {
      d->SetWindowText(caption.c_str());
      d->status_line.set_text(status);
      d->ShowWindow(SW_SHOW);
    }
  }
  void status(const std::string& text) override {
    if (g_progress_dlg != nullptr) g_progress_dlg->status_line.set_text(text);
  }
  // Both bar calls pass a member pointer to bar(), so the null check and the message order are
  // kept in one place.
  void first_bar(int range, int position) override { bar(&Cprogressdialog::overall_bar, range, position); }
  void second_bar(int range, int position) override { bar(&Cprogressdialog::detail_bar, range, position); }
  void hide() override {
    if (g_progress_dlg != nullptr) g_progress_dlg->ShowWindow(SW_HIDE);
  }

private:
  static void bar(Cskinprogress Cprogressdialog::*which, int range, int position) {
    if (g_progress_dlg == nullptr) return;
    Cskinprogress& b = g_progress_dlg->*which;
    // The range goes first because a progress control holds its position within the current range;
    // a position sent earlier could be cut to the old limit.
    b.SendMessage(PBM_SETRANGE32, 0, range);
    b.SendMessage(PBM_SETPOS, WPARAM(position));
  }
};

// ---- the file manager's list ----------------------------------------------------------------

Cskinlist* file_rows(Cmaindialog& d) {
  // Null means there are no rows to touch: the file manager was never created or its list window
  // is gone. Adding and loading then still work on the file table alone, while deleting gives up,
  // since the check marks live in the rows.
  if (d.file_manager == nullptr || !::IsWindow(d.file_manager->file_list.m_hWnd)) return nullptr;
  return &d.file_manager->file_list;
}

std::string number_text(long long v) { return std::to_string(v); }

// A row of the list for file f, at the place of its number.
void insert_file_row(Cskinlist& list, const infile_rec& f) {
  // File numbers keep rising after deletions, so a number can exceed the row count. With files 0
  // to 3 and number 1 deleted, three rows remain; the next file has number 4 and goes in at row 3.
  const int row = list.insert_item(std::min(f.file_no, list.GetItemCount()), number_text(f.file_no).c_str());
  if (row < 0) return;
  // The row carries the file's number plus one, so file 0 is stored as 1. The delete code finds
  // the table record by this number and not by the row's position.
  list.set_item(row, 0, LVIF_PARAM, nullptr, 0, 0, 0, LPARAM(f.file_no + 1));  // the row record's user value
  char rate[32];
  std::snprintf(rate, sizeof rate, "%.2f", f.frame_rate);
  const std::string texts[] = {f.path,
                               number_text(f.file_size),
                               f.format_name,
                               number_text(f.duration_s),
                               number_text(f.width),
                               number_text(f.height),
                               rate,
                               number_text(static_cast<long long>(f.sample_rate)),
                               number_text(f.channels),
                               number_text(f.media_kind)};
  // Column 0 already holds the number, so texts[0], the path, lands in column 1. The add and
  // delete code read the path back from column 1, so the order of this array must not change at
  // its start.
  for (int k = 0; k < int(std::size(texts)); ++k) list.SetItemText(row, k + 1, texts[k].c_str());
}

// Columns 0 to 7 of every row in shades from `text` and `back`.
void colour_file_rows(Cskinlist& list, COLORREF text, COLORREF back) {
  for (int row = 0; row < list.GetItemCount(); ++row)
    for (int k = 0; k < 8; ++k) {
      // The lightening step falls from 170 in column 0 to 30 in column 7 while the darkening step
      // rises from 21 to 161. Both stay within a BYTE for these eight columns; at column 9 the
      // first would drop below zero and wrap.
      list.set_item_text_colour(row, k, colour_lighten(text, BYTE(170 - 20 * k)), FALSE);
      list.set_item_back_colour(row, k, colour_darken(back, BYTE(20 * k + 21)), FALSE);
    }
  list.Invalidate();
}

// A row outside the list, such as -1, clears every check mark and sets none.
void check_only_row(Cskinlist& list, int row) {
  for (int i = 0; i < list.GetItemCount(); ++i) list.SetCheck(i, FALSE);
  if (row >= 0 && row < list.GetItemCount()) list.set_check(row, TRUE);
}

void message(const char* text, const char* caption) { MessageBoxA(g_main_hwnd, text, caption, MB_OK); }

void message_with_path(const char* pattern, const char* path, const char* caption) {
  message(text_printf(pattern, path).c_str(), caption);
}

}  // namespace

// One report serves all callers. It holds no state of its own and, as a function static, lives
// until the program ends, so the reference may be kept.
import_progress& progress_window() {
  static progress_window_report report;
  return report;
}

// ---- the slots' windows -----------------------------------------------------------------------

void slot_windows_open_missing(Cmaindialog& d, bool tell) {
  // Windows that exist are closed before their slot's data goes.
  g_slot_window_closer = slot_windows_close;
  // The loop only notes that the create hook is absent, so the user is told once at the end and
  // not once per slot.
  bool missing = false;
  for (int s = 0; s < g_slot_count; ++s) {
    // The video window alone decides whether a slot counts as open. This makes the call
    // repeatable: slots that already have one are passed over.
    if (!slot_usable(s) || g_slot_table[s].video_wnd != nullptr) continue;
    if (g_source_windows.create == nullptr) {
      missing = true;
      continue;
    }
    g_source_windows.create(s, d.video_page.view, d.audio_page.view);
    // This must follow create, because slot_windows_layout ignores a slot whose video_wnd is still
    // null.
    slot_windows_layout(d, s);
  }
  if (missing && tell) feature_pending(SOURCE_WINDOWS_NAME);
}

// Either window is enough to call destroy. The pointers are cleared afterwards, even without a
// destroy hook, so that a second close does nothing and slot_windows_open_missing sees the slot as
// having no windows.
void slot_windows_close(int slot) {
  editslot_rec& s = g_slot_table[slot];
  if ((s.video_wnd != nullptr || s.audio_wnd != nullptr) && g_source_windows.destroy != nullptr)
    g_source_windows.destroy(slot);
  s.video_wnd = nullptr;
  s.audio_wnd = nullptr;
  s.video_hwnd = nullptr;
}

void slot_windows_refresh(int slot) {
  if (g_slot_table[slot].video_wnd != nullptr && g_source_windows.refresh != nullptr) g_source_windows.refresh(slot);
}

void slot_windows_scroll_to_selection(int slot) {
  if (g_slot_table[slot].video_wnd != nullptr && g_source_windows.scroll_to_selection != nullptr)
    g_source_windows.scroll_to_selection(slot);
}

void slot_windows_refresh_all() {
  for (int s = 0; s < g_slot_count; ++s) slot_windows_refresh(s);
}

// The width leaves 24 pixels of the source tab's display area free: an area 550 wide gives windows
// of 526.
void slot_windows_layout(const Cmaindialog& d, int slot) {
  if (g_slot_table[slot].video_wnd != nullptr && g_source_windows.layout != nullptr)
    g_source_windows.layout(slot, d.source_area.cx - 24, SLOT_BAND_HEIGHT);
}

void scroll_sources_home(Cmaindialog& d) {
  for (myscrollview* view : {d.video_page.view, d.audio_page.view})
    if (view != nullptr) view->ScrollToPosition(POINT{0, 0});
}

// Negative targets are raised to 0. scroll_sources_to_slot relies on this: a slot at y 1 asks for
// -8.
void scroll_sources_to(Cmaindialog& d, int x, int y) {
  for (myscrollview* view : {d.video_page.view, d.audio_page.view})
    if (view != nullptr) view->ScrollToPosition(POINT{std::max(0, x), std::max(0, y)});
}

void scroll_sources_to_slot(Cmaindialog& d, int slot) {
  const myscrollview* view = d.video_page.view;
  if (view == nullptr || !::IsWindow(view->m_hWnd)) return;
  const editslot_rec& s = g_slot_table[slot];
  RECT client{};
  view->GetClientRect(&client);
  // `top` is how far the slot's upper edge lies above the visible area, negative when it lies
  // below that edge. With a band of 160, a client height of 400 and no scrolling, a slot at y 161
  // gives -162, and 238 pixels remain, so it is fully visible. A slot at y 321 gives -322 with 78
  // left, so the views scroll to 312.
  const int top = view->GetScrollPosition().y - (s.y + 1);
  if (top <= 0 && top + client.bottom >= SLOT_BAND_HEIGHT) return;
  scroll_sources_to(d, s.x, s.y - 9);
}

void slot_windows_apply_ui_colour() {
  if (g_source_windows.apply_ui_color == nullptr) return;
  for (int s = 0; s < g_slot_count; ++s)
    if (g_slot_table[s].state == 1 && g_slot_table[s].video_wnd != nullptr) g_source_windows.apply_ui_color(s);
}

// The hook runs twice for each slot, once with its second argument true and once false. An
// `except` that matches no slot, such as -1, applies the change to every usable slot with a video
// window.
void slot_windows_enable_others(int except, bool on) {
  if (g_source_windows.enable_buttons == nullptr) return;
  for (int s = 0; s < g_slot_count; ++s) {
    if (s == except || !slot_usable(s) || g_slot_table[s].video_wnd == nullptr) continue;
    g_source_windows.enable_buttons(s, true, on);
    g_source_windows.enable_buttons(s, false, on);
  }
}

namespace {

// An entry outside the index gives 0, which a caller can't tell from a selection at time zero. An
// entry at 1500 ms gives 1.5.
double entry_seconds(int slot, int entry) {
  const std::vector<vidx_entry_rec>& e = g_slot_windows[slot].video.view.video;
  if (entry < 0 || entry >= int(e.size())) return 0;
  return e[std::size_t(entry)].time_ms * 0.001;
}

}  // namespace

double slot_selection_start_s(int slot) { return entry_seconds(slot, g_slot_windows[slot].video.view.sel_start); }
double slot_selection_end_s(int slot) { return entry_seconds(slot, g_slot_windows[slot].video.view.sel_end); }

// ---- file list and window commands -------------------------------------------------------------

namespace {

void file_list_add(Cmaindialog& d) {
  CFileDialog dialog(TRUE, nullptr, "*.FLV;*.F4V;*.MP3", OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST,
                     "FLASH|*.FLV;*.F4V;*.flv;*.f4v|MP3|*.MP3;*.mp3||", &d);
  if (dialog.DoModal() != IDOK) return;
  const std::string path = dialog.GetPathName().c_str();
  const auto slash = path.rfind('/');
  // The trailing slash is kept, so "/media/a.flv" is tested as "/media/". A name without a slash
  // is tested as the current folder.
  const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
  if (GetDriveTypeA(folder.c_str()) == DRIVE_CDROM) {
    message("请不要选择光驱多媒体文件，它是自动添加", "多媒体文件增加");
    return;
  }
  Cskinlist* list = file_rows(d);
  // The table is asked first; the rows are compared only when it has no match and the list window
  // exists.
  bool listed = infile_find(path.c_str()) >= 0;
  for (int row = 0; list != nullptr && row < list->GetItemCount() && !listed; ++row)
    listed = list->GetItemText(row, 1) == path.c_str();
  if (listed) {
    message("多媒体文件已在列表中存在", "多媒体文件增加");
    return;
  }
  infile_rec file{};
  if (media_analyse_file(path.c_str(), &file) < 0) return;
  // The number is set after the probe has filled the record, and the serial advances only once the
  // table has taken the file. A file that fails either step therefore uses up no number.
  file.file_no = g_file_serial;
  text_copy(file.path, path.c_str());
  const int had = g_infile_count;
  if (infile_table_add(file) < 0) {
    // The table is full (it has said so): the index files made for the file go.
    index_file_remove(file.video_index_path);
    index_file_remove(file.audio_index_path);
    return;
  }
  ++g_file_serial;
  if (list != nullptr) {
    insert_file_row(*list, file);
    // Check the new row, limited to the last one: number 5 in a list of four rows checks row 3.
    // When the table was empty before, no row is checked.
    check_only_row(*list, had > 0 ? std::min(file.file_no, list->GetItemCount() - 1) : -1);
    colour_file_rows(*list, skin().skin_scheme_colours[1], skin().skin_scheme_colours[0]);
  }
  ::SendMessageA(g_main_hwnd, WM_EDITCMD, CMD_MAIN_FILE_ANALYSE, g_infile_count - 1);
}

void file_list_delete(Cmaindialog& d) {
  Cskinlist* list = file_rows(d);
  if (list == nullptr) return;
  // Going from the last row up, a deletion moves only rows that were already visited, so the rows
  // still to come keep their positions.
  for (int row = list->GetItemCount() - 1; row >= 0; --row) {
    if (!list->GetCheck(row)) continue;
    // Number and path are read before the row is deleted, because the table search below needs the
    // number when the row no longer exists.
    const int number = row_number(*list, row);
    const CString path = list->GetItemText(row, 1).Left(512);
    // A file in use ends the whole pass: checked rows further down are already deleted and saved,
    // those above stay. The check mark is still reset after the loop.
    if (infile_used_by_units(path.c_str())) {
      message("MP3 或FLV在输出FLV单元中使用 不能删除，如要删除窗口先删除FLV输出单元记录", "删除FLV编辑窗口");
      break;
    }
    list->delete_item(row, FALSE);
    // The table index must be searched for again for each row, since every removal can shift the
    // records. When no record has the number, only the row goes and nothing is saved.
    int f = -1;
    for (int i = 0; i < g_infile_count && f < 0; ++i)
      if (g_infile_table[i].file_no == number) f = i;
    if (f < 0) continue;
    // Windows open on the file without a unit go with it.
    for (int s = 0; s < g_slot_count; ++s)
      if (slot_usable(s) && g_slot_table[s].file_index == f && unit_of_slot(s) < 0) slot_release(s);
    // Only the probe's own index files are deleted, whatever paths the
    // record names, and none that another record still reads.
    for (const char* index : {g_infile_table[f].video_index_path, g_infile_table[f].audio_index_path})
      if (!infile_index_shared(f, index)) index_file_remove(index);
    // The record goes last. Until here the slots are matched by its index and the two index paths
    // point into it; after the removal f may name a different file.
    infile_table_remove(f);
    ::SendMessageA(g_main_hwnd, WM_EDITCMD, CMD_MAIN_FILE, FILELIST_SAVE);
  }
  check_only_row(*list, list->GetItemCount() > 0 ? 0 : -1);
}

void file_list_load(Cmaindialog& d) {
  // The list is the start-up's: it is never read over files that units use.
  if (g_unit_count > 0) return;
  // The table, serial and rows are emptied before the read, so a list file that yields nothing
  // leaves an empty list and not the old one.
  g_infile_count = 0;
  g_file_serial = 0;
  Cskinlist* list = file_rows(d);
  if (list != nullptr) list->delete_items(SKINLIST_ITEM_ALL);
  std::vector<infile_rec> files = file_list_read(file_list_path().c_str());
  if (files.empty()) return;
  for (infile_rec& file : files) {
    // Skipped files take no number. The kept ones are numbered from 0 without gaps, so after a
    // load number, table index and row agree until the first deletion.
    if (g_infile_count >= INFILE_CAPACITY || !file_list_keeps(file)) continue;
    file.listed = 1;
    file.file_no = g_file_serial++;
    g_infile_table[g_infile_count++] = file;
    if (list != nullptr) insert_file_row(*list, file);
  }
  // The table is complete at this point even without a file manager window; only the display steps
  // are left out.
  if (list == nullptr) return;
  check_only_row(*list, g_infile_count > 0 ? 0 : -1);
  colour_file_rows(*list, g_ui_color, g_ui_color);
}

}  // namespace

// Text and background may start from the same colour because colour_file_rows lightens one and
// darkens the other.
void file_rows_take_ui_colour(Cmaindialog& d) {
  if (Cskinlist* list = file_rows(d); list != nullptr) colour_file_rows(*list, g_ui_color, g_ui_color);
}

void Cmaindialog::on_file_list(LPARAM action) {
  using D = Cmaindialog;
  // Saving writes the file table and not the rows, so it works without the file manager's window.
  static constexpr command_row<D> ACTIONS[] = {
      {UINT(FILELIST_ADD), [](D& d, UINT, LPARAM) { file_list_add(d); }},
      {UINT(FILELIST_DELETE), [](D& d, UINT, LPARAM) { file_list_delete(d); }},
      {UINT(FILELIST_SAVE),
       [](D&, UINT, LPARAM) { file_list_write(file_list_path().c_str(), g_infile_table, g_infile_count); }},
      {UINT(FILELIST_LOAD), [](D& d, UINT, LPARAM) { file_list_load(d); }},
  };
  dispatch_choice(ACTIONS, *this, action, 0, false);
}

// The analysis window decodes the file once and completes its index files
// from copies of the file's facts; the file list is saved all the same.
void Cmaindialog::on_file_analyse(int file) {
  if (file < 0 || file >= g_infile_count) return;
  // While an analysis runs its fields are left alone and the new request is dropped, not queued.
  if (Canalysisdlg* a = g_analysis_wnd; a != nullptr && !a->running()) {
    const infile_rec& f = g_infile_table[file];
    a->range_start_ms = 0;
    // Seconds become milliseconds: a file of 90 s gets the range 0 to 90000.
    a->range_end_ms = f.duration_s * 1000;
    a->step_ms = -1;
    a->job_kind = f.media_kind;
    a->file_index = file;
    a->frame_count = f.frame_count;
    std::snprintf(a->source_path, sizeof a->source_path, "%s", f.path);
    std::snprintf(a->video_index_path, sizeof a->video_index_path, "%s", f.video_index_path);
    std::snprintf(a->audio_index_path, sizeof a->audio_index_path, "%s", f.audio_index_path);
    a->sample_rate = int(f.sample_rate);
    a->channels = f.channels;
    a->data_offset = f.data_offset;
    a->audio_format = f.audio_format;
    a->audio_bits = f.audio_bits;
    a->file_size = f.file_size;
    // The codec is the number of whole 256 steps above 4000; the remainder is dropped. Both 4512
    // and 4520 give 2.
    a->video_codec = (f.media_kind - 4000) / 256;
    // The start comes after all fields are filled, as they are the job's input.
    a->start_analysis();
  }
  SendMessage(WM_EDITCMD, CMD_MAIN_FILE, FILELIST_SAVE);
}

void Cmaindialog::on_file_open() {
  const int f = checked_file();
  if (f < 0) return;
  if (!infile_is_video(g_infile_table[f])) {
    message_with_path("该文件%s不是视频文件或检测视频属性不正确，无法使用", g_infile_table[f].path, "编辑文件添加");
    return;
  }
  close_unit_editors();
  // The count is taken before opening so that the code below can tell an added slot from a reused
  // one, which leaves the count unchanged.
  const int old_count = g_slot_count;
  const int k = ::slot_open_file(f, progress_window());
  if (k < 0) return;
  // Top of the slot's band: with bands of 160 pixels, slot 2 starts at 321. The scroll size is set
  // to reach the band's end, here 481, before any scrolling, because a view can't scroll beyond
  // its size.
  const int y = SLOT_BAND_HEIGHT * k + 1;
  for (myscrollview* view : {video_page.view, audio_page.view})
    if (view != nullptr) view->SetScrollSizes(MM_TEXT, SIZE{source_area.cx - 20, y + SLOT_BAND_HEIGHT});
  RECT page{};
  video_page.GetWindowRect(&page);
  // Only a band that starts below the page's height moves the view. With bands of 160, slot 1 ends
  // at 321 and keeps the view at the top, while slot 2 ends at 481, past 340, and is scrolled to
  // 321.
  if (y > page.bottom - page.top && video_page.view != nullptr)
    video_page.view->ScrollToPosition(POINT{0, y + SLOT_BAND_HEIGHT > 340 ? y : 0});
  slot_windows_open_missing(*this, true);
  // An added slot needs all bands placed again; a reused one keeps its place and only has its
  // content redrawn.
  if (g_slot_count > old_count)
    layout_slots();
  else
    slot_windows_refresh(k);
  // The size is set again from the number of slots, because the first one reached only to slot k.
  // If slot 0 is reused among three, the first height is 161 and this one 484.
  for (myscrollview* view : {video_page.view, audio_page.view})
    if (view != nullptr) view->SetScrollSizes(MM_TEXT, SIZE{550, SLOT_BAND_HEIGHT * g_slot_count + 4});
  // The new slot's windows are what the user asked to see.
  scroll_sources_to_slot(*this, k);
}

void Cmaindialog::on_slot_close(int slot) {
  // The range test must come first, since the slot number indexes the table directly.
  if (slot < 0 || slot >= SLOT_CAPACITY || g_slot_table[slot].state != 1) return;
  // A slot that a unit was cut from stays: the unit's ranges are its entries.
  if (unit_of_slot(slot) >= 0) {
    message("FLV编辑窗口在输出FLV单元中使用 不能删除，如要删除窗口先删除FLV输出单元记录", "删除FLV编辑窗口");
    return;
  }
  slot_release(slot);
}

void Cmaindialog::on_show_thumb(int slot, int frame) {
  if (slot < 0 || slot >= SLOT_CAPACITY || !slot_usable(slot)) return;
  const std::vector<vidx_entry_rec>& entries = g_slot_windows[slot].video.view.video;
  // A frame without a stored picture returns before any drawing, so the label is not touched.
  if (frame < 0 || frame >= int(entries.size()) || entries[std::size_t(frame)].thumb_len <= 0) return;
  const vidx_entry_rec& e = entries[std::size_t(frame)];
  if (zirezo_binding.uncompress == nullptr || e.thumb == nullptr) return;
  Crgbimage picture(192, 128, 0xFFFFFF);
  std::vector<unsigned char> pixels(picture.data.size() + 100);
  // `produced` goes in as the room for the output and comes back as the length written. The 100
  // spare bytes of the buffer are not part of the room it reports.
  unsigned long produced = picture.data.size();
  const int result =
      zirezo_binding.uncompress(pixels.data(), &produced, e.thumb, static_cast<unsigned long>(e.thumb_len));
  if (result < 0 || produced <= 3) return;
  // The copy is limited to the picture's own size. When fewer bytes come out, the rest of the
  // picture keeps what its constructor put there.
  std::memcpy(picture.data.data(), pixels.data(), std::min<std::size_t>(produced, picture.data.size()));
  // The picture is drawn straight onto the label's window and is not stored here for a later
  // repaint. The DC must be released on the same window once drawing ends.
  HDC dc = ::GetDC(thumb_label.m_hWnd);
  img_draw_stretch(dc, RECT{0, 0, 190, 126}, picture);
  ::ReleaseDC(thumb_label.m_hWnd, dc);
}

void Cmaindialog::on_timeline_refresh() { timeline_rebuild(); }

// ---- edit-window slots --------------------------------------------------------------------------
// The slots' data is edit_slots.h's; these add the slots' windows.

int Cmaindialog::slot_clone(int source_slot) {
  // The free function copies the data and returns the new slot or a negative value; windows are
  // made only on success. Passing false keeps a missing window hook silent.
  const int n = ::slot_clone(source_slot, progress_window());
  if (n >= 0) slot_windows_open_missing(*this, false);
  return n;
}

int Cmaindialog::slot_open_for_unit(int mode, int unit, int file, int) {
  // Mode 1 is the only one accepted; others return -1 before any slot is touched.
  if (mode != 1) return -1;
  const int k = ::slot_open_for_unit(unit, file, progress_window());
  if (k >= 0) slot_windows_open_missing(*this, false);
  return k;
}

int Cmaindialog::slot_copy_index_data(int target_slot, int source_slot) {
  return ::slot_copy_index_data(target_slot, source_slot, progress_window());
}
int Cmaindialog::slot_import_video(int slot, int file, int unit) {
  return ::slot_import_video(slot, file, unit, progress_window());
}
int Cmaindialog::slot_import_audio(int file, int slot) { return ::slot_import_audio(file, slot, progress_window()); }
// The leading :: is essential: the free function has the same name and parameters, so without it
// this method would call itself without end.
int Cmaindialog::unit_sound_silence(int unit, int slot) { return ::unit_sound_silence(unit, slot); }
int Cmaindialog::unit_sound_update(int mode, int unit, int file, int slot) {
  return ::unit_sound_update(mode, unit, file, slot, progress_window());
}
