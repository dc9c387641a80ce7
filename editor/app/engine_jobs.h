// The worker threads that the playback and output engine offers for the
// main dialog's jobs (job_threads.h names them). job_startup.cpp fills
// g_job_threads with these.
//
// How a job runs, for every thread here and any added later:
// - The dispatcher checks that no job runs, leaves what the thread needs in
//   the dialog's members (cur_unit, cur_aeffect, play_file, play_slot, the
//   open output, ...) and starts the thread through the dialog's Cjobthread
//   with the dialog as its parameter.
// - The thread copies those members once, at its start (a preview copies
//   them into a preview_job), sets g_playing and the dialog's busy flag and
//   runs. It touches no window itself: texts and positions are sent to the
//   windows' thread.
// - While g_playing or the job runs, the dispatcher refuses every command
//   that changes the file, unit or slot tables.
// - A stop (FILEACT_STOP, the unit list's stop, a new project, the exit)
//   clears g_playing: a request that the thread sees at its next frame. The
//   thread clears g_playing and busy as it ends; the dialog joins it,
//   handling messages meanwhile, before the next job starts and before the
//   exit frees what it reads.
#pragma once

#include "app/job_threads.h"
#include "views/source_playback.h"

// The engine's thread procedures: every job of the main dialog has its
// worker here (a null entry would make the dispatcher tell the user so).
job_thread_procs engine_job_threads();

// The source clip windows' own playback threads (views/source_playback.h):
// the video window's range, the audio window's range of the clip's own
// sound or of an MP3 file, and the unit of the video window's slot. The thread takes the window (started by its play
// button, which has taken busy and g_playing for it) and gives both back as
// it ends.
source_playback_procs engine_source_playback();
