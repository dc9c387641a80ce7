// An FLV render through the metadata injector, checked against the file
// itself, flvmeta --check and what yamdi computes for the same file.
#include "zarvtest/output_harness.h"

#include "engine/flv_metadata.h"
#include "engine/output_writer.h"
#include "flv_reading.h"
#include "project/project_tables.h"
#include "zarvtest/files.h"
#include "zarvtest/tools.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>

namespace {

using zarvtest::read_file;

std::uint32_t be24(const unsigned char* p) { return (p[0] << 16) | (p[1] << 8) | p[2]; }

struct flv_tag {
  std::size_t pos;
  int type;
  std::uint32_t size;
  std::int32_t ms;
  unsigned first_byte;
};

std::vector<flv_tag> tags_of(const std::vector<unsigned char>& d) {
  std::vector<flv_tag> tags;
  for (std::size_t pos = 13; pos + 11 <= d.size();) {
    flv_tag t{pos, d[pos], be24(&d[pos + 1]), static_cast<std::int32_t>((d[pos + 7] << 24) | be24(&d[pos + 4])),
              pos + 11 < d.size() ? d[pos + 11] : 0u};
    tags.push_back(t);
    pos += t.size + 15;
  }
  return tags;
}

double json_number(const std::string& json, const std::string& key) {
  std::smatch m;
  if (!std::regex_search(json, m, std::regex("\"" + key + "\":(-?[0-9.eE+]+)"))) return -1;
  return std::atof(m[1].str().c_str());
}

class FlvOutput : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    dir_ = new zarvtest::temp_dir;
    folder_ = dir_->path();
    harness_job job;
    job.mode = OUTMODE_FLV;
    result_ = harness_render(job, folder_, "render");
    meta_ = g_flvmeta;
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static zarvtest::temp_dir* dir_;
  static std::string folder_;
  static harness_result result_;
  static flvmeta_rec meta_;
};
zarvtest::temp_dir* FlvOutput::dir_;
std::string FlvOutput::folder_;
harness_result FlvOutput::result_;
flvmeta_rec FlvOutput::meta_;

TEST_F(FlvOutput, KeyframeIndexPointsAtTheKeyPictures) {
  ASSERT_EQ(result_.finish_result, 0);
  EXPECT_FALSE(std::filesystem::exists(folder_ + "/render.dat")) << "the work file is removed";
  const auto data = read_file(result_.path);
  ASSERT_EQ(meta_.keyframe_count, 3u);  // 75 pictures, one key picture in 25
  for (std::uint32_t k = 0; k < meta_.keyframe_count; ++k) {
    const auto pos = static_cast<std::size_t>(meta_.keyframe_positions[k]);
    ASSERT_LT(pos + 12, data.size());
    EXPECT_EQ(data[pos], 9) << "keyframe " << k;
    EXPECT_EQ(data[pos + 11] >> 4, 1) << "keyframe " << k;
    const std::int32_t ms = (data[pos + 7] << 24) | be24(&data[pos + 4]);
    EXPECT_DOUBLE_EQ(meta_.keyframe_times[k], ms * 0.001);
  }
  EXPECT_DOUBLE_EQ(meta_.file_size, static_cast<double>(data.size()));
}

// The render's work file holds only audio and video tags, so the target's
// own tags stand for the source.
TEST_F(FlvOutput, MetadataDescribesTheRenderedFile) {
  ASSERT_EQ(result_.finish_result, 0);
  const auto data = read_file(result_.path);
  const harness_job job;
  flvtest::expect_injected(data, data, job.width, job.height);
}

TEST_F(FlvOutput, LastSecondFollowsTheFirstVideoTagOfTheLastSecond) {
  const auto tags = tags_of(read_file(result_.path));
  std::int32_t last_video = 0;
  for (const auto& t : tags)
    if (t.type == 9) last_video = t.ms;
  int scripts = 0;
  for (std::size_t i = 1; i < tags.size(); ++i) {
    if (tags[i].type != 18) continue;
    ++scripts;
    // The tag before it is the first video tag later than the last second's start.
    const flv_tag& before = tags[i - 1];
    EXPECT_EQ(before.type, 9);
    EXPECT_GT(before.ms, last_video - 1000);
    EXPECT_EQ(tags[i].ms, before.ms);
    for (std::size_t j = 1; j + 1 < i; ++j)
      if (tags[j].type == 9) { EXPECT_LE(tags[j].ms, last_video - 1000); }
  }
  EXPECT_EQ(scripts, 1) << "one onLastSecond tag besides onMetaData";
}

