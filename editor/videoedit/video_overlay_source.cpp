/*
 * Lets the user choose a second video and a part of it, and prepares that part's pictures on a
 * worker. Choosing a file loads its entries into the picker and into source_effect, and set_part
 * keeps the record's parameters and sel_first and sel_end in step. on_extract hands that part to
 * the extractor, whose progress and end come back to this page as window messages; take_extracted
 * then passes the new entries on. Each entry list owns its pictures, so entries are deep-copied
 * wherever two lists need them.
 */
#include "videoedit/video_overlay_source.h"

#include <cstring>

#include "shared/command_codes.h"
#include "shared/resource.h"
#include "outputui/progress_dlg.h"
#include "project/edit_slots.h"
#include "project/project_tables.h"
#include "project/window_globals.h"
#include "videoedit/overlay_source.h"
#include "videoedit/second_video_values.h"
#include "views/source_jobs.h"
#include "views/source_windows.h"

#include "platform/dialog_template.h"

namespace {

constexpr DWORD OWNER_DRAWN_LIST = CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | WS_VSCROLL;

const dialog_template_registration SOURCE_PAGE_TEMPLATE{
    {IDD_SECOND_VIDEO_SOURCE, "", WS_CHILD, 0, 0, 310, 103},
    {
        rc::ltext("叠加视频选择", IDC_SECOND_SOURCE_FILE_LABEL, 2, 2, 52, 9),
        rc::combobox(IDC_SECOND_SOURCE_FILE, 58, 0, 199, 92, OWNER_DRAWN_LIST),
        rc::pushbutton("叠加提取", IDC_SECOND_SOURCE_EXTRACT, 261, 0, 47, 14),
        rc::ltext("开始结束选择", IDC_SECOND_SOURCE_RANGE_LABEL, 2, 17, 49, 8),
        rc::autocheckbox("编辑", IDC_SECOND_SOURCE_RANGE_EDIT, 63, 17, 32, 11, BS_PUSHLIKE),
        rc::autocheckbox("开始位置", IDC_SECOND_SOURCE_RANGE_START, 95, 17, 47, 11, BS_PUSHLIKE),
        rc::autocheckbox("结束位置", IDC_SECOND_SOURCE_RANGE_END, 143, 17, 50, 11, BS_PUSHLIKE),
        rc::pushbutton("确定", IDC_SECOND_SOURCE_RANGE_CONFIRM, 193, 16, 34, 13),
        rc::combobox(IDC_SECOND_SOURCE_RANGE_SCALE, 235, 15, 73, 62, OWNER_DRAWN_LIST),
        rc::ltext("", IDC_SECOND_SOURCE_RANGE_FRAME, 2, 31, 303, 68, SS_SUNKEN),
    }};

const overlay_picker_ids SOURCE_IDS{IDD_SECOND_VIDEO_SOURCE,         IDC_SECOND_SOURCE_RANGE_EDIT,
                                    IDC_SECOND_SOURCE_RANGE_START,   IDC_SECOND_SOURCE_RANGE_END,
                                    IDC_SECOND_SOURCE_RANGE_CONFIRM, IDC_SECOND_SOURCE_RANGE_SCALE,
                                    IDC_SECOND_SOURCE_RANGE_FRAME};

// Copies of entries with their pictures (owned by the copies).
std::vector<vidx_entry_rec> copies_of(const std::vector<vidx_entry_rec>& from) {
  // The plain vector copy shares its picture pointers with from, so the loop replaces each one;
  // otherwise two lists would release the same block.
  std::vector<vidx_entry_rec> out = from;
  for (vidx_entry_rec& e : out) {
    if (e.thumb_len > 0 && e.thumb != nullptr) {
      auto* copy = new std::uint8_t[std::size_t(e.thumb_len)];
      std::memcpy(copy, e.thumb, std::size_t(e.thumb_len));
      e.thumb = copy;
    } else {
      e.thumb = nullptr, e.thumb_len = 0;
    }
  }
  return out;
}

// The first slot in use that shows path, or -1.
int slot_of(const std::string& path) {
  // A slot whose entry list is still empty is passed over, which lets load_source_frames go on to
  // the index file.
  for (int s = 0; s < SLOT_CAPACITY; ++s)
    if (slot_usable(s) && path == g_slot_windows[s].video.path && !g_slot_windows[s].video.view.video.empty()) return s;
  return -1;
}

// The progress window's status line, when there is the window.
void progress_status(const char* text) {
  if (Cprogressdialog* p = g_progress_dlg; p != nullptr) p->status_line.set_text(text);
}

}  // namespace

