// The UI thread: the thread of the QApplication. Every QWidget lives and is
// touched there only; other threads hand work to it with run_on_ui.
#pragma once

#include "message_queue.h"

#include <functional>

namespace ui_detail {

bool ui_started();
bool on_ui_thread();
DWORD ui_thread_id();
// Makes the QApplication when none exists yet and the caller is the
// program's main thread.
void ensure_ui();
// Runs `job` on the UI thread: at once when already there, else queued.
void run_on_ui(std::function<void()> job);
// The calls run_on_ui queued that the UI thread has not run yet.
int queued_ui_calls();

// The UI thread's GetMessage waits in Qt's event loop; the dispatcher leaves
// posted messages to it while it runs, and dispatches them itself otherwise.
void ui_wait_for_events();
struct ui_get_message_scope {
  ui_get_message_scope();
  ~ui_get_message_scope();
};

}  // namespace ui_detail
