// The video editing window's two threads. The background worker keeps the
// result strips up to date for long units (video_edit_worker): its
// progress is posted to the window, never sent, so that the window can join
// it at any moment. The preview playback runs the unit video-effect panel's
// engine (effect_playback_run) with the window's preview record; the
// window joins it (pumping messages, as it sends) before the record, the
// dialog it draws into or the window itself goes.
#include "videoedit/video_edit_dlg.h"

#include "shared/command_codes.h"
#include "project/window_globals.h"

namespace {

void post_progress(void* context, int frame) {
  auto* window = static_cast<Cvideoeditdlg*>(context);
  ::PostMessageA(window->m_hWnd, WM_EDITCMD, CMD_EDIT_RENDER_PROGRESS, frame);
}

}  // namespace

bool Cvideoeditdlg::start_worker() {
  if (data.frame_count <= 0) return false;
  return worker.start(data, compress, uncompress, post_progress, this);
}

void Cvideoeditdlg::request_refresh(int row) {
  if (worker.running()) worker.request(row);
}

void Cvideoeditdlg::stop_worker() { worker.stop(); }

bool Cvideoeditdlg::start_playback() {
  if (playback.alive() || g_playing == 1 || unit_index < 0 || unit_index >= g_unit_count) return false;
  playback.join();  // an ended run's thread, before the next one reads the record
  effect_playback_config c;
  c.unit = unit_index;
  c.video_file = video_file;
  c.effect = &preview_effect;
  c.frame_target = m_hWnd;
  c.position_window = position_target;
  c.state_target = state_target;
  c.unit_frame_count = &unit_frame_count;
  c.mpa = &mp3_decoder;
  return playback.start(c);
}

void Cvideoeditdlg::stop_playback() { playback.stop(); }
