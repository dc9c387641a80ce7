// The MTV and AMV branches of the probe, through the reader library bound
// by name: an AMV file made by ffmpeg, MTV files laid out block by block.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "media_probe_support.h"
#include "project/media_probe.h"

using namespace probe_test;
using namespace zarvtest;

namespace {

constexpr int BLOCK = 512;

// An MTV file: a 512-byte header, then per frame `per_frame` sound blocks
// (12 zero bytes and 500 bytes of MP3) and a 16-bit picture padded to 512.
bytes build_mtv(int width, int height, int audio_value, int frames, int per_frame = 2) {
  bytes f(BLOCK, 0);
  std::memcpy(f.data(), "AMV", 3);
  f[7] = 8;  // segments
  std::memcpy(f.data() + 43, "MP3", 3);
  f[46] = std::uint8_t(audio_value), f[47] = std::uint8_t(audio_value >> 8);
  f[48] = f[49] = f[50] = 5;
  f[51] = 16;
  f[52] = std::uint8_t(width), f[53] = std::uint8_t(width >> 8);
  f[54] = std::uint8_t(height), f[55] = std::uint8_t(height >> 8);
  const std::uint32_t picture = std::uint32_t(width) * height * 2;
  f[56] = std::uint8_t(picture), f[57] = std::uint8_t(picture >> 8);
  f[62] = std::uint8_t(per_frame);
  bytes mp3{0xFF, 0xF3, 0x84, 0xC4};  // MPEG-2 Layer III
  mp3.resize(20000, 0x21);
  std::size_t at = 0;
  for (int k = 0; k < frames; ++k) {
    for (int b = 0; b < per_frame; ++b) {
      f.resize(f.size() + 12, 0);
      for (int i = 0; i < 500; ++i, ++at) f.push_back(mp3[at % mp3.size()]);
    }
    for (std::uint32_t i = 0; i < picture; ++i) f.push_back(std::uint8_t(1 + i % 250));
    f.resize((f.size() + BLOCK - 1) / BLOCK * BLOCK, 0x33);
  }
  const std::uint32_t size = std::uint32_t(f.size());
  for (int i = 0; i < 4; ++i) f[3 + i] = std::uint8_t(size >> (8 * i));
  return f;
}

// Two seconds of 160 x 120 pictures at 10 a second, with mono sound.
std::string make_amv(const std::string& name) {
  return ffmpeg_make(name,
                     "-f lavfi -i testsrc=size=160x120:rate=10 -f lavfi -i sine=frequency=440:sample_rate=22050 -t 2 "
                     "-c:v amv -pix_fmt yuvj420p -c:a adpcm_ima_amv -ac 1 -block_size 2205 -strict -1 -f amv");
}

int probe(const std::string& path, infile_rec& file) {
  msgbox_record::clear();
  return media_analyse_file(path.c_str(), &file);
}

}  // namespace

TEST(PmpProbe, AmvMadeByFfmpeg) {
  REQUIRE_TOOL("ffmpeg");
  const std::string path = make_amv("clip.amv");
  ASSERT_FALSE(path.empty());
  infile_rec f{};
  ASSERT_EQ(probe(path, f), 0);
  EXPECT_TRUE(msgbox_record::shown().empty());
  EXPECT_EQ(f.media_kind, MEDIAKIND_AMV);
  EXPECT_STREQ(f.format_name, "AMV");
  EXPECT_EQ(f.width, 160);
  EXPECT_EQ(f.height, 120);
  EXPECT_EQ(f.frame_rate, 10.0);
  EXPECT_EQ(f.frame_count, 20);
  EXPECT_EQ(f.duration_s, 2);
  EXPECT_EQ(f.sample_rate, 22050);
  EXPECT_EQ(f.channels, 1);
  EXPECT_EQ(f.bit_rate, 1);  // audio value 0 + the reader's video value 1
  EXPECT_EQ(f.video_index_path[0] | f.audio_index_path[0], 0);

  infile_rec g{};
  EXPECT_EQ(probe(write_temp_file("broken.amv", bytes(600, 'x')), g), -1);
  expect_one_box("文件", "QuvelFLV编辑器");
  EXPECT_NE(msgbox_record::shown()[0].text.find("没有发现音视频编码信息"), std::string::npos);
}

