/*
 * Decodes a range of a clip's entries on a worker thread and has the missing cached data,
 * thumbnails or PCM, stored in the index. Both jobs clamp their range, open the source, begin
 * decoding early enough for the decoder to have its state, and hand results to the report. They
 * then ask the report for the entries as they stand and replace the index file with them. The
 * flags are polled between entries, so a stop or a pause takes effect at the next one.
 */
#include "views/source_jobs.h"
#include "views/sound_packets.h"
#include "views/source_file.h"

#include "engine/index_cache.h"
#include "engine/source_frames.h"
#include "project/codec_binding.h"
#include "project/edit_slots.h"
#include "project/project_tables.h"
#include "project/unit_list_ops.h"

#include "platform/kernel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

int sound_format_of_kind(int media_kind) {
  if (media_kind <= 1000) return 2;
  const int rest = (media_kind - MEDIAKIND_FLV) % 256;  // the remainder takes the dividend's sign
  // The format is stored one higher than its FLV number: a remainder of 11 gives 10, AAC.
  return rest - 1;
}

int decode_start_frame(const std::vector<vidx_entry_rec>& frames, int i) {
  return std::max(0, key_frame_at_or_before(frames, std::min(i, int(frames.size()) - 1)));
}

cached_span analysis_cached_span(const std::vector<vidx_entry_rec>& frames, int end) {
  const int n = int(frames.size());
  end = std::min(end, n);
  // Frames of type 1 do not count here even when they hold a thumbnail, nor do blocks of 10 bytes
  // or less.
  auto cached = [&](int k) { return frames[std::size_t(k)].frame_type != 1 && frames[std::size_t(k)].thumb_len > 10; };
  cached_span span;
  for (int k = 0; k < n; ++k)
    if (cached(k)) {
      span.first = k;
      break;
    }
  for (int k = end - 1; k >= 0; --k)
    if (cached(k)) {
      span.last = k;
      break;
    }
  // Decoding resumes at the key frame before the last cached frame, so the
  // frames after it decode from a whole picture.
  if (span.last > 1) span.last = std::max(span.first, key_frame_at_or_before(frames, span.last));
  // With cached frames 12 to 95 and a key frame at 90, the span is 12 to 90, and 90 itself is
  // decoded again. A span that shrinks to one frame has nothing to pass over and becomes 0 to 0,
  // which the job's test k >= first && k < last never meets.
  if (span.last <= span.first) span = {};
  return span;
}

namespace {

// Waits while the job is paused; whether it should go on.
bool keep_going(source_job_flags& flags) {
  while (flags.paused != 0 && flags.stop == 0) Sleep(10);
  // A stop request also ends the wait, so a paused job can still be joined.
  return flags.stop == 0;
}

// The library bindings a video job decodes with, released at its end.
struct video_bindings {
  // Set once both libraries are loaded. If the second fails, the constructor has already released
  // the first, and the destructor must not do so again.
  bool ok = false;
  video_bindings() {
    if (codec_load_sh263dec() < 0) return;
    if (codec_load_zarvvpdecode() < 0) {
      codec_free_sh263dec();
      return;
    }
    ok = true;
  }
  ~video_bindings() {
    if (!ok) return;
    codec_free_zarvvpdecode();
    codec_free_sh263dec();
  }
};

}  // namespace

int video_analysis_run(const video_analysis_job& job, source_job_flags& flags, source_job_report& report) {
  // Declared before the decoder and so destroyed after it: the libraries stay loaded as long as
  // the decoder exists.
  video_bindings bindings;
  if (!bindings.ok) return SOURCE_JOB_NO_DECODER;
  source_file source(job.source_path);
  if (!source) return SOURCE_JOB_NO_SOURCE;
  source_frame_decoder decoder;
  const std::vector<std::uint8_t>& config = job.avc_config;
  if (!decoder.open(job.codec, job.header.width, job.header.height, config.data(), int(config.size())))
    return SOURCE_JOB_NO_DECODER;

  const int n = int(job.frames.size());
  const int start = std::clamp(job.start, 0, n);
  const int end = std::clamp(job.end, 0, n);
  const cached_span skip = analysis_cached_span(job.frames, end);
  std::vector<char> cached(std::size_t(n), 0);
  // The entries come without their thumbnail blocks, so the kept length tells which frames have
  // one. The job marks its own new thumbnails here too.
  for (int k = 0; k < n; ++k) cached[std::size_t(k)] = job.frames[std::size_t(k)].thumb_len > 0;

  bool made = false;
  int shown_second = -1;
  int last_thumb_ms = 0;
  // The decoder holds frame k's picture: a thumbnail every 250 ms of the
  // range for the frames that have none.
  const auto take_picture = [&](int k) {
    const vidx_entry_rec& e = job.frames[std::size_t(k)];
    if (cached[std::size_t(k)]) {
      last_thumb_ms = e.time_ms;
      return;
    }
    // Frames before the start are decoded just as references. After a thumbnail at 1000 ms, a
    // frame at 1250 ms is still too close and one at 1251 ms gets the next.
    if (k < start || e.time_ms <= last_thumb_ms + 250) return;
    vidx_entry_rec made_entry{};
    if (!thumb_store(made_entry, decoder.picture())) return;
    report.cached_frame(k, std::vector<std::uint8_t>(made_entry.thumb, made_entry.thumb + made_entry.thumb_len));
    thumb_clear(made_entry);
    cached[std::size_t(k)] = 1;
    last_thumb_ms = e.time_ms;
    made = true;
  };
  std::vector<std::uint8_t> data;
  for (int k = decode_start_frame(job.frames, start); k < end && keep_going(flags); ++k) {
    const vidx_entry_rec& e = job.frames[std::size_t(k)];
    if (k >= skip.first && k < skip.last) {
      // Passed over, its thumbnail still counts for the spacing of the next ones.
      if (cached[std::size_t(k)]) last_thumb_ms = e.time_ms;
      continue;
    }
    if (e.time_ms / 1000 != shown_second) {
      shown_second = e.time_ms / 1000;
      report.status(text_printf("正在分析[%d/%d]秒", shown_second, job.total_seconds));
    }
    if (k >= start) report.position(k);
    // A failed read ends the decoding but not the job: thumbnails made so far are still written
    // below.
    if (!source.read(e.offset, e.length, data)) break;
    // The picture that comes out need not be frame k's, as the decoder may hold pictures back, so
    // its entry is asked for.
    if (decoder.decode(data.data(), int(data.size()), k)) take_picture(decoder.picture_entry());
  }
  // Pictures held back for reordering belong to the last frames given.
  while (keep_going(flags) && decoder.drain()) take_picture(decoder.picture_entry());
  decoder.close();
  report.status("视频分析结束");
  report.position(0);
  if (!made) return SOURCE_JOB_DONE;

  std::vector<vidx_entry_rec> frames;
  // The window's present entries are written, not the job's copies, which lack the cached blocks.
  if (!report.copy_frames(frames)) return SOURCE_JOB_DONE;
  const bool avc = job.codec == FLVCODEC_H264;
  const int result = vidx_replace(job.index_path.c_str(), job.header, frames.data(), int(frames.size()),
                                  avc ? config.data() : nullptr, avc ? int(config.size()) : 0);
  release_copies(frames);
  if (result != INDEX_REPLACE_OK) {
    report.rewrite_failed(job.index_path);
    return SOURCE_JOB_REWRITE_FAILED;
  }
  return SOURCE_JOB_DONE;
}

