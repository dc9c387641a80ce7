// The MPEG-4 AVI engines on files ffmpeg makes: MPEG-4 and motion-JPEG
// pictures in zarvm4v's window, MP3, PCM and ADPCM sound; the sound-only
// engine; broken files.
#include "engine_harness.h"

#include "playback/avi_playback.h"
#include "shared/playback_state.h"
#include "zarvtest/files.h"
#include "zarvtest/tools.h"
#include "zarvtest/ui_test.h"

#include "platform/kernel.h"
#include "platform/msgbox.h"

#include <gtest/gtest.h>

namespace {

using engine_test::bytes;
using engine_test::harness;

// 15 pictures a second for 1.6 seconds make 24 pictures, the count the tests below check against.
const char* const PICTURES = "-f lavfi -i testsrc=size=176x144:rate=15:duration=1.6 ";
// The channels carry different tones at different levels, so swapped or merged channels fail the
// sample comparison.
const char* const SOUND = "-f lavfi -i \"aevalsrc=0.5*sin(2*PI*440*t)|0.4*sin(2*PI*660*t):s=44100:d=1.6\" ";

struct avi_case {
  const char* name;
  const char* codecs;
  double tolerance;  // largest sample difference from ffmpeg's decode
};

class AviPlayback : public ::testing::TestWithParam<avi_case> {
protected:
  void SetUp() override {
    ZARVTEST_REQUIRE_FFMPEG();
    // Drops boxes recorded by earlier tests, so that the check for none at the end speaks for this
    // playback alone.
    msgbox_record::clear();
  }
};

// One playback serves both checks: it is paused part way to compare the picture on screen, then
// runs to its end so that the whole sound can be compared.
TEST_P(AviPlayback, SoundAndPicturesOfTheFile) {
  const avi_case& c = GetParam();
  const std::string path =
      engine_test::make_media(std::string(c.name) + ".avi", std::string(PICTURES) + SOUND + c.codecs + " -f avi");
  ASSERT_FALSE(path.empty());
  harness h(1.0);
  ASSERT_EQ(h.select(path), 0);
  EXPECT_EQ(g_file_table[0].type, PLAYER_TYPE_MPEG4_AVI);
  EXPECT_STREQ(g_file_table[0].type_name, "MPEG4 AVI");
  EXPECT_GE(g_file_table[0].video_frames, 24);
  h.start(avi_play_thread);
  ASSERT_TRUE(h.pump_until([] { return g_play_pos.load() >= 8; }));
  g_play_paused = 1;
  // The engine runs on its own thread and may still advance after the pause is set; the position
  // is read only once it has settled, or it could name another picture than the one captured.
  h.settle([] { return long(g_play_pos.load()); });
  const int shown = g_play_pos.load();
  // zarvm4v's own window, which the engine reports as the video window.
  const HWND window = g_video_hwnd.load();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(FindWindowA(path.c_str(), nullptr), window);  // its class is named after the file
  const engine_test::captured shot = engine_test::capture_client(window);
  // The position counts pictures from 1 and ffmpeg's frames count from 0: at position 8 the window
  // is compared with frame 7. The reference is made at the captured size, so the two match pixel
  // for pixel.
  const engine_test::captured want = engine_test::ffmpeg_frame(path, shown - 1, shot.width, shot.height);
  const double here = engine_test::psnr(shot, want, 0, 4);
  EXPECT_GT(here, 20.0) << "frame " << shown;
  // The threshold alone could be met by a neighbouring picture of the same pattern, so the right
  // frame must also beat one 15 frames, or one second, later: at position 8, frame 7 against frame
  // 22.
  EXPECT_GT(here, engine_test::psnr(shot, engine_test::ffmpeg_frame(path, shown + 14, shot.width, shot.height), 0, 4));
  ui_test::render_to_png(window, std::string("avi_") + c.name + ".png");
  // Without this the engine would stay paused and the wait for its end could not succeed.
  g_play_paused = 0;
  ASSERT_TRUE(h.wait_end());
  const bytes reference = engine_test::ffmpeg_pcm(path);
  const bytes played = h.played();
  const auto d = engine_test::compare_pcm(played, reference);
  EXPECT_LE(d.max_abs, c.tolerance) << "rms " << d.rms;
  // 4608 bytes are 1152 stereo samples of 16 bits, the length of one MPEG-1 Layer III frame, so
  // the ends may differ by that much.
  EXPECT_NEAR(double(played.size()), double(reference.size()), 4608.0);
  EXPECT_EQ(h.status(), "文件" + path + "播放结束，请选择其它功能");
  EXPECT_TRUE(msgbox_record::shown().empty());
}

// MP3 decoders may round differently, hence 4 steps of tolerance; PCM and ADPCM decode in whole
// numbers and must match exactly.
INSTANTIATE_TEST_SUITE_P(
    Files, AviPlayback,
    ::testing::Values(avi_case{"mpeg4_mp3", "-c:v mpeg4 -vtag XVID -b:v 400k -c:a libmp3lame -b:a 128k", 4.0},
                      avi_case{"mpeg4_pcm", "-c:v mpeg4 -vtag XVID -b:v 400k -c:a pcm_s16le", 0.0},
                      avi_case{"mpeg4_adpcm", "-c:v mpeg4 -vtag XVID -b:v 400k -c:a adpcm_ms", 0.0},
                      avi_case{"mjpeg_pcm", "-c:v mjpeg -q:v 3 -pix_fmt yuvj420p -c:a pcm_s16le", 0.0}),
    [](const auto& info) { return std::string(info.param.name); });

struct AviEngine : ::testing::Test {
  void SetUp() override {
    ZARVTEST_REQUIRE_FFMPEG();
    msgbox_record::clear();
  }
};

TEST_F(AviEngine, TheSoundAloneIsDecodedAsWithThePictures) {
  // ADPCM sound: the sound-only engine decodes it as the engine with
  // pictures does, not as MPEG audio.
  const std::string path = engine_test::make_media(
      "sound_only.avi", std::string(PICTURES) + SOUND + "-c:v mpeg4 -vtag XVID -c:a adpcm_ms -f avi");
  harness h(4.0);
  ASSERT_EQ(h.select(path), 0);
  const bytes played = h.play(avi_sound_thread);
  // Compares length as well as content, with no tolerance for either.
  EXPECT_TRUE(played == engine_test::ffmpeg_pcm(path));
  EXPECT_EQ(g_play_running.load(), 0);
}

// MP3 sound at 32 kbit/s: frames of 104 bytes, all of them played.
TEST_F(AviEngine, LowRateMp3SoundAlonePlaysWhole) {
  // At 44100 Hz a frame takes 144 x 32000 / 44100 = 104 bytes, rounded down.
  const std::string path = engine_test::make_media(
      "sound_only_32k.avi", std::string(PICTURES) + SOUND + "-c:v mpeg4 -vtag XVID -c:a libmp3lame -b:a 32k -f avi");
  ASSERT_FALSE(path.empty());
  harness h(4.0);
  ASSERT_EQ(h.select(path), 0);
  const bytes played = h.play(avi_sound_thread);
  const bytes reference = engine_test::ffmpeg_pcm(path);
  EXPECT_NEAR(double(played.size()), double(reference.size()), 4608.0);
  EXPECT_LE(engine_test::compare_pcm(played, reference).max_abs, 4.0);
}

TEST_F(AviEngine, PicturesWithoutSoundKeepTheFramePace) {
  const std::string path =
      engine_test::make_media("silent.avi", std::string(PICTURES) + "-c:v mpeg4 -vtag XVID -f avi");
  harness h;
  ASSERT_EQ(h.select(path), 0);
  const DWORD start = GetTickCount();
  EXPECT_TRUE(h.play(avi_play_thread).empty());
  // 24 pictures at 15 a second last 1600 ms; the bound leaves 200 ms, three pictures, of slack.
  // There is no upper bound, so a slow machine does not fail the test.
  EXPECT_GE(GetTickCount() - start, 1400u);
  EXPECT_GE(g_play_pos.load(), 24);
  ASSERT_FALSE(h.positions().empty());
  EXPECT_EQ(h.positions().back(), 1);
}

TEST_F(AviEngine, DamagedAndTruncatedFiles) {
  const std::string path = engine_test::make_media(
      "whole.avi", std::string(PICTURES) + SOUND + "-c:v mpeg4 -vtag XVID -c:a pcm_s16le -f avi");
  const bytes file = zarvtest::read_file(path);
  harness h(4.0);
  // The first half keeps the headers, which still describe the whole file, but loses the index
  // that AVI stores after the data.
  const std::string cut =
      zarvtest::write_temp_file("cut.avi", bytes(file.begin(), file.begin() + long(file.size() / 2)));
  // Refusing the file and playing what is left of it are both accepted; what matters is that no
  // playback is still running afterwards.
  if (h.select(cut) == 0) h.play(avi_play_thread);
  EXPECT_EQ(g_play_running.load(), 0);
  bytes damaged = file;
  // Every third byte between a third and half of the file is replaced by the low byte of its
  // offset (offset 300 gets 44), leaving the headers and index whole so that the damage falls on
  // the coded data.
  for (std::size_t i = file.size() / 3; i < file.size() / 2; i += 3) damaged[i] = std::uint8_t(i);
  const std::string bad = zarvtest::write_temp_file("damaged.avi", damaged);
  if (h.select(bad) == 0) h.play(avi_play_thread);
  EXPECT_EQ(g_play_running.load(), 0);
  EXPECT_FALSE(engine_thread_started());
}

}  // namespace
