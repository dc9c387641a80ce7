/*
 * Runs one worker thread at a time and ends it by raising stop_ and clearing g_playing, then
 * joining while this thread's messages are pumped.
 */
#include "shared/job_thread.h"

#include "project/project_tables.h"

#include "platform/winuser.h"

Cjobthread::~Cjobthread() { stop_and_join(); }

bool Cjobthread::start(LPTHREAD_START_ROUTINE start, void* owner) {
  if (running()) return false;
  join();
  // Cleared before the new thread exists, or the last job's stop request would still stand for it.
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

void Cjobthread::join() { platform_join_pumping(thread_); }

void wait_pumping_messages_while(const std::atomic<std::uint8_t>& flag) {
  while (flag != 0) platform_wait_pumping(nullptr, 10);
}
