#include "videoedit/overlay_extract.h"

#include <algorithm>

#include "shared/command_codes.h"
#include "engine/fine_extract.h"
#include "views/source_jobs.h"

int overlay_unit_duration_ms(const vidx_entry_rec* entries, int count, int first_frame, int end_frame) {
  if (entries == nullptr || count < 1 || first_frame < 0 || first_frame >= count || end_frame <= first_frame) return 0;
  const int end = std::min(end_frame, count - 1);
  return std::max(0, entries[end].time_ms - entries[first_frame].time_ms);
}

int overlay_extract_run(const overlay_extract_job& job, std::vector<vidx_entry_rec>& entries,
                        const std::atomic<std::uint8_t>* stop) {
  fine_extract_job fine;
  fine.flv_path = job.flv_path;
  fine.index_path = job.index_path;
  fine.codec = job.codec;
  fine.first = job.first;
  // The part's end entry bounds the pictures (its own time is not reached).
  fine.last = std::max(job.end, job.first);
  fine.largest_ms = job.unit_duration_ms;
  fine.stop = stop;
  vidx_file index;
  const int rc = fine_extract_run(fine, index);
  if (rc != 0 && index.entries.empty()) return OVERLAY_EXTRACT_FAILED;
  // The list leaves the file record with its pictures.
  entries = std::move(index.entries);
  index.entries.clear();
  return rc == 0 ? OVERLAY_EXTRACT_DONE : OVERLAY_EXTRACT_FAILED;
}

overlay_extractor::~overlay_extractor() {
  request_stop();
  join();
  release_copies(entries_);
}

bool overlay_extractor::start(const overlay_extract_job& job, HWND notify) {
  if (busy_.load() != 0) return false;
  join();  // the last run has ended: its handle goes
  release_copies(entries_);
  job_ = job;
  notify_ = notify;
  result_ = OVERLAY_EXTRACT_FAILED;
  stop_.store(0);
  busy_.store(1);
  DWORD id = 0;
  thread_ = CreateThread(nullptr, 0, thread_main, this, 0, &id);
  if (thread_ == nullptr) {
    busy_.store(0);
    return false;
  }
  return true;
}

void overlay_extractor::join() { platform_join_pumping(thread_); }

std::vector<vidx_entry_rec> overlay_extractor::take_entries() {
  std::vector<vidx_entry_rec> out = std::move(entries_);
  entries_.clear();
  return out;
}

DWORD WINAPI overlay_extractor::thread_main(void* self) {
  auto* x = static_cast<overlay_extractor*>(self);
  if (x->notify_ != nullptr) SendMessageA(x->notify_, WM_EDITCMD, CMD_OVERLAY_EXTRACTING, 1);
  std::vector<vidx_entry_rec> made;
  const int rc = overlay_extract_run(x->job_, made, &x->stop_);
  x->entries_ = std::move(made);
  x->result_ = rc;
  if (x->notify_ != nullptr) SendMessageA(x->notify_, WM_EDITCMD, CMD_OVERLAY_EXTRACTING, 2);
  x->busy_.store(0);
  return 0;
}
