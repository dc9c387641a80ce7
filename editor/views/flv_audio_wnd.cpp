/*
 * Plays, edits and caches the sound range of one slot. Saving runs in a fixed order: on_add asks
 * the user, stores the answer in the window data, sends the update to the main window, reads the
 * range back from the unit table and then starts the caching job. That job works on copies in the
 * background and reports back through a completion callable. While it runs, g_playing is 1, a flag
 * shared with the other windows, and caching_ records that this job set it.
 */
#include "views/flv_audio_wnd.h"

#include "shared/command_codes.h"
#include "shared/resource.h"
#include "project/window_globals.h"
#include "views/source_playback.h"

#include "platform/dialog_template.h"

#include <algorithm>
#include <cstring>

namespace {

// As the video window's, with the save button in the add button's place
// and the scale combo hidden (the window does not use it).
const dialog_template_registration AUDIO_SOURCE_TEMPLATE{
    {IDD_AUDIO_SOURCE, "音频编辑窗口", WS_CHILD | WS_CAPTION, 0, 0, 500, 81},
    {
        rc::pushbutton("播放", IDC_AUDIO_SOURCE_PLAY, 3, 2, 30, 12),
        rc::pushbutton("暂停", IDC_AUDIO_SOURCE_PAUSE, 34, 2, 30, 12),
        rc::pushbutton("停止", IDC_AUDIO_SOURCE_STOP, 65, 2, 30, 12),
        rc::autocheckbox("编辑", IDC_AUDIO_SOURCE_EDIT, 3, 16, 30, 12, BS_PUSHLIKE),
        rc::autocheckbox("开始", IDC_AUDIO_SOURCE_START, 34, 16, 30, 12, BS_PUSHLIKE),
        rc::autocheckbox("结束", IDC_AUDIO_SOURCE_END, 65, 16, 30, 12, BS_PUSHLIKE),
        rc::pushbutton("保存", IDC_AUDIO_SOURCE_MODIFY, 3, 30, 92, 12),
        rc::control("", IDC_AUDIO_SOURCE_UNUSED_COMBO, "ComboBox", CBS_DROPDOWNLIST | WS_VSCROLL, 3, 43, 92, 60),
        rc::ltext("", IDC_AUDIO_SOURCE_STATUS, 2, 57, 94, 10),
        rc::control("", IDC_AUDIO_SOURCE_SLIDER, TRACKBAR_CLASS, TBS_HORZ | TBS_NOTICKS | WS_TABSTOP, 2, 68, 94, 12),
        rc::ltext("", IDC_AUDIO_SOURCE_VIEW_FRAME, 100, 7, 300, 70),
        rc::ltext("", IDC_AUDIO_SOURCE_STRIP, 1, 1, 97, 80),
    }};

}  // namespace

BEGIN_MESSAGE_MAP(Cflvaudiownd, Csourcewindow)
ON_BN_CLICKED(IDC_AUDIO_SOURCE_PLAY, on_play)
ON_BN_CLICKED(IDC_AUDIO_SOURCE_MODIFY, on_modify)
END_MESSAGE_MAP()

Cflvaudiownd::Cflvaudiownd(int slot_, CWnd* parent) : Csourcewindow(IDD_AUDIO_SOURCE, slot_, true, parent) {
  // All three caption buttons dimmed: the window closes with its video window.
  buttons_ = skin_button_set::dimmed_close();
  buttons_.on_close = [] {};
}

Cflvaudiownd::~Cflvaudiownd() = default;

BOOL Cflvaudiownd::OnInitDialog() {
  requester = nullptr;
  Csourcewindow::OnInitDialog();
  struct face {
    Cskinbutton* button;
    UINT icon;
    const char* tooltip;
  };
  for (const face& f : {face{&add_button, IDI_MODIFY, "修改选择的FLV文件音频声音到输出文件中"},
                        face{&stop_button, IDI_STOP, "停止播放FLV文件音频声音"},
                        face{&pause_button, IDI_PAUSE, "暂停播放FLV文件音频声音"},
                        face{&play_button, IDI_AUDIO, "播放选择范围的FLV文件音频声音"}}) {
    f.button->set_icon(f.icon, 0);
    f.button->set_tooltip_text(f.tooltip, TRUE);
  }
  // Saving starts out disabled; on_add also refuses unless the unit is in modify mode and the view
  // is in range editing.
  add_button.EnableWindow(FALSE);
  // The template's scale combo is not the audio window's.
  GetDlgItem(IDC_AUDIO_SOURCE_UNUSED_COMBO)->ShowWindow(SW_HIDE);
  return TRUE;
}

