// The source windows' jobs on an FLV made by ffmpeg (H.263 picture, MP3
// sound) and its index files as the probe writes them: the range analysis
// makes thumbnails of the range that match ffmpeg's pictures and rewrites
// the video index, a second run over a cached range decodes nothing new and
// writes nothing; the audio caching job keeps the range's sound as ffmpeg
// decodes it; damaged sources and unwritable indexes are survived.
#include "views/source_jobs.h"

#include "engine/index_cache.h"
#include "project/codec_binding.h"
#include "project/edit_slots.h"
#include "project/media_probe.h"
#include "project/project_tables.h"

#include "zarvtest/files.h"
#include "zarvtest/tools.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace {

// A report that keeps what the job makes in its own entries, as a window keeps them.
struct recording_report : source_job_report {
  // These are the receiver's entries, separate from the ones in the job. What the job makes
  // arrives here only through the two cached_ calls.
  range_view_data data;
  std::vector<int> frames_made, chunks_made;
  std::vector<std::string> failed;
  // The old array is freed before the copy replaces it, so a frame can be reported twice; on a
  // first report the pointer is null and the delete does nothing. The new thumb_len is what later
  // marks the frame as cached. The frame number must be a valid index into data.video.
  void cached_frame(int frame, std::vector<std::uint8_t> thumb) override {
    frames_made.push_back(frame);
    vidx_entry_rec& e = data.video[std::size_t(frame)];
    delete[] e.thumb;
    e.thumb = new std::uint8_t[thumb.size()];
    std::memcpy(e.thumb, thumb.data(), thumb.size());
    e.thumb_len = int(thumb.size());
  }
  void cached_chunk(int chunk, std::vector<std::uint8_t> payload) override {
    chunks_made.push_back(chunk);
    aidx_entry_rec& e = data.audio[std::size_t(chunk)];
    delete[] e.data;
    e.data = new std::uint8_t[payload.size()];
    std::memcpy(e.data, payload.data(), payload.size());
    e.data_len = int(payload.size());
  }
  // The copy is built in a local table and then swapped with out, so the caller never gets the
  // report's own table. False tells it that there are no entries.
  bool copy_frames(std::vector<vidx_entry_rec>& out) override {
    range_view_data copy;
    copy.copy_video(data);
    out.swap(copy.video);
    return !out.empty();
  }
  bool copy_chunks(std::vector<aidx_entry_rec>& out) override {
    range_view_data copy;
    copy.copy_audio(data);
    out.swap(copy.audio);
    return !out.empty();
  }
  void rewrite_failed(const std::string& path) override { failed.push_back(path); }
};

