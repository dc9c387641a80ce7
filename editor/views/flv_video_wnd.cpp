/*
 * Lets the user pick a frame range of one slot's video and turn it into an output unit. The
 * handlers build a confirmation dialog, test again that nothing runs, and pass the answer to
 * add_commit or change_commit. These store the range, send a synchronous message to the main
 * window, reread the unit's range from the unit table, start the audio window's caching and
 * finally start the video analysis in the background. The sel_ fields hold the range being shown,
 * the saved_ fields the one to return to.
 */
#include "views/flv_video_wnd.h"

#include "shared/command_codes.h"
#include "shared/resource.h"
#include "project/unit_list_ops.h"
#include "project/window_globals.h"
#include "views/flv_audio_wnd.h"
#include "views/source_playback.h"

#include "platform/dialog_template.h"
#include "platform/msgbox.h"

#include <algorithm>
#include <cstring>

namespace {

// In dialog units; the view's frame and the slider follow the band's width
// (layout). The buttons lie over the coloured strip behind them.
const dialog_template_registration VIDEO_SOURCE_TEMPLATE{
    {IDD_VIDEO_SOURCE, "FLV视频编辑窗口", WS_CHILD | WS_CAPTION, 0, 0, 500, 81},
    {
        rc::pushbutton("播放", IDC_VIDEO_SOURCE_PLAY, 3, 2, 30, 12),
        rc::pushbutton("暂停", IDC_VIDEO_SOURCE_PAUSE, 34, 2, 30, 12),
        rc::pushbutton("停止", IDC_VIDEO_SOURCE_STOP, 65, 2, 30, 12),
        rc::autocheckbox("编辑", IDC_VIDEO_SOURCE_EDIT, 3, 16, 30, 12, BS_PUSHLIKE),
        rc::autocheckbox("开始", IDC_VIDEO_SOURCE_START, 34, 16, 30, 12, BS_PUSHLIKE),
        rc::autocheckbox("结束", IDC_VIDEO_SOURCE_END, 65, 16, 30, 12, BS_PUSHLIKE),
        rc::pushbutton("增加单元", IDC_VIDEO_SOURCE_ADD, 3, 30, 92, 12),
        rc::control("", IDC_VIDEO_SOURCE_SCALE, "ComboBox", CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | WS_VSCROLL, 3, 43,
                    92, 60),
        rc::ltext("", IDC_VIDEO_SOURCE_STATUS, 2, 57, 94, 10),
        rc::control("", IDC_VIDEO_SOURCE_SLIDER, TRACKBAR_CLASS, TBS_HORZ | TBS_NOTICKS | WS_TABSTOP, 2, 68, 94, 12),
        rc::ltext("", IDC_VIDEO_SOURCE_VIEW_FRAME, 100, 7, 300, 70),
        rc::ltext("", IDC_VIDEO_SOURCE_STRIP, 1, 1, 97, 80),
    }};

// The position in this list is the scale mode itself: on_display_mode hands the combo's index to
// the view, so the order must match the view's modes 0 to 2.
constexpr const char* SCALE_ITEMS[] = {"关键帧显示", "时间5秒显示", "时间0.5秒显示"};

}  // namespace

BEGIN_MESSAGE_MAP(Cflvvideownd, Csourcewindow)
ON_CBN_SELCHANGE(IDC_VIDEO_SOURCE_SCALE, on_display_mode)
ON_WM_HSCROLL()
ON_BN_CLICKED(IDC_VIDEO_SOURCE_PLAY, on_play)
ON_BN_CLICKED(IDC_VIDEO_SOURCE_ADD, on_add_clicked)
END_MESSAGE_MAP()

Cflvvideownd::Cflvvideownd(int slot_, CWnd* parent) : Csourcewindow(IDD_VIDEO_SOURCE, slot_, false, parent) {
  // Minimise and maximise drawn dimmed; the close button asks to close the slot's windows.
  buttons_ = skin_button_set::most_dialogs();
  // Passing true makes the close refuse while an output unit still uses this slot.
  buttons_.on_close = [this] { request_close(true); };
}

Cflvvideownd::~Cflvvideownd() = default;

void Cflvvideownd::DoDataExchange(CDataExchange* dx) {
  Csourcewindow::DoDataExchange(dx);
  DDX_Control(dx, IDC_VIDEO_SOURCE_SCALE, scale_combo);
}