void Cflvaudiownd::on_play() {
  if (view == nullptr) return;
  const source_window_data& w = data();
  // A path shorter than three characters counts as no file, here and in the other checks of this
  // window.
  if (running() || w.sound_kind == AUDIOSRC_SILENCE || std::strlen(w.path) < 3) return;
  leave_range_edit();
  edit_button.set_check(FALSE, TRUE);
  Invalidate(TRUE);
  // Silence was turned away above, so the other branch plays the clip's own sound.
  if (w.sound_kind == AUDIOSRC_MP3)
    start_playback(g_source_playback.mp3_play, "audio_source_mp3_thread（播放MP3音频范围）");
  else
    start_playback(g_source_playback.audio_play, "audio_source_play_thread（播放FLV音频范围）");
}

// The first unit with this slot decides. Its range goes into the selection and the saved range
// alike, so both agree afterwards. With no such unit the ranges stay as they are, but the view
// still goes back to its normal display.
void Cflvaudiownd::restore_unit_range() {
  range_view_data& d = view_data();
  for (int u = 0; u < g_unit_count; ++u) {
    if (g_unit_table[u].slot != slot) continue;
    d.sel_start = d.saved_start = g_unit_table[u].audio_start;
    d.sel_end = d.saved_end = g_unit_table[u].audio_end;
    break;
  }
  show_normal();
}

void Cflvaudiownd::on_add() {
  if (view == nullptr) return;
  source_window_data& w = data();
  range_view_data& d = view_data();
  if (running() || view->range_edit == 0 || !w.modify || d.sel_end <= d.sel_start) return;
  const range_geometry g = view->geometry();
  Cunitconfirmdlg dialog;
  dialog.caption_text = text_printf("FLV音频单元[%d]视频位置及大小修改", slot);
  dialog.file_text = w.sound_kind == AUDIOSRC_MP3 ? w.mp3_path : g_slot_table[slot].path;
  text_copy(dialog.mp3_path, w.mp3_path);
  dialog.range_text = text_printf("从%.2f秒到%.2f秒", g.seconds(d.sel_start), g.seconds(d.sel_end));
  dialog.audio_source = w.sound_kind;
  dialog.kind = CONFIRM_AUDIO_RANGE;
  dialog.show_mode = 1;
  if (!confirm(dialog)) {
    cancel_steps();
    return;
  }
  // Tested again because playback or a job may have started while the question was open; the
  // checks at the top only hold for the moment before it.
  if (g_playing != 0 || busy != 0 || std::strlen(w.path) < 3) return;
  // The message below carries only the owner index, so the sound and range are stored in the
  // window data before it is sent.
  w.range_mode = dialog.range_mode;
  w.sound_kind = dialog.audio_source;
  text_copy(w.mp3_path, dialog.mp3_path);
  d.saved_start = d.sel_start;
  d.saved_end = d.sel_end;
  ::SendMessageA(g_main_hwnd, WM_EDITCMD, CMD_MAIN_UNIT_UPDATE_AUDIO_RANGE, view->owner_index);
  // The send has returned by now, so this picks up the range the main window left in the unit
  // table, which then becomes the selection to cache.
  restore_unit_range();
  start_audio_extract();
  d.saved_start = d.sel_start;
  d.saved_end = d.sel_end;
  Invalidate(TRUE);
}

namespace {

// Whether chunk c of file f lies in some unit's audio range.
bool chunk_in_units(int f, int c) {
  // The end is exclusive: a unit from 10 to 20 covers chunks 10 to 19. Silent units and units on
  // another file do not keep a chunk.
  for (int u = 0; u < g_unit_count; ++u) {
    const unit_rec& unit = g_unit_table[u];
    if (unit.sound_kind != AUDIOSRC_SILENCE && unit.sound_file_index == f && unit.audio_start <= c &&
        c < unit.audio_end)
      return true;
  }
  return false;
}

bool cached(const aidx_entry_rec& e) { return e.data != nullptr && e.data_len != 0; }

}  // namespace

