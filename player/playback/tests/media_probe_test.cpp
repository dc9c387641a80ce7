// The media probe's choices by extension and content, and its refusals,
// on files ffmpeg makes. The engines' tests probe every playable kind.
#include "engine_harness.h"

#include "shared/player_file.h"
#include "zarvtest/files.h"
#include "zarvtest/tools.h"

#include "platform/msgbox.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using engine_test::bytes;

struct Probe : ::testing::Test {
  void SetUp() override {
    ZARVTEST_REQUIRE_FFMPEG();
    msgbox_record::clear();
  }
  engine_test::harness h;  // binds the stream probe library as the main window does
};

std::vector<std::string> texts() {
  std::vector<std::string> t;
  for (const auto& e : msgbox_record::shown()) t.push_back(e.text);
  return t;
}

TEST_F(Probe, FilterGraphKindsThatAreNoMediaAreRefused) {
  // rmvb, rma and qt take the filter-graph path, whose source cannot read these.
  const bytes content(4096, 0x33);
  for (const char* name : {"a.rmvb", "b.rma", "c.qt", "d.mov", "e.wmv", "f.asf", "g.wma", "h.rm"}) {
    msgbox_record::clear();
    player_file_rec rec{};
    EXPECT_EQ(probe_media_file(zarvtest::write_temp_file(name, content).c_str(), &rec), -2) << name;
    EXPECT_EQ(texts(), std::vector<std::string>{"系统没有安装该文件的相关解码软件,多媒体文件不支持"}) << name;
  }
  // Shorter than 100 bytes: it cannot be opened as media at all.
  msgbox_record::clear();
  player_file_rec rec{};
  const std::string tiny = zarvtest::write_temp_file("tiny.wmv", bytes(50, 1));
  EXPECT_EQ(probe_media_file(tiny.c_str(), &rec), -1);
  EXPECT_EQ(texts(), std::vector<std::string>{"文件" + tiny + ":打开多媒体文件出错"});
}

// MIDI files are synthesised by the player: the stream probe's path starts
// its MIDI player. A header of the wrong length is no MIDI file.
TEST_F(Probe, MidiFilesGoThroughTheStreamProbe) {
  bytes song = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k', 0, 0, 0, 4, 0, 0xFF, 0x2F, 0};
  player_file_rec rec{};
  ASSERT_EQ(probe_media_file(zarvtest::write_temp_file("song.mid", song).c_str(), &rec), 0);
  EXPECT_EQ(rec.type, PLAYER_TYPE_MIDI);
  EXPECT_STREQ(rec.type_name, "其他");
  EXPECT_TRUE(msgbox_record::shown().empty());
  song[7] = 7;
  EXPECT_EQ(probe_media_file(zarvtest::write_temp_file("bad.mid", song).c_str(), &rec), -2);
}

TEST_F(Probe, WaveFilesDescribeThemselvesAndGoThroughTheStreamProbe) {
  const std::string path =
      engine_test::make_media("tone.wav", "-f lavfi -i sine=frequency=440:sample_rate=32000:duration=2 -ac 2");
  player_file_rec rec{};
  ASSERT_EQ(probe_media_file(path.c_str(), &rec), 0);
  EXPECT_EQ(rec.type, PLAYER_TYPE_WAVE);
  EXPECT_EQ(rec.type_copy, PLAYER_TYPE_WAVE);
  EXPECT_STREQ(rec.type_name, "其他");
  EXPECT_EQ(rec.channels, 2);
  EXPECT_EQ(rec.sample_rate, 32000.0);
  EXPECT_EQ(rec.seconds, 2);
  EXPECT_EQ(rec.file_size, int(zarvtest::read_file(path).size()));
}

TEST_F(Probe, Mp4And3gpAreReadByTheMp4LibraryOnly) {
  const std::string path = engine_test::make_media(
      "sound.3gp", "-f lavfi -i sine=frequency=440:sample_rate=16000:duration=1 -c:a aac -f 3gp");
  player_file_rec rec{};
  ASSERT_EQ(probe_media_file(path.c_str(), &rec), 0);
  EXPECT_EQ(rec.type, 9000 + 3);  // no video, AAC sound
  EXPECT_STREQ(rec.type_name, "MP4");
  EXPECT_EQ(rec.seconds, 1);
  EXPECT_EQ(rec.play_unit, 3);
}

