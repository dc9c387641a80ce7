// The status line's and the LED display's texts, and the choice of engine.
#include "shared/engine_select.h"
#include "shared/status_texts.h"

#include "splitter/splitter.h"

#include <gtest/gtest.h>

namespace {

// The expected values fix the scaling as position * duration / length, rounded down. A zero length
// must give 0 instead of dividing by it.
TEST(PlayerStatusTexts, PositionSecondsWithoutALengthAreZero) {
  EXPECT_EQ(play_position_seconds(500, 0, 120), 0);
  EXPECT_EQ(play_position_seconds(0, 0, 0), 0);
  EXPECT_EQ(play_position_seconds(500, 1000, 120), 60);
  // 999 * 120 / 1000 is 119.88, so the last full second shows until the position reaches the
  // length.
  EXPECT_EQ(play_position_seconds(999, 1000, 120), 119);
  // A position past the length (an engine reporting late) stays within the duration.
  EXPECT_EQ(play_position_seconds(2000, 1000, 120), 120);
  EXPECT_EQ(play_position_seconds(-5, 1000, 120), 0);
  // The arguments after the name are position, length and duration. With no length, position 300
  // still reads as second 0; below, 250 of 1000 in a 40-second file gives 10.
  EXPECT_EQ(seek_choice_text("a.flv", 300, 0, 0), "选择播放a.flv [0/0]秒");
  EXPECT_EQ(seek_choice_text("a.flv", 250, 1000, 40), "选择播放a.flv [10/40]秒");
}

// Each field is padded to two digits, and a negative time reads as zero: 65 seconds carry into one
// minute and five seconds.
TEST(PlayerStatusTexts, LedTimeIsHoursMinutesSeconds) {
  EXPECT_EQ(led_time_text(0), "00:00:00");
  EXPECT_EQ(led_time_text(65), "00:01:05");
  EXPECT_EQ(led_time_text(3 * 3600 + 25 * 60 + 9), "03:25:09");
  EXPECT_EQ(led_time_text(-3), "00:00:00");
}

// One record is changed step by step, so each expectation depends on the fields set before it.
// Reordering the steps changes what is tested.
TEST(PlayerStatusTexts, ProgressShowsTheCreditEveryFifthSecondAndThePictureFilterOfMpeg) {
  play_progress p;
  p.path = "v.mpg";
  p.seconds = 60;
  p.second = 10;
  EXPECT_EQ(progress_text(p), STATUS_CREDIT_TEXT);
  // 11 is not a multiple of five, so the credit gives way to the play text. The later steps keep
  // this second for that reason.
  p.second = 11;
  EXPECT_EQ(progress_text(p), "正在播放v.mpg [11/60]秒");
  p.video_bit_rate = 1150000;
  p.main_stream = SPLITTER_PS;
  // Modes 1 to 3 add the picture type before the name; an unknown mode such as -99 reads like mode
  // 0.
  const std::pair<int, const char*> modes[] = {{0, "正在播放v.mpg [11/60]秒"},
                                               {1, "正在播放I帧v.mpg [11/60]秒"},
                                               {2, "正在播放P帧v.mpg [11/60]秒"},
                                               {3, "正在播放B帧v.mpg [11/60]秒"},
                                               {-99, "正在播放v.mpg [11/60]秒"}};
  for (auto [mode, text] : modes) {
    p.play_mode = mode;
    EXPECT_EQ(progress_text(p), text) << mode;
  }
  // No picture filter for an AVI, or for a stream without video.
  p.play_mode = 1;
  p.main_stream = SPLITTER_AVI;
  EXPECT_EQ(progress_text(p), "正在播放v.mpg [11/60]秒");
  // Back to a program stream, so that only the low bit rate can suppress the filter text.
  p.main_stream = SPLITTER_PS;
  p.video_bit_rate = 99;
  EXPECT_EQ(progress_text(p), "正在播放v.mpg [11/60]秒");
  p.paused = true;
  EXPECT_EQ(progress_text(p), "暂停播放v.mpg [11/60]秒");
  // Second 0 keeps whatever the status line shows.
  p.paused = false;
  // 0 is also a multiple of five, yet the result must be empty, not the credit.
  p.second = 0;
  EXPECT_EQ(progress_text(p), "");
}

TEST(EngineChoice, TypeCodesSelectTheirEngines) {
  // The codes sit mostly at the edges of the ranges: 4998 is still FLV, while 4999 goes to the
  // stream probe.
  const std::pair<int, player_engine> codes[] = {
      {3993, player_engine::mtv_amv},   {3994, player_engine::mtv_amv},       {3995, player_engine::swf},
      {3999, player_engine::swf},       {4000, player_engine::flv},           {4000 + 2 * 256 + 3, player_engine::flv},
      {4998, player_engine::flv},       {4999, player_engine::stream_probe},  {5003, player_engine::dshow},
      {8998, player_engine::dshow},     {8999, player_engine::stream_probe},  {9000, player_engine::mp4},
      {9999, player_engine::mp4},       {10000, player_engine::stream_probe}, {10001, player_engine::audio_cd},
      {10012, player_engine::audio_cd}, {6, player_engine::stream_probe},     {99, player_engine::stream_probe},
      {0, player_engine::stream_probe}, {-7, player_engine::stream_probe},
  };
  for (auto [code, engine] : codes) EXPECT_EQ(engine_for_type_code(code), engine) << code;
}

TEST(EngineChoice, TheStreamProbeDecidesTheRest) {
  EXPECT_EQ(engine_for_stream(SPLITTER_AVI, SPLITTER_AUDIO_NONE), player_engine::avi);
  EXPECT_EQ(engine_for_stream(SPLITTER_WAVE, SPLITTER_AUDIO_NONE), player_engine::wav);
  EXPECT_EQ(engine_for_stream(SPLITTER_MIDI, SPLITTER_AUDIO_NONE), player_engine::midi);
  // For an elementary stream the audio kind decides between the engines; program and transport
  // streams go to the MPEG engine even with MPEG audio.
  EXPECT_EQ(engine_for_stream(SPLITTER_ES, SPLITTER_AUDIO_MPEG), player_engine::mp3);
  EXPECT_EQ(engine_for_stream(SPLITTER_ES, SPLITTER_AUDIO_AC3), player_engine::mpeg);
  EXPECT_EQ(engine_for_stream(SPLITTER_PS, SPLITTER_AUDIO_MPEG), player_engine::mpeg);
  EXPECT_EQ(engine_for_stream(SPLITTER_TS, SPLITTER_AUDIO_MPEG), player_engine::mpeg);
  EXPECT_EQ(engine_for_stream(-1, SPLITTER_AUDIO_MPEG), player_engine::none);
  EXPECT_TRUE(engine_takes_window(player_engine::flv));
  EXPECT_FALSE(engine_takes_window(player_engine::mpeg));
  EXPECT_FALSE(engine_takes_window(player_engine::audio_cd));
}

}  // namespace
