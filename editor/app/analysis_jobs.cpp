/*
 * Decodes a media file once to complete its index files. The MP3 job reads the source in blocks
 * and lets mp3_indexer build a new sound index, one entry for each piece of PCM the decoder
 * returns. The FLV job loads the existing video and sound indexes, adds missing thumbnails, PCM
 * ranges and levels to their entries in memory, and then replaces both files. The stop flag is
 * polled between blocks or entries and once more before saving, so a run stopped while reading
 * leaves the index files as they were.
 */
#include "app/analysis_jobs.h"

#include "engine/index_cache.h"
#include "engine/source_frames.h"
#include "project/codec_binding.h"
#include "project/edit_slots.h"
#include "project/project_tables.h"
#include "views/sound_packets.h"
#include "views/source_file.h"
#include "views/source_jobs.h"  // release_copies

#include "layer3/mpa_kit.h"
#include "platform/kernel.h"

#include <algorithm>
#include <cstdio>

// The limits belong to the upper class: 11025 gives 176, 16000 gives 384, and 32000 or 44100 gives
// 768.
int mp3_block_size(int sample_rate) {
  if (sample_rate < 16000) return 176;
  if (sample_rate < 32000) return 384;
  return 768;
}

// ---- MP3 files -------------------------------------------------------------------------------

mp3_indexer::mp3_indexer(const analysis_job& job)
    : frame_count_(job.frame_count),
      sample_rate_(job.sample_rate),
      channels_(job.channels),
      pcm_(std::size_t(PCM_BLOCK_CAPACITY)),
      prev_end_(job.data_offset) {
  mpa_open(&decoder_, 0, 0, 0, 1);
  // The expected count comes from the file's own header: it bounds the
  // entries, it does not size anything in advance.
  entries_.reserve(std::size_t(std::clamp(frame_count_, 0, 1 << 16)));
}

mp3_indexer::~mp3_indexer() {
  mpa_close(decoder_);
  release_copies(entries_);
}

// `file_pos` is the position just after the block, not its start. With 768 bytes ending at 2048
// the block starts at 1280; if all are fed and the decoder still holds 100, the frame ended at
// 1280 + 768 - 100 = 1948.
void mp3_indexer::index_block(const std::uint8_t* block, int n, long long file_pos) {
  if (decoder_ == nullptr) return;
  const long long block_start = file_pos - n;
  int fed = 0;
  // Every frame the block completes is taken, also when the decoder holds
  // several: a frame left behind would be lost at the end of the file.
  for (;;) {
    int used = 0, got = 0;
    // The decoder may take only part of the input; the rest is offered again on the next round.
    if (fed < n) mpa_feed(decoder_, block + fed, n - fed, &used);
    fed += std::max(used, 0);
    mpa_decode(decoder_, pcm_.data(), int(pcm_.size()), &got);
    if (got > 0) {
      int held = 0;
      mpa_input_held(decoder_, &held);
      // PCM output always leads to another round, even with all input fed. The loop ends only when
      // a round yields nothing and either no input was taken or none is left.
      add_entry(pcm_.data(), got, block_start + fed - held);
    } else if (used <= 0 || fed >= n) {
      break;
    }
  }
}

// Entries lie end to end in the file: each starts where the previous one ended, the first at the
// job's data offset. Bytes the decoder skips between two frames therefore fall into the later
// entry.
void mp3_indexer::add_entry(const std::uint8_t* pcm, int bytes, long long frame_end) {
  // Frames beyond the expected count are dropped, which also keeps the progress bars within their
  // ranges.
  if (int(entries_.size()) >= frame_count_) return;
  const int bytes_per_second = sample_rate_ * channels_ * 2;
  aidx_entry_rec e{};
  e.offset = std::int32_t(prev_end_);
  e.length = std::int32_t(frame_end - prev_end_);
  prev_end_ = frame_end;
  // The start time comes from the running PCM total, so rounding does not add up. At 44100 Hz
  // stereo a second is 176400 bytes; after a first piece of 4608 bytes the next entry starts at 26
  // ms. An unknown rate or channel count gives 0.
  e.time_ms = bytes_per_second > 0 ? std::int32_t(double(pcm_total_) / bytes_per_second * 1000) : 0;
  e.pcm_start = std::int32_t(pcm_total_);
  pcm_total_ += bytes;
  e.pcm_end = std::int32_t(pcm_total_);
  pcm_cache_store(e, pcm, bytes);
  // Levels need at least one 16-bit sample for each channel.
  if (bytes_per_second > 0 && bytes >= channels_ * 2) entry_set_levels(e, pcm_measure_levels(pcm, bytes, channels_));
  entries_.push_back(e);
}

