// MFC's worker threads: started suspended or at once, priorities kept as
// requests, and objects that delete themselves or wait to be joined.
#include "platform/afx_thread.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

struct run_log {
  std::atomic<int> runs{0};
  std::atomic<bool> release{false};
};

UINT count_and_wait(LPVOID p) {
  auto* log = static_cast<run_log*>(p);
  ++log->runs;
  while (!log->release) Sleep(1);
  return 77;
}

TEST(AfxThreads, ASuspendedThreadRunsOnlyOnceResumed) {
  run_log log;
  CWinThread* t = AfxBeginThread(count_and_wait, &log, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  ASSERT_NE(t, nullptr);
  t->m_bAutoDelete = FALSE;
  Sleep(30);
  EXPECT_EQ(log.runs, 0);
  EXPECT_NE(t->m_nThreadID, 0u);
  EXPECT_EQ(t->ResumeThread(), 1u);
  for (const DWORD start = GetTickCount(); log.runs == 0 && GetTickCount() - start < 30000;) Sleep(1);
  EXPECT_EQ(log.runs, 1);
  EXPECT_EQ(t->ResumeThread(), 0u);  // running already
  log.release = true;
  EXPECT_EQ(WaitForSingleObject(t->m_hThread, INFINITE), WAIT_OBJECT_0);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(t->m_hThread, &code));
  EXPECT_EQ(code, 77u);
  delete t;
}

TEST(AfxThreads, APriorityIsKeptAsItWasAskedFor) {
  run_log log;
  CWinThread* t = AfxBeginThread(count_and_wait, &log, THREAD_PRIORITY_HIGHEST, 0, CREATE_SUSPENDED);
  ASSERT_NE(t, nullptr);
  t->m_bAutoDelete = FALSE;
  EXPECT_EQ(t->GetThreadPriority(), THREAD_PRIORITY_HIGHEST);
  EXPECT_TRUE(t->SetThreadPriority(THREAD_PRIORITY_BELOW_NORMAL));
  EXPECT_EQ(t->GetThreadPriority(), THREAD_PRIORITY_BELOW_NORMAL);
  t->ResumeThread();
  log.release = true;
  WaitForSingleObject(t->m_hThread, INFINITE);
  delete t;
  EXPECT_EQ(GetThreadPriority(nullptr), THREAD_PRIORITY_ERROR_RETURN);
  EXPECT_FALSE(SetThreadPriority(nullptr, THREAD_PRIORITY_NORMAL));
}

std::atomic<int> quick_runs{0};
UINT quick(LPVOID) {
  ++quick_runs;
  return 0;
}

TEST(AfxThreads, AnAutoDeletingThreadGoesByItself) {
  // Many short threads: each object deletes itself (the sanitiser build
  // reports any that leaks or is deleted twice).
  for (int i = 0; i < 50; ++i) ASSERT_NE(AfxBeginThread(quick, nullptr), nullptr);
  for (const DWORD start = GetTickCount(); quick_runs < 50 && GetTickCount() - start < 30000;) Sleep(1);
  EXPECT_EQ(quick_runs, 50);
  Sleep(20);
  EXPECT_EQ(AfxBeginThread(nullptr, nullptr), nullptr);
}

}  // namespace