// ---- the audio caching job -----------------------------------------------------------------

namespace {

// Chunks decoded before the range, for the frames' bit reservoir.
constexpr int MP3_PRIMING_CHUNKS = 8;

}  // namespace

int audio_cache_run(const audio_cache_job& job, source_job_flags& flags, source_job_report& report) {
  const int n = int(job.chunks.size());
  const int start = std::clamp(job.start, 0, n);
  const int end = std::clamp(job.end, 0, n);
  if (start >= end) return SOURCE_JOB_NOTHING_TO_DO;
  source_file source(job.source_path);
  if (!source) return SOURCE_JOB_NO_SOURCE;

  report.progress_show(job.source_path, end - start);
  {
    // The inner block closes the decoder and frees the PCM buffer before the index is rewritten.
    sound_packet_decoder decoder(job.sound_format, job.header.channels, job.aac_config);
    const bool mp3 = job.sound_format == 2;
    std::vector<std::uint8_t> data, next;
    std::vector<std::uint8_t> pcm(PCM_BLOCK_CAPACITY);
    // Every chunk of the range is decoded, cached or not, from a few chunks
    // before it: the MPEG audio decoder carries state from frame to frame.
    for (int i = mp3 ? std::max(0, start - MP3_PRIMING_CHUNKS) : start; i < end && g_playing != 0 && keep_going(flags);
         ++i) {
      const aidx_entry_rec& e = job.chunks[std::size_t(i)];
      if (!source.read(e.offset, e.length, data)) break;
      next.clear();
      if (mp3 && i + 1 < n) {
        const aidx_entry_rec& f = job.chunks[std::size_t(i + 1)];
        // A failed look-ahead is no error: the chunk is decoded without it.
        if (!source.read(f.offset, std::min(f.length, MP3_LOOKAHEAD), next)) next.clear();
      }
      const int bytes = decoder.decode(data, next, pcm.data());
      // Priming chunks end here: with a start of 100, MP3 chunks 92 to 99 are decoded and their
      // PCM dropped.
      if (i < start) continue;
      if (bytes > 0 && e.data_len < 10) {
        aidx_entry_rec made{};
        if (pcm_cache_store(made, pcm.data(), bytes))
          report.cached_chunk(i, std::vector<std::uint8_t>(made.data, made.data + made.data_len));
        pcm_cache_clear(made);
      }
      report.progress_step(text_printf("正在生成音频文件数据 [%d/%d]", i - start, end - start), i - start);
      report.position(i);
    }
  }

  std::vector<aidx_entry_rec> chunks;
  int result = SOURCE_JOB_DONE;
  // Unlike the video job, this one rewrites the index even when it was stopped early or cached
  // nothing new.
  if (report.copy_chunks(chunks)) {
    const bool aac = job.header.sound_format == 10;
    if (aidx_replace(job.index_path.c_str(), job.header, chunks.data(), int(chunks.size()),
                     aac ? job.aac_config.data() : nullptr, aac ? int(job.aac_config.size()) : 0) != INDEX_REPLACE_OK) {
      report.rewrite_failed(job.index_path);
      // Kept in a variable instead of returned, so that the copies are released and the progress
      // window is hidden on failure too.
      result = SOURCE_JOB_REWRITE_FAILED;
    }
    release_copies(chunks);
  }
  report.progress_hide();
  return result;
}