TEST_F(FlvOutput, FlvmetaFindsNoErrorAndYamdiAgrees) {
  int status = -1;
  const std::string check = zarvtest::capture("flvmeta --check '" + result_.path + "' 2>&1", status);
  EXPECT_EQ(status, 0) << check;
  EXPECT_NE(check.find("0 error(s)"), std::string::npos) << check;

  const std::string yamdi_out = folder_ + "/yamdi.flv";
  zarvtest::capture("yamdi -i '" + result_.path + "' -o '" + yamdi_out + "'", status);
  ASSERT_EQ(status, 0);
  const std::string ours = zarvtest::capture("flvmeta --dump --json '" + result_.path + "'");
  const std::string theirs = zarvtest::capture("flvmeta --dump --json '" + yamdi_out + "'");
  for (const char* key : {"duration", "videosize", "videocodecid", "width", "height", "audiosize", "audiocodecid",
                          "audiosamplerate", "audiosamplesize", "lasttimestamp", "lastkeyframetimestamp"})
    EXPECT_NEAR(json_number(ours, key), json_number(theirs, key), 1e-6) << key;
  EXPECT_NEAR(json_number(ours, "framerate"), json_number(theirs, "framerate"), 0.1);
  std::smatch a, b;
  const std::regex times("\"times\":\\[([^\\]]*)\\]");
  ASSERT_TRUE(std::regex_search(ours, a, times));
  ASSERT_TRUE(std::regex_search(theirs, b, times));
  EXPECT_EQ(a[1].str(), b[1].str());
}

TEST_F(FlvOutput, HeaderFlagsFollowTheSound) {
  const auto with_sound = read_file(result_.path);
  EXPECT_EQ(with_sound[4], 5);
  harness_job silent;
  silent.mode = OUTMODE_FLV;
  silent.out_channels = 0;
  silent.frames = 10;
  const harness_result r = harness_render(silent, folder_, "silent");
  ASSERT_EQ(r.finish_result, 0);
  EXPECT_EQ(read_file(r.path)[4], 1);
}

// The pictures are encoded on a thread of their own, a few ahead of the
// render: the sound that comes meanwhile must still land behind the
// picture it followed, every second picture (the spacing) must be a key
// picture, and the last pictures must be in the file at its end.
TEST(FlvTagOrder, TagsFollowTheOrderOfThePicturesAndTheSound) {
  const zarvtest::temp_dir dir;
  harness_job h;
  h.mode = OUTMODE_FLV;
  h.width = 160;
  h.height = 120;
  h.keyframe_rate = 2;
  Coutputwriter out;
  const std::string work = dir.path() + "/order.dat";
  ASSERT_EQ(harness_open(out, h, work), 0);
  // One silent MPEG-1 Layer III frame, 128 kbit/s at 44.1 kHz: 417 bytes, 1152 samples.
  std::vector<unsigned char> frame(417, 0);
  frame[0] = 0xFF, frame[1] = 0xFB, frame[2] = 0x90;
  const int counted = 1152 * 4;
  // 'v': the next picture; 'a': one sound frame; 'b': two frames in one block.
  const std::string calls = "vaavavvbva";
  std::vector<int> expected;
  int k = 0;
  for (const char c : calls) {
    if (c == 'v') {
      ASSERT_EQ(out.write_video_frame(harness_picture(160, 120, k), 40 * k, 0, out.out_file, 0.0), 0);
      ++k;
      expected.push_back(9);
    } else {
      std::vector<unsigned char> block(frame);
      if (c == 'b') block.insert(block.end(), frame.begin(), frame.end());
      out.write_sound(out.out_file, block.data(), static_cast<int>(block.size()), counted);
      expected.insert(expected.end(), c == 'b' ? 2 : 1, 8);
    }
  }
  ASSERT_EQ(out.finish_output(work.c_str()), 0);
  const auto tags = tags_of(read_file(work));
  std::vector<int> types;
  std::vector<std::int32_t> picture_times;
  std::vector<unsigned> frame_types;  // the video tag's first byte: 0x12 key, 0x22 inter
  for (const flv_tag& t : tags) {
    types.push_back(t.type);
    if (t.type != 9) continue;
    picture_times.push_back(t.ms);
    frame_types.push_back(t.first_byte);
  }
  EXPECT_EQ(types, expected);
  EXPECT_EQ(picture_times, (std::vector<std::int32_t>{0, 40, 80, 120, 160}));
  EXPECT_EQ(frame_types, (std::vector<unsigned>{0x12, 0x22, 0x12, 0x22, 0x12}));
  int status = -1;
  const std::string check = zarvtest::capture("flvmeta --check '" + work + "' 2>&1", status);
  EXPECT_EQ(status, 0) << check;
}

}  // namespace
