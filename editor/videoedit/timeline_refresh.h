// The refresh requests of the video editing window's background worker.
// The window asks for the result strips to be rendered again from some
// effect row on (after an effect was added, changed, moved or deleted); the
// worker takes the request when it starts its next pass. Requests that come
// in before a pass takes them add up: the pass starts from the lowest row
// any of them named, so no change is left unrendered. A new request also
// stops the pass that runs; as that pass left its rows half done, the next
// one starts no lower than the lowest of both.
#pragma once

#include <atomic>
#include <mutex>
#include <optional>

// Row meaning "every strip".
constexpr int REFRESH_ALL_ROWS = -1;

class timeline_refresh {
public:
  // From the window: render again from row (REFRESH_ALL_ROWS for all).
  void request(int row);
  // From the worker: the row to render from, when a request is pending; the
  // pending request is cleared and the running flag raised.
  std::optional<int> take();
  // From the worker: the pass it took has visited every frame.
  void finished();
  // Whether the pass that runs may go on (polled between frames).
  bool running() const { return pass_running_.load(std::memory_order_acquire); }
  // Ends the pass that runs without asking for a new one (window closing).
  void stop() { pass_running_.store(false, std::memory_order_release); }
  bool pending() const;
  // No request waits and the last pass taken visited every frame.
  bool idle() const;

private:
  mutable std::mutex lock_;
  bool requested_ = false;
  int row_ = REFRESH_ALL_ROWS;
  std::optional<int> active_row_;  // the row of the pass taken and not finished
  std::atomic<bool> pass_running_{false};
};
