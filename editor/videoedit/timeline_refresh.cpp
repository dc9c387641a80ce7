/*
 * Merges refresh requests under one lock and remembers the row of the pass in progress.
 */
#include "videoedit/timeline_refresh.h"

#include <algorithm>

void timeline_refresh::request(int row) {
  const std::lock_guard<std::mutex> guard(lock_);
  pass_running_.store(false, std::memory_order_release);
  row = std::max(row, REFRESH_ALL_ROWS);
  if (requested_) row = std::min(row_, row);
  // A pass from row 2 interrupted by a request for row 5 makes the next one start at 2.
  if (active_row_) row = std::min(*active_row_, row);
  row_ = row;
  requested_ = true;
}

std::optional<int> timeline_refresh::take() {
  const std::lock_guard<std::mutex> guard(lock_);
  if (!requested_) return std::nullopt;
  requested_ = false;
  active_row_ = row_;
  pass_running_.store(true, std::memory_order_release);
  return row_;
}

void timeline_refresh::finished() {
  const std::lock_guard<std::mutex> guard(lock_);
  // With a request waiting, active_row_ stays, so later requests still merge with the interrupted
  // pass.
  if (!requested_) active_row_.reset();
}

bool timeline_refresh::pending() const {
  const std::lock_guard<std::mutex> guard(lock_);
  return requested_;
}

bool timeline_refresh::idle() const {
  const std::lock_guard<std::mutex> guard(lock_);
  return !requested_ && !active_row_;
}
