// What a worker thread of a source window reports to its window: status
// texts, the entry reached, the cached data it made for an entry, the
// progress of a long step, and a failed index rewrite. The window carries
// each report over to its own thread (views/source_window.h); the range
// analysis and caching jobs and the window's range playback report through
// it, so none of them touches the window or its tables.
#pragma once

#include "engine/index_cache.h"  // release_copies

#include <cstdint>
#include <string>
#include <vector>

// What a job reports, each call made on the job's thread.
struct source_job_report {
  virtual ~source_job_report() = default;
  virtual void status(const std::string& text) {}
  // The job has reached entry i (the view's cursor, the slider).
  virtual void position(int entry) {}
  // A thumbnail for frame i, or the compressed PCM of chunk i: the window
  // stores it into its entry.
  virtual void cached_frame(int frame, std::vector<std::uint8_t> thumb) {}
  virtual void cached_chunk(int chunk, std::vector<std::uint8_t> payload) {}
  // Copies of the window's entries with their cached data (owned by the
  // copies: release them with release_copies, engine/index_cache.h). False when it has none.
  virtual bool copy_frames(std::vector<vidx_entry_rec>& out) { return false; }
  virtual bool copy_chunks(std::vector<aidx_entry_rec>& out) { return false; }
  // The progress window of a long job.
  virtual void progress_show(const std::string& caption, int range) {}
  virtual void progress_step(const std::string& text, int position) {}
  virtual void progress_hide() {}
  // The index file could not be replaced (the old one is kept).
  virtual void rewrite_failed(const std::string& index_path) {}
};

// What the window says when an index file could not be replaced: in a
// message (%s the index), and in its narrow status line.
constexpr const char* TEXT_INDEX_KEPT = "索引文件%s保存失败，原索引文件保留";
constexpr const char* TEXT_INDEX_KEPT_SHORT = "索引保存失败 原索引保留";
// The progress window's line while a video index is rewritten: frame, frame count.
constexpr const char* TEXT_SAVING_FRAMES = "正在保存视频数据[%d/%d]";
