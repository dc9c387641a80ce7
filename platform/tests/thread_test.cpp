#include "platform/kernel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <ctime>
#include <thread>
#include <vector>

namespace {

// The owner object a thread procedure receives, as the programs' dialogs are.
struct worker_owner {
  std::atomic<bool> release{false};
  std::atomic<int> runs{0};
  DWORD thread_id = 0;
  DWORD result = 0;
};

DWORD run_until_released(LPVOID p) {
  auto* owner = static_cast<worker_owner*>(p);
  owner->thread_id = GetCurrentThreadId();
  while (!owner->release) Sleep(1);
  // The last touch of the owner: a test that closed the handle returns once it sees the run.
  const DWORD result = owner->result;
  ++owner->runs;
  return result;
}

}  // namespace

TEST(Threads, WaitJoinsAndGivesTheExitCode) {
  worker_owner owner;
  owner.result = 1234;
  DWORD id = 0;
  HANDLE thread = CreateThread(nullptr, 0, run_until_released, &owner, 0, &id);
  ASSERT_NE(thread, nullptr);
  EXPECT_NE(id, 0u);
  EXPECT_NE(id, GetCurrentThreadId());

  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  EXPECT_EQ(WaitForSingleObject(thread, 20), WAIT_TIMEOUT);  // still running
  EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT);

  owner.release = true;
  EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(owner.runs, 1);
  EXPECT_EQ(owner.thread_id, id);  // the id CreateThread reported is the thread's own
  ASSERT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, 1234u);
  // A finished thread stays signalled; it was joined once only.
  EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(CloseHandle(thread));
}

TEST(Threads, ClosingTheHandleOfARunningThreadDetachesIt) {
  static worker_owner owner;  // outlives the test: the detached thread still reads it
  HANDLE thread = CreateThread(nullptr, 0, run_until_released, &owner, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  EXPECT_TRUE(CloseHandle(thread));
  owner.release = true;
  for (const DWORD start = GetTickCount(); owner.runs == 0 && GetTickCount() - start < 30000;) Sleep(1);
  EXPECT_EQ(owner.runs, 1);
}

TEST(Threads, SeveralWaitersOnOneThread) {
  worker_owner owner;
  HANDLE thread = CreateThread(nullptr, 0, run_until_released, &owner, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  std::vector<std::thread> waiters;
  std::atomic<int> signalled{0};
  for (int i = 0; i < 4; ++i)
    waiters.emplace_back([&] { signalled += WaitForSingleObject(thread, INFINITE) == WAIT_OBJECT_0; });
  Sleep(10);
  owner.release = true;
  for (auto& w : waiters) w.join();
  EXPECT_EQ(signalled, 4);
  CloseHandle(thread);
}

TEST(Threads, BadHandlesAreRefused) {
  worker_owner owner;
  owner.release = true;
  HANDLE thread = CreateThread(nullptr, 0, run_until_released, &owner, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  // The thread writes to `owner`: it must be done before the test returns.
  ASSERT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
  ASSERT_TRUE(CloseHandle(thread));
  SetLastError(0);
  EXPECT_FALSE(CloseHandle(thread));  // closed twice
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_FAILED);
  DWORD code;
  EXPECT_FALSE(GetExitCodeThread(thread, &code));
  EXPECT_FALSE(CloseHandle(nullptr));
  EXPECT_FALSE(CloseHandle(INVALID_HANDLE_VALUE));
  EXPECT_EQ(CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr);
}

TEST(Clock, TickCountIsMonotonicMilliseconds) {
  DWORD start = GetTickCount();
  Sleep(30);
  DWORD elapsed = GetTickCount() - start;  // unsigned difference survives the wrap
  EXPECT_GE(elapsed, 30u);
  EXPECT_LT(elapsed, 10000u);  // milliseconds, not microseconds; room for a loaded machine
  // The same clock: read between two reads of the other, however long the
  // machine keeps the test from running between them.
  const DWORD before = GetTickCount();
  const DWORD media = timeGetTime();
  const DWORD after = GetTickCount();
  EXPECT_LE(media - before, after - before);
}

TEST(Clock, LocalTimeMatchesTheCLibrary) {
  SYSTEMTIME st;
  std::time_t before = std::time(nullptr);
  GetLocalTime(&st);
  std::tm tm{};
  localtime_r(&before, &tm);
  EXPECT_EQ(st.wYear, tm.tm_year + 1900);
  EXPECT_EQ(st.wMonth, tm.tm_mon + 1);
  EXPECT_EQ(st.wDay, tm.tm_mday);
  EXPECT_EQ(st.wDayOfWeek, tm.tm_wday);
  EXPECT_LT(st.wHour, 24);
  EXPECT_LT(st.wMinute, 60);
  EXPECT_LT(st.wSecond, 61);
  EXPECT_LT(st.wMilliseconds, 1000);
}

TEST(Locks, CriticalSectionIsRecursiveAndExcludesOtherThreads) {
  CRITICAL_SECTION cs;
  InitializeCriticalSection(&cs);
  EnterCriticalSection(&cs);
  EXPECT_TRUE(TryEnterCriticalSection(&cs));  // the owner may enter again
  LeaveCriticalSection(&cs);
  BOOL other_got_it = TRUE;
  std::thread([&] { other_got_it = TryEnterCriticalSection(&cs); }).join();
  EXPECT_FALSE(other_got_it);
  LeaveCriticalSection(&cs);

  // Writers under the lock lose no update.
  long counter = 0;
  std::vector<std::thread> writers;
  for (int t = 0; t < 4; ++t)
    writers.emplace_back([&] {
      for (int i = 0; i < 10000; ++i) {
        EnterCriticalSection(&cs);
        ++counter;
        LeaveCriticalSection(&cs);
      }
    });
  for (auto& w : writers) w.join();
  EXPECT_EQ(counter, 40000);
  DeleteCriticalSection(&cs);
}

TEST(Locks, InterlockedOperations) {
  volatile LONG value = 5;
  EXPECT_EQ(InterlockedExchange(&value, 100), 5);
  EXPECT_EQ(value, 100);
  EXPECT_EQ(InterlockedIncrement(&value), 101);
  EXPECT_EQ(InterlockedDecrement(&value), 100);
  value = INT32_MAX;
  EXPECT_EQ(InterlockedIncrement(&value), INT32_MIN);  // wraps as on Windows

  // Increments from several threads lose nothing.
  volatile LONG count = 0;
  std::vector<std::thread> adders;
  for (int t = 0; t < 4; ++t)
    adders.emplace_back([&] {
      for (int i = 0; i < 10000; ++i) InterlockedIncrement(&count);
    });
  for (auto& a : adders) a.join();
  EXPECT_EQ(InterlockedExchange(&count, 0), 40000);
}
