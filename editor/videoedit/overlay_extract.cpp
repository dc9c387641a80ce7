/*
 * Runs a fine extraction and turns its callbacks into progress window steps, either on the calling
 * thread or on a worker owned by overlay_extractor. The worker fills a private list and publishes
 * it with the result just before its end message, so the window can take both while handling that
 * message. Messages are sent, not posted, so the worker waits for the window each time. This is
 * why joining has to keep handling messages.
 */
#include "videoedit/overlay_extract.h"

#include <algorithm>

#include "shared/command_codes.h"
#include "engine/fine_extract.h"
#include "project/edit_slots.h"
#include "views/source_jobs.h"

int overlay_unit_duration_ms(const vidx_entry_rec* entries, int count, int first_frame, int end_frame) {
  if (entries == nullptr || count < 1 || first_frame < 0 || first_frame >= count || end_frame <= first_frame) return 0;
  // With four entries at 0, 40, 80 and 120 ms, frames 1 to 9 end at entry 3 and give 120 - 40 = 80
  // ms.
  const int end = std::min(end_frame, count - 1);
  return std::max(0, entries[end].time_ms - entries[first_frame].time_ms);
}

namespace {

// The progress window's texts and bar for each step of the run.
void report_progress(const overlay_extract_job& job, const overlay_progress_sink& progress, fine_extract_job& fine) {
  if (!progress) return;
  using step = fine_extract_job::step;
  // The callbacks hold job and progress by reference, so both must outlive the run of fine.
  fine.stepped = [&job, &progress](step s, int count) {
    switch (s) {
      case step::index_read:
        progress({text_printf("开始分析并读取FLV文件%s", job.flv_path.c_str()), "开始分析文件"});
        progress({{}, text_printf("开始分析视频数据文件%s", job.index_path.c_str()), count, 0});
        break;
      case step::decoding: progress({{}, {}, count, 0}); break;
      case step::decoded:
        progress({{}, text_printf("分析FLV文件%s完成 正在保存记录", job.flv_path.c_str()), -1, 0});
        break;
      case step::saving: progress({{}, "分析FLV完成 正在保存视频记录", count, 0}); break;
      case step::saved: progress({{}, {}, -1, count}); break;
    }
  };
  // Frame i of the frames from the key frame k on: position i - k.
  fine.progress = [&progress](int done, int total) {
    // With done 5 and total 20 the text shows 4/20 and the bar stands at 4.
    progress({{}, text_printf("开始分析并读取视频文件[%d/%d]", done - 1, total), -1, done - 1});
  };
}

}  // namespace

int overlay_extract_run(const overlay_extract_job& job, std::vector<vidx_entry_rec>& entries,
                        const std::atomic<std::uint8_t>* stop, const overlay_progress_sink& progress) {
  fine_extract_job fine;
  fine.flv_path = job.flv_path;
  fine.index_path = job.index_path;
  fine.codec = job.codec;
  fine.first = job.first;
  // The part's end entry bounds the pictures (its own time is not reached).
  fine.last = std::max(job.end, job.first);
  fine.largest_ms = job.unit_duration_ms;
  fine.stop = stop;
  report_progress(job, progress, fine);
  vidx_file index;
  const int rc = fine_extract_run(fine, index);
  // A failure without entries leaves the caller's list untouched. With entries, the partial list
  // is still handed over and the result is a failure.
  if (rc != 0 && index.entries.empty()) return OVERLAY_EXTRACT_FAILED;
  // The list leaves the file record with its pictures.
  entries = std::move(index.entries);
  // A moved-from vector has unspecified contents; clearing it makes sure the index no longer
  // refers to pictures that the caller now owns.
  index.entries.clear();
  return rc == 0 ? OVERLAY_EXTRACT_DONE : OVERLAY_EXTRACT_FAILED;
}

overlay_extractor::~overlay_extractor() {
  // The worker writes entries_, so it must have ended before the pictures are released.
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
  // Both flags are set before the thread exists, so the worker cannot miss a stop request made
  // after start, and running() is true at once.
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
  // Each step is shown by the window before the worker goes on.
  const overlay_progress_sink progress = [x](const overlay_extract_progress& p) {
    // Passing the address of p works because SendMessage returns only after the window has handled
    // it.
    if (x->notify_ != nullptr) SendMessageA(x->notify_, WM_OVERLAY_EXTRACT_PROGRESS, 0, reinterpret_cast<LPARAM>(&p));
  };
  const int rc = overlay_extract_run(x->job_, made, &x->stop_, progress);
  // List and result are stored before the end message. busy_ is cleared after it, so a start()
  // made inside that message's handler still returns false.
  x->entries_ = std::move(made);
  x->result_ = rc;
  if (x->notify_ != nullptr) SendMessageA(x->notify_, WM_EDITCMD, CMD_OVERLAY_EXTRACTING, 2);
  x->busy_.store(0);
  return 0;
}