TEST_F(Probe, FlvFiguresAndRefusals) {
  player_file_rec rec{};
  // Without sound: a = 0, and no audio figure written.
  const std::string silent =
      engine_test::make_media("silent.flv", "-f lavfi -i testsrc=size=64x48:rate=10:duration=2.5 -c:v flv -f flv");
  rec.audio_figure = 77;
  ASSERT_EQ(probe_media_file(silent.c_str(), &rec), 0);
  EXPECT_EQ(rec.type, 4000 + 512);
  EXPECT_EQ(rec.audio_figure, 77);
  EXPECT_EQ(rec.play_unit, 1);
  EXPECT_EQ(rec.seconds, 2);
  // The sound's channels and bits from the first audio tag's two flag bits:
  // mono 16-bit (only the bits flag set) and stereo 16-bit (both).
  for (const int channels : {1, 2}) {
    const std::string sound = engine_test::make_media(
        "sound" + std::to_string(channels) + ".flv",
        "-f lavfi -i testsrc=size=64x48:rate=10:duration=1 -f lavfi -i sine=sample_rate=22050:duration=1 -ac " +
            std::to_string(channels) + " -c:v flv -c:a libmp3lame -b:a 32k -f flv");
    rec = player_file_rec{};
    ASSERT_EQ(probe_media_file(sound.c_str(), &rec), 0) << channels;
    EXPECT_EQ(rec.channels, channels);
    EXPECT_EQ(rec.audio_figure, 16);
    EXPECT_EQ(rec.sample_rate, 22050);
    EXPECT_EQ(rec.type, 4000 + 512 + 3);
  }
  // 8-bit sound is refused.
  const std::string eight = engine_test::make_media(
      "eight.flv",
      "-f lavfi -i testsrc=size=64x48:rate=10:duration=1 -f lavfi -i sine=sample_rate=22050:duration=1 "
      "-c:v flv -c:a pcm_u8 -f flv");
  msgbox_record::clear();
  EXPECT_EQ(probe_media_file(eight.c_str(), &rec), -3);
  EXPECT_EQ(texts(), std::vector<std::string>{"暂时不支持文件" + eight + ":是8位 的FLV音频编码"});
  // Not an FLV file.
  msgbox_record::clear();
  const std::string fake = zarvtest::write_temp_file("fake.flv", bytes(100, 'x'));
  EXPECT_EQ(probe_media_file(fake.c_str(), &rec), -3);
  EXPECT_EQ(texts(), std::vector<std::string>{"文件" + fake + ":不是FLASH 的FLV编码文件"});
}

TEST_F(Probe, MpegVideoWithoutSoundShowsBothMessagesAndIsRefused) {
  const std::string path = engine_test::make_media(
      "video.m2v", "-f lavfi -i testsrc=size=176x144:rate=25:duration=1 -c:v mpeg2video -f mpeg2video");
  player_file_rec rec{};
  EXPECT_EQ(probe_media_file(path.c_str(), &rec), -1);
  EXPECT_EQ(texts(), (std::vector<std::string>{"文件" + path + ":无音频的多媒体文件",
                                               "文件" + path + ":无音频格式的多媒体文件"}));
}

TEST_F(Probe, ProgramStreamFigures) {
  const std::string path = engine_test::make_media(
      "ps.mpg",
      "-f lavfi -i testsrc=size=352x288:rate=25:duration=2 -f lavfi -i sine=sample_rate=44100:duration=2 "
      "-c:v mpeg1video -b:v 1000k -c:a mp2 -b:a 224k -f mpeg");
  player_file_rec rec{};
  ASSERT_EQ(probe_media_file(path.c_str(), &rec), 0);
  EXPECT_EQ(rec.type, PLAYER_TYPE_MPEG_PS);
  EXPECT_EQ(rec.width, 352);
  EXPECT_EQ(rec.height, 288);
  EXPECT_EQ(rec.frame_rate, 25.0);
  EXPECT_EQ(rec.sample_rate, 44100.0);
  EXPECT_EQ(rec.audio_bit_rate, 224);
  EXPECT_EQ(rec.audio_figure, 1);  // Layer II
  EXPECT_EQ(rec.video_frames, rec.seconds * 25);
}

// ffmpeg's default MPEG-2 program and transport streams: the variable-rate
// marker in the header; the file list's time comes from the time stamps.
TEST_F(Probe, VariableRateStreamsGetTheirPlayTime) {
  for (const char* format : {"mpeg", "mpegts"}) {
    SCOPED_TRACE(format);
    const std::string path = engine_test::make_media(
        std::string("vbr.") + format,
        "-f lavfi -i testsrc=size=320x240:rate=25:duration=9 -f lavfi -i sine=sample_rate=44100:duration=9 "
        "-c:v mpeg2video -c:a mp2 -ac 1 -f " +
            std::string(format));
    player_file_rec rec{};
    ASSERT_EQ(probe_media_file(path.c_str(), &rec), 0);
    EXPECT_NEAR(rec.seconds, 9, 1);
    EXPECT_NEAR(rec.video_frames, 9 * 25, 25);
    EXPECT_LT(rec.video_bit_rate, 9999999);
  }
}

TEST_F(Probe, UnknownAndMissingFiles) {
  player_file_rec rec{};
  const std::string noise = zarvtest::write_temp_file("noise.dat", bytes(200000, 0x5C));
  EXPECT_LT(probe_media_file(noise.c_str(), &rec), 0);
  EXPECT_FALSE(msgbox_record::shown().empty());
  EXPECT_EQ(file_exists(noise.c_str()), 0);
  EXPECT_EQ(file_exists((noise + ".gone").c_str()), -1);
  msgbox_record::clear();
  EXPECT_EQ(probe_media_file((noise + ".gone").c_str(), &rec), -1);
  EXPECT_EQ(texts(), std::vector<std::string>{"文件" + noise + ".gone:打开多媒体文件出错"});
}

}  // namespace