BEGIN_MESSAGE_MAP(Cvideooverlaysource, Coverlaypickerpage)
ON_MESSAGE(WM_EDITCMD, on_page_command)
ON_MESSAGE(WM_OVERLAY_EXTRACT_PROGRESS, on_extract_progress)
END_MESSAGE_MAP()

Cvideooverlaysource::Cvideooverlaysource() : Coverlaypickerpage(SOURCE_IDS) {
  source_effect.kind = VEFFECT_SECOND_VIDEO;
}

Cvideooverlaysource::~Cvideooverlaysource() {
  // The worker is stopped and joined before its entries are taken, so it can't still be adding to
  // them. Entries that take_extracted never fetched are released here.
  extractor.request_stop();
  extractor.join();
  std::vector<vidx_entry_rec> left = extractor.take_entries();
  release_copies(left);
  // A run stopped with the page never reported its end here.
  hide_progress();
  second_video_free_frames(source_effect);
}

BOOL Cvideooverlaysource::OnInitDialog() {
  Coverlaypickerpage::OnInitDialog();
  file_list_.SubclassDlgItem(IDC_SECOND_SOURCE_FILE, this);
  extract_button_.SubclassDlgItem(IDC_SECOND_SOURCE_EXTRACT, this);
  file_label_.SubclassDlgItem(IDC_SECOND_SOURCE_FILE_LABEL, this);
  range_label_.SubclassDlgItem(IDC_SECOND_SOURCE_RANGE_LABEL, this);
  for (Cskinlabel* l : {&file_label_, &range_label_}) l->set_text_colour(0xC01919).set_transparent(TRUE);
  extract_button_.set_tooltip_text("提取叠加视频数据，方便编辑使用", TRUE);
  file_list_.SendMessage(CB_RESETCONTENT);
  file_list_.clear_items();
  file_list_.set_text_colour(0x37FFFF);
  file_list_.set_back_colour(0xC08020);
  file_list_.select_colour = 0xFF3737;
  int n = 0;
  // List rows follow the order of overlay_video_files, and on_file_change turns a row back into a
  // file through the same call. Sorting the list or skipping a file here would make it pick the
  // wrong one.
  for (int f : overlay_video_files()) {
    file_list_.add_item(g_infile_table[f].path);
    if (source_path == g_infile_table[f].path) file_list_.SendMessage(CB_SETCURSEL, static_cast<WPARAM>(n));
    ++n;
  }
  // The picker must exist before the load, which sets its scale mode and selection.
  create_picker();
  load_source_frames(edit_mode != 0);
  return TRUE;
}

BOOL Cvideooverlaysource::OnCommand(WPARAM w, LPARAM l) {
  if (HIWORD(w) == CBN_SELCHANGE && LOWORD(w) == IDC_SECOND_SOURCE_FILE) return on_file_change(), TRUE;
  if (HIWORD(w) == BN_CLICKED && LOWORD(w) == IDC_SECOND_SOURCE_EXTRACT) return on_extract(), TRUE;
  return Coverlaypickerpage::OnCommand(w, l);
}

// Needs the frames already loaded, because param3 is read from the entry at first: if entry 40 has
// time_ms 1600, a part starting at 40 stores 1600. A first outside the list stores 0.
void Cvideooverlaysource::set_part(int first, int end) {
  source_effect.param1 = first;
  source_effect.param2 = end;
  source_effect.param3 = first >= 0 && first < int(frames.video.size()) ? frames.video[std::size_t(first)].time_ms : 0;
  sel_first = first, sel_end = end;
}