namespace {

bool stopped(const std::atomic<std::uint8_t>& stop) { return stop.load() != 0; }

// Hides the window only after the message has been dealt with, then passes the result through so
// that callers can return it directly.
int refuse(analysis_report& report, int result, const std::string& message) {
  report.refused(message);
  report.hide();
  return result;
}

}  // namespace

int mp3_analysis_run(const analysis_job& job, const std::atomic<std::uint8_t>& stop, analysis_report& report) {
  // Also keeps the progress division below from dividing by zero.
  if (job.frame_count < 1) return ANALYSIS_DONE;
  std::FILE* f = std::fopen(job.source_path.c_str(), "rb");
  if (f == nullptr)
    return refuse(report, ANALYSIS_NO_SOURCE, text_printf("无法打开文件%s，不能分析", job.source_path.c_str()));
  const int block_size = mp3_block_size(job.sample_rate);
  mp3_indexer indexer(job);
  report.show(text_printf("开始分析并读取音频文件%s", job.source_path.c_str()));
  report.phase_range(job.frame_count);
  long long file_pos = job.data_offset;
  bool positioned = std::fseek(f, job.data_offset, SEEK_SET) == 0;
  std::vector<std::uint8_t> block(static_cast<std::size_t>(block_size));
  while (positioned && !stopped(stop)) {
    const int n = int(std::fread(block.data(), 1, block.size(), f));
    // Advanced before the call because index_block expects the position after the block.
    file_pos += n;
    indexer.index_block(block.data(), n, file_pos);
    const int made = int(indexer.entries().size());
    // There is no video pass, so the overall bar runs from 1000: 50 of 200 frames show as 1250.
    // The product is taken in 64 bits because a large count times 1000 would overflow an int.
    report.bars(made, 1000 + int(std::int64_t(made) * 1000 / job.frame_count));
    report.status(text_printf("开始分析并读取音频文件[%d/%d]", made, job.frame_count));
    // A short read is the last one, and it is tested only after its bytes have been indexed.
    if (n != block_size) break;
  }
  std::fclose(f);
  if (stopped(stop)) return refuse(report, ANALYSIS_STOPPED, "");
  indexer.finish(file_pos);

  std::vector<aidx_entry_rec>& entries = indexer.entries();
  if (entries.empty())
    return refuse(report, ANALYSIS_DAMAGED, text_printf("文件%s中没有可以解码的MP3音频帧", job.source_path.c_str()));
  report.bars(0, 2000);
  report.status("分析mp3完成 正在保存音频记录");
  // The header gets the number of entries really made, which can be lower than the job's frame
  // count.
  const aidx_header_rec header{2, job.sample_rate, job.channels, job.audio_bits, int(entries.size())};
  if (aidx_replace(job.audio_index_path.c_str(), header, entries.data(), int(entries.size()), nullptr, 0) !=
      INDEX_REPLACE_OK)
    return refuse(report, ANALYSIS_SAVE_FAILED,
                  text_printf("音频记录%s保存失败，原记录保留", job.audio_index_path.c_str()));
  report.status("mp3分析完成");
  report.hide();
  return ANALYSIS_DONE;
}

// ---- FLV files -------------------------------------------------------------------------------

