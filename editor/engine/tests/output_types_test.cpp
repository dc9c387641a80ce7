// Every output type and codec choice, written from 3 seconds of generated
// pictures and a tone and read back with ffprobe and ffmpeg.
#include "zarvtest/output_harness.h"
#include "probe_helpers.h"

#include "project/project_tables.h"
#include "zarvtest/bytes.h"
#include "zarvtest/files.h"
#include "zarvtest/tools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace {

struct type_case {
  const char* name;
  harness_job job;
  const char* video_codec;  // as ffprobe names it
  const char* audio_codec;  // none for a silent type
  int width, height;        // the picture size in the file
  double min_psnr;
};

harness_job job_of(int mode, int codec = 0, int swf_mode = 0, int width = 320, int height = 240) {
  harness_job j;
  j.mode = mode;
  j.video_codec = codec;
  j.swf_mode = swf_mode;
  j.width = width;
  j.height = height;
  if (mode == OUTMODE_GIF) j.keyframe_rate = 5;
  if (mode == OUTMODE_3GP) {  // the job start-up's AMR sound format
    j.tone_hz = 440;
    j.out_rate = 8000;
    j.out_channels = 1;
  }
  return j;
}

const type_case CASES[] = {
    {"flv_h263", job_of(OUTMODE_FLV), "flv1", "mp3", 320, 240, 26},
    {"flv_screen", job_of(OUTMODE_FLV, 0, 1), "flashsv", "mp3", 320, 240, 45},
    {"avi_h263", job_of(OUTMODE_AVI, VCODEC_H263, 0, 352, 288), "h263", "mp3", 352, 288, 26},
    {"avi_h263_custom", job_of(OUTMODE_AVI, VCODEC_H263), "h263", "mp3", 320, 240, 26},
    {"avi_mpeg4", job_of(OUTMODE_AVI, VCODEC_MPEG4), "mpeg4", "mp3", 320, 240, 26},
    {"avi_h264", job_of(OUTMODE_AVI, VCODEC_H264), "h264", "mp3", 320, 240, 26},
    {"mp4_h263", job_of(OUTMODE_MP4, VCODEC_H263, 0, 176, 144), "h263", "aac", 176, 144, 24},
    {"mp4_mpeg4", job_of(OUTMODE_MP4, VCODEC_MPEG4), "mpeg4", "aac", 320, 240, 26},
    {"mp4_h264", job_of(OUTMODE_MP4, VCODEC_H264), "h264", "aac", 320, 240, 26},
    {"3gp_h263", job_of(OUTMODE_3GP, VCODEC_H263, 0, 176, 144), "h263", "amr_nb", 176, 144, 24},
    {"gif", job_of(OUTMODE_GIF, 0, 0, 160, 120), "gif", nullptr, 160, 120, 30},
    {"swf_h263", job_of(OUTMODE_SWF), "flv1", "mp3", 320, 240, 26},
    {"swf_jpeg", job_of(OUTMODE_SWF, 0, 1), "mjpeg", "mp3", 320, 240, 26},
    {"mpeg1", job_of(OUTMODE_MPEG1), "mpeg1video", "mp3", 320, 240, 24},
    {"mpeg2", job_of(OUTMODE_MPEG2), "mpeg2video", "mp3", 320, 240, 24},
    {"vcd", job_of(OUTMODE_VCD), "mpeg1video", "mp2", 352, 288, 24},
    {"svcd", job_of(OUTMODE_SVCD), "mpeg2video", "mp2", 480, 576, 24},
    {"dvd", job_of(OUTMODE_DVD), "mpeg2video", "mp2", 720, 576, 24},
};

void PrintTo(const type_case& c, std::ostream* os) { *os << c.name; }

class OutputTypes : public ::testing::TestWithParam<type_case> {
protected:
  static void SetUpTestSuite() {
    dir_ = new zarvtest::temp_dir;
    folder_ = dir_->path();
  }
  // ZARV_KEEP_OUTPUTS keeps the written files for a look with other tools:
  // the folder is then left in place when the program ends.
  static void TearDownTestSuite() {
    if (std::getenv("ZARV_KEEP_OUTPUTS")) return;
    delete dir_;
    dir_ = nullptr;
  }
  static zarvtest::temp_dir* dir_;
  static std::string folder_;
};
zarvtest::temp_dir* OutputTypes::dir_;
std::string OutputTypes::folder_;

