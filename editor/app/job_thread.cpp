/*
 * Runs one worker thread at a time: start launches it, request_stop only signals it, and
 * stop_and_join waits for its end.
 */
#include "app/job_thread.h"

#include "project/project_tables.h"

#include "platform/winuser.h"

Cjobthread::~Cjobthread() { stop_and_join(); }

bool Cjobthread::start(LPTHREAD_START_ROUTINE start, void* owner) {
  if (running()) return false;
  // A worker that ended by itself leaves its handle open; join closes it before thread_ is
  // overwritten.
  join();
  stop_ = 0;
  DWORD id = 0;
  thread_ = CreateThread(nullptr, 0, start, owner, 0, &id);
  return thread_ != nullptr;
}

bool Cjobthread::running() const { return thread_ != nullptr && WaitForSingleObject(thread_, 0) == WAIT_TIMEOUT; }

void Cjobthread::request_stop() {
  stop_ = 1;
  g_playing = 0;
}

void Cjobthread::stop_and_join() {
  if (thread_ == nullptr) return;
  request_stop();
  join();
}

void Cjobthread::join() {
  if (thread_ == nullptr) return;
  // Pumping lets a worker blocked in SendMessage to this thread's windows finish; a plain wait
  // would deadlock.
  wait_pumping_messages(thread_);
  CloseHandle(thread_);
  thread_ = nullptr;
}

namespace {

void pump_waiting_messages() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

}  // namespace

void wait_pumping_messages(HANDLE handle) {
  while (WaitForSingleObject(handle, 10) == WAIT_TIMEOUT) pump_waiting_messages();
}

// Polls about every 10 ms, as a flag has no handle to wait on.
void wait_pumping_messages_while(const std::atomic<std::uint8_t>& flag) {
  while (flag != 0) {
    pump_waiting_messages();
    Sleep(10);
  }
}
