/*
 * Renders the strips again on a thread of its own: start() launches run(), which polls refresh_
 * for a wanted row and hands it to pass(). A pass goes frame by frame and takes lists_lock_ afresh
 * for each one, so the window can change its lists in between.
 */
#include "videoedit/video_edit_worker.h"

#include <chrono>

bool video_edit_worker::start(video_edit_data& data, zirezo_compress_fn compress, zirezo_uncompress_fn uncompress,
                              progress_fn progress, void* context) {
  if (thread_.joinable()) return false;
  data_ = &data;
  compress_ = compress;
  uncompress_ = uncompress;
  progress_ = progress;
  context_ = context;
  refresh_.request(REFRESH_ALL_ROWS);
  // Set before the thread exists; run() tests it first and would otherwise end at once.
  alive_.store(true, std::memory_order_release);
  thread_ = std::thread([this] { run(); });
  return true;
}

void video_edit_worker::stop() {
  alive_.store(false, std::memory_order_release);
  refresh_.stop();
  if (thread_.joinable()) thread_.join();
}

void video_edit_worker::run() {
  while (alive_.load(std::memory_order_acquire)) {
    const std::optional<int> row = refresh_.take();
    if (!row) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }
    pass(*row);
  }
}

static bool pass_goes_on(void* context) { return static_cast<timeline_refresh*>(context)->running(); }

void video_edit_worker::pass(int from_row) {
  data_->clear_done();
  timeline_render_options options;
  options.from_row = from_row;
  options.skip_done = true;
  options.compress = compress_;
  options.uncompress = uncompress_;
  options.keep_going = pass_goes_on;
  options.context = &refresh_;
  // The copies made once below serve the whole pass.
  options.copy_overlay_frames = false;
  {
    const std::lock_guard<std::mutex> guard(lists_lock_);
    video_edit_copy_all_overlay_frames(data_->preview);
  }
  int f = 0;
  for (; f < data_->frame_count && refresh_.running() && alive_.load(std::memory_order_acquire); ++f) {
    {
      const std::lock_guard<std::mutex> guard(lists_lock_);
      options.first = f;
      options.end = f + 1;
      timeline_render(*data_, options);
    }
    // With 1000 frames this reports 20, 40 and so on up to 980, and the sleep below falls after
    // frames 400 and 800.
    if (f > 0 && f % 20 == 0 && progress_ != nullptr) progress_(context_, f);
    // Long units leave the painter some air.
    if (f > 0 && f % 400 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  {
    const std::lock_guard<std::mutex> guard(lists_lock_);
    video_edit_free_all_overlay_frames(data_->preview);
  }
  // A pass cut short is not reported as finished, though its copies are freed above all the same.
  if (f >= data_->frame_count) refresh_.finished();
  if (progress_ != nullptr) progress_(context_, 0);
}