TEST_P(OutputTypes, ToolsReadBackPicturesAndSound) {
  const type_case& c = GetParam();
  const harness_result r = harness_render(c.job, folder_, c.name);
  ASSERT_EQ(r.open_result, 0);
  ASSERT_EQ(r.finish_result, 0);
  ASSERT_TRUE(std::filesystem::exists(r.path));

  // The format's own checkers.
  int status = -1;
  if (c.job.mode == OUTMODE_FLV) {
    const std::string check = zarvtest::capture("flvmeta --check '" + r.path + "' 2>&1", status);
    EXPECT_EQ(status, 0) << check;
    EXPECT_NE(check.find("0 error(s)"), std::string::npos) << check;
  }
  if (c.job.mode == OUTMODE_GIF) {
    const std::string info = zarvtest::capture("gifsicle --info '" + r.path + "' 2>&1", status);
    EXPECT_EQ(status, 0) << info;
    EXPECT_NE(info.find("15 images"), std::string::npos) << info;
    EXPECT_NE(info.find("logical screen 160x120"), std::string::npos) << info;
  }

  const probe_stream v = probe(r.path, "v");
  ASSERT_TRUE(v.found) << r.path;
  EXPECT_EQ(v.codec, c.video_codec);
  EXPECT_EQ(v.width, c.width);
  EXPECT_EQ(v.height, c.height);
  const int step = c.job.mode == OUTMODE_GIF ? c.job.keyframe_rate : 1;
  const int expected_frames = (c.job.frames + step - 1) / step;

  // Pictures: within the codec's PSNR, and the pure red picture stays red.
  const auto pictures = decode_pictures(r.path, c.width, c.height);
  ASSERT_EQ(static_cast<int>(pictures.size()), expected_frames);
  double worst = 99;
  for (int i = 0; i < expected_frames; ++i) {
    const Crgbimage source = harness_picture(c.width, c.height, i * step);
    std::vector<unsigned char> packed;
    for (int y = 0; y < c.height; ++y) packed.insert(packed.end(), source.row(y), source.row(y) + 3 * c.width);
    worst = std::min(worst, psnr(packed.data(), pictures[i].data(), packed.size()));
    if (harness_is_red(i * step)) {
      const unsigned char* p =
          pictures[i].data() + (static_cast<std::size_t>(c.height / 2) * c.width + c.width / 2) * 3;
      EXPECT_LT(p[0], 60) << "blue of the red picture " << i;
      EXPECT_LT(p[1], 60) << "green of the red picture " << i;
      EXPECT_GT(p[2], 200) << "red of the red picture " << i;
    }
  }
  EXPECT_GE(worst, c.min_psnr);

  if (!c.audio_codec) {
    EXPECT_FALSE(probe(r.path, "a").found);
    return;
  }
  const probe_stream a = probe(r.path, "a");
  ASSERT_TRUE(a.found);
  EXPECT_EQ(a.codec, c.audio_codec);
  const auto sound = decode_sound(r.path);
  const double seconds = static_cast<double>(sound.size()) / a.sample_rate;
  EXPECT_NEAR(seconds, 3.0, 0.12) << "decoded sound length";
  EXPECT_NEAR(tone_frequency(sound, a.sample_rate), c.job.tone_hz, c.job.tone_hz * 0.03);
}

// The coded luma of the first picture's white bar (left) and black bar
// (right), below the moving square, as ffmpeg decodes the stream's own
// samples: studio range puts them at 235 and 16. A full-range conversion
// (0 .. 255 coded as it is) gives 255 and 0, which decoders stretch again:
// greys come out too dark, light greys clip to white.
TEST_P(OutputTypes, BlackAndWhiteAreCodedAtStudioLevels) {
  const type_case& c = GetParam();
  const std::string codec = c.video_codec;
  // GIF and Flash screen video hold 24-bit pictures, JPEG full-range YUV;
  // the others decode to YUV 4:2:0, whose Y plane comes first.
  if (codec == "gif" || codec == "flashsv" || codec == "mjpeg") GTEST_SKIP() << "no studio-range YUV";
  const harness_result r = harness_render(c.job, folder_, std::string(c.name) + "_levels");
  ASSERT_EQ(r.finish_result, 0);
  const std::string luma =
      zarvtest::capture("ffmpeg -v error -i '" + r.path + "' -map 0:v:0 -frames:v 1 -f rawvideo -pix_fmt yuv420p -");
  const auto at = [&](int x, int y) { return int(static_cast<unsigned char>(luma[std::size_t(y) * c.width + x])); };
  ASSERT_GE(luma.size(), std::size_t(c.width) * c.height);
  const int row = c.height * 4 / 5;
  EXPECT_NEAR(at(c.width / 16, row), 235, 4) << "white";
  EXPECT_NEAR(at(c.width * 15 / 16, row), 16, 4) << "black";
}

// The AVI header's own account: the MP3 stream's length in time, and the
// index flags of the key pictures.
TEST(AviHeader, Mp3DurationAndKeyPictureFlags) {
  const zarvtest::temp_dir dir;
  const std::string folder = dir.path();
  for (int codec : {VCODEC_H263, VCODEC_MPEG4, VCODEC_H264}) {
    harness_job job = job_of(OUTMODE_AVI, codec, 0, 176, 144);
    const harness_result r = harness_render(job, folder, "avi" + std::to_string(codec));
    ASSERT_EQ(r.finish_result, 0);
    const zarvtest::bytes d = zarvtest::read_file(r.path);
    const std::string text(d.begin(), d.end());
    const std::size_t auds = text.find("auds");
    ASSERT_NE(auds, std::string::npos);
    EXPECT_EQ(zarvtest::get_le32(d, auds + 4), 0x55u);
    const double scale = zarvtest::get_le32(d, auds + 20), rate = zarvtest::get_le32(d, auds + 24),
                 length = zarvtest::get_le32(d, auds + 32);
    EXPECT_NEAR(length * scale / rate, 3.0, 0.1) << "codec " << codec;
    const std::size_t strf = text.find("strf", auds);
    EXPECT_EQ(zarvtest::get_le32(d, strf + 4), 30u) << "MPEG Layer-3 format record";
    const std::size_t idx = text.rfind("idx1");
    int pictures = 0, keys = 0;
    for (std::size_t e = idx + 8; e + 16 <= d.size(); e += 16) {
      if (text.compare(e, 4, "00dc") != 0) continue;
      ++pictures;
      keys += (zarvtest::get_le32(d, e + 4) & 0x10) != 0;
    }
    EXPECT_EQ(pictures, job.frames);
    EXPECT_GE(keys, 1);
    EXPECT_LT(keys, pictures);
    if (codec == VCODEC_H263) { EXPECT_EQ(keys, 3); }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryType, OutputTypes, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
