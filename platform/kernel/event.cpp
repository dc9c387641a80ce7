// Events: auto-reset or manual-reset, optionally named (one object per name
// within the process), waitable with a time-out through WaitForSingleObject.
#include "platform/mmsystem.h"

#include "error.h"
#include "handle.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

namespace {

// The flag, not the notification, carries the state: a set with nobody waiting stays until a wait
// consumes it or a reset clears it, and two sets in a row count as one.
class event_object : public platform_detail::kernel_object {
public:
  event_object(bool manual_reset, bool signalled) : manual_reset_(manual_reset), signalled_(signalled) {}

  DWORD wait(DWORD milliseconds) override {
    std::unique_lock lock(mutex_);
    // Checked before sleeping and after each wake-up, so an earlier set returns at once and a
    // spurious wake-up goes back to waiting.
    auto ready = [this] { return signalled_; };
    if (milliseconds == INFINITE)
      cv_.wait(lock, ready);
    else if (!cv_.wait_for(lock, std::chrono::milliseconds(milliseconds), ready))
      return WAIT_TIMEOUT;
    // Cleared under the same lock that saw it set, so only one waiter gets each auto-reset signal.
    if (!manual_reset_) signalled_ = false;
    return WAIT_OBJECT_0;
  }

  void set() {
    {
      std::lock_guard lock(mutex_);
      signalled_ = true;
    }
    // An auto-reset event releases one waiter, a manual-reset one all of them.
    if (manual_reset_)
      cv_.notify_all();
    else
      cv_.notify_one();
  }

  void reset() {
    std::lock_guard lock(mutex_);
    signalled_ = false;
  }

private:
  const bool manual_reset_;
  std::mutex mutex_;
  std::condition_variable cv_;
  bool signalled_;
};

std::mutex names_mutex;
// Weak pointers, so a name alone doesn't keep an event alive. Once the event is gone its slot
// stays, and the next creation fills it again.
std::map<std::string, std::weak_ptr<event_object>> named_events;

}  // namespace

HANDLE CreateEventA(void*, BOOL manual_reset, BOOL initial_state, LPCSTR name) {
  if (name == nullptr || *name == '\0') {
    SetLastError(ERROR_SUCCESS);
    return platform_detail::open_handle(std::make_shared<event_object>(manual_reset != 0, initial_state != 0));
  }
  // Held from lookup to storing, so two threads can't each create an event under one name.
  std::lock_guard lock(names_mutex);
  auto& slot = named_events[name];
  // An existing event keeps its own reset mode and state; the arguments are ignored.
  if (auto existing = slot.lock()) {
    SetLastError(ERROR_ALREADY_EXISTS);
    return platform_detail::open_handle(existing);
  }
  auto created = std::make_shared<event_object>(manual_reset != 0, initial_state != 0);
  slot = created;
  SetLastError(ERROR_SUCCESS);
  return platform_detail::open_handle(created);
}

BOOL SetEvent(HANDLE event) {
  auto object = platform_detail::handle_as<event_object>(event);
  if (object == nullptr) return FALSE;
  object->set();
  return TRUE;
}

BOOL ResetEvent(HANDLE event) {
  auto object = platform_detail::handle_as<event_object>(event);
  if (object == nullptr) return FALSE;
  object->reset();
  return TRUE;
}
