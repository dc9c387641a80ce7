// The worker threads of the main dialog's jobs that the playback and output
// engine offers: each takes the main dialog as its parameter and hands the
// engine what the dispatcher left in the dialog for it.
#pragma once

#include "app/job_threads.h"

job_thread_procs engine_job_threads();
