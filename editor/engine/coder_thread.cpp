#include "engine/coder_thread.h"

#include "platform/winuser.h"

coder_thread::~coder_thread() {
  if (thread_ == nullptr) return;
  wait();
  {
    const std::lock_guard<std::mutex> hold(lock_);
    quit_ = true;
  }
  changed_.notify_all();
  platform_join_pumping(thread_);
}

std::uint64_t coder_thread::run(std::function<void()> job) {
  if (thread_ == nullptr) thread_ = CreateThread(nullptr, 0, main, this, 0, nullptr);
  if (thread_ == nullptr) {
    // No thread: the jobs before ran here too, so this one is next.
    job();
    const std::lock_guard<std::mutex> hold(lock_);
    ended_ = ++given_;
    return given_;
  }
  {
    const std::lock_guard<std::mutex> hold(lock_);
    jobs_.push_back(std::move(job));  // counted once it is queued: a failed queueing waits for nothing
  }
  changed_.notify_all();
  return ++given_;
}

void coder_thread::wait_for(std::uint64_t job) {
  std::unique_lock<std::mutex> hold(lock_);
  changed_.wait(hold, [this, job] { return ended_ >= job; });
}

DWORD coder_thread::main(LPVOID self) {
  static_cast<coder_thread*>(self)->serve();
  return 0;
}

void coder_thread::serve() {
  std::unique_lock<std::mutex> hold(lock_);
  for (;;) {
    changed_.wait(hold, [this] { return quit_ || !jobs_.empty(); });
    if (jobs_.empty()) return;  // quit, with nothing left to run
    const std::function<void()> job = std::move(jobs_.front());
    jobs_.pop_front();
    // The job runs unlocked, so that the giver can queue the next one meanwhile.
    hold.unlock();
    job();
    hold.lock();
    ++ended_;
    changed_.notify_all();
  }
}
