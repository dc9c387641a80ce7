// Every engine driven as the main window drives it: a stop in each phase of
// a playback (while the engine still opens its file, while it plays, while
// it is paused, together with a seek) ends the thread at once, and a pause
// in the middle neither loses nor repeats any sound.
#include "engine_harness.h"

#include "shared/playback_state.h"
#include "zarvtest/files.h"
#include "zarvtest/tools.h"

#include "platform/kernel.h"
#include "platform/msgbox.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using engine_test::bytes;
using engine_test::harness;

const char* const PICTURES = "-f lavfi -i testsrc=size=176x144:rate=12:duration=2.5 ";

struct phase_case {
  const char* name;  // the file's name, with its extension
  bool pictures;
  int rate, channels;  // of the sound
  const char* codecs;  // ffmpeg's codecs and muxer
  engine_thread_proc engine;
  bool short_end_text = false;  // the MP4 engine's own
  // Bytes of one second of the sound as the device receives it.
  std::size_t second() const { return std::size_t(rate) * std::size_t(channels) * 2; }
};

std::string make_file(const phase_case& c) {
  const std::string tone = c.channels == 2 ? "0.5*sin(2*PI*440*t)|0.4*sin(2*PI*660*t)" : "0.5*sin(2*PI*440*t)";
  const std::string sound = "-f lavfi -i \"aevalsrc=" + tone + ":s=" + std::to_string(c.rate) + ":d=2.5\" ";
  return engine_test::make_media(c.name, (c.pictures ? PICTURES : "") + sound + c.codecs);
}

class EnginePhases : public ::testing::TestWithParam<phase_case> {
protected:
  void SetUp() override {
    ZARVTEST_REQUIRE_FFMPEG();
    msgbox_record::clear();
    path = make_file(GetParam());
    ASSERT_FALSE(path.empty());
  }
  // Ends after the stop, leaving no thread and nothing asked of the user.
  // That the stop was not lost shows in how little sound reached the device
  // (each test checks it); the wait itself is generous, for sanitizer builds
  // on a machine busy with the rest of the suite.
  void expect_ended_at_once(harness& h) {
    EXPECT_TRUE(h.wait_end(10000));
    EXPECT_FALSE(engine_thread_started());
    EXPECT_EQ(g_play_running.load(), 0);
    EXPECT_EQ(h.status(),
              GetParam().short_end_text ? "播放" + path + "结束" : "文件" + path + "播放结束，请选择其它功能");
    EXPECT_TRUE(msgbox_record::shown().empty());
  }
  std::string path;
};

// The main window sets the playback running before the thread starts; a
// stop pressed while the engine still opens the file and its decoders must
// hold, or the window's wait for the thread lasts the whole file.
TEST_P(EnginePhases, AStopWhileTheFileOpensHolds) {
  harness h(1.0);
  ASSERT_EQ(h.select(path), 0);
  h.start(GetParam().engine);
  g_play_running = 0;
  expect_ended_at_once(h);
  // At most the first blocks reach the device: the file lasts 2.5 s.
  EXPECT_LT(h.played().size(), GetParam().second() / 2);
}

TEST_P(EnginePhases, AStopWhilePlayingPausedOrSeekingEndsAtOnce) {
  enum phase { playing, paused, seeking };
  for (phase p : {playing, paused, seeking}) {
    SCOPED_TRACE(p);
    harness h(1.0);
    ASSERT_EQ(h.select(path), 0);
    h.start(GetParam().engine);
    ASSERT_TRUE(h.pump_until([&] { return h.played().size() > GetParam().second() / 4; }));
    if (p == paused) {
      g_play_paused = 1;
      h.pump_until([] { return false; }, 100);
    }
    if (p == seeking) g_seek_request = g_play_length.load() / 2 + 1;
    // A stop on its own: what the window does when it closes.
    g_play_running = 0;
    expect_ended_at_once(h);
    EXPECT_LT(h.played().size(), GetParam().second() * 2);
    g_play_paused = 0;
  }
}

TEST_P(EnginePhases, APauseInTheMiddleLosesAndRepeatsNothing) {
  harness h(4.0);
  ASSERT_EQ(h.select(path), 0);
  const bytes whole = h.play(GetParam().engine);
  ASSERT_GT(whole.size(), GetParam().second() * 2);
  const harness::paused_run run = h.play_with_pause(GetParam().engine, whole.size() / 3);
  ASSERT_TRUE(run.reached_pause);
  EXPECT_TRUE(run.stood_still);
  EXPECT_LT(run.held, whole.size());
  EXPECT_EQ(run.played.size(), whole.size());
  const engine_test::pcm_difference d = engine_test::compare_pcm(run.played, whole);
  EXPECT_EQ(d.max_abs, 0.0) << "rms " << d.rms;
}

INSTANTIATE_TEST_SUITE_P(
    Engines, EnginePhases,
    ::testing::Values(
        phase_case{"phases.wav", false, 22050, 2, "-c:a pcm_s16le -f wav", wav_play_thread},
        phase_case{"phases.mp3", false, 44100, 2, "-c:a libmp3lame -b:a 128k -f mp3", mp3_play_thread},
        phase_case{"phases.mpg", true, 48000, 2, "-c:v mpeg2video -b:v 400k -g 12 -c:a mp2 -b:a 192k -f vob",
                   mpeg_play_thread},
        phase_case{"phases.avi", true, 44100, 2, "-c:v mpeg4 -vtag XVID -b:v 300k -c:a libmp3lame -b:a 128k -f avi",
                   avi_play_thread},
        phase_case{"phases.flv", true, 22050, 2, "-c:v flv -b:v 300k -c:a adpcm_swf -f flv", flv_play_thread},
        phase_case{"phases.swf", true, 22050, 2, "-c:v flv -b:v 300k -c:a libmp3lame -b:a 64k -f swf", swf_play_thread},
        phase_case{"phases.amv", true, 22050, 1,
                   "-s 160x120 -r 10 -c:v amv -pix_fmt yuvj420p -c:a adpcm_ima_amv -block_size 2205 -strict -1 -f amv",
                   mtv_amv_play_thread},
        phase_case{"phases.mp4", true, 44100, 2, "-c:v mpeg4 -b:v 300k -c:a aac -b:a 96k -f mp4", mp4_play_thread,
                   true}),
    [](const auto& info) {
      const std::string n = info.param.name;
      return n.substr(n.find('.') + 1);
    });

}  // namespace
