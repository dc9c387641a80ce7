// The video editing window's background worker: it keeps the result strips
// up to date. Whenever the window asks for a refresh from some effect row
// (timeline_refresh), it clears the frames' done flags and renders every
// frame again from that row, one frame at a time, stopping as soon as a
// newer request or the window's end asks it to.
//
// The window changes the effect lists only while it holds hold_lists(): the
// worker holds the same lock while it renders a frame, so a list never
// changes under a frame being rendered. Progress reaches the window through
// a callback that must post, never send, so that stop() can join at once.
#pragma once

#include <atomic>
#include <mutex>
#include <thread>

#include "videoedit/timeline_refresh.h"
#include "videoedit/video_edit_data.h"

class video_edit_worker {
public:
  // frame: the frame just rendered (every 20th), 0 at the end of a pass.
  using progress_fn = void (*)(void* context, int frame);

  video_edit_worker() = default;
  video_edit_worker(const video_edit_worker&) = delete;
  video_edit_worker& operator=(const video_edit_worker&) = delete;
  ~video_edit_worker() { stop(); }

  // Starts the worker over data (which must outlive it) with a first
  // refresh of every strip. False when it already runs.
  bool start(video_edit_data& data, zirezo_compress_fn compress, zirezo_uncompress_fn uncompress, progress_fn progress,
             void* context);
  // Asks for the strips from effect row on to be rendered again.
  void request(int row) { refresh_.request(row); }
  // Ends the worker and waits for it.
  void stop();
  bool running() const { return alive_.load(std::memory_order_acquire); }
  // Held by the window while it changes the effect lists or the strips' shape.
  std::unique_lock<std::mutex> hold_lists() { return std::unique_lock<std::mutex>(lists_lock_); }
  // Whether no refresh is waiting and the last pass finished.
  bool idle() const { return refresh_.idle(); }

private:
  void run();
  void pass(int from_row);

  video_edit_data* data_ = nullptr;
  zirezo_compress_fn compress_ = nullptr;
  zirezo_uncompress_fn uncompress_ = nullptr;
  progress_fn progress_ = nullptr;
  void* context_ = nullptr;
  timeline_refresh refresh_;
  std::mutex lists_lock_;
  std::atomic<bool> alive_{false};
  std::thread thread_;
};