// Peak signal-to-noise ratio in decibels over all bytes of both pictures, which must have the same
// size. If every byte is off by 4, the mean square is 16 and the result about 36.1; off by 5 it is
// about 34.2, below the tests' limit of 35. Equal pictures would divide by zero, so they give 99.
double psnr(const Crgbimage& a, const Crgbimage& b) {
  double sum = 0;
  for (std::size_t i = 0; i < a.data.size(); ++i) sum += std::pow(double(a.data[i]) - double(b.data[i]), 2);
  const double mse = sum / double(a.data.size());
  return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

// Nanoseconds let two writes within the same second be told apart. A file that cannot be examined
// gives -1.
long long modified_ns(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return -1;
  return st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
}

// One clip serves all the tests, but each test probes it anew, so it starts from fresh index files
// with nothing cached. SetUp fills the report's entries from those files, analysis() and caching()
// build jobs from the report's present state, and the jobs' results go back into the report. A
// second job built after a first run therefore knows what that run cached.
class SourceJobs : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    // The probe's index files go to this run's own folder, never beside the program.
    index_dat_folder_set(zarvtest::temp_path("dat").c_str());
    if (!zarvtest::have_tool("ffmpeg")) return;
    // Four seconds at 25 frames a second give the 100 video entries that SetUp expects, with a key
    // frame every ten. At 22050 Hz an MP3 frame holds 576 samples, so the sound has about 153
    // chunks.
    flv = zarvtest::ffmpeg_make(
        "jobs.flv",
        "-f lavfi -i testsrc=size=160x120:rate=25 -f lavfi -i sine=frequency=440:sample_rate=22050 -t 4 "
        "-c:v flv -g 10 -q:v 3 -c:a libmp3lame -ar 22050 -ac 1 -b:a 32k -f flv");
  }
  void SetUp() override {
    ZARVTEST_REQUIRE_FFMPEG();
    ASSERT_FALSE(flv.empty());
    ASSERT_GE(codec_load_zirezo(), 0);
    ASSERT_EQ(media_analyse_file(flv.c_str(), &file), 0);
    vidx_file v;
    ASSERT_EQ(vidx_read(file.video_index_path, false, v), INDEX_READ_OK);
    // Copying an entry copies its pointer too. The copy's thumb is cleared because cached_frame
    // deletes whatever it finds there, and that array must not belong to v as well.
    for (vidx_entry_rec& e : v.entries) {
      report.data.video.push_back(e);
      report.data.video.back().thumb = nullptr;
      report.data.video.back().thumb_len = 0;
    }
    aidx_file a;
    ASSERT_EQ(aidx_read(file.audio_index_path, a), INDEX_READ_OK);
    // The same holds for the sound's payload and for both level arrays; their counts go to zero
    // with them.
    for (aidx_entry_rec& e : a.entries) {
      report.data.audio.push_back(e);
      report.data.audio.back().data = nullptr;
      report.data.audio.back().data_len = 0;
      report.data.audio.back().levels_left = report.data.audio.back().levels_right = nullptr;
      report.data.audio.back().level_count = 0;
    }
    ASSERT_EQ(report.data.video.size(), 100u);
    ASSERT_GT(report.data.audio.size(), 100u);
    // The jobs run only while this flag is set; the caching job makes nothing when it is 0.
    g_playing = 1;
  }
  void TearDown() override {
    g_playing = 0;
    index_file_remove(file.video_index_path);
    index_file_remove(file.audio_index_path);
    codec_free_zirezo();
  }

  // Builds a job for the frames from start up to, but not including, end. The thumb pointers are
  // cleared so that the job does not share the report's arrays, but thumb_len is kept: the job can
  // still see which frames are cached. The picture bytes themselves can be had through
  // copy_frames.
  video_analysis_job analysis(int start, int end) const {
    video_analysis_job job;
    job.source_path = flv;
    job.index_path = file.video_index_path;
    job.codec = mediakind_flv_video_codec(file.media_kind);
    job.header = {file.width, file.height, file.frame_rate, 0};
    job.frames = report.data.video;
    for (vidx_entry_rec& e : job.frames) e.thumb = nullptr;
    job.start = start;
    job.end = end;
    return job;
  }
  // The sound's counterpart of analysis(): data is cleared and data_len kept, and the end chunk is
  // excluded. The sound format comes from the media kind and goes into both the job and the index
  // header.
  audio_cache_job caching(int start, int end) const {
    audio_cache_job job;
    job.source_path = flv;
    job.index_path = file.audio_index_path;
    job.sound_format = sound_format_of_kind(file.media_kind);
    job.header = {job.sound_format, int(file.sample_rate), file.channels, file.audio_bits, 0};
    job.chunks = report.data.audio;
    for (aidx_entry_rec& e : job.chunks) e.data = nullptr;
    job.start = start;
    job.end = end;
    return job;
  }

  static std::string flv;
  infile_rec file{};
  recording_report report;
  source_job_flags flags;
};
std::string SourceJobs::flv;

