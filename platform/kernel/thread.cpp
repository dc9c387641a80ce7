// Threads started with one owner pointer, waitable through their handle.
#include "handle.h"

#include "platform/afx_thread.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

// Runs a start routine on a std::thread and offers its result through a waitable handle.
// CreateThread makes a thread_state shared by the running thread and the thread_object behind the
// handle, so either may go first. The thread waits until it is not suspended, runs the routine and
// publishes the exit code and the finished flag under the state's mutex, where wait and
// GetExitCodeThread read them.
std::atomic<DWORD> next_thread_id{1};
// Zero means that no id was given yet, which is why the counter starts at 1.
thread_local DWORD this_thread_id = 0;

// What the running thread shares with its handle; the thread keeps it alive
// after a handle of the running thread was closed (and the thread detached).
struct thread_state {
  std::mutex mutex;
  std::condition_variable finished_cv;
  bool finished = false;
  DWORD exit_code = 0;
  // CREATE_SUSPENDED: the thread waits for ResumeThread before it runs.
  bool suspended = false;
  std::condition_variable resumed_cv;
  std::atomic<int> priority{THREAD_PRIORITY_NORMAL};  // what was asked for
};

class thread_object : public platform_detail::kernel_object {
public:
  explicit thread_object(std::shared_ptr<thread_state> state) : state_(std::move(state)) {}
  ~thread_object() override {
    std::lock_guard lock(join_mutex_);
    if (!thread_.joinable()) return;
    // Destroying a joinable std::thread ends the program, so it must be joined or detached here. A
    // thread cannot join itself, and joining an unfinished one would block whoever closes the
    // handle.
    if (thread_.get_id() == std::this_thread::get_id() || !has_finished())
      thread_.detach();
    else
      thread_.join();
  }

  void start(std::thread thread) { thread_ = std::move(thread); }

  DWORD wait(DWORD milliseconds) override {
    {
      std::unique_lock lock(state_->mutex);
      // Waits on the flag because join has no time limit; the join below then lasts only for the
      // thread's final steps.
      auto finished = [this] { return state_->finished; };
      if (milliseconds == INFINITE)
        state_->finished_cv.wait(lock, finished);
      else if (!state_->finished_cv.wait_for(lock, std::chrono::milliseconds(milliseconds), finished))
        return WAIT_TIMEOUT;
    }
    std::lock_guard lock(join_mutex_);  // several waiters: one joins
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
    return WAIT_OBJECT_0;
  }

  DWORD exit_code() {
    std::lock_guard lock(state_->mutex);
    return state_->finished ? state_->exit_code : STILL_ACTIVE;
  }

  DWORD resume() {
    std::lock_guard lock(state_->mutex);
    // The suspend count is just 0 or 1: resuming a running thread returns 0 and changes nothing.
    const DWORD was = state_->suspended ? 1 : 0;
    state_->suspended = false;
    state_->resumed_cv.notify_all();
    return was;
  }

  std::atomic<int>& priority() { return state_->priority; }

private:
  bool has_finished() {
    std::lock_guard lock(state_->mutex);
    return state_->finished;
  }

  std::shared_ptr<thread_state> state_;
  std::mutex join_mutex_;
  std::thread thread_;
};

}  // namespace

HANDLE CreateThread(void*, std::size_t, LPTHREAD_START_ROUTINE start, LPVOID owner, DWORD flags, LPDWORD thread_id) {
  if (start == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto state = std::make_shared<thread_state>();
  // Set before the thread exists, so that the thread cannot run past its wait.
  state->suspended = (flags & CREATE_SUSPENDED) != 0;
  auto object = std::make_shared<thread_object>(state);
  const DWORD id = next_thread_id++;
  try {
    // The lambda holds the state and not the object, which could otherwise not be destroyed while
    // the thread runs.
    object->start(std::thread([state, start, owner, id] {
      this_thread_id = id;
      {
        std::unique_lock lock(state->mutex);
        state->resumed_cv.wait(lock, [&state] { return !state->suspended; });
      }
      DWORD code = start(owner);
      std::lock_guard lock(state->mutex);
      state->exit_code = code;
      state->finished = true;
      state->finished_cv.notify_all();
    }));
  } catch (const std::system_error&) {
    // std::thread throws this when no thread can be started; no handle has been opened yet.
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (thread_id != nullptr) *thread_id = id;
  return platform_detail::open_handle(std::move(object));
}

BOOL GetExitCodeThread(HANDLE thread, LPDWORD exit_code) {
  auto object = platform_detail::handle_as<thread_object>(thread);
  if (object == nullptr || exit_code == nullptr) return FALSE;
  *exit_code = object->exit_code();
  return TRUE;
}

DWORD ResumeThread(HANDLE thread) {
  auto object = platform_detail::handle_as<thread_object>(thread);
  return object == nullptr ? 0xFFFFFFFFu : object->resume();
}

BOOL SetThreadPriority(HANDLE thread, int priority) {
  auto object = platform_detail::handle_as<thread_object>(thread);
  if (object == nullptr) return FALSE;
  // Only recorded for GetThreadPriority; the scheduling of the thread does not change.
  object->priority() = priority;
  return TRUE;
}

int GetThreadPriority(HANDLE thread) {
  auto object = platform_detail::handle_as<thread_object>(thread);
  return object == nullptr ? THREAD_PRIORITY_ERROR_RETURN : object->priority().load();
}

DWORD GetCurrentThreadId() {
  // Threads not started by CreateThread, such as the main one, get their id at the first call and
  // keep it.
  if (this_thread_id == 0) this_thread_id = next_thread_id++;
  return this_thread_id;
}
