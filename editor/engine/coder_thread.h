// A thread of its own for an output's encoder, one job at a time: the
// render gives it a picture to encode and goes on decoding and fitting the
// next one, then waits for the job before it writes what came out. A job
// given while one runs starts when that one has ended, so the jobs run in
// the order given.
//
// The jobs only encode: they touch no window, no file and nothing of the
// giver's but what the job was handed, and never wait for the giver. So
// waiting for a job needs no message pumping; the thread itself is joined
// through platform_join_pumping when its owner ends.
#pragma once

#include "platform/kernel.h"

#include <condition_variable>
#include <functional>
#include <mutex>

class coder_thread {
public:
  coder_thread() = default;
  coder_thread(const coder_thread&) = delete;
  coder_thread& operator=(const coder_thread&) = delete;
  // Waits for the job that runs, then ends and joins the thread.
  ~coder_thread();

  // Runs job (which must not throw) on the thread, which starts with the
  // first job; where no thread can be started the job runs here, before
  // run returns.
  void run(std::function<void()> job);
  // Returns once the jobs given have ended (at once when none was given).
  void wait();

private:
  static DWORD main(LPVOID self);
  void serve();

  std::mutex lock_;
  std::condition_variable changed_;
  std::function<void()> job_;  // given, not yet taken by the thread
  bool busy_ = false;          // a job was given and has not ended
  bool quit_ = false;
  HANDLE thread_ = nullptr;
};