// The range starts at frame 15, between the key frames 10 and 20, so frames before it may have to
// be decoded but must not be reported. Pictures must lie more than 250 ms apart, which at 40 ms a
// frame means at least 7 frames. Starting at 15, that gives 15, 22 and so on to 71: nine pictures,
// within the bound of eight.
TEST_F(SourceJobs, TheAnalysisThumbnailsTheRangeAsFfmpegDecodesIt) {
  ASSERT_EQ(video_analysis_run(analysis(15, 75), flags, report), SOURCE_JOB_DONE);
  ASSERT_FALSE(report.frames_made.empty());
  const auto& frames = report.data.video;
  int last_ms = -1000;
  for (int k : report.frames_made) {
    EXPECT_GE(k, 15);
    EXPECT_LT(k, 75);
    EXPECT_GT(frames[std::size_t(k)].time_ms, last_ms + 250) << "frame " << k;
    last_ms = frames[std::size_t(k)].time_ms;
  }
  // Every 250 ms of the 2.4 s range: about ten pictures.
  EXPECT_GE(report.frames_made.size(), 8u);

  // Each thumbnail is ffmpeg's picture of its frame, scaled the same way.
  const std::string raw = zarvtest::temp_path("jobs.bgr");
  // Passthrough writes each decoded frame once, neither repeated nor dropped, so the raw file can
  // be indexed by frame number. A frame takes 57600 bytes, and frame 15 starts at byte 864000.
  ASSERT_TRUE(zarvtest::run_ffmpeg("-i " + flv + " -fps_mode passthrough -f rawvideo -pix_fmt bgr24 " + raw));
  const zarvtest::bytes reference = zarvtest::read_file(raw);
  const std::size_t frame_size = 160 * 120 * 3;
  for (int k : report.frames_made) {
    Crgbimage theirs(160, 120);
    for (int y = 0; y < 120; ++y)
      std::memcpy(theirs.row(y), reference.data() + std::size_t(k) * frame_size + std::size_t(y) * 480, 480);
    img_resize(theirs, THUMB_WIDTH, THUMB_HEIGHT);
    // The picture starts white, so a load that left it unfilled would compare badly with the
    // coloured test picture.
    Crgbimage ours(THUMB_WIDTH, THUMB_HEIGHT, 0xFFFFFF);
    ASSERT_TRUE(thumb_load(frames[std::size_t(k)], ours));
    EXPECT_GT(psnr(ours, theirs), 35.0) << "frame " << k;
  }

  // The rewritten index holds them.
  vidx_file back;
  ASSERT_EQ(vidx_read(file.video_index_path, false, back), INDEX_READ_OK);
  ASSERT_EQ(back.entries.size(), 100u);
  // Checked in both directions: each reported frame has a thumbnail in the file, and no other
  // frame has one.
  for (int k = 0; k < 100; ++k) {
    const bool made = std::find(report.frames_made.begin(), report.frames_made.end(), k) != report.frames_made.end();
    EXPECT_EQ(back.entries[std::size_t(k)].thumb_len > 0, made) << "frame " << k;
  }
  EXPECT_EQ(back.header.width, 160);
}

