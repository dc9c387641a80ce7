// The SWF engine on movies ffmpeg makes (Sorenson H.263 video frames, MP3
// stream sound), as they are and compressed: sound against ffmpeg's
// decode, pictures against ffmpeg's frames, seeks and broken movies.
#include "engine_harness.h"

#include "shared/playback_state.h"
#include "video/video_output.h"
#include "zarvtest/files.h"
#include "zarvtest/tools.h"
#include "zarvtest/ui_test.h"

#include "platform/kernel.h"
#include "platform/msgbox.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace {

using engine_test::bytes;
using engine_test::harness;

const char* const MOVIE = "-f lavfi -i testsrc=size=176x144:rate=12:duration=1.5 ";
const char* const SOUND = "-f lavfi -i \"aevalsrc=0.5*sin(2*PI*440*t)|0.4*sin(2*PI*660*t):s=22050:d=1.5\" ";

// The same movie as a compressed one: "CWS" and the body deflated.
std::string compressed(const std::string& path) {
  const bytes f = zarvtest::read_file(path);
  uLongf size = compressBound(uLong(f.size()));
  bytes out(8 + size);
  std::copy(f.begin(), f.begin() + 8, out.begin());
  out[0] = 'C';
  compress(out.data() + 8, &size, f.data() + 8, uLong(f.size() - 8));
  out.resize(8 + size);
  return zarvtest::write_temp_file("compressed.swf", out);
}

struct SwfPlayback : ::testing::TestWithParam<bool> {
  void SetUp() override {
    ZARVTEST_REQUIRE_FFMPEG();
    msgbox_record::clear();
  }
};

TEST_P(SwfPlayback, SoundAndPicturesOfTheMovie) {
  const std::string made = engine_test::make_media(
      "movie.swf", std::string(MOVIE) + SOUND + "-c:v flv -b:v 400k -c:a libmp3lame -b:a 64k -f swf");
  ASSERT_FALSE(made.empty());
  const std::string path = GetParam() ? compressed(made) : made;
  harness h(1.0);
  ASSERT_EQ(h.select(path), 0);
  EXPECT_EQ(g_file_table[0].type, PLAYER_TYPE_SWF + 2);
  EXPECT_STREQ(g_file_table[0].type_name, "SWF");
  EXPECT_EQ(g_file_table[0].width, 176);
  const long before = video_frames_presented();
  h.start(swf_play_thread);
  ASSERT_TRUE(h.pump_until([&] { return video_frames_presented() - before >= 6; }));
  g_play_paused = 1;
  h.settle(video_frames_presented);
  const int shown = int(video_frames_presented() - before);
  const engine_test::captured shot = engine_test::capture_client(h.video_window());
  const engine_test::captured want = engine_test::ffmpeg_frame(made, shown - 1, 176, 144);
  EXPECT_GT(engine_test::psnr(shot, want, 0, 2), 24.0) << "frame " << shown;
  ui_test::render_to_png(h.video_window(), GetParam() ? "swf_compressed.png" : "swf.png");
  g_play_paused = 0;
  ASSERT_TRUE(h.wait_end());
  EXPECT_EQ(video_frames_presented() - before, 18);
  const bytes reference = engine_test::ffmpeg_pcm(made);
  const bytes played = h.played();
  EXPECT_LE(engine_test::compare_pcm(played, reference).max_abs, 4.0);
  EXPECT_NEAR(double(played.size()), double(reference.size()), 4608.0);
  EXPECT_EQ(h.status(), "文件" + path + "播放结束，请选择其它功能");
  EXPECT_TRUE(msgbox_record::shown().empty());
}

INSTANTIATE_TEST_SUITE_P(Movies, SwfPlayback, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "compressed" : "plain"; });

struct SwfEngine : ::testing::Test {
  void SetUp() override {
    ZARVTEST_REQUIRE_FFMPEG();
    msgbox_record::clear();
  }
};

