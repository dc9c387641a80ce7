#include "app/engine_jobs.h"

#include "app/main_dialog.h"
#include "engine/file_preview.h"
#include "engine/project_preview.h"
#include "engine/convert_render.h"
#include "engine/project_render.h"
#include "engine/unit_playback.h"
#include "views/flv_audio_wnd.h"
#include "views/source_window.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// What the dispatcher prepared for the job, read at the thread's start.
preview_job job_of(LPVOID dialog) {
  auto& d = *static_cast<Cmaindialog*>(dialog);
  preview_job job;
  job.busy = &d.busy;
  job.paused = &d.paused;
  job.stop = &d.job.stop_flag();
  job.status_label = d.status_label.m_hWnd;
  job.unit = d.cur_unit;
  job.file = d.cur_file;
  job.slot = d.cur_slot;
  job.aeffect = d.cur_aeffect;
  job.veffect = d.cur_veffect;
  job.play_file = d.play_file;
  job.play_slot = d.play_slot;
  return job;
}

// A thread that runs one of the engine's previews on what the dispatcher
// prepared.
template <int (*run)(preview_job&)>
DWORD WINAPI preview_thread(LPVOID dialog) {
  preview_job job = job_of(dialog);
  return static_cast<DWORD>(run(job));
}

// What a render reads: the flags, the open output and its final name.
render_job render_job_of(LPVOID dialog) {
  auto& d = *static_cast<Cmaindialog*>(dialog);
  render_job job;
  job.busy = &d.busy;
  job.paused = &d.paused;
  job.status_label = d.status_label.m_hWnd;
  job.output = &d.output;
  job.out_name = d.out_name;
  return job;
}

DWORD WINAPI render_project_thread(LPVOID dialog) {
  render_job job = render_job_of(dialog);
  render_project_run(job);
  return 0;
}

DWORD WINAPI render_convert_thread(LPVOID dialog) {
  auto& d = *static_cast<Cmaindialog*>(dialog);
  render_job job = render_job_of(dialog);
  convert_range range;
  range.file = d.conv_file;
  range.key_pos = d.conv_key_pos;
  range.start_pos = d.conv_start_pos;
  range.end_pos = d.conv_end_pos;
  range.start_ms = d.conv_start_ms;
  const auto bytes = [](const Cmaindialog::config_block& c) {
    const int n = std::clamp<int>(c.len, 0, static_cast<int>(sizeof c.bytes));
    return std::vector<std::uint8_t>(c.bytes, c.bytes + n);
  };
  range.avc_config = bytes(d.conv_avc_config);
  range.aac_config = bytes(d.conv_aac_config);
  render_convert_run(job, range);
  return 0;
}

// The window's controls and flags that its playback thread reports to and polls.
void take_controls(Csourcewindow& w, source_window_controls& c) {
  c.window = w.m_hWnd;
  c.status_label = w.status_label.m_hWnd;
  c.slider = w.slider.m_hWnd;
  c.busy = &w.busy;
  c.paused = &w.flags.paused;
  c.stop = &w.flags.stop;
  c.mpa = &w.mpa_decoder;
}

// What the source window's playback reads, taken once at its start.
source_range_play range_play_of(Csourcewindow& w, bool audio) {
  source_range_play p;
  const source_window_data& d = w.data();
  const range_view_data& v = w.view_data();
  p.file_index = d.file_index;
  p.sound_kind = audio ? d.sound_kind : AUDIOSRC_SOURCE;
  std::snprintf(p.path, sizeof p.path, "%s", p.sound_kind == AUDIOSRC_MP3 ? d.mp3_path : d.path);
  p.mp3_rate = d.sample_rate;
  p.mp3_channels = d.channels;
  p.view.hwnd = w.view != nullptr ? w.view->m_hWnd : nullptr;
  if (audio) {
    p.view.audio = v.audio.data();
    p.view.audio_count = int(v.audio.size());
  } else {
    p.view.video = v.video.data();
    p.view.video_count = int(v.video.size());
    p.view.avc_config = v.avc_config.data();
    p.view.avc_config_len = int(v.avc_config.size());
    p.view.display_scale = w.view != nullptr ? w.view->scale_mode : 0;
  }
  // The clip's AAC configuration is the audio window's.
  const range_view_data& sound = g_slot_windows[w.slot].audio.view;
  p.view.aac_config = sound.aac_config.data();
  p.view.aac_config_len = int(sound.aac_config.size());
  p.view.sel_start = v.sel_start;
  p.view.sel_end = v.sel_end;
  take_controls(w, p);
  return p;
}

// Ends a source window's playback: one that could not start still gives
// back what its button took.
void source_play_ended(Csourcewindow& w) {
  g_playing = 0;
  w.busy = 0;
}

template <bool audio, int (*run)(source_range_play&)>
DWORD WINAPI source_play_thread(LPVOID window) {
  auto& w = *static_cast<Csourcewindow*>(window);
  source_range_play play = range_play_of(w, audio);
  // The video window's playback keeps the thumbnails it makes in the
  // window's entries and rewrites the clip's video index with them.
  std::unique_ptr<source_job_report> report;
  if (!audio && play.file_index >= 0 && play.file_index < g_infile_count) {
    report = source_window_report(w.m_hWnd);
    play.report = report.get();
    const source_window_data& d = w.data();
    std::snprintf(play.index_path, sizeof play.index_path, "%s",
                  d.index_path[0] != '\0' ? d.index_path : g_infile_table[play.file_index].video_index_path);
  }
  run(play);
  source_play_ended(w);
  return 0;
}

// What the unit playback of a video window reads, taken once at its start:
// the window's view (its selection the unit's range by now) and the slot's
// audio window's view, whose cursor follows the sound.
window_unit_play unit_play_of(Csourcewindow& w) {
  window_unit_play p;
  slot_views views;
  slot_views_from_data(w.slot, views);
  p.video_view = views.video;
  p.audio_view = views.audio;
  p.video_view.hwnd = w.view != nullptr ? w.view->m_hWnd : nullptr;
  p.video_view.display_scale = w.view != nullptr ? w.view->scale_mode : 0;
  const Csourcewindow* sound = g_slot_table[w.slot].audio_wnd;
  p.audio_view.hwnd = sound != nullptr && sound->view != nullptr ? sound->view->m_hWnd : nullptr;
  p.slot = w.slot;
  p.file_index = w.data().file_index;
  take_controls(w, p);
  return p;
}

DWORD WINAPI source_unit_thread(LPVOID window) {
  auto& w = *static_cast<Csourcewindow*>(window);
  window_unit_play play = unit_play_of(w);
  preview_window_unit_run(play);
  source_play_ended(w);
  return 0;
}

}  // namespace

source_playback_procs engine_source_playback() {
  source_playback_procs procs;
  procs.video_play = source_play_thread<false, preview_source_video_run>;
  procs.audio_play = source_play_thread<true, preview_source_sound_run>;
  procs.mp3_play = source_play_thread<true, preview_source_sound_run>;
  procs.unit_preview = source_unit_thread;
  return procs;
}

job_thread_procs engine_job_threads() {
  job_thread_procs procs;
  procs.preview_aeffect_thread = preview_thread<preview_aeffect_run>;
  procs.preview_veffect_thread = preview_thread<preview_veffect_run>;
  procs.preview_output_thread = preview_thread<preview_output_run>;
  procs.preview_infile_thread = preview_thread<preview_infile_run>;
  procs.preview_slot_unit_thread = preview_thread<preview_slot_unit_run>;
  procs.render_project_thread = render_project_thread;
  procs.render_convert_thread = render_convert_thread;
  return procs;
}
