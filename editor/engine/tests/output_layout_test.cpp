// What the openers and the frame writer put into the files, field by field:
// picture sizes and block sizes, the SWF header and per-frame tags, and the
// MPEG frame-rate conversion.
#include "container_tags.h"
#include "zarvtest/output_harness.h"

#include "engine/output_globals.h"
#include "engine/output_writer.h"
#include "project/project_tables.h"
#include "zarvtest/files.h"
#include "zarvtest/tools.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <utility>

namespace {

// The order of the members matters: folder is initialised from dir, and members are built in the
// order they are declared.
class OutputLayout : public ::testing::Test {
protected:
  const zarvtest::temp_dir dir;
  const std::string folder = dir.path();
};

TEST_F(OutputLayout, FlvSizesRoundUpAndBlocksStayBelowSixteenAcross) {
  struct row {
    int width, height, enc_width, enc_height, block_w, block_h;
  };
  // Sizes go up to a multiple of 8: 321 becomes 328 and 239 becomes 240. A block side is 32 unless
  // that gives 16 or more blocks: 512 / 32 is exactly 16, so the width takes 64, while 240 / 32
  // rounds up to 8 and stays at 32.
  const row rows[] = {{321, 239, 328, 240, 32, 32}, {720, 576, 720, 576, 64, 64}, {512, 240, 512, 240, 64, 32}};
  for (const row& r : rows) {
    harness_job job;
    job.mode = OUTMODE_FLV;
    job.width = r.width;
    job.height = r.height;
    Coutputwriter out;
    ASSERT_EQ(harness_open(out, job, folder + "/s.dat"), 0);
    EXPECT_EQ(out.enc_width, r.enc_width);
    EXPECT_EQ(out.enc_height, r.enc_height);
    EXPECT_EQ(g_out_width, r.width) << "the setting stays as chosen";
    EXPECT_EQ(out.sv_block_width, r.block_w);
    EXPECT_EQ(out.sv_block_height, r.block_h);
    // The next row opens the same file names again, so each output is finished before the loop
    // goes on.
    EXPECT_EQ(out.finish_output((folder + "/s.flv").c_str()), 0);
  }
}

// MPEG-1 and MPEG-2 at sizes of their own run at 23.976 pictures a second,
// but a 25 fps source stays at 25: at 23.976 one picture in 25 would go.
TEST_F(OutputLayout, GenericMpegKeepsATwentyFiveFpsSourceAtItsRate) {
  ZARVTEST_REQUIRE_FFMPEG();
  struct rate_case {
    int mode;
    double fps;
    const char* rate;
  };
  // The 15 fps row shows that the exception is for 25 fps alone: it still gets 24000/1001, which
  // is 23.976.
  for (const rate_case& c : {rate_case{OUTMODE_MPEG1, 25.0, "25/1"}, rate_case{OUTMODE_MPEG2, 25.0, "25/1"},
                             rate_case{OUTMODE_MPEG1, 15.0, "24000/1001"}}) {
    harness_job job;
    job.mode = c.mode;
    job.width = 320;
    job.height = 240;
    job.fps = c.fps;
    job.frames = 25;
    const harness_result r = harness_render(job, folder, "rate");
    ASSERT_EQ(r.finish_result, 0);
    const std::string rate =
        zarvtest::capture("ffprobe -v error -select_streams v:0 -show_entries stream=r_frame_rate -of csv=p=0 '" +
                          r.path + "' 2>/dev/null");
    // The value ends at the first comma or line break of the output. With neither present the
    // whole text is compared.
    EXPECT_EQ(rate.substr(0, rate.find_first_of(",\n")), c.rate) << c.mode << " at " << c.fps;
  }
}

// The AAC type chosen is the profile written: ffprobe reads it back, and
// ffmpeg decodes it without a word.
TEST_F(OutputLayout, Mp4SoundCarriesTheAacProfileChosen) {
  ZARVTEST_REQUIRE_FFMPEG();
  for (const auto& [type, profile] : {std::pair{0, "LC"}, std::pair{1, "Main"}}) {
    harness_job job;
    job.mode = OUTMODE_MP4;
    job.video_codec = VCODEC_MPEG4;
    job.aac_type = type;
    job.frames = 25;
    const harness_result r = harness_render(job, folder, "aac" + std::to_string(type));
    ASSERT_EQ(r.finish_result, 0);
    const std::string got = zarvtest::capture(
        "ffprobe -v error -select_streams a:0 -show_entries stream=profile -of csv=p=0 '" + r.path + "' 2>/dev/null");
    EXPECT_EQ(got.substr(0, got.find_first_of(",\n")), profile) << type;
    // At this log level ffmpeg prints errors only, and they are redirected into the captured text,
    // so an empty string means the whole file decoded without one.
    EXPECT_EQ(zarvtest::capture("ffmpeg -nostdin -v error -i '" + r.path + "' -f null - 2>&1"), "") << type;
  }
}

TEST_F(OutputLayout, SwfHeaderAndVideoFrames) {
  harness_job job;
  job.mode = OUTMODE_SWF;
  job.out_rate = 22050;
  job.frames = 10;
  const harness_result r = harness_render(job, folder, "v");
  ASSERT_EQ(r.finish_result, 0);
  const auto d = zarvtest::read_file(r.path);
  EXPECT_EQ(d[3], 8);
  // Only the low three bytes of the little-endian length are read, enough for files below 16 MB.
  EXPECT_EQ(d[4] | (d[5] << 8) | (d[6] << 16), static_cast<int>(d.size())) << "FileLength";
  EXPECT_EQ(d[20], 0);
  // The rate is 8.8 fixed point with the fraction first, so 25.0 is stored as 0, 25.
  EXPECT_EQ(d[21], 25) << "frame rate 25.0";
  const auto tags = swf_tags(d);
  ASSERT_GE(tags.size(), 3u);
  EXPECT_EQ(tags[0].code, 9);
  EXPECT_EQ(tags[1].code, 18);  // SoundStreamHead
  // Rate code 2 (22050 Hz), 16-bit and stereo pack as 2 << 2 | 2 | 1 = 0x0B. The next byte repeats
  // this with MP3, code 2, in the high four bits: 0x2B.
  EXPECT_EQ(d[tags[1].body], 0x0B);
  EXPECT_EQ(d[tags[1].body + 1], 0x2B);
  // Samples per SWF frame: 22050 / 25 = 882.
  EXPECT_EQ(d[tags[1].body + 2] | (d[tags[1].body + 3] << 8), 882);
  EXPECT_EQ(tags[2].code, 60);
  int frame = 0, places = 0, sound_blocks = 0, shows = 0;
  for (const auto& t : tags) {
    // Code 26 is PlaceObject2. The first one puts the video on the stage and is one byte shorter
    // than the later ones, which update it.
    if (t.code == 26) { EXPECT_EQ(t.length, places++ == 0 ? 6u : 7u); }
    // Code 61 is VideoFrame: a stream id of two bytes, then the frame number, which must count up
    // from 0 without a gap.
    if (t.code == 61) { EXPECT_EQ(d[t.body + 2] | (d[t.body + 3] << 8), frame++); }
    if (t.code == 19) ++sound_blocks;
    if (t.code == 1) ++shows;
  }
  EXPECT_EQ(frame, 10);
  EXPECT_EQ(d[22] | (d[23] << 8), shows) << "FrameCount";
  EXPECT_EQ(d[tags[2].body + 2] | (d[tags[2].body + 3] << 8), 10) << "NumFrames";
  EXPECT_EQ(sound_blocks, shows) << "one sound block a frame";
}

TEST_F(OutputLayout, SwfJpegFramesCarryTheirCharacterIdsAndSound) {
  harness_job job;
  job.mode = OUTMODE_SWF;
  job.swf_mode = 1;
  job.frames = 5;
  const harness_result r = harness_render(job, folder, "j");
  ASSERT_EQ(r.finish_result, 0);
  const auto d = zarvtest::read_file(r.path);
  EXPECT_EQ(d[3], 3);
  int k = 0, removes = 0, sound_blocks = 0;
  for (const auto& t : swf_tags(d)) {
    // Each picture uses two ids, the bitmap first and then the shape showing it: 1 and 2 for the
    // first picture, 9 and 10 for the fifth. k moves on at the shape, so a bitmap written after
    // its shape would fail here.
    if (t.code == 21) { EXPECT_EQ(d[t.body] | (d[t.body + 1] << 8), 2 * k + 1); }
    if (t.code == 2) {
      EXPECT_EQ(t.length, 42u) << "DefineShape of 48 bytes";
      EXPECT_EQ(d[t.body] | (d[t.body + 1] << 8), 2 * k + 2);
      ++k;
    }
    if (t.code == 28) {
      // RemoveObject2 names only a depth, so the pictures all have to be at depth 1.
      EXPECT_EQ(d[t.body], 1);
      ++removes;
    }
    if (t.code == 19) ++sound_blocks;
  }
  EXPECT_EQ(k, 5);
  EXPECT_EQ(removes, 5);
  EXPECT_GE(sound_blocks, 5) << "the announced sound stream carries its blocks";
}

TEST_F(OutputLayout, MpegRateConversionDropsAndRepeatsPictures) {
  struct row {
    double source_rate;
    int group, step, repeat, coded_per_group;
  };
  // 30 fps: 6 of every 30 are dropped; 15 fps: 9 of every 15 are coded twice.
  const row rows[] = {{30.0, 30, 6, 0, 24}, {15.0, 15, 9, 1, 24}};
  for (const row& r : rows) {
    harness_job job;
    job.mode = OUTMODE_MPEG1;
    Coutputwriter out;
    ASSERT_EQ(harness_open(out, job, folder + "/m"), 0);
    // Set after opening, so the conversion runs with this row's figures, and the count starts at
    // the beginning of a group.
    out.fps_group = r.group;
    out.fps_step = r.step;
    out.fps_repeat = r.repeat;
    out.fps_count = 0;
    int coded_before = 0;
    for (int k = 0; k < 3 * r.group; ++k) {
      // Only the second of the three groups is measured, from before its first picture to after
      // its last, which keeps the start of the stream out of the count. 30 - 6 and 15 + 9 both
      // give 24.
      if (k == r.group) coded_before = out.frames_out;
      ASSERT_EQ(
          out.write_video_frame(harness_picture(out.enc_width, out.enc_height, k), 0, 0, out.out_file, r.source_rate),
          0);
      if (k == 2 * r.group - 1) { EXPECT_EQ(out.frames_out - coded_before, r.coded_per_group) << r.source_rate; }
    }
    out.finish_output((folder + "/m.mpg").c_str());  // no sound was written: nothing to multiplex
  }
}

}  // namespace