BOOL Cflvvideownd::OnInitDialog() {
  Csourcewindow::OnInitDialog();
  style_choice_combo(scale_combo, 0x848420);
  for (const char* item : SCALE_ITEMS) scale_combo.add_item(item);
  // Selecting by code sends no CBN_SELCHANGE, so on_display_mode does not run here.
  scale_combo.SetCurSel(0);
  struct face {
    Cskinbutton* button;
    UINT icon;
    const char* tooltip;
  };
  for (const face& f :
       {face{&add_button, IDI_ADD_RANGE, "添加选择的FLV文件区域到输出文件中"},
        face{&stop_button, IDI_STOP, "停止播放FLV文件"}, face{&pause_button, IDI_PAUSE, "暂停播放FLV文件"},
        face{&play_button, IDI_PLAY, "播放选择范围的FLV文件"}}) {
    f.button->set_icon(f.icon, 0);
    f.button->set_tooltip_text(f.tooltip, TRUE);
  }
  return TRUE;
}

// ---- display ---------------------------------------------------------------------------------------

void Cflvvideownd::on_display_mode() {
  if (view == nullptr) return;
  const int mode = scale_combo.GetCurSel();
  // GetCurSel gives -1 when nothing is selected; that must not reach the view as a mode.
  if (mode < 0 || mode > 2) return;
  view->scale_mode = mode;
  view->owner_index = slot;
  // The scroll width is renewed for the new mode before the start of the selection is scrolled
  // into view, each time with a freshly fetched geometry.
  view->SetScrollSizes(MM_TEXT, SIZE{view->geometry().scroll_width(), 40});
  view->scroll_to_content_x(view->geometry().x(view_data().sel_start), 60);
}

void Cflvvideownd::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
  if (view == nullptr) return;
  if (busy != 0) return;
  // Scroll messages of other bars go on to the default handling; only the window's own slider
  // moves the view.
  if (bar == nullptr || bar->m_hWnd != slider.m_hWnd) {
    Default();
    return;
  }
  const int p = slider.GetPos();
  const range_geometry g = view->geometry();
  // The slider counts frames and the view scrolls in pixels, so g.x converts. A negative result is
  // raised to 0, the left edge.
  view->ScrollToPosition(POINT{std::max(0, g.x(p)), 0});
  view->Invalidate(TRUE);
  show_status(text_printf("查看id[%d]时间[%.2f]", p, g.seconds(p)));
  Default();
}

// ---- playback -------------------------------------------------------------------------------------

void Cflvvideownd::on_play() {
  if (view == nullptr) return;
  if (running() || std::strlen(data().path) < 3) return;
  leave_range_edit();
  edit_button.set_check(FALSE, TRUE);
  view->Invalidate(TRUE);
  start_playback(g_source_playback.video_play, "video_source_play_thread（播放FLV视频范围）");
}

// Previews the range stored in the unit, not the one on screen. The selection is put into the
// saved fields before restore_unit_range overwrites it: with 5 to 9 selected and a unit of 20 to
// 40, 5 to 9 is saved and 20 to 40 becomes the selection.
void Cflvvideownd::play_unit() {
  if (view == nullptr) return;
  if (running() || std::strlen(data().path) < 3) return;
  leave_range_edit();
  edit_button.set_check(FALSE, TRUE);
  view->Invalidate(TRUE);
  range_view_data& d = view_data();
  d.saved_start = d.sel_start;
  d.saved_end = d.sel_end;
  restore_unit_range();
  start_playback(g_source_playback.unit_preview, "preview_unit_thread（播放FLV单元）");
}

// ---- the unit ---------------------------------------------------------------------------------------

void Cflvvideownd::restore_unit_range() {
  for (int u = 0; u < g_unit_count; ++u) {
    if (g_unit_table[u].slot != slot) continue;
    view_data().sel_start = g_unit_table[u].video_start;
    view_data().sel_end = g_unit_table[u].video_end;
    break;
  }
  show_normal();
}

// Returns 0 only if the close request was posted. A running job gives 1, and so does the refusal,
// as a box with only an OK button returns IDOK, which is 1.
int Cflvvideownd::request_close(bool check_units) {
  if (running()) return 1;
  if (check_units && unit_of_slot(slot) >= 0)
    return MessageBoxA(m_hWnd, "FLV编辑窗口在输出FLV单元中使用 不能删除，如要删除窗口先删除FLV输出单元记录",
                       "删除FLV编辑窗口", MB_OK);
  // Posted: the main window closes this window after the caption's handler has returned.
  return ::PostMessageA(g_main_hwnd, WM_EDITCMD, CMD_MAIN_SLOT_FREE_FRAMES, slot) ? 0 : 1;
}

// Times are shown with two decimals: a selection from 1.5 to 4 seconds reads "从1.50秒到4.00秒".
std::string Cflvvideownd::range_text() const {
  const range_geometry g = view->geometry();
  return text_printf("从%.2f秒到%.2f秒", g.seconds(view_data().sel_start), g.seconds(view_data().sel_end));
}