namespace {

// The decoder libraries an FLV analysis binds for its length.
struct flv_bindings {
  // Counts the libraries bound so far, in loading order. If the third fails it stays at 2, and the
  // destructor frees just the second and the first.
  int bound = 0;
  flv_bindings() {
    if (codec_load_sh263dec() < 0) return;
    ++bound;
    if (codec_load_zarvvpdecode() < 0) return;
    ++bound;
    if (codec_load_zarvaac_decode() < 0) return;
    ++bound;
  }
  ~flv_bindings() {
    if (bound > 2) codec_free_zarvaac_decode();
    if (bound > 1) codec_free_zarvvpdecode();
    if (bound > 0) codec_free_sh263dec();
  }
  bool ok() const { return bound == 3; }
};

// A thumbnail for every key frame that has none. False when the source
// ends before an entry's data.
bool make_thumbnails(const analysis_job& job, vidx_file& video, const source_file& source,
                     const std::atomic<std::uint8_t>& stop, analysis_report& report) {
  source_frame_decoder decoder;
  const std::vector<std::uint8_t>& config = video.avc_config;
  // The picture buffer is sized from the index header; a size no decoder
  // gives pictures of leaves the frames without thumbnails.
  if (!decoder.open(job.video_codec, video.header.width, video.header.height, config.data(), int(config.size())))
    return true;
  const int n = int(video.entries.size());
  report.phase_range(n);
  std::vector<std::uint8_t> data;
  for (int i = 0; i < n && !stopped(stop); ++i) {
    vidx_entry_rec& e = video.entries[std::size_t(i)];
    // Entries that already have a thumbnail are passed over, so a repeated analysis only fills the
    // gaps.
    if (e.frame_type == 1 && e.thumb_len < 1 && e.thumb == nullptr) {
      if (!source.read(e.offset, e.length, data)) return false;
      // A key frame that does not decode stays without a thumbnail and the pass goes on; only a
      // failed read ends it.
      if (decoder.decode_key(data.data(), int(data.size()))) thumb_store(e, decoder.picture());
    }
    report.bars(i, int(std::int64_t(i) * 1000 / n));
    report.status(text_printf("开始分析并读取视频文件[%d/%d]", i, n));
  }
  return true;
}

// The PCM range and levels of every sound packet without cached PCM.
// False when the source ends before a packet's data.
bool measure_packets(aidx_file& audio, const source_file& source, const std::atomic<std::uint8_t>& stop,
                     analysis_report& report) {
  const aidx_header_rec& h = audio.header;
  const int n = int(audio.entries.size());
  report.phase_range(n);
  sound_packet_decoder decoder(h.sound_format, h.channels, audio.aac_config);
  const bool mp3 = h.sound_format == 2;
  // The level measurement gets one or two channels, whatever the index header claims.
  const int channels = std::clamp(h.channels, 1, 2);
  std::vector<std::uint8_t> data, next, pcm(static_cast<std::size_t>(PCM_BLOCK_CAPACITY));
  long long pcm_total = 0;
  for (int i = 0; i < n && !stopped(stop); ++i) {
    aidx_entry_rec& e = audio.entries[std::size_t(i)];
    if (e.data_len > 0 || e.data != nullptr) continue;
    if (!source.read(e.offset, e.length, data)) return false;
    next.clear();
    if (mp3 && i + 1 < n) {
      const aidx_entry_rec& f = audio.entries[std::size_t(i + 1)];
      // The following packet is only a help to the decoder, so failing to read it drops the
      // lookahead and does not count as a damaged source.
      if (!source.read(f.offset, std::min(f.length, MP3_LOOKAHEAD), next)) next.clear();
    }
    const int bytes = decoder.decode(data, next, pcm.data());
    // A packet without PCM keeps its entry unchanged and takes no room in the running PCM
    // positions.
    if (bytes <= 0) continue;
    e.data_len = 0;
    // Reset first, so that a packet too short to measure does not keep levels from an earlier
    // analysis.
    e.level_count = 0;
    e.pcm_start = std::int32_t(pcm_total);
    pcm_total += bytes;
    e.pcm_end = std::int32_t(pcm_total);
    if (h.channels * h.sample_rate > 0 && bytes >= channels * 2)
      entry_set_levels(e, pcm_measure_levels(pcm.data(), bytes, channels));
    // Second half of the overall bar: packet 50 of 200 gives 250 + 1000 = 1250.
    report.bars(i, int(std::int64_t(i) * 1000 / n) + 1000);
    report.status(text_printf("开始分析并读取音频文件[%d/%d]", i, n));
  }
  return true;
}

std::string damaged_source(const std::string& path) {
  return text_printf("文件%s已损坏或不完整，分析只做到读不到数据处", path.c_str());
}

}  // namespace

