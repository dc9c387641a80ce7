// The MPEG-1/2 engine end to end: program streams, VOB, transport streams
// with MP2, MP3 and AC-3 sound, and AC-3 elementary streams made by
// ffmpeg. The sound that reaches the device against ffmpeg's decode; the
// picture zarvpsvideo's window shows while paused against ffmpeg's frame.
#include "engine_harness.h"

#include "shared/player_bindings.h"
#include "shared/playback_state.h"
#include "zarvtest/files.h"
#include "zarvtest/tools.h"
#include "zarvtest/ui_test.h"

#include "platform/msgbox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

namespace {

using engine_test::bytes;
using engine_test::harness;

struct mpeg_case {
  const char* name;
  const char* output;  // ffmpeg's codecs and muxer, then the file name
  int type_code;
  const char* type_name;
  double tolerance;  // largest sample difference from ffmpeg's decode
  bool video;
  bool ac3 = false;
  long short_by = 6144;  // sound the library may keep back at the end
  int channels = 2;      // of the sound played
};

const char* const PICTURES = "-f lavfi -i testsrc=size=352x288:rate=25:duration=1.6 ";
const char* const SOUND = "-f lavfi -i \"aevalsrc=0.5*sin(2*PI*440*t)|0.4*sin(2*PI*550*t):s=48000:d=1.6\" ";

bytes scaled(const bytes& pcm, double gain) {
  bytes out(pcm.size());
  for (std::size_t i = 0; i + 1 < pcm.size(); i += 2) {
    const long v = std::lround(std::int16_t(pcm[i] | (pcm[i + 1] << 8)) * gain);
    out[i] = std::uint8_t(v & 0xFF);
    out[i + 1] = std::uint8_t((v >> 8) & 0xFF);
  }
  return out;
}

class MpegPlayback : public ::testing::TestWithParam<mpeg_case> {
protected:
  void SetUp() override {
    ZARVTEST_REQUIRE_FFMPEG();
    msgbox_record::clear();
  }
};

TEST_P(MpegPlayback, SoundAndPicturesReachTheDeviceAndTheWindow) {
  const mpeg_case& c = GetParam();
  const std::string path = engine_test::make_media(c.name, std::string(c.video ? PICTURES : "") + SOUND + c.output);
  ASSERT_FALSE(path.empty());
  bytes reference =
      engine_test::ffmpeg_pcm(path, "-ac " + std::to_string(c.channels), "s16le", c.ac3 ? "-drc_scale 0" : "");
  // zarva52 gives its sound at 32000 for full scale.
  if (c.ac3) reference = scaled(reference, 32000.0 / 32768.0);
  ASSERT_GT(reference.size(), 100000u);
  harness h(4.0);
  ASSERT_EQ(h.select(path), 0);
  EXPECT_EQ(g_file_table[0].type, c.type_code);
  EXPECT_STREQ(g_file_table[0].type_name, c.type_name);
  const bytes played = h.play(mpeg_play_thread);
  const engine_test::alignment a = engine_test::align_pcm(played, reference, c.channels, 4608);
  EXPECT_LE(a.difference.max_abs, c.tolerance) << "shift " << a.shift << " rms " << a.difference.rms;
  EXPECT_GT(a.difference.compared, reference.size() / 2 - 20000);
  // All of the sound plays: at most a frame more or less than ffmpeg gives.
  EXPECT_NEAR(double(played.size()), double(reference.size()), double(c.short_by));
  EXPECT_EQ(h.status(), "文件" + path + "播放结束，请选择其它功能");
  EXPECT_TRUE(msgbox_record::shown().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Streams, MpegPlayback,
    ::testing::Values(mpeg_case{"mpeg1_ps.mpg", "-c:v mpeg1video -b:v 800k -c:a mp2 -b:a 192k -f mpeg",
                                PLAYER_TYPE_MPEG_PS, "MPEG1/2 PS", 4.0, true},
                      mpeg_case{"mpeg2_ps.mpg", "-c:v mpeg2video -b:v 800k -c:a mp2 -b:a 192k -f vob",
                                PLAYER_TYPE_MPEG_PS, "MPEG1/2 PS", 4.0, true},
                      // One-channel MP2 at ffmpeg's default rate for it, 384 kbit/s.
                      mpeg_case{"mpeg2_ps_mono.mpg", "-ac 1 -c:v mpeg2video -b:v 800k -c:a mp2 -f vob",
                                PLAYER_TYPE_MPEG_PS, "MPEG1/2 PS", 4.0, true, false, 6144, 1},
                      mpeg_case{"vob_ac3.vob", "-c:v mpeg2video -b:v 800k -c:a ac3 -b:a 192k -f vob",
                                PLAYER_TYPE_MPEG_PS_AC3, "MPEG1/2 PS", 64.0, true, true, 12288},
                      mpeg_case{"ts_mp2.ts", "-c:v mpeg2video -b:v 800k -c:a mp2 -b:a 192k -f mpegts",
                                PLAYER_TYPE_MPEG_TS, "MPEG2 TS", 4.0, true},
                      mpeg_case{"ts_mp3.ts", "-c:v mpeg2video -b:v 800k -c:a libmp3lame -b:a 128k -f mpegts",
                                PLAYER_TYPE_MPEG_TS, "MPEG2 TS", 4.0, true},
                      mpeg_case{"sound.ac3", "-c:a ac3 -b:a 192k -f ac3", PLAYER_TYPE_AC3_ES, "MPEG1/2 ES", 64.0, false,
                                true, 12288}),
    [](const auto& info) {
      std::string n = info.param.name;
      return n.substr(0, n.find('.'));
    });

// The stream probe library and zarvpsvideo read AC-3 sound from program and
// elementary streams only: a transport stream with AC-3 is refused. So is
// an MPEG-1 system stream (ffmpeg -f mpeg) with AC-3 in private stream 1:
// the probe reads a private stream's sub-stream number after an MPEG-2
// packet header only, and finds no sound in the MPEG-1 packets.
TEST(MpegTransport, AC3SoundIsRefusedWithAMessage) {
  ZARVTEST_REQUIRE_FFMPEG();
  for (const auto& [name, muxer] :
       {std::pair{"ts_ac3.ts", "-c:v mpeg2video -f mpegts"}, std::pair{"mpeg1_ac3.mpg", "-c:v mpeg1video -f mpeg"}}) {
    SCOPED_TRACE(name);
    const std::string path =
        engine_test::make_media(name, std::string(PICTURES) + SOUND + "-b:v 800k -c:a ac3 -b:a 192k " + muxer);
    ASSERT_FALSE(path.empty());
    msgbox_record::clear();
    harness h;
    EXPECT_LT(h.select(path), 0);
    ASSERT_FALSE(msgbox_record::shown().empty());
    EXPECT_EQ(msgbox_record::shown().back().text, "文件" + path + ":无音频格式的多媒体文件");
  }
}

struct MpegEngine : ::testing::Test {
  void SetUp() override {
    ZARVTEST_REQUIRE_FFMPEG();
    msgbox_record::clear();
    path = engine_test::make_media(
        "engine.mpg", std::string(PICTURES) + SOUND + "-c:v mpeg2video -b:v 800k -g 12 -c:a mp2 -b:a 192k -f vob");
    ASSERT_FALSE(path.empty());
  }
  std::string path;
};

// Half a second in, paused: the window shows the frame the library
// reports as the last one shown. `sound_bytes` of PCM play per second.
void paused_window_shows_the_frame_played(const std::string& path, std::size_t sound_bytes,
                                          const std::string& shot_png) {
  harness h(1.0);
  ASSERT_EQ(h.select(path), 0);
  h.start(mpeg_play_thread);
  ASSERT_TRUE(h.pump_until([&] { return h.played().size() > sound_bytes / 2; }));
  g_play_paused = 1;
  h.settle([] { return long(g_zarvpsvideo.mpeg_getpicnum()); });
  const HWND window = FindWindowA(path.c_str(), nullptr);
  ASSERT_NE(window, nullptr);
  const engine_test::captured shot = engine_test::capture_client(window);
  ASSERT_GT(shot.width, 0);
  // The frame the library reports as the last one shown, at the window's size.
  const int frame = g_zarvpsvideo.mpeg_getpicnum();
  ASSERT_GT(frame, 0);
  const engine_test::captured want = engine_test::ffmpeg_frame(path, frame - 1, shot.width, shot.height);
  // The window stretches the picture a pixel differently from ffmpeg's
  // scaler: compared in 4 x 4 blocks. A frame a second away differs more.
  const double here = engine_test::psnr(shot, want, 30, 4);
  EXPECT_GT(here, 25.0) << "frame " << frame;
  const engine_test::captured other =
      engine_test::ffmpeg_frame(path, frame > 25 ? frame - 26 : frame + 24, shot.width, shot.height);
  EXPECT_GT(here, engine_test::psnr(shot, other, 30, 4) + 3.0) << here;
  ui_test::render_to_png(window, shot_png);
  g_play_paused = 0;
  EXPECT_TRUE(h.wait_end());
}

TEST_F(MpegEngine, ThePausedWindowShowsTheFramePlayed) {
  paused_window_shows_the_frame_played(path, 48000 * 4, "mpeg_paused.png");
}

// One-channel MP2 at 384 kbit/s, ffmpeg's default: pictures and sound play.
TEST_F(MpegEngine, ThePausedWindowShowsTheFramePlayedWithMonoSound) {
  const std::string mono = engine_test::make_media(
      "engine_mono.mpg", std::string(PICTURES) + SOUND + "-ac 1 -c:v mpeg2video -b:v 800k -g 12 -c:a mp2 -f vob");
  ASSERT_FALSE(mono.empty());
  paused_window_shows_the_frame_played(mono, 48000 * 2, "mpeg_paused_mono.png");
}

TEST_F(MpegEngine, ASeekRestartsOnATransportBoundaryAndStopEnds) {
  harness h(2.0);
  ASSERT_EQ(h.select(path), 0);
  h.start(mpeg_play_thread);
  ASSERT_TRUE(h.pump_until([&] { return h.played().size() > 40000; }));
  const unsigned length = g_play_length.load();
  g_seek_request = length / 2 + 1001;
  ASSERT_TRUE(h.pump_until([] { return g_seek_request.load() == 0; }, 5000));
  EXPECT_GE(g_play_pos.load(), int((length / 2 + 1001) / 3760 * 3760));
  g_play_running = 0;
  EXPECT_TRUE(h.wait_end(5000));
  EXPECT_FALSE(engine_thread_started());
  EXPECT_EQ(h.status(), "文件" + path + "播放结束，请选择其它功能");
}

TEST_F(MpegEngine, DamagedAndTruncatedStreamsPlayWhatTheyHold) {
  const bytes file = zarvtest::read_file(path);
  harness h(8.0);
  const std::string cut =
      zarvtest::write_temp_file("cut.mpg", bytes(file.begin(), file.begin() + long(file.size() / 2)));
  ASSERT_EQ(h.select(cut), 0);
  EXPECT_GT(h.play(mpeg_play_thread).size(), 48000u);
  bytes damaged = file;
  for (std::size_t i = damaged.size() / 4; i < damaged.size() / 3; ++i)
    damaged[i] = std::uint8_t(i * 2654435761u >> 13);
  const std::string bad = zarvtest::write_temp_file("damaged.mpg", damaged);
  ASSERT_EQ(h.select(bad), 0);
  EXPECT_GT(h.play(mpeg_play_thread).size(), 96000u);
  EXPECT_EQ(g_play_running.load(), 0);
}

}  // namespace
