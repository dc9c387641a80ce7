// The work of the source windows' threads, apart from the windows: the
// range analysis of a video window (thumbnails of the frames of a range,
// then the video index rewritten) and the audio caching job of an audio
// window (the decoded PCM of a chunk range kept compressed in the chunks,
// then the audio index rewritten).
//
// A job gets everything it reads by value when it starts: the source and
// index paths, the range, and copies of the index entries without their
// cached data. It never touches the window's tables itself: what it makes
// (a thumbnail, a chunk's PCM) and what it shows go through its report,
// which the window carries over to the UI thread; for the rewrite it asks
// the report for a copy of the entries as they then stand. The index is
// replaced through a temporary file, so a failed rewrite keeps the old one.
#pragma once

#include "engine/source_job_report.h"
#include "project/index_files.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// Results of the jobs.
constexpr int SOURCE_JOB_DONE = 0;
constexpr int SOURCE_JOB_NOTHING_TO_DO = 1;
constexpr int SOURCE_JOB_NO_INDEX = 2;
constexpr int SOURCE_JOB_NO_DECODER = -1;
constexpr int SOURCE_JOB_NO_SOURCE = -2;
constexpr int SOURCE_JOB_REWRITE_FAILED = -3;

// The flags a window shares with its job.
struct source_job_flags {
  std::atomic<std::uint8_t> stop{0};    // a request to end
  std::atomic<std::uint8_t> paused{0};  // the job waits while set
};

struct video_analysis_job {
  std::string source_path;
  std::string index_path;
  int codec = 0;                       // FLV video codec id
  vidx_header_rec header;              // picture size and frame rate of the index
  std::vector<vidx_entry_rec> frames;  // copies without cached data (thumb null, thumb_len kept)
  std::vector<std::uint8_t> avc_config;
  int start = 0, end = 0;  // the range, frame indexes, end exclusive
  int total_seconds = 0;
};
// Thumbnails every 250 ms of clip time for the frames of the range that
// have none, decoding from the key frame at or before the start and
// passing over the span already covered; the index is rewritten when any
// was made. One of the results above.
int video_analysis_run(const video_analysis_job& job, source_job_flags& flags, source_job_report& report);

struct audio_cache_job {
  std::string source_path;  // the clip, or the MP3 file of the unit's sound
  std::string index_path;
  aidx_header_rec header;              // as the rewritten index states it (sound format 2 for an MP3 file)
  int sound_format = 0;                // how the chunks decode: 10 AAC, 2 MP3, 1 Flash ADPCM, 0 linear PCM
  std::vector<aidx_entry_rec> chunks;  // copies without cached data (data null, data_len kept)
  std::vector<std::uint8_t> aac_config;
  int start = 0, end = 0;  // chunk indexes, end exclusive
};
// Decodes the chunks of the range in order and reports the PCM of those
// that hold none, while the job runs as the editor's running job
// (g_playing); the index is rewritten at the end with what the window then
// holds. One of the results above.
int audio_cache_run(const audio_cache_job& job, source_job_flags& flags, source_job_report& report);

// The FLV sound format of a media kind (the MP3 kinds: 2).
int sound_format_of_kind(int media_kind);
// The key frame at or before frame i, the first frame when there is none.
int decode_start_frame(const std::vector<vidx_entry_rec>& frames, int i);

// The span of a range whose thumbnails are already cached: frames from
// `first` up to `last` are passed over (decoding resumes at `last`, a key
// frame). Both 0 when nothing is cached.
struct cached_span {
  int first = 0, last = 0;
};
cached_span analysis_cached_span(const std::vector<vidx_entry_rec>& frames, int end);
