// The parameter dialogs' reports to the video editing window: play the
// effect being set up in the dialog's page, stop, add it to the working
// lists, write it over the effect the dialog was opened for, or close the
// dialog. The dialog's values are read through its link (the same hand-over
// the unit panel reads) into the window's preview record; what is stored
// is built from that record by the same rules as the panel's.
#include "videoedit/video_edit_dlg.h"

#include "shared/command_codes.h"
#include "shared/command_dispatch.h"
#include "project/window_globals.h"
#include "videoedit/effect_list_ops.h"
#include "videoedit/effect_reports.h"
#include "videoedit/video_edit_list.h"
#include "videoedit/video_edit_out_view.h"

#include "platform/msgbox.h"
#include "platform/winuser.h"

namespace {

// Every second video of the working list gets its frames again: one of them
// may now show another part or another file.
void renew_overlay_frames(Cvideoeditdlg& w) {
  auto lock = w.hold_lists();
  video_edit_free_all_overlay_frames(w.data.working);
  video_edit_copy_all_overlay_frames(w.data.working);
}

}  // namespace

void Cvideoeditdlg::close_reporting_dialog(int which) {
  g_playing = 0;
  close_editor(which);
  free_preview_extra();
  // The dialog's windows are gone: a later preview must not draw into them.
  preview_surface = position_target = state_target = nullptr;
  modify_row = -1;
}

void Cvideoeditdlg::on_dialog_report(int code, int action) {
  using D = Cvideoeditdlg;
  static constexpr command_row<D> REPORTS[] = {
      {UINT(EDITACT_PLAY), [](D& w, UINT, LPARAM report) { w.play_report(int(report)); }},
      {UINT(EDITACT_STOP), [](D&, UINT, LPARAM) { g_playing = 0; }},
      {UINT(EDITACT_ADD), [](D& w, UINT, LPARAM report) { w.add_report(int(report)); }},
      {UINT(EDITACT_MODIFY), [](D& w, UINT, LPARAM report) { w.modify_report(int(report)); }},
      {UINT(EDITACT_CLOSE), [](D& w, UINT, LPARAM report) { w.end_report(int(report)); }},
  };
  dispatch_choice(REPORTS, *this, action, code, false);
}

void Cvideoeditdlg::end_report(int code) {
  close_reporting_dialog(effect_report_dialog(code));
  set_rows_mode(FXRANGE_MODE_FIXED);
}

void Cvideoeditdlg::play_report(int code) {
  effect_editor_link* d = editor_of(effect_report_dialog(code)).get();
  if (d == nullptr) return;
  free_preview_extra();
  effect_preview_fill(code, true, d->handover(), preview_effect);
  preview_surface = d->page_window();
  position_target = d->range_view_window();
  state_target = d->window();
  start_playback();
}

void Cvideoeditdlg::add_report(int code) {
  effect_editor_link* d = editor_of(effect_report_dialog(code)).get();
  if (d == nullptr) return end_report(code);
  g_playing = 0;
  stop_playback();
  effect_preview_fill(code, false, d->handover(), preview_effect);
  const veffect_rec record = effect_record_to_store(code, preview_effect, nullptr);
  int row = -1;
  {
    auto lock = hold_lists();
    row = video_edit_add(data, record, picture_width, picture_height);
  }
  end_report(code);
  if (row < 0) {
    if (video_edit_list_full(data)) MessageBoxA(m_hWnd, VIDEO_EDIT_FULL_TEXT, VIDEO_EDIT_FULL_CAPTION, MB_OK);
    return;
  }
  refresh_results(row);
  rebuild_rows();
  if (code == EFFECT_REPORT_SECOND_VIDEO) renew_overlay_frames(*this);
  timeline->relayout();
  move_rows();
}

// An unconfirmed change only ends the dialog.
void Cvideoeditdlg::modify_report(int code) {
  effect_editor_link* d = editor_of(effect_report_dialog(code)).get();
  if (d != nullptr && d->confirmed()) {
    const int t = d->range_source_index();
    g_playing = 0;
    stop_playback();
    effect_preview_fill(code, false, d->handover(), preview_effect);
    int changed = -1;
    {
      auto lock = hold_lists();
      changed = video_edit_modify(data, t, code, preview_effect, picture_width, picture_height);
    }
    if (changed >= 0) {
      refresh_results(changed);
      // The row's caption follows a changed kind (a rectangle filled, a picture now a background).
      rebuild_rows();
      if (code == EFFECT_REPORT_SECOND_VIDEO) renew_overlay_frames(*this);
    }
  }
  end_report(code);
}
