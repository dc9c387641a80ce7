#include "engine/coder_thread.h"

#include "platform/winuser.h"

coder_thread::~coder_thread() {
  if (thread_ == nullptr) return;
  {
    std::unique_lock<std::mutex> hold(lock_);
    changed_.wait(hold, [this] { return !busy_; });
    quit_ = true;
  }
  changed_.notify_all();
  platform_join_pumping(thread_);
}

void coder_thread::run(std::function<void()> job) {
  wait();
  if (thread_ == nullptr) thread_ = CreateThread(nullptr, 0, main, this, 0, nullptr);
  if (thread_ == nullptr) {
    job();
    return;
  }
  {
    const std::lock_guard<std::mutex> hold(lock_);
    job_ = std::move(job);
    busy_ = true;
  }
  changed_.notify_all();
}

void coder_thread::wait() {
  std::unique_lock<std::mutex> hold(lock_);
  changed_.wait(hold, [this] { return !busy_; });
}

DWORD coder_thread::main(LPVOID self) {
  static_cast<coder_thread*>(self)->serve();
  return 0;
}

void coder_thread::serve() {
  std::unique_lock<std::mutex> hold(lock_);
  for (;;) {
    changed_.wait(hold, [this] { return quit_ || busy_; });
    if (!busy_) return;  // quit, with nothing left to run
    // The job runs unlocked: the giver only waits for it meanwhile.
    const std::function<void()> job = std::move(job_);
    job_ = nullptr;
    hold.unlock();
    job();
    hold.lock();
    busy_ = false;
    changed_.notify_all();
  }
}
