// The encoder's own thread: the jobs run one at a time in the order given,
// a wait returns only once they have ended, and the end of the thread
// waits for the job that runs.
#include "engine/coder_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

TEST(CoderThread, JobsRunInTheOrderGivenAndAWaitSeesTheirResults) {
  coder_thread coder;
  std::vector<int> done;  // written by the jobs only, read after the waits
  for (int k = 0; k < 200; ++k) coder.run([&done, k] { done.push_back(k); });
  coder.wait();
  ASSERT_EQ(done.size(), 200u);
  for (int k = 0; k < 200; ++k) EXPECT_EQ(done[k], k);
  coder.wait();  // nothing given: at once
}

TEST(CoderThread, AJobRunsOffTheGiversThreadAndTheEndWaitsForIt) {
  const std::thread::id giver = std::this_thread::get_id();
  std::thread::id ran_on;
  std::atomic<bool> release{false}, ended{false};
  {
    coder_thread coder;
    coder.run([&] {
      ran_on = std::this_thread::get_id();
      // Held until the giver has gone on: the giver does not wait in run.
      while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      ended = true;
    });
    release = true;
  }
  EXPECT_TRUE(ended.load());
  EXPECT_NE(ran_on, giver);
}

TEST(CoderThread, AThreadWithoutJobsEndsAtOnce) { coder_thread coder; }

}  // namespace