// Asked after a confirmation, since playback or a job may have begun while the dialog was open.
bool Cflvvideownd::may_commit() const { return g_playing == 0 && busy == 0 && std::strlen(data().path) >= 3; }

// Gives null for a slot outside the table, so a copy_slot still at -1 simply starts no audio job.
Cflvaudiownd* Cflvvideownd::audio_window(int s) const {
  return s >= 0 && s < SLOT_CAPACITY ? g_slot_table[s].audio_wnd : nullptr;
}

void Cflvvideownd::on_add() {
  if (view == nullptr) return;
  range_view_data& d = view_data();
  if (running() || d.sel_end <= d.sel_start) return;
  source_window_data& w = data();
  Cunitconfirmdlg dialog;
  dialog.range_text = range_text();
  dialog.kind = CONFIRM_VIDEO_RANGE;
  // The modify flag picks the case: a new unit is offered with the clip's own sound, an existing
  // one with the sound it has now. The same flag decides below which commit runs.
  if (!w.modify) {
    dialog.caption_text = "FLV视频单元增加";
    dialog.file_text = w.path;
    dialog.audio_source = AUDIOSRC_SOURCE;
    dialog.show_mode = 0;
  } else {
    dialog.caption_text = text_printf("FLV视频单元[%d]视频位置及大小修改", slot);
    dialog.file_text = g_slot_table[slot].path;
    text_copy(dialog.mp3_path, w.mp3_path);
    dialog.audio_source = w.sound_kind;
    dialog.show_mode = 1;
  }
  if (!confirm(dialog)) {
    cancel_steps();
    return;
  }
  if (!may_commit()) return;
  if (w.modify)
    change_commit(dialog.range_mode, dialog.audio_source, dialog.mp3_path);
  else
    add_commit(dialog.audio_source, dialog.mp3_path);
}

// Adds what remains of the saved range once the selection is cut out: saved 0 to 100 with 30 to 50
// selected is announced as 0 to 30 and 50 to 100. It is for new units only, so modify mode returns
// early.
void Cflvvideownd::on_range_delete() {
  if (view == nullptr) return;
  range_view_data& d = view_data();
  source_window_data& w = data();
  if (running() || d.sel_end <= d.sel_start || w.modify) return;
  // Copied because add_commit overwrites both the selection and the saved range, while the cut
  // still needs the original four values.
  const int ps = d.saved_start, pe = d.saved_end, s = d.sel_start, e = d.sel_end;
  const range_geometry g = view->geometry();
  Cunitconfirmdlg dialog;
  dialog.caption_text = "FLV视频单元增加";
  dialog.file_text = w.path;
  dialog.range_text = text_printf("增加从%.2f到%.2f秒 以及从%.2f秒到%.2f秒内容", g.seconds(ps), g.seconds(s),
                                  g.seconds(e), g.seconds(pe));
  dialog.audio_source = AUDIOSRC_SOURCE;
  dialog.kind = CONFIRM_VIDEO_RANGE;
  dialog.show_mode = 0;
  if (!confirm(dialog)) {
    cancel_steps();
    return;
  }
  if (!may_commit()) return;
  for (const range_part& part : range_cut_parts(ps, pe, s, e)) {
    // add_commit takes its range from the selection, so each part is selected in turn. If the
    // first part gave the slot its unit, the next goes to a further window pair.
    d.sel_start = part.start;
    d.sel_end = part.end;
    add_commit(dialog.audio_source, dialog.mp3_path);
  }
}

void Cflvvideownd::on_change_sound() {
  if (view == nullptr) return;
  source_window_data& w = data();
  Cunitconfirmdlg dialog;
  dialog.caption_text = text_printf("FLV视频单元[%d]音频来源修改确认", slot);
  dialog.file_text = g_slot_table[slot].path;
  text_copy(dialog.mp3_path, w.mp3_path);
  dialog.range_text = range_text();
  dialog.audio_source = w.sound_kind;
  dialog.kind = CONFIRM_SOUND;
  dialog.show_mode = 1;
  if (!confirm(dialog)) {
    cancel_steps();
    return;
  }
  // change_commit also stores the current selection as the range to apply, so a change of sound
  // takes the same path as a change of range, including a new analysis.
  if (may_commit()) change_commit(dialog.range_mode, dialog.audio_source, dialog.mp3_path);
}

