// The worker threads that the main dialog's jobs start, each with the main
// dialog as its parameter. The playback and output engine fills these in
// when it is linked; a job whose thread is missing tells the user so.
#pragma once

#include "platform/kernel.h"

struct job_thread_procs {
  LPTHREAD_START_ROUTINE preview_aeffect_thread = nullptr;    // one audio effect of the current unit
  LPTHREAD_START_ROUTINE preview_veffect_thread = nullptr;    // one video effect of the current unit
  LPTHREAD_START_ROUTINE preview_output_thread = nullptr;     // the whole project
  LPTHREAD_START_ROUTINE render_project_thread = nullptr;     // the project into the output file
  LPTHREAD_START_ROUTINE render_convert_thread = nullptr;     // a range of one file into the output file
  LPTHREAD_START_ROUTINE preview_infile_thread = nullptr;     // an input file of the file list
  LPTHREAD_START_ROUTINE preview_slot_unit_thread = nullptr;  // the unit of play_slot, from its windows' data
};
extern job_thread_procs g_job_threads;
