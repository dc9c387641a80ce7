// The MP4 and 3GP engine on files ffmpeg makes: H.263, MPEG-4 and H.264
// pictures, AAC sound; the AMR frame cutting; seeks and broken files.
#include "engine_harness.h"

#include "playback/mp4_playback.h"
#include "shared/playback_state.h"
#include "video/video_output.h"
#include "zarvtest/files.h"
#include "zarvtest/tools.h"
#include "zarvtest/ui_test.h"

#include "platform/kernel.h"
#include "platform/msgbox.h"

#include <gtest/gtest.h>

namespace {

using engine_test::bytes;
using engine_test::harness;

// 15 pictures a second for 1.6 seconds make 24, the count the end of the playback test expects.
const char* const PICTURES = "-f lavfi -i testsrc=size=176x144:rate=15:duration=1.6 ";
// Each channel has its own tone and level, so swapped or mixed channels cannot match the
// reference.
const char* const SOUND = "-f lavfi -i \"aevalsrc=0.5*sin(2*PI*440*t)|0.4*sin(2*PI*660*t):s=44100:d=1.6\" ";

struct mp4_case {
  const char* name;  // with the extension
  const char* codecs;
  // In the cases below the middle term follows the picture codec; the 3 is there with AAC sound
  // and absent for the silent file.
  int type_code;
};

class Mp4Playback : public ::testing::TestWithParam<mp4_case> {
protected:
  void SetUp() override {
    ZARVTEST_REQUIRE_FFMPEG();
    // The tests check whether messages were shown, so those of an earlier test must go first.
    msgbox_record::clear();
  }
};

TEST_P(Mp4Playback, SoundAndPicturesOfTheFile) {
  const mp4_case& c = GetParam();
  const std::string path = engine_test::make_media(c.name, std::string(PICTURES) + SOUND + c.codecs);
  ASSERT_FALSE(path.empty());
  harness h(1.0);
  ASSERT_EQ(h.select(path), 0);
  EXPECT_EQ(g_file_table[0].type, c.type_code);
  EXPECT_STREQ(g_file_table[0].type_name, "MP4");
  const long before = video_frames_presented();
  h.start(mp4_play_thread);
  ASSERT_TRUE(h.pump_until([&] { return video_frames_presented() - before >= 8; }));
  g_play_paused = 1;
  // A picture may still arrive after the pause is set, so the count is read once it has settled.
  h.settle(video_frames_presented);
  const int shown = int(video_frames_presented() - before);
  const engine_test::captured shot = engine_test::capture_client(h.video_window());
  // Frames count from 0: with 8 pictures shown, the window holds frame 7.
  const engine_test::captured want = engine_test::ffmpeg_frame(path, shown - 1, 176, 144);
  const double here = engine_test::psnr(shot, want, 0, 2);
  EXPECT_GT(here, 20.0) << "frame " << shown;
  // shown + 14 lies 15 frames, one second, past the frame on show: 22 against 7. The window must
  // be closer to its own frame, as test pictures resemble each other.
  EXPECT_GT(here, engine_test::psnr(shot, engine_test::ffmpeg_frame(path, shown + 14, 176, 144), 0, 2));
  ui_test::render_to_png(h.video_window(), std::string("mp4_") + c.name + ".png");
  g_play_paused = 0;
  ASSERT_TRUE(h.wait_end());
  // The H.264 decoder keeps its last reordered pictures: it has no call
  // that hands them out.
  EXPECT_GE(video_frames_presented() - before, c.type_code == 9000 + 768 + 3 ? 22 : 24);
  // The decoder gives the encoder's priming samples that ffmpeg trims.
  const bytes reference = engine_test::ffmpeg_pcm(path);
  const bytes played = h.played();
  const engine_test::alignment a = engine_test::align_pcm(played, reference, 2, 2048 * 4);
  EXPECT_LE(a.difference.max_abs, 4.0) << "shift " << a.shift;
  // Two bytes make a sample: 1.6 seconds of stereo is about 141120 samples, so some 121000 must
  // overlap. A good match over a short stretch does not pass.
  EXPECT_GT(a.difference.compared, reference.size() / 2 - 20000);
  EXPECT_EQ(h.status(), "播放" + path + "结束");
  EXPECT_TRUE(msgbox_record::shown().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Files, Mp4Playback,
    ::testing::Values(mp4_case{"h263_aac.3gp", "-c:v h263 -b:v 300k -c:a aac -b:a 96k -f 3gp", 9000 + 256 + 3},
                      mp4_case{"mpeg4_aac.mp4", "-c:v mpeg4 -b:v 400k -c:a aac -b:a 96k -f mp4", 9000 + 512 + 3},
                      mp4_case{"h264_aac.mp4", "-c:v libx264 -pix_fmt yuv420p -c:a aac -b:a 96k -f mp4",
                               9000 + 768 + 3}),
    [](const auto& info) {
      std::string n = info.param.name;
      // gtest takes only letters, digits and underscores here, and the names must differ:
      // h263_aac.3gp becomes h263_aac.
      return n.substr(0, n.find('.'));
    });

TEST(Mp4Samples, LengthPrefixesBecomeStartCodes) {
  // Prefix and start code are both four bytes, so the change is made in place. The second prefix,
  // a length of 1, already reads as a start code.
  bytes s = {0, 0, 0, 2, 0x65, 0x88, 0, 0, 0, 1, 0x41};
  mp4_length_prefixes_to_start_codes(s.data(), int(s.size()));
  EXPECT_EQ(s, (bytes{0, 0, 0, 1, 0x65, 0x88, 0, 0, 0, 1, 0x41}));
  bytes already = {0, 0, 0, 1, 0x67, 0x42};
  mp4_length_prefixes_to_start_codes(already.data(), int(already.size()));
  EXPECT_EQ(already, (bytes{0, 0, 0, 1, 0x67, 0x42}));
}

TEST(Mp4Samples, AmrFramesByTheirMode) {
  // Mode 7 frames are 31 bytes: a 32-byte sample holds one.
  EXPECT_EQ(amr_frame_bytes(7 << 3), 31);
  // 95 speech bits fill 12 bytes, and the header byte makes 13.
  EXPECT_EQ(amr_frame_bytes(0 << 3), 13);
  EXPECT_EQ(amr_frame_bytes(8 << 3), 6);
  EXPECT_EQ(amr_frame_bytes(15 << 3), 1);
}

struct Mp4Engine : ::testing::Test {
  void SetUp() override {
    ZARVTEST_REQUIRE_FFMPEG();
    msgbox_record::clear();
  }
};

TEST_F(Mp4Engine, SilentPicturesKeepTheirDurationsAndSeek) {
  const std::string path = engine_test::make_media(
      "silent.3gp", "-f lavfi -i testsrc=size=176x144:rate=15:duration=4 -c:v h263 -b:v 300k -f 3gp");
  harness h;
  ASSERT_EQ(h.select(path), 0);
  EXPECT_EQ(g_file_table[0].type, 9000 + 256);
  const DWORD start = GetTickCount();
  // Second 2 of 4: the video sample in the middle on.
  EXPECT_EQ(h.pictures_with_seek(mp4_play_thread, 2), 30);
  // The 30 pictures left last 2 seconds at 15 a second. Only a lower limit is set, so a slow
  // machine still passes.
  EXPECT_GE(GetTickCount() - start, 1800u);
  EXPECT_TRUE(h.played().empty());
}

TEST_F(Mp4Engine, DamagedAndTruncatedFiles) {
  // faststart puts the index ahead of the media data, so the cut half still opens with it.
  const std::string path = engine_test::make_media(
      "whole.mp4", std::string(PICTURES) + SOUND + "-c:v mpeg4 -c:a aac -movflags +faststart -f mp4");
  const bytes file = zarvtest::read_file(path);
  harness h(4.0);
  ASSERT_EQ(h.select(path), 0);
  // The whole file's record is handed over with both broken files, so the engine has to cope with
  // data that no longer fits it.
  const player_file_rec rec = g_file_table[0];
  h.select(zarvtest::write_temp_file("cut.mp4", bytes(file.begin(), file.begin() + long(file.size() / 2))), rec);
  h.play(mp4_play_thread);
  EXPECT_EQ(g_play_running.load(), 0);
  bytes damaged = file;
  for (std::size_t i = file.size() / 3; i < file.size() / 2; ++i) damaged[i] = std::uint8_t(i * 131);
  h.select(zarvtest::write_temp_file("damaged.mp4", damaged), rec);
  h.play(mp4_play_thread);
  EXPECT_EQ(g_play_running.load(), 0);
  EXPECT_FALSE(engine_thread_started());
  // Messages from the broken files are dropped, so the last check sees only the refusal of the
  // noise file.
  msgbox_record::clear();
  EXPECT_LT(h.select(zarvtest::write_temp_file("noise.mp4", bytes(3000, 9))), 0);
  ASSERT_FALSE(msgbox_record::shown().empty());
}

}  // namespace
