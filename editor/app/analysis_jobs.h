// The work of the analysis window's threads, apart from the window: an MP3
// file decoded once into its audio index (one entry per frame with the
// frame's place, its PCM range, its PCM compressed and its levels), and an
// FLV decoded once to complete its two index files (a thumbnail for every
// key frame, the PCM range and levels of every sound packet).
//
// A job gets everything it reads by value when it starts and reports what
// it shows through its report, which the window carries to the UI thread.
// Every size read from an index or the source is checked before use; the
// index files are replaced through a temporary file, so a failure keeps
// the old ones whole. A stop request ends a job without writing anything.
#pragma once

#include "project/index_files.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

struct mpa_handle;

// What an analysis works on (copied from the file's record).
struct analysis_job {
  int job_kind = 0;     // the file's media kind: up to 1000 an MP3 file, above an FLV
  int frame_count = 0;  // MP3: the frames the probe expects
  std::string source_path, video_index_path, audio_index_path;
  int video_codec = 0;  // FLV video codec id
  int sample_rate = 0, channels = 0;
  int data_offset = 0;  // MP3: the first frame's offset
  int audio_bits = 0;   // MP3: the bit rate in kbit/s
};

// What a job shows, each call made on the job's thread.
struct analysis_report {
  virtual ~analysis_report() = default;
  virtual void show(const std::string& caption) {}
  virtual void status(const std::string& text) {}
  // The bar of the current phase gets range 0 .. phase_range.
  virtual void phase_range(int range) {}
  // Positions of the phase bar and of the overall bar (0 .. 2000).
  virtual void bars(int phase, int overall) {}
  // The file cannot be analysed (or its index saved): told to the user.
  virtual void refused(const std::string& message) {}
  virtual void hide() {}
};

// Results of the jobs.
constexpr int ANALYSIS_DONE = 0;
constexpr int ANALYSIS_NO_INDEX = -1;   // an index file missing or damaged
constexpr int ANALYSIS_NO_SOURCE = -3;  // the source cannot be opened
constexpr int ANALYSIS_DAMAGED = -4;    // the source ends early or holds no sound
constexpr int ANALYSIS_STOPPED = -5;
constexpr int ANALYSIS_SAVE_FAILED = -6;

// Bytes read from an MP3 file at a time, by its sample rate.
int mp3_block_size(int sample_rate);

// Indexes an MP3 file block by block: every frame the decoder gives
// becomes an entry (up to the expected count) placed between the file
// position the decoder stood at before it and after it, so `length` bytes
// at `offset` hold the frame.
class mp3_indexer {
public:
  mp3_indexer(const analysis_job& job);
  ~mp3_indexer();
  mp3_indexer(const mp3_indexer&) = delete;
  mp3_indexer& operator=(const mp3_indexer&) = delete;

  // A block of n file bytes that ends at file position file_pos: fed whole,
  // every frame it completes taken.
  void index_block(const std::uint8_t* block, int n, long long file_pos);
  // The frames the decoder still holds at the end of the file.
  void finish(long long file_pos) { index_block(nullptr, 0, file_pos); }
  std::vector<aidx_entry_rec>& entries() { return entries_; }

private:
  void add_entry(const std::uint8_t* pcm, int bytes, long long frame_end);

  int frame_count_, sample_rate_, channels_;
  mpa_handle* decoder_ = nullptr;
  std::vector<std::uint8_t> pcm_;
  std::vector<aidx_entry_rec> entries_;
  long long prev_end_;
  long long pcm_total_ = 0;
};

int mp3_analysis_run(const analysis_job& job, const std::atomic<std::uint8_t>& stop, analysis_report& report);
int flv_analysis_run(const analysis_job& job, const std::atomic<std::uint8_t>& stop, analysis_report& report);