// SOURCE_JOB_DONE from here means that the job has started, not that it has finished; its own
// result reaches the completion callable later.
int Cflvaudiownd::start_audio_extract() {
  if (view == nullptr) return SOURCE_JOB_NOTHING_TO_DO;
  source_window_data& w = data();
  range_view_data& d = view_data();
  if (g_playing == 1 || busy != 0 || w.sound_kind == AUDIOSRC_SILENCE || std::strlen(w.path) < 3)
    return SOURCE_JOB_NOTHING_TO_DO;
  const int n = int(d.audio.size());
  // Limits a selection that reaches past the chunks: with 100 chunks, 90 to 130 becomes 90 to 100,
  // whose last chunk is 99.
  const int start = std::clamp(d.sel_start, 0, n), end = std::clamp(d.sel_end, 0, n);
  // The empty range is tested first, so start and end - 1 are valid indexes when the chunks are
  // looked at.
  if (start >= end || (cached(d.audio[std::size_t(start)]) && cached(d.audio[std::size_t(end - 1)])))
    return SOURCE_JOB_NOTHING_TO_DO;
  const int f = infile_find(w.path);
  if (f < 0 || std::strlen(g_infile_table[f].audio_index_path) < 3) return SOURCE_JOB_NO_INDEX;
  const infile_rec& file = g_infile_table[f];

  // The cached sound that no unit uses any more goes.
  for (int c = 0; c < n; ++c)
    if (cached(d.audio[std::size_t(c)]) && !chunk_in_units(f, c)) pcm_cache_clear(d.audio[std::size_t(c)]);

  audio_cache_job job;
  job.source_path = w.path;
  job.index_path = file.audio_index_path;
  // A clip whose media_kind is 1000 or less takes the same format 2 as a chosen MP3 file; from
  // 1001 on, sound_format_of_kind decides.
  const bool mp3 = w.sound_kind == AUDIOSRC_MP3 || file.media_kind <= 1000;
  job.sound_format = mp3 ? 2 : sound_format_of_kind(file.media_kind);
  job.header.sound_format = job.sound_format;
  job.header.sample_rate = int(file.sample_rate);
  job.header.channels = file.channels;
  job.header.sample_bits = file.audio_bits;
  // The job gets its own vector, so nulling the pointers in the copies leaves the view's cached
  // chunks untouched.
  job.chunks = d.audio;
  for (aidx_entry_rec& e : job.chunks) {
    e.data = nullptr;  // the copies carry no cached data
    e.levels_left = e.levels_right = nullptr;
  }
  job.aac_config = d.aac_config;
  job.start = start;
  job.end = end;
  // Both flags are set before the start, so the completion callable finds them in place however
  // early it runs.
  g_playing = 1;
  caching_ = true;
  view->scroll_to_content_x(start, 60);
  // Both callables hold this window's pointer, so the window must outlive the job.
  const bool started =
      start_job([this, job = std::move(job)](source_job_report& report) { return audio_cache_run(job, flags, report); },
                [this](int result) {
                  // Only a job that still holds caching_ gives g_playing back. The requester is
                  // told on success alone but is forgotten after any result, so one request brings
                  // at most one notice.
                  if (caching_) g_playing = 0;
                  caching_ = false;
                  view->Invalidate(TRUE);
                  if (result == SOURCE_JOB_DONE && requester != nullptr)
                    ::SendMessageA(requester, WM_EDITCMD, CMD_EDIT_SLOT_DATA_DONE, 0);
                  requester = nullptr;
                });
  // Without a running job nothing else would reset the flags, and a g_playing left at 1 would
  // block later caching and saving.
  if (!started) {
    g_playing = 0;
    caching_ = false;
    return SOURCE_JOB_NOTHING_TO_DO;
  }
  return SOURCE_JOB_DONE;
}