TEST_F(SwfEngine, ASilentMovieIsPacedByItsFrameRate) {
  const std::string path = engine_test::make_media("silent.swf", std::string(MOVIE) + "-c:v flv -b:v 300k -f swf");
  harness h;
  ASSERT_EQ(h.select(path), 0);
  EXPECT_EQ(g_file_table[0].type, PLAYER_TYPE_SWF);
  const long before = video_frames_presented();
  const DWORD start = GetTickCount();
  EXPECT_TRUE(h.play(swf_play_thread).empty());
  EXPECT_EQ(video_frames_presented() - before, 18);
  EXPECT_GE(GetTickCount() - start, 1300u);
}

TEST_F(SwfEngine, ASeekGoesToTheTagInTheMiddleOfTheIndex) {
  const std::string path =
      engine_test::make_media("long.swf", "-f lavfi -i testsrc=size=176x144:rate=12:duration=4 " + std::string(SOUND) +
                                              "-c:v flv -b:v 300k -c:a libmp3lame -b:a 64k -f swf");
  harness h(1.0);
  ASSERT_EQ(h.select(path), 0);
  // From the key frame at or before the middle of the tag index (pictures
  // and sound) on: about the second half of the pictures, and at most one
  // key frame interval (ffmpeg's 12 pictures) more.
  const long shown = h.pictures_with_seek(swf_play_thread, unsigned(g_file_table[0].seconds / 2));
  EXPECT_GT(shown, 16);
  EXPECT_LE(shown, 36);
}

// A key frame every 25 pictures at 12 per second: a seek to second 3
// restarts at the key frame at 25 / 12 s, never at an inter picture
// without its references.
TEST_F(SwfEngine, ASeekLandsOnTheKeyFrameBeforeItsPoint) {
  const std::string path = engine_test::make_media(
      "seek_gop.swf", "-f lavfi -i testsrc=size=176x144:rate=12:duration=4 " + std::string(SOUND) +
                          "-c:v flv -g 25 -b:v 300k -c:a libmp3lame -b:a 64k -f swf");
  harness h(1.0);
  ASSERT_EQ(h.select(path), 0);
  EXPECT_EQ(h.pictures_with_seek(swf_play_thread, 3), 48 - 25);
}

TEST_F(SwfEngine, BrokenMoviesAndSoundItCannotPlay) {
  const std::string path = engine_test::make_media(
      "broken.swf", std::string(MOVIE) + SOUND + "-c:v flv -b:v 300k -c:a libmp3lame -b:a 64k -f swf");
  const bytes file = zarvtest::read_file(path);
  harness h(4.0);
  ASSERT_EQ(h.select(path), 0);
  player_file_rec rec = g_file_table[0];
  h.select(zarvtest::write_temp_file("cut.swf", bytes(file.begin(), file.begin() + long(file.size() / 2))), rec);
  h.play(swf_play_thread);
  EXPECT_EQ(g_play_running.load(), 0);
  bytes damaged = file;
  for (std::size_t i = 40; i < damaged.size(); i += 61) damaged[i] ^= 0x5A;
  h.select(zarvtest::write_temp_file("damaged.swf", damaged), rec);
  h.play(swf_play_thread);
  EXPECT_EQ(g_play_running.load(), 0);
  // A compressed movie whose body does not inflate: nothing plays.
  bytes cws = file;
  cws[0] = 'C';
  h.select(zarvtest::write_temp_file("noinflate.swf", cws), rec);
  EXPECT_TRUE(h.play(swf_play_thread).empty());
  // Sound format 3: refused with the message.
  rec.type = PLAYER_TYPE_SWF + 3;
  h.select(path, rec);
  msgbox_record::clear();
  EXPECT_TRUE(h.play(swf_play_thread).empty());
  ASSERT_EQ(msgbox_record::shown().size(), 1u);
  EXPECT_EQ(msgbox_record::shown()[0].text, "暂不支持这种音频编码类型的FLV文件 无法播放");
}

}  // namespace