// H.264 as encoders write it, with B-pictures that the decoder gives some
// frames late: each thumbnail is still ffmpeg's picture of its own frame,
// up to the last frames of the range.
TEST(SourceJobsH264, TheAnalysisThumbnailsEachFrameInItsPlace) {
  ZARVTEST_REQUIRE_FFMPEG();
  ASSERT_GE(codec_load_zirezo(), 0);
  ASSERT_EQ(codec_load_zarvx264decode(), 0);  // bound for the whole run, as the editor binds it
  // Baseline does not allow B-pictures. The rows with 0 show the plain case, those with 2 and 3
  // the one where decoding order and display order differ.
  const struct {
    const char* profile;
    int b_frames;
  } rows[] = {{"baseline", 0}, {"main", 0}, {"main", 2}, {"high", 0}, {"high", 2}, {"high", 3}};
  for (const auto& row : rows) {
    const std::string what = std::string(row.profile) + " with " + std::to_string(row.b_frames) + " B-pictures";
    const std::string path = zarvtest::ffmpeg_make(
        "jobs_h264.flv",
        "-f lavfi -i testsrc=size=160x120:rate=25 -t 2 -c:v libx264 -pix_fmt yuv420p -g 10 -profile:v " +
            std::string(row.profile) + " -bf " + std::to_string(row.b_frames) + " -an -f flv");
    ASSERT_FALSE(path.empty()) << what;
    infile_rec file{};
    ASSERT_EQ(media_analyse_file(path.c_str(), &file), 0) << what;
    vidx_file v;
    ASSERT_EQ(vidx_read(file.video_index_path, true, v), INDEX_READ_OK);
    const zarvtest::bytes bytes = zarvtest::read_file(path);
    recording_report report;
    video_analysis_job job;
    job.source_path = path;
    job.index_path = file.video_index_path;
    job.codec = mediakind_flv_video_codec(file.media_kind);
    job.header = {file.width, file.height, file.frame_rate, 0};
    // H.264 in FLV keeps its parameter sets in a configuration record apart from the pictures, and
    // the decoder needs them before the first picture.
    job.avc_config = v.avc_config;
    // The place of each entry among the pictures (-1: the configuration or
    // the end of the sequence).
    std::vector<int> place;
    int pictures = 0;
    for (vidx_entry_rec& e : v.entries) {
      report.data.video.push_back(e);
      report.data.video.back().thumb = nullptr;
      report.data.video.back().thumb_len = 0;
      // The byte at an entry's offset is the AVC packet type, where 1 means picture data. Entries
      // that are not pictures shift the numbering: with a configuration first, entry 1 is picture
      // 0.
      place.push_back(bytes[std::size_t(e.offset)] == 1 ? pictures++ : -1);
    }
    ASSERT_EQ(pictures, 50) << what;
    job.frames = report.data.video;
    job.start = 0;
    job.end = int(job.frames.size());
    source_job_flags flags;
    // This test does not use the fixture, so it sets the running flag itself for each row.
    g_playing = 1;
    EXPECT_EQ(video_analysis_run(job, flags, report), SOURCE_JOB_DONE) << what;
    g_playing = 0;
    // Every 250 ms of 2 s, the last ones among them.
    EXPECT_GE(report.frames_made.size(), 7u) << what;
    // With pictures 7 frames apart, the last one due among 50 falls in the final seven, 43 to 49.
    // It is missing if the pictures a decoder still holds at the end of the range are not fetched.
    EXPECT_TRUE(std::any_of(report.frames_made.begin(), report.frames_made.end(), [&](int k) {
      return place[std::size_t(k)] >= 43;
    })) << what;
    const std::string raw = zarvtest::temp_path("jobs_h264.bgr");
    ASSERT_TRUE(zarvtest::run_ffmpeg("-i " + path + " -fps_mode passthrough -f rawvideo -pix_fmt bgr24 " + raw));
    const zarvtest::bytes reference = zarvtest::read_file(raw);
    const std::size_t frame_size = 160 * 120 * 3;
    ASSERT_EQ(reference.size(), 50 * frame_size) << what;
    // ffmpeg writes pictures in display order, while place counts them in file order. The n-th
    // picture entry must therefore hold the n-th displayed picture, even if the data stored at
    // that entry decodes to another one.
    for (int k : report.frames_made) {
      // A thumbnail on an entry without a picture fails here, before -1 could be turned into a
      // huge offset.
      ASSERT_GE(place[std::size_t(k)], 0) << what << " entry " << k;
      Crgbimage theirs(160, 120);
      for (int y = 0; y < 120; ++y)
        std::memcpy(theirs.row(y),
                    reference.data() + std::size_t(place[std::size_t(k)]) * frame_size + std::size_t(y) * 480, 480);
      img_resize(theirs, THUMB_WIDTH, THUMB_HEIGHT);
      Crgbimage ours(THUMB_WIDTH, THUMB_HEIGHT, 0xFFFFFF);
      ASSERT_TRUE(thumb_load(report.data.video[std::size_t(k)], ours));
      EXPECT_GT(psnr(ours, theirs), 35.0) << what << " frame " << place[std::size_t(k)];
    }
    index_file_remove(file.video_index_path);
    index_file_remove(file.audio_index_path);
  }
  codec_free_zirezo();
}

