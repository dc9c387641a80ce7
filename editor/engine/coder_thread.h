// A thread of its own for an output's encoder: the render gives it the
// pictures to encode and goes on decoding and fitting the next ones, then
// waits for each job before it writes what came out. The jobs run one at a
// time in the order given.
//
// The jobs only encode: they touch no window, no file and nothing of the
// giver's but what the job was handed, and never wait for the giver. So
// waiting for a job needs no message pumping; the thread itself is joined
// through platform_join_pumping when its owner ends.
#pragma once

#include "platform/kernel.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

class coder_thread {
public:
  coder_thread() = default;
  coder_thread(const coder_thread&) = delete;
  coder_thread& operator=(const coder_thread&) = delete;
  // Waits for the jobs given, then ends and joins the thread.
  ~coder_thread();

  // Queues job (which must not throw) for the thread, which starts with
  // the first job; where no thread can be started the job runs here,
  // before run returns. The job's number, counted from 1, for wait_for.
  std::uint64_t run(std::function<void()> job);
  // Returns once the jobs up to number `job` have ended.
  void wait_for(std::uint64_t job);
  // Returns once every job given has ended (at once when none was given).
  void wait() { wait_for(given_); }

private:
  static DWORD main(LPVOID self);
  void serve();

  std::mutex lock_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> jobs_;  // given, not yet taken by the thread
  std::uint64_t given_ = 0;                 // the giver's count, read by the giver alone
  std::uint64_t ended_ = 0;                 // jobs that have ended
  bool quit_ = false;
  HANDLE thread_ = nullptr;
};
