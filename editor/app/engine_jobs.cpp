#include "app/engine_jobs.h"

#include "app/main_dialog.h"
#include "engine/file_preview.h"
#include "engine/project_preview.h"
#include "engine/unit_playback.h"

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

}  // namespace

job_thread_procs engine_job_threads() {
  job_thread_procs procs;
  procs.preview_aeffect_thread = preview_thread<preview_aeffect_run>;
  procs.preview_veffect_thread = preview_thread<preview_veffect_run>;
  procs.preview_output_thread = preview_thread<preview_output_run>;
  procs.preview_infile_thread = preview_thread<preview_infile_run>;
  procs.preview_slot_unit_thread = preview_thread<preview_slot_unit_run>;
  return procs;
}
