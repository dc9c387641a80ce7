// The second-video overlay's picture extraction: a part of a second FLV
// decoded from its key frame on, a 192 x 128 picture kept every 300 ms of
// the part (never further than the unit lasts), and its video index file
// rewritten with them.
//
// One run at a time. The worker builds the entry list privately (it reads
// nothing the windows own: the job carries paths and numbers by value),
// tells the window with WM_EDITCMD CMD_OVERLAY_EXTRACTING 1 when it starts
// and 2 when it has ended, and the window takes the list over on its own
// thread during that second message. Between the two it sends the window
// the progress window's steps (WM_OVERLAY_EXTRACT_PROGRESS), which the
// window shows on its own thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "project/effect_records.h"
#include "platform/kernel.h"
#include "platform/winuser.h"

struct overlay_extract_job {
  std::string flv_path, index_path;
  int codec = 2;  // FLV video codec
  int first = 0;  // the part: entries first .. end - 1
  int end = 0;
  int unit_duration_ms = 0;  // pictures reach no further than this from the part's start
};

// The length in ms of a unit's frames [first_frame, end_frame) of the
// source's entries; an end past the last entry counts as the last entry.
// 0 without entries or for an empty range.
int overlay_unit_duration_ms(const vidx_entry_rec* entries, int count, int first_frame, int end_frame);

// A step of the progress window: what it shows changes to this. A caption
// brings the window up; an empty status and negative numbers leave those as
// they were. The numbers are the detail bar's.
struct overlay_extract_progress {
  std::string caption, status;
  int range = -1, position = -1;
};
using overlay_progress_sink = std::function<void(const overlay_extract_progress&)>;

// Sent by the worker to its window: lparam the overlay_extract_progress.
inline constexpr UINT WM_OVERLAY_EXTRACT_PROGRESS = WM_USER + 42;

// Results of a run.
constexpr int OVERLAY_EXTRACT_DONE = 0;
constexpr int OVERLAY_EXTRACT_FAILED = -1;  // decoders, the index or the FLV file

// The extraction on the calling thread: the second video's entries with
// their pictures into `entries` (owned by the caller: release_copies). The
// index file is replaced through a temporary file. A run that fails after
// the index was read (no decoder, a stop, a rewrite that fails and keeps
// the old file) still hands over the entries as far as they were made.
// The progress window's steps go to `progress`, on the calling thread.
int overlay_extract_run(const overlay_extract_job& job, std::vector<vidx_entry_rec>& entries,
                        const std::atomic<std::uint8_t>* stop = nullptr, const overlay_progress_sink& progress = {});

class overlay_extractor {
public:
  overlay_extractor() = default;
  overlay_extractor(const overlay_extractor&) = delete;
  overlay_extractor& operator=(const overlay_extractor&) = delete;
  ~overlay_extractor();  // asks the run to stop and joins it

  // Starts a run reporting to notify; false while one is alive.
  bool start(const overlay_extract_job& job, HWND notify);
  bool running() const { return busy_.load() != 0; }
  // Waits for the run to end while this thread's messages are handled.
  void join();
  void request_stop() { stop_.store(1); }
  // On the UI thread, at the end report: the run's result and its entries
  // (moved to the caller, who then owns their pictures).
  int result() const { return result_; }
  std::vector<vidx_entry_rec> take_entries();

private:
  static DWORD WINAPI thread_main(void* self);
  HANDLE thread_ = nullptr;
  HWND notify_ = nullptr;
  overlay_extract_job job_;
  std::vector<vidx_entry_rec> entries_;
  int result_ = OVERLAY_EXTRACT_FAILED;
  std::atomic<std::uint8_t> busy_{0};
  std::atomic<std::uint8_t> stop_{0};
};