// Takes the entries from an open clip window if one shows the file, else from the project's index
// file, else from the picker's present list. They are gathered in a local list first, so a failed
// read returns before anything is released.
int Cvideooverlaysource::load_source_frames(bool keep_selection) {
  std::vector<vidx_entry_rec> entries;
  const int slot = slot_of(source_path);
  if (slot >= 0) {
    entries = copies_of(g_slot_windows[slot].video.view.video);
  } else if (const int f = overlay_video_file_of(source_path.c_str()); f >= 0) {
    if (!overlay_read_entries(g_infile_table[f].video_index_path, entries)) return -1;
  } else {
    // Copies are needed even of the page's own list, since release_video below frees the
    // originals.
    entries = copies_of(frames.video);
  }
  frames.release_video();
  frames.video = std::move(entries);
  // The picker's scale mode and the scale list's row are reset together so that they agree.
  if (picker != nullptr) picker->scale_mode = RANGE_SCALE_FRAMES;
  scale_list.SendMessage(CB_SETCURSEL, 0);
  second_video_set_frames(source_effect, frames.video);
  const overlay_part part =
      overlay_part_after_load(frames.video, keep_selection, overlay_part{prev_first, prev_end, prev_first_ms});
  frames.select(part.first, part.end);
  set_part(part.first, part.end);
  // Must follow set_part, which has just put the list's own time into param3. The stored time
  // wins: with 1600 stored and 1640 in the list, 1600 remains.
  if (keep_selection) source_effect.param3 = prev_first_ms;
  fit_content();
  return 0;
}

void Cvideooverlaysource::on_file_change() {
  const int n = static_cast<int>(file_list_.SendMessage(CB_GETCURSEL));
  const std::vector<int> files = overlay_video_files();
  if (n < 0 || n >= int(files.size())) return;
  const std::string path = g_infile_table[files[std::size_t(n)]].path;
  if (path.size() < 2) return;
  source_path = path;
  load_source_frames(false);
  end_range_edit();
  // The stored part now describes the new file, so a later load that keeps the selection doesn't
  // bring back the former file's part.
  prev_first = sel_first, prev_end = sel_end, prev_first_ms = source_effect.param3;
  // The page's state is complete by now; both messages are handled by the dialog before
  // SendMessage returns, the change of source ahead of the position.
  if (dialog_hwnd != nullptr) {
    ::SendMessageA(dialog_hwnd, WM_EDITCMD, CMD_OVERLAY_SOURCE_CHANGED, 1);
    ::SendMessageA(dialog_hwnd, WM_EDITCMD, CMD_EDIT_POSITION, 1);
  }
  extract_button_.EnableWindow(TRUE);
}

void Cvideooverlaysource::stored_selection(int& start, int& end) const {
  start = source_effect.param1;
  end = source_effect.param2;
}

void Cvideooverlaysource::take_selection(int start, int end) {
  set_part(start, end);
  if (dialog_hwnd != nullptr) ::SendMessageA(dialog_hwnd, WM_EDITCMD, CMD_EDIT_POSITION, 1);
  extract_button_.EnableWindow(TRUE);
}

void Cvideooverlaysource::on_extract() {
  // One run at a time, and none while a preview plays.
  if (g_playing != 0 || extractor.running()) return;
  const int f = overlay_video_file_of(source_path.c_str());
  // An open range edit ends even when the path matches no project file and no run starts.
  end_range_edit();
  if (f < 0) return;
  const unit_rec* u = unit_index >= 0 && unit_index < g_unit_count ? &g_unit_table[unit_index] : nullptr;
  // Stays 0 when the unit or its slot is out of range, and the job is then built with that 0.
  unit_duration_ms = 0;
  if (u != nullptr && slot_index >= 0 && slot_index < SLOT_CAPACITY) {
    const auto& v = g_slot_windows[slot_index].video.view.video;
    unit_duration_ms = overlay_unit_duration_ms(v.data(), int(v.size()), u->video_start, u->video_end);
  }
  extractor.start(overlay_job_for(f, sel_first, sel_end, unit_duration_ms), m_hWnd);
}