TEST_F(SourceJobs, ACachedRangeIsNotAnalysedAgain) {
  ASSERT_EQ(video_analysis_run(analysis(0, 100), flags, report), SOURCE_JOB_DONE);
  const auto made = report.frames_made.size();
  ASSERT_GT(made, 10u);
  const long long written = modified_ns(file.video_index_path);
  report.frames_made.clear();
  // This job is built from the report after the first run, so its entries carry the new thumb_len
  // values. The unchanged file time shows that the index was not written again, even with equal
  // content.
  ASSERT_EQ(video_analysis_run(analysis(0, 100), flags, report), SOURCE_JOB_DONE);
  EXPECT_TRUE(report.frames_made.empty());
  EXPECT_EQ(modified_ns(file.video_index_path), written);
}

TEST_F(SourceJobs, ATruncatedSourceEndsTheAnalysisWhereItsDataEnds) {
  const zarvtest::bytes all = zarvtest::read_file(flv);
  const std::string cut =
      zarvtest::write_temp_file("cut.flv", zarvtest::bytes(all.begin(), all.begin() + all.size() / 2));
  // The job still lists all 100 frames, so the later entries point past the end of the shortened
  // file.
  video_analysis_job job = analysis(0, 100);
  job.source_path = cut;
  // An entry that points past any file, and one of negative length, in the middle.
  job.frames[30].offset = 0x7FFFFFF0;
  job.frames[31].length = -5;
  ASSERT_EQ(video_analysis_run(job, flags, report), SOURCE_JOB_DONE);
  for (int k : report.frames_made) EXPECT_LT(k, 30);
  EXPECT_FALSE(report.frames_made.empty());
}

TEST_F(SourceJobs, AnIndexThatCannotBeReplacedIsReportedAndKept) {
  const zarvtest::bytes old = zarvtest::read_file(file.video_index_path);
  video_analysis_job job = analysis(0, 40);
  // The folder in this path does not exist, so no index can be written there. The job has to
  // report the failure once.
  job.index_path = std::string(file.video_index_path) + ".missing/index.dat";
  EXPECT_EQ(video_analysis_run(job, flags, report), SOURCE_JOB_REWRITE_FAILED);
  EXPECT_EQ(report.failed.size(), 1u);
  EXPECT_EQ(zarvtest::read_file(file.video_index_path), old);
}

TEST_F(SourceJobs, TheCachingJobKeepsTheSoundAsFfmpegDecodesIt) {
  const int n = int(report.data.audio.size());
  ASSERT_EQ(audio_cache_run(caching(0, n), flags, report), SOURCE_JOB_DONE);
  EXPECT_GE(int(report.chunks_made.size()), n - 2);
  // The buffer is far larger than one chunk needs: 576 mono samples take 1152 bytes.
  std::vector<std::uint8_t> pcm(184320);
  long long samples = 0, sum = 0;
  for (const aidx_entry_rec& e : report.data.audio) {
    const int bytes = pcm_cache_load(e, pcm.data(), int(pcm.size()));
    const auto* s = reinterpret_cast<const std::int16_t*>(pcm.data());
    // Mean absolute levels are compared, not single samples, because a decoder's delay can shift
    // the sound against ffmpeg's. Widening to int first keeps the absolute value of -32768 in
    // range.
    for (int i = 0; i < bytes / 2; ++i) sum += std::abs(int(s[i]));
    samples += bytes / 2;
  }
  const std::string raw = zarvtest::temp_path("jobs.s16");
  ASSERT_TRUE(zarvtest::run_ffmpeg("-i " + flv + " -vn -f s16le -ac 1 -ar 22050 " + raw));
  const zarvtest::bytes theirs = zarvtest::read_file(raw);
  const auto* t = reinterpret_cast<const std::int16_t*>(theirs.data());
  long long their_sum = 0;
  for (std::size_t i = 0; i < theirs.size() / 2; ++i) their_sum += std::abs(int(t[i]));
  // The same length of sound (within a frame or two of decoder delay) at the same mean level.
  EXPECT_NEAR(double(samples) / 22050, double(theirs.size() / 2) / 22050, 0.12);
  EXPECT_NEAR(double(sum) / double(samples), double(their_sum) / double(theirs.size() / 2),
              0.05 * double(their_sum) / double(theirs.size() / 2));

  aidx_file back;
  ASSERT_EQ(aidx_read(file.audio_index_path, back), INDEX_READ_OK);
  // 2 is MP3 in FLV's numbering of sound formats.
  EXPECT_EQ(back.header.sound_format, 2);
  ASSERT_EQ(int(back.entries.size()), n);
  for (int c : report.chunks_made) EXPECT_GT(back.entries[std::size_t(c)].data_len, 1) << "chunk " << c;
}