// ffmpeg's AMV with one header figure replaced by one no file holds: each
// is refused as an analysis error, never taken into the record.
TEST(PmpProbe, AmvWithImpossibleHeaderFigures) {
  REQUIRE_TOOL("ffmpeg");
  const std::string path = make_amv("figures.amv");
  ASSERT_FALSE(path.empty());
  const bytes clip = read_file(path);
  const auto find = [&](const char* id, std::size_t from = 0) {
    return std::size_t(std::search(clip.begin() + long(from), clip.end(), id, id + 4) - clip.begin());
  };
  const std::size_t amvh = find("amvh") + 8;
  // The sound's format chunk is the one whose first bytes are not zero.
  std::size_t strf = find("strf") + 8;
  while (strf < clip.size() && clip[strf] == 0 && clip[strf + 1] == 0) strf = find("strf", strf) + 8;
  ASSERT_LT(strf + 8, clip.size());
  const struct {
    const char* what;
    std::size_t at;
    std::uint32_t value;
  } rows[] = {
      {"width 2147483647", amvh + 32, 2147483647u},
      {"height 2147483647", amvh + 36, 2147483647u},
      {"width 0", amvh + 32, 0},
      {"frame rate 4294967295", amvh + 40, 4294967295u},
      {"sound rate 0xFFFFFFFF", strf + 4, 0xFFFFFFFFu},
      {"sound rate 0x7FFFFFFF", strf + 4, 0x7FFFFFFFu},
  };
  for (const auto& r : rows) {
    bytes b = clip;
    for (int i = 0; i < 4; ++i) b[r.at + std::size_t(i)] = std::uint8_t(r.value >> (8 * i));
    infile_rec f{};
    EXPECT_LT(probe(write_temp_file("figures_bad.amv", b), f), 0) << r.what;
    ASSERT_EQ(msgbox_record::shown().size(), 1u) << r.what;
    EXPECT_EQ(msgbox_record::shown()[0].caption, "QuvelFLV编辑器") << r.what;
    EXPECT_EQ(f.media_kind, 0) << r.what;
  }
}

TEST(PmpProbe, MtvFilesAndTheirRefusals) {
  infile_rec f{};
  ASSERT_EQ(probe(write_temp_file("clip.mtv", build_mtv(96, 64, 80, 8)), f), 0);
  EXPECT_TRUE(msgbox_record::shown().empty());
  EXPECT_EQ(f.media_kind, MEDIAKIND_MTV);
  EXPECT_STREQ(f.format_name, "MTV");
  EXPECT_EQ(f.width, 96);
  EXPECT_EQ(f.height, 64);
  EXPECT_EQ(f.frame_rate, 10.0);  // (80 / 4) / 2 blocks a frame
  EXPECT_EQ(f.frame_count, 16);
  EXPECT_EQ(f.duration_s, 1);
  EXPECT_EQ(f.bit_rate, 80 + 16 * 10 * 64 * 96);
  EXPECT_EQ(f.audio_bits, 0);

  struct row {
    const char* what;
    bytes data;
    int result;
    const char* text;
  } rows[] = {
      {"audio value of 10", build_mtv(96, 64, 10, 8), -2, "分析错误"},
      {"one frame", build_mtv(96, 64, 80, 1, 1), -2, "分析错误"},
      {"not an MTV file", bytes(2048, 0x44), -1, "没有发现音视频编码信息"},
  };
  for (const row& r : rows) {
    infile_rec g{};
    EXPECT_EQ(probe(write_temp_file("bad.mtv", r.data), g), r.result) << r.what;
    ASSERT_EQ(msgbox_record::shown().size(), 1u) << r.what;
    EXPECT_NE(msgbox_record::shown()[0].text.find(r.text), std::string::npos) << r.what;
    EXPECT_EQ(msgbox_record::shown()[0].caption, "QuvelFLV编辑器");
  }
}
