// The main dialog's worker jobs (previews, renders, the conversion, the
// input-file preview): one at a time, started with CreateThread and the main
// dialog as their parameter. The handle is kept so that nothing a worker
// reads is freed before the worker has ended: a stop is only a request
// (g_playing cleared), and the join waits while it handles the UI thread's
// messages, because workers send to the UI thread and wait for it.
#pragma once

#include "platform/kernel.h"

#include <atomic>
#include <cstdint>

class Cjobthread {
public:
  Cjobthread() = default;
  Cjobthread(const Cjobthread&) = delete;
  Cjobthread& operator=(const Cjobthread&) = delete;
  ~Cjobthread();  // requests a stop and joins

  // Starts start(owner) unless a job is still running (then false). A job
  // that has ended is joined first.
  bool start(LPTHREAD_START_ROUTINE start, void* owner);
  // A job has been started and has not ended yet.
  bool running() const;
  // Asks the running job to end: clears g_playing and keeps the request
  // (stop_flag) until the next start, so that a job that has not begun to
  // play yet, and would set g_playing itself, still ends.
  void request_stop();
  const std::atomic<std::uint8_t>& stop_flag() const { return stop_; }
  // Asks for a stop, then joins; see join.
  void stop_and_join();
  // Waits for the job to end, handling this thread's sent and posted
  // messages meanwhile. Nothing when no job was started.
  void join();

private:
  HANDLE thread_ = nullptr;
  std::atomic<std::uint8_t> stop_{0};
};

// Handles what is waiting for this thread's windows until `flag` is 0 (a
// thread that cannot be asked to stop, such as an analysis, clears its flag
// when it ends).
void wait_pumping_messages_while(const std::atomic<std::uint8_t>& flag);
