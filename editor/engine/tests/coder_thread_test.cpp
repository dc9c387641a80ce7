// The encoder's own thread: the jobs run one at a time in the order given,
// a wait returns only once they have ended, and the end of the thread
// waits for the job that runs.
#include "engine/coder_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

TEST(CoderThread, JobsRunInTheOrderGivenAndAWaitSeesTheirResults) {
  coder_thread coder;
  // Job k writes its place in the order into its own slot, so that the
  // slots of the jobs waited for can be read while later ones run.
  constexpr int JOBS = 200;
  std::vector<int> place(JOBS, -1);
  int next = 0;  // the jobs' own count
  std::vector<std::uint64_t> numbers;
  for (int k = 0; k < JOBS; ++k) numbers.push_back(coder.run([&place, &next, k] { place[k] = next++; }));
  for (int k = 0; k < JOBS; ++k) EXPECT_EQ(numbers[k], static_cast<std::uint64_t>(k + 1));
  coder.wait_for(numbers[99]);
  for (int k = 0; k < 100; ++k) EXPECT_EQ(place[k], k);
  coder.wait();
  for (int k = 0; k < JOBS; ++k) EXPECT_EQ(place[k], k);
  coder.wait();  // nothing left: at once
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