// A step of the run on the progress window: a caption brings it up above
// everything, without moving it.
LRESULT Cvideooverlaysource::on_extract_progress(WPARAM, LPARAM step) {
  // step is a pointer used only during this call, so the sender must keep the structure alive
  // until the handler returns. Empty texts and negative numbers mean no change: a step with range
  // -1 and position 5 moves the bar and keeps its range. Position 0 is a real value.
  const auto& s = *reinterpret_cast<const overlay_extract_progress*>(step);
  Cprogressdialog* p = g_progress_dlg;
  if (p == nullptr) return 0;
  if (!s.caption.empty()) {
    p->SetWindowText(s.caption.c_str());
    p->overall_bar.SendMessage(PBM_SETPOS, 0);
    p->SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    ::SetForegroundWindow(p->m_hWnd);
    progress_shown_ = true;
  }
  if (!s.status.empty()) p->status_line.set_text(s.status);
  if (s.range >= 0) p->detail_bar.SendMessage(PBM_SETRANGE32, 0, s.range);
  if (s.position >= 0) p->detail_bar.SendMessage(PBM_SETPOS, WPARAM(s.position));
  return 0;
}

void Cvideooverlaysource::hide_progress() {
  // The progress window is shared through a global, so it is hidden only if this page's run
  // brought it up.
  if (progress_shown_ && g_progress_dlg != nullptr) g_progress_dlg->ShowWindow(SW_HIDE);
  progress_shown_ = false;
}

// The run's end, on this thread: its entries replace the clip window's, the
// picker's and the record's lists.
void Cvideooverlaysource::take_extracted() {
  // made owns the run's pictures. The clip window and the picker get separate copies because each
  // releases its own list, and made is released at the end. An empty result leaves both lists and
  // the record as they were.
  std::vector<vidx_entry_rec> made = extractor.take_entries();
  progress_status("FLV分析完成");
  if (const int slot = slot_of(source_path); slot >= 0 && !made.empty()) {
    range_view_data& view = g_slot_windows[slot].video.view;
    view.release_video();
    view.video = copies_of(made);
    // Called after the swap, so the clip window redraws from the new entries and not from released
    // ones.
    if (g_source_windows.refresh != nullptr) g_source_windows.refresh(slot);
  }
  progress_status("FLV更新显示数据");
  if (!made.empty()) {
    frames.release_video();
    frames.video = copies_of(made);
    fit_content();
  }
  progress_status("FLV更新叠加数据");
  // The record is set from frames.video, so the picker's list has to be replaced first.
  if (!made.empty()) second_video_set_frames(source_effect, frames.video);
  release_copies(made);
  hide_progress();
  // Stays grey until on_file_change or take_selection enables it for another file or part.
  extract_button_.EnableWindow(FALSE);
}

LRESULT Cvideooverlaysource::on_page_command(WPARAM code, LPARAM argument) {
  // The extraction's start and end go on to the dialog, its end after the page took the pictures.
  static constexpr command_row<Cvideooverlaysource> COMMANDS[] = {
      {CMD_OVERLAY_EXTRACTING,
       [](Cvideooverlaysource& page, UINT, LPARAM state) {
         if (state == 2) page.take_extracted();
         if (page.dialog_hwnd != nullptr) ::SendMessageA(page.dialog_hwnd, WM_EDITCMD, CMD_OVERLAY_EXTRACTING, state);
       }},
  };
  // Codes missing from the table go to the picker page's own handler, so its range commands keep
  // working.
  if (dispatch_command(COMMANDS, *this, UINT(code), argument, false) == command_result::unknown)
    return on_edit_command(code, argument);
  return 0;
}

// Adds the file list to what the base locks; on_extract makes its own check of g_playing.
void Cvideooverlaysource::lock(BOOL locked) {
  Coverlaypickerpage::lock(locked);
  file_list_.EnableWindow(locked ? FALSE : TRUE);
}
