// The FLV engine end to end on files ffmpeg makes: Sorenson H.263 and
// screen video pictures, MP3, Flash ADPCM and PCM sound. The sound that
// reaches the device against ffmpeg's decode; the picture the video window
// shows while paused against ffmpeg's frame; seeks, refusals, broken files.
#include "engine_harness.h"

#include "shared/player_bindings.h"
#include "playback/flv_playback.h"
#include "shared/playback_state.h"
#include "video/video_output.h"
#include "zarvtest/bad_input.h"
#include "zarvtest/files.h"
#include "zarvtest/tools.h"
#include "zarvtest/ui_test.h"

#include "platform/msgbox.h"

#include <gtest/gtest.h>

namespace {

using engine_test::bytes;
using engine_test::harness;

const char* const PICTURES = "-f lavfi -i testsrc=size=176x144:rate=12:duration=1.5 ";
const char* const SOUND = "-f lavfi -i \"aevalsrc=0.5*sin(2*PI*440*t)|0.4*sin(2*PI*660*t):s=22050:d=1.5\" ";

// ffmpeg writes 16-bit PCM as sound format 3 (little-endian PCM); the
// player plays format 0, which Flash gives in the machine's order: the
// audio tags' sound format is rewritten from 3 to 0.
void rewrite_pcm_format(const std::string& path) {
  bytes f = zarvtest::read_file(path);
  std::size_t at = (std::size_t(f[5]) << 24 | std::size_t(f[6]) << 16 | std::size_t(f[7]) << 8 | f[8]);
  while (at + 15 < f.size()) {
    const std::size_t size = std::size_t(f[at + 5]) << 16 | std::size_t(f[at + 6]) << 8 | f[at + 7];
    if (f[at + 4] == 8 && size > 0 && (f[at + 15] >> 4) == 3) f[at + 15] &= 0x0F;
    at += 15 + size;
  }
  zarvtest::write_file(path, f);
}

struct flv_case {
  const char* name;
  const char* codecs;  // ffmpeg's options before the output
  int type_code;
  bool rewrite_pcm;
  double tolerance;  // largest sample difference; < 0: no sound
};

class FlvPlayback : public ::testing::TestWithParam<flv_case> {
protected:
  void SetUp() override {
    ZARVTEST_REQUIRE_FFMPEG();
    msgbox_record::clear();
  }
};

TEST_P(FlvPlayback, SoundAndPicturesReachTheDeviceAndTheWindow) {
  const flv_case& c = GetParam();
  const bool sound = c.tolerance >= 0;
  const std::string path = engine_test::make_media(std::string(c.name) + ".flv",
                                                   std::string(PICTURES) + (sound ? SOUND : "") + c.codecs + " -f flv");
  ASSERT_FALSE(path.empty());
  if (c.rewrite_pcm) rewrite_pcm_format(path);
  harness h(1.0);
  ASSERT_EQ(h.select(path), 0);
  EXPECT_EQ(g_file_table[0].type, c.type_code);
  EXPECT_STREQ(g_file_table[0].type_name, "FLV");
  const long before = video_frames_presented();
  h.start(flv_play_thread);
  ASSERT_TRUE(h.pump_until([&] { return video_frames_presented() - before >= 8; }));
  g_play_paused = 1;
  h.settle(video_frames_presented);
  const int shown = int(video_frames_presented() - before);
  const engine_test::captured shot = engine_test::capture_client(h.video_window());
  EXPECT_EQ(shot.width, 176);
  EXPECT_EQ(shot.height, 144);
  const engine_test::captured want = engine_test::ffmpeg_frame(path, shown - 1, shot.width, shot.height);
  const double here = engine_test::psnr(shot, want, 0, 2);
  EXPECT_GT(here, 24.0) << "frame " << shown;
  EXPECT_GT(here, engine_test::psnr(shot, engine_test::ffmpeg_frame(path, shown + 5, 176, 144), 0, 2) + 3.0);
  ui_test::render_to_png(h.video_window(), std::string("flv_") + c.name + ".png");
  g_play_paused = 0;
  ASSERT_TRUE(h.wait_end());
  EXPECT_EQ(video_frames_presented() - before, 18);
  if (sound) {
    const bytes reference = engine_test::ffmpeg_pcm(path);
    const bytes played = h.played();
    const auto d = engine_test::compare_pcm(played, reference);
    EXPECT_LE(d.max_abs, c.tolerance) << "rms " << d.rms;
    EXPECT_NEAR(double(played.size()), double(reference.size()), 4608.0);
  }
  EXPECT_EQ(g_video_hwnd.load(), nullptr);
  EXPECT_FALSE(IsWindowVisible(h.video_window()));
  EXPECT_EQ(h.status(), "文件" + path + "播放结束，请选择其它功能");
  EXPECT_TRUE(msgbox_record::shown().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Files, FlvPlayback,
    ::testing::Values(flv_case{"h263_mp3", "-c:v flv -b:v 400k -c:a libmp3lame -b:a 96k", 4000 + 512 + 3, false, 4.0},
                      flv_case{"h263_adpcm", "-c:v flv -b:v 400k -c:a adpcm_swf", 4000 + 512 + 2, false, 0.0},
                      flv_case{"h263_pcm", "-c:v flv -b:v 400k -c:a pcm_s16le", 4000 + 512 + 1, true, 0.0},
                      flv_case{"screen_silent", "-c:v flashsv", 4000 + 768, false, -1},
                      flv_case{"screen_mp3", "-c:v flashsv -c:a libmp3lame -b:a 96k", 4000 + 768 + 3, false, 4.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FlvScreenVideo, HeaderFiguresAndTheCanvasRounding) {
  // 100 x 50 in 32 x 32 blocks: 4 columns and 2 rows; 98 x 51 opens 100 x 52.
  const unsigned char a[4] = {0x10, 100, 0x10, 50};
  screen_video_header h;
  ASSERT_TRUE(screen_video_parse_header(a, 4, h));
  EXPECT_EQ(h.block_width, 32);
  EXPECT_EQ(h.columns, 4);
  EXPECT_EQ(h.rows, 2);
  EXPECT_EQ(h.canvas_width, 100);
  EXPECT_EQ(h.canvas_height, 50);
  const unsigned char b[4] = {0x10, 98, 0x10, 51};
  ASSERT_TRUE(screen_video_parse_header(b, 4, h));
  EXPECT_EQ(h.canvas_width, 100);
  EXPECT_EQ(h.canvas_height, 52);
}

TEST(FlvSorenson, PictureSizesFromTheHeader) {
  ZARVTEST_REQUIRE_FFMPEG();
  for (const char* size : {"640x360", "176x144", "320x240", "96x64"}) {
    const std::string path =
        engine_test::make_media(std::string("size_") + size + ".flv", std::string("-f lavfi -i testsrc=size=") + size +
                                                                          ":rate=5:duration=0.2 -c:v flv -f flv");
    const auto packets = engine_test::flv_first_video_payload(path);
    int w = 0, h = 0;
    ASSERT_TRUE(sorenson_picture_size(packets.data(), int(packets.size()), w, h)) << size;
    EXPECT_EQ(std::to_string(w) + "x" + std::to_string(h), size);
  }
}

struct FlvEngine : ::testing::Test {
  void SetUp() override {
    ZARVTEST_REQUIRE_FFMPEG();
    msgbox_record::clear();
  }
};

TEST_F(FlvEngine, ASeekRestartsAtTheKeyFrameOfItsSecond) {
  const std::string path = engine_test::make_media(
      "seek.flv", "-f lavfi -i testsrc=size=176x144:rate=12:duration=4 -c:v flv -b:v 300k -f flv");
  harness h(1.0);
  ASSERT_EQ(h.select(path), 0);
  // ffmpeg's key frames come every 12 pictures, one a second here: a seek
  // to second s restarts at picture 12 s of the 48.
  const int seconds = g_file_table[0].seconds, request = seconds / 2;
  const long shown = h.pictures_with_seek(flv_play_thread, unsigned(request));
  EXPECT_EQ(shown, 48 - 12 * request);
  ASSERT_FALSE(h.positions().empty());
  EXPECT_EQ(h.positions().back(), 3);
}

// A seek restarts at the last key frame at or before its second, whatever
// share of the tags lies before it.
TEST(FlvSeek, RestartsAtTheLastKeyFrameBeforeThePoint) {
  std::vector<flv_video_entry> index;
  for (int k = 0; k < 100; ++k) index.push_back({long(k), 0, k < 50 ? k * 10 : 500 + (k - 50) * 100, k % 10 == 0});
  EXPECT_EQ(flv_seek_entry(index, 0), 0u);
  EXPECT_EQ(flv_seek_entry(index, 499), 40u);
  EXPECT_EQ(flv_seek_entry(index, 1500), 60u);
  EXPECT_EQ(flv_seek_entry(index, 1499), 50u);
  EXPECT_EQ(flv_seek_entry(index, 1 << 30), 90u);
  index[0].key = false;
  EXPECT_EQ(flv_seek_entry(index, 5), 0u);  // no key frame yet: the first tag
}

// ffmpeg's FLV with a key frame every 25 pictures at 12 per second: a seek
// to second 3 shows the pictures from the key frame at 25 / 12 s on.
TEST_F(FlvEngine, ASeekLandsWithinAKeyFrameIntervalOfItsSecond) {
  const std::string path = engine_test::make_media(
      "seek_gop.flv", "-f lavfi -i testsrc=size=176x144:rate=12:duration=5 -c:v flv -g 25 -b:v 300k -f flv");
  harness h(1.0);
  ASSERT_EQ(h.select(path), 0);
  const long shown = h.pictures_with_seek(flv_play_thread, 3);
  EXPECT_EQ(shown, 60 - 25);
}

TEST_F(FlvEngine, PicturesLargerThanTheFirstBufferShowFromTheFirst) {
  const std::string path = engine_test::make_media(
      "large.flv", "-f lavfi -i testsrc=size=640x360:rate=10:duration=1 -c:v flv -b:v 800k -f flv");
  engine_test::harness h;
  ASSERT_EQ(h.select(path), 0);
  const long before = video_frames_presented();
  h.play(flv_play_thread);
  EXPECT_EQ(video_frames_presented() - before, 10);
}

TEST_F(FlvEngine, CodingsItDoesNotPlayAreRefused) {
  harness h;
  // H.264 pictures: refused by the probe.
  const std::string h264 =
      engine_test::make_media("h264.flv", "-f lavfi -i testsrc=size=176x144:rate=12:duration=0.5 -c:v libx264 -f flv");
  EXPECT_EQ(h.select(h264), -3);
  ASSERT_FALSE(msgbox_record::shown().empty());
  EXPECT_EQ(msgbox_record::shown().back().text, "暂时不支持文件" + h264 + ":的FLV视频编码");
  // Sound the engine cannot decode (format 3): a message and no playback.
  player_file_rec rec{};
  rec.type = 4000 + 512 + 4;
  h.select(h264, rec);
  msgbox_record::clear();
  EXPECT_TRUE(h.play(flv_play_thread).empty());
  ASSERT_EQ(msgbox_record::shown().size(), 1u);
  EXPECT_EQ(msgbox_record::shown()[0].text, "暂不支持这种音频编码类型的FLV文件 无法播放");
}

TEST_F(FlvEngine, DamagedAndTruncatedFilesEndWithoutHarm) {
  const std::string path =
      engine_test::make_media("whole.flv", std::string(PICTURES) + SOUND + "-c:v flv -b:v 300k -c:a adpcm_swf -f flv");
  const bytes file = zarvtest::read_file(path);
  harness h(4.0);
  ASSERT_EQ(h.select(path), 0);
  const player_file_rec rec = g_file_table[0];
  // Cut inside a tag: what comes before plays.
  h.select(zarvtest::write_temp_file("cut.flv", bytes(file.begin(), file.begin() + long(file.size() / 2))), rec);
  EXPECT_GT(h.play(flv_play_thread).size(), 10000u);
  // Tag sizes and bodies overwritten: no crash, the end text.
  bytes damaged = file;
  for (std::size_t i = 200; i < damaged.size(); i += 97) damaged[i] ^= 0xA5;
  h.select(zarvtest::write_temp_file("damaged.flv", damaged), rec);
  h.play(flv_play_thread);
  EXPECT_EQ(g_play_running.load(), 0);
  EXPECT_NE(h.status().find("播放结束"), std::string::npos);
}

TEST_F(FlvEngine, APictureHeaderClaimingAHugeSizeIsNotDecoded) {
  // 55 bytes whose one Sorenson picture header claims 65535 x 65535: no
  // buffer of that size, no window, the end text.
  const std::string path = zarvtest::bad_input_path("flv-sorenson-65535x65535.flv");
  harness h;
  ASSERT_EQ(h.select(path), 0);
  const long before = video_frames_presented();
  h.play(flv_play_thread);
  EXPECT_EQ(video_frames_presented(), before);
  EXPECT_EQ(g_play_running.load(), 0);
  EXPECT_NE(h.status().find("播放结束"), std::string::npos);
  // The header is read as it is; the picture is refused before the decoder.
  const bytes payload = engine_test::flv_first_video_payload(path);
  int w = 0, hh = 0;
  ASSERT_TRUE(sorenson_picture_size(payload.data(), int(payload.size()), w, hh));
  EXPECT_EQ(w, 65535);
  EXPECT_EQ(hh, 65535);
  ASSERT_EQ(bind_sh263dec(), 0);
  g_sh263dec.sh263de_init();
  std::vector<unsigned char> frame(320000);
  bool window_open = false;
  EXPECT_EQ(sorenson_picture(payload.data(), int(payload.size()), frame, window_open), 0);
  EXPECT_EQ(frame.size(), 320000u);
  EXPECT_FALSE(window_open);
  g_sh263dec.sh263de_exit();
  unbind_sh263dec();
}

}  // namespace
