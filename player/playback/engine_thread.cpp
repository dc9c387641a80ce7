// The one engine thread: started by the dispatcher, joined before the next
// file starts or the window closes.
#include "engines.h"
#include "shared/playback_state.h"

#include "platform/kernel.h"
#include "platform/winuser.h"

namespace {

struct start_block {
  engine_thread_proc proc;
  LPVOID owner;
};

HANDLE g_engine_thread = nullptr;

DWORD run_engine(LPVOID param) {
  const start_block block = *static_cast<start_block*>(param);
  delete static_cast<start_block*>(param);
  return block.proc(block.owner);
}

}  // namespace

int engine_thread_start(engine_thread_proc proc, LPVOID owner, engine_priority) {
  engine_thread_join();
  g_play_running = 1;
  auto* block = new start_block{proc, owner};
  g_engine_thread = CreateThread(nullptr, 0, run_engine, block, 0, nullptr);
  if (g_engine_thread == nullptr) {
    g_play_running = 0;
    delete block;
    return -1;
  }
  return 0;
}

bool engine_thread_join(DWORD timeout) {
  if (g_engine_thread == nullptr) return true;
  // The engine sends to the caller's windows while it ends: serve them.
  if (platform_wait_pumping(g_engine_thread, timeout) != WAIT_OBJECT_0) return false;
  CloseHandle(g_engine_thread);
  g_engine_thread = nullptr;
  return true;
}

bool engine_thread_started() { return g_engine_thread != nullptr; }