int flv_analysis_run(const analysis_job& job, const std::atomic<std::uint8_t>& stop, analysis_report& report) {
  flv_bindings bindings;
  if (!bindings.ok()) return ANALYSIS_DONE;  // the binding has told the user
  const bool avc = job.video_codec == FLVCODEC_H264;

  vidx_file video;
  const int video_read = vidx_read(job.video_index_path.c_str(), avc, video);
  // This case ends the run without a message, while the other read failures are reported. The
  // window has not been shown yet, so nothing needs hiding.
  if (video_read == INDEX_READ_OPEN) return ANALYSIS_NO_INDEX;
  if (video_read != INDEX_READ_OK)
    return refuse(report, ANALYSIS_NO_INDEX,
                  text_printf("视频索引文件%s已损坏，不能分析", job.video_index_path.c_str()));
  aidx_file audio;
  const int audio_read = aidx_read(job.audio_index_path.c_str(), audio);
  if (audio_read == INDEX_READ_OPEN) return ANALYSIS_NO_INDEX;
  if (audio_read != INDEX_READ_OK)
    return refuse(report, ANALYSIS_NO_INDEX,
                  text_printf("音频索引文件%s已损坏，不能分析", job.audio_index_path.c_str()));
  const source_file source(job.source_path);
  if (!source)
    return refuse(report, ANALYSIS_NO_SOURCE, text_printf("无法打开文件%s，不能分析", job.source_path.c_str()));

  report.show(text_printf("开始分析并读取FLV文件%s", job.source_path.c_str()));
  report.status(text_printf("开始分析视频数据文件%s", job.video_index_path.c_str()));
  bool whole = make_thumbnails(job, video, source, stop, report);
  report.status(text_printf("开始分析音频数据文件%s", job.audio_index_path.c_str()));
  // The call stands left of && so that the sound is measured even when the video pass ran out of
  // data; the other way round it would be skipped.
  whole = measure_packets(audio, source, stop, report) && whole;
  // Both passes also return true when stopped, so the flag itself must be tested before anything
  // is saved.
  if (stopped(stop)) return refuse(report, ANALYSIS_STOPPED, "");

  report.bars(0, 2000);
  report.status(text_printf("分析FLV文件%s完成 正在保存记录", job.source_path.c_str()));
  // One failed save does not prevent the other. If both fail, the message names the video index,
  // which is set last.
  std::string failed;
  if (!audio.entries.empty()) {
    report.status("分析FLV完成 正在保存音频记录");
    const bool aac = audio.header.sound_format == 10;
    if (aidx_replace(job.audio_index_path.c_str(), audio.header, audio.entries.data(), int(audio.entries.size()),
                     aac ? audio.aac_config.data() : nullptr,
                     aac ? int(audio.aac_config.size()) : 0) != INDEX_REPLACE_OK)
      failed = job.audio_index_path;
  }
  if (!video.entries.empty()) {
    report.status("分析FLV完成 正在保存视频记录");
    if (vidx_replace(job.video_index_path.c_str(), video.header, video.entries.data(), int(video.entries.size()),
                     avc ? video.avc_config.data() : nullptr,
                     avc ? int(video.avc_config.size()) : 0) != INDEX_REPLACE_OK)
      failed = job.video_index_path;
  }
  if (!failed.empty())
    return refuse(report, ANALYSIS_SAVE_FAILED, text_printf("索引文件%s保存失败，原记录保留", failed.c_str()));
  // Tested after saving: what was completed before the source ran out is kept, and a failed save
  // is reported in preference to the damage.
  if (!whole) return refuse(report, ANALYSIS_DAMAGED, damaged_source(job.source_path));
  report.status("FLV分析完成");
  report.hide();
  return ANALYSIS_DONE;
}
