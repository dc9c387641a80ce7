/*
 * Checks events as waits see them: how long a signal lasts in the auto-reset and manual-reset
 * kinds, and how two handles with one name share one event, even between threads.
 */
#include "platform/mmsystem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST(Event, AutoResetReleasesOneWaitThenTimesOut) {
  HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(WaitForSingleObject(event, 20), WAIT_TIMEOUT);
  ASSERT_TRUE(SetEvent(event));
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(event, 10), WAIT_TIMEOUT) << "auto-reset: the first wait consumed it";
  CloseHandle(event);
}

TEST(Event, ManualResetStaysSignalledUntilReset) {
  HANDLE event = CreateEventA(nullptr, TRUE, TRUE, nullptr);
  // Two waits succeed in a row, as a wait does not use up a manual-reset signal.
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
  ASSERT_TRUE(ResetEvent(event));
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
  CloseHandle(event);
}

TEST(Event, SameNameIsOneEventAndWakesAnotherThread) {
  HANDLE waiter_side = CreateEventA(nullptr, FALSE, FALSE, "EventPBDone");
  HANDLE setter_side = CreateEventA(nullptr, FALSE, FALSE, "EventPBDone");
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  // Starts as a failure, so success can only come from the wait.
  std::atomic<DWORD> result{WAIT_FAILED};
  std::thread waiter([&] { result = WaitForSingleObject(waiter_side, 5000); });
  // Gives the thread time to start waiting. If it is late the test still passes, because the
  // signal stays set until a wait takes it.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  SetEvent(setter_side);
  waiter.join();
  EXPECT_EQ(result.load(), WAIT_OBJECT_0);
  CloseHandle(waiter_side);
  CloseHandle(setter_side);
  EXPECT_FALSE(SetEvent(setter_side)) << "a closed handle is refused";
}