TEST_F(SourceJobs, EachChunkOfARangeKeepsItsOwnFrame) {
  // From the range's first chunk on, each holds the 576 samples of its own frame.
  ASSERT_EQ(audio_cache_run(caching(30, 60), flags, report), SOURCE_JOB_DONE);
  EXPECT_EQ(report.chunks_made.front(), 30);
  EXPECT_EQ(report.chunks_made.size(), 30u);
  std::vector<std::uint8_t> pcm(184320);
  for (int c = 30; c < 60; ++c)
    EXPECT_EQ(pcm_cache_load(report.data.audio[std::size_t(c)], pcm.data(), int(pcm.size())), 576 * 2) << "chunk " << c;
  EXPECT_EQ(report.data.audio[29].data_len, 0);
  EXPECT_EQ(report.data.audio[60].data_len, 0);
}

// A cleared flag ends the job before its first chunk, and that counts as done, not as a failure.
// An empty range has its own result, even with the flag set.
TEST_F(SourceJobs, TheCachingJobStopsWithTheRunningFlag) {
  g_playing = 0;
  const int n = int(report.data.audio.size());
  ASSERT_EQ(audio_cache_run(caching(0, n), flags, report), SOURCE_JOB_DONE);
  EXPECT_TRUE(report.chunks_made.empty());
  g_playing = 1;
  EXPECT_EQ(audio_cache_run(caching(50, 50), flags, report), SOURCE_JOB_NOTHING_TO_DO);
}

TEST(SourceJobRules, CachedSpanAndSoundFormat) {
  std::vector<vidx_entry_rec> f(60, vidx_entry_rec{});
  for (int k = 0; k < 60; ++k) f[std::size_t(k)].frame_type = k % 10 == 0 ? 1 : 2;
  // With nothing cached, both ends of the span are 0.
  EXPECT_EQ(analysis_cached_span(f, 60).first, 0);
  EXPECT_EQ(analysis_cached_span(f, 60).last, 0);
  // Only thumb_len is set: the span is found without any picture bytes.
  for (int k : {13, 27, 38}) f[std::size_t(k)].thumb_len = 500;
  // The first cached frame is taken as it is, 13, but the last one, 38, goes back to its key frame
  // 30.
  const cached_span s = analysis_cached_span(f, 60);
  EXPECT_EQ(s.first, 13);
  EXPECT_EQ(s.last, 30);                           // decoding resumes at the key frame before the last cached frame
  EXPECT_EQ(analysis_cached_span(f, 20).last, 0);  // only one cached frame before the end
  // The second argument is the sound format, which comes back unchanged; the first, the video
  // codec, plays no part.
  EXPECT_EQ(sound_format_of_kind(mediakind_flv(2, 2)), 2);
  EXPECT_EQ(sound_format_of_kind(mediakind_flv(7, 10)), 10);
  EXPECT_EQ(sound_format_of_kind(MEDIAKIND_MP3), 2);
  // Decoding can only begin at a key frame, so 25 goes back to 20, while 0 is a key frame itself.
  EXPECT_EQ(decode_start_frame(f, 25), 20);
  EXPECT_EQ(decode_start_frame(f, 0), 0);
}

}  // namespace