void Cflvvideownd::add_commit(int sound, const char* mp3) {
  source_window_data& w = data();
  range_view_data& d = view_data();
  // The range the analysis works on, taken before the main window moves the selection.
  const int start = d.sel_start, end = d.sel_end;
  w.range_mode = -1;
  d.saved_start = d.sel_start;
  d.saved_end = d.sel_end;
  // Decides where the new unit goes. When the slot is taken, the sound is put into the slot table
  // instead of the window data, so the window data of the existing unit keeps its own sound.
  if (unit_of_slot(slot) >= 0) {
    // The slot carries a unit already: the new one goes to a further window pair.
    g_slot_table[slot].sound_kind = sound;
    text_copy(g_slot_table[slot].mp3_path, mp3);
    // Reset before the send, so that a slot number left from an earlier copy cannot start the
    // wrong window's audio job.
    w.copy_slot = -1;
    ::SendMessageA(g_main_hwnd, WM_EDITCMD, CMD_MAIN_UNIT_ADD_RANGE_COPY, slot);
    // The new range belongs to the other window pair, so this window returns to the range of the
    // unit it already has.
    restore_unit_range();
    d.saved_start = d.sel_start;
    d.saved_end = d.sel_end;
    if (Cflvaudiownd* a = audio_window(w.copy_slot); a != nullptr) a->start_audio_extract();
  } else {
    w.sound_kind = sound;
    text_copy(w.mp3_path, mp3);
    ::SendMessageA(g_main_hwnd, WM_EDITCMD, CMD_MAIN_UNIT_ADD_RANGE, slot);
    restore_unit_range();
    d.saved_start = d.sel_start;
    d.saved_end = d.sel_end;
    if (Cflvaudiownd* a = audio_window(slot); a != nullptr) a->start_audio_extract();
  }
  // Uses the range taken at the top, because the selection may have been changed by the reread
  // above.
  start_analysis(start, end);
}

// The message carries only the slot, so mode, sound, path and range are all stored before it. The
// unit's range is then read back, while the analysis still uses the range as it was confirmed.
void Cflvvideownd::change_commit(int mode, int sound, const char* mp3) {
  source_window_data& w = data();
  range_view_data& d = view_data();
  const int start = d.sel_start, end = d.sel_end;
  w.range_mode = mode;
  w.sound_kind = sound;
  text_copy(w.mp3_path, mp3);
  d.saved_start = d.sel_start;
  d.saved_end = d.sel_end;
  ::SendMessageA(g_main_hwnd, WM_EDITCMD, CMD_MAIN_UNIT_APPLY_CHANGE, slot);
  restore_unit_range();
  d.saved_start = d.sel_start;
  d.saved_end = d.sel_end;
  if (Cflvaudiownd* a = audio_window(slot); a != nullptr) a->start_audio_extract();
  start_analysis(start, end);
}

bool Cflvvideownd::start_analysis(int start, int end) {
  if (view == nullptr) return false;
  source_window_data& w = data();
  // The index is checked against the list before it is used on g_infile_table; a failed check
  // starts nothing and returns false.
  if (std::strlen(w.path) < 3 || w.file_index < 0 || w.file_index >= g_infile_count) return false;
  const infile_rec& file = g_infile_table[w.file_index];
  video_analysis_job job;
  job.source_path = w.path;
  // The window's own index file comes first; the one from the file list is used when that path is
  // empty.
  job.index_path = w.index_path[0] != '\0' ? w.index_path : file.video_index_path;
  job.codec = w.video_codec;
  job.header.width = file.width;
  job.header.height = file.height;
  job.header.frame_rate = file.frame_rate;
  job.frames = view_data().video;
  // Only the job's copies are cleared; the view's frames keep their thumbnails while the job runs.
  for (vidx_entry_rec& e : job.frames) e.thumb = nullptr;  // the copies carry no cached data
  job.avc_config = view_data().avc_config;
  job.start = start;
  job.end = end;
  job.total_seconds = file.duration_s;
  // A new analysis waits for the previous one of this window.
  if (busy != 0) join_job();
  // Range editing stays disabled until the job ends.
  edit_button.EnableWindow(FALSE);
  // The completion ignores the result: after a failure too, the button is enabled, the view
  // redrawn and the timeline refreshed. Both callables use this window, so it must outlive the
  // job.
  const bool started = start_job(
      [this, job = std::move(job)](source_job_report& report) { return video_analysis_run(job, flags, report); },
      [this](int) {
        edit_button.EnableWindow(TRUE);
        view->Invalidate(TRUE);
        ::SendMessageA(g_main_hwnd, WM_EDITCMD, CMD_MAIN_TIMELINE_REFRESH, 0);
      });
  // The completion callable is the other place that enables the button, so a job that did not
  // start has to undo it here.
  if (!started) edit_button.EnableWindow(TRUE);
  return started;
}
