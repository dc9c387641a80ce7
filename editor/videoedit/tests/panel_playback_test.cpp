// The effect preview playback on ffmpeg-made FLVs (a key frame every ten
// frames): where it starts, what it sends, the effect inside its range
// only, its pace without sound, its sound through the recording sound
// card, and a stop that ends it and leaves nothing behind.
#include "videoedit/panel_playback.h"

#include "shared/command_codes.h"
#include "engine/audio_sink.h"
#include "engine/wave_out.h"
#include "project/edit_slots.h"

#include "../../engine/tests/playback_fixture.h"

#include "platform/mmsystem.h"
#include "zarvtest/tools.h"
#include "zarvtest/ui_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

using namespace playback_test;

namespace {

// What a frame window was shown: the middle pixel of every frame, in order,
// and the clip window's status text when each frame came.
std::vector<std::array<int, 3>> g_shown;
std::vector<std::string> g_status_seen;
HWND g_status = nullptr;

std::string window_text(HWND hwnd) {
  char text[256] = {};
  GetWindowTextA(hwnd, text, sizeof text);
  return text;
}

LRESULT CALLBACK frame_proc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_EDITCMD && w == CMD_EDIT_SHOW_FRAME) {
    const auto* p = reinterpret_cast<const Crgbimage*>(l);
    const BYTE* px = p->row(p->height / 2) + 3 * (p->width / 2);
    g_shown.push_back({px[0], px[1], px[2]});
    g_status_seen.push_back(window_text(g_status));
    return 0;
  }
  return DefWindowProcA(hwnd, msg, w, l);
}

class PanelPlayback : public playback_environment {
protected:
  void SetUp() override {
    playback_environment::SetUp();
    if (!zarvtest::have_tool("ffmpeg")) GTEST_SKIP() << "ffmpeg missing";
    ASSERT_TRUE(make_flv("面板预览.flv", "-c:v flv -c:a libmp3lame -ar 22050 -ac 1", 160, 120, 25, 2.0, clip));
    frames_hwnd = ui_test::make_window("zpanelframes", frame_proc, WS_POPUP, RECT{0, 0, 10, 10});
    g_status = ui_test::make_window("zpanelstatus", DefWindowProcA, WS_POPUP, RECT{0, 0, 10, 10});
    g_shown.clear();
    g_status_seen.clear();
  }
  void TearDown() override {
    play.stop();
    if (frames_hwnd) DestroyWindow(frames_hwnd);
    if (g_status) DestroyWindow(g_status);
    g_status = nullptr;
    playback_environment::TearDown();
  }
  effect_playback_config config(int unit, const veffect_rec* effect = nullptr) {
    effect_playback_config c;
    c.unit = unit;
    c.video_file = clip.file;
    c.effect = effect;
    c.frame_target = frames_hwnd;
    c.position_window = positions.hwnd();
    c.state_target = state.hwnd();
    c.clip_window = clip_window.hwnd();
    c.clip_status = g_status;
    c.unit_frame_count = &frame_count;
    return c;
  }
  bool ended() {
    return ui_test::pump_until([&] { return !play.alive(); }, 30000);
  }
  source_file clip;
  HWND frames_hwnd = nullptr;
  position_window positions, state, clip_window;
  int frame_count = 0;
  panel_playback play;
};

TEST_F(PanelPlayback, ASilentUnitPlaysFromTheKeyFrameBeforeItAtTheFramesPace) {
  const int u = add_unit(clip, 0, 13, 30, AUDIOSRC_SILENCE);
  const DWORD t0 = GetTickCount();
  ASSERT_TRUE(play.start(config(u)));
  ASSERT_TRUE(ended());
  play.join();
  const DWORD took = GetTickCount() - t0;
  EXPECT_EQ(play.result(), 0);
  EXPECT_EQ(frame_count, 17);
  // Frames 10 .. 29: the key frame at or before the unit's first frame, then on to its end.
  EXPECT_EQ(g_shown.size(), 20u);
  // Positions from the unit's second frame on (its first is at time 0), counted from its first.
  std::vector<int> expected;
  for (int i = 1; i < 17; ++i) expected.push_back(i);
  EXPECT_EQ(positions.positions(), expected);
  EXPECT_EQ(state.playback_events(1), 1);
  EXPECT_EQ(state.playback_events(2), 1);
  // The clip window: its edit box off for the run, the source's second of
  // each frame shown (about 0.4 s .. 1.2 s of a 2-second file), then the end.
  EXPECT_EQ(clip_window.playback_events(1), 1);
  EXPECT_EQ(clip_window.playback_events(2), 1);
  ASSERT_EQ(g_status_seen.size(), 20u);
  ASSERT_GE(clip.video.entries.size(), 30u);
  EXPECT_NE(g_status_seen.front(), g_status_seen.back()) << "the text follows the seconds";
  for (std::size_t i = 0; i < g_status_seen.size(); ++i) {
    const int ms = clip.video.entries[10 + i].time_ms;
    EXPECT_EQ(g_status_seen[i], text_printf("正在播放[%d/%d]秒", ms / 1000, g_infile_table[clip.file].duration_s))
        << "frame " << 10 + i;
  }
  EXPECT_EQ(g_infile_table[clip.file].duration_s, 2);
  EXPECT_EQ(window_text(g_status), "播放结束");
  // 16 frame steps of 40 ms with no sound card to pace them.
  EXPECT_GE(took, 16u * 40u - 80u);
  EXPECT_TRUE(waveout_test::played().empty());
  EXPECT_EQ(g_playing, 0);
  EXPECT_EQ(g_pcm_block, nullptr);
}

TEST_F(PanelPlayback, TheEffectChangesOnlyTheFramesInsideItsRange) {
  const int u = add_unit(clip, 0, 10, 30, AUDIOSRC_SILENCE);
  ASSERT_TRUE(play.start(config(u)));
  ASSERT_TRUE(ended());
  const std::vector<std::array<int, 3>> plain = g_shown;
  ASSERT_EQ(plain.size(), 20u);

  veffect_rec invert{};
  invert.kind = VEFFECT_INVERT;
  invert.w = 160;
  invert.h = 120;
  invert.start_frame = 15;
  invert.end_frame = 20;
  g_shown.clear();
  ASSERT_TRUE(play.start(config(u, &invert))) << "an ended run does not hold up the next";
  ASSERT_TRUE(ended());
  ASSERT_EQ(g_shown.size(), plain.size());
  for (std::size_t i = 0; i < plain.size(); ++i) {
    const int f = 10 + int(i);
    for (int c = 0; c < 3; ++c) {
      const int want = f >= 15 && f < 20 ? 255 - plain[i][c] : plain[i][c];
      EXPECT_EQ(g_shown[i][c], want) << "frame " << f << " channel " << c;
    }
  }
}

TEST_F(PanelPlayback, OwnSoundIsPlayedThroughTheSoundCard) {
  const int u = add_unit(clip, 0, 0, 25, AUDIOSRC_SOURCE);
  ASSERT_TRUE(play.start(config(u)));
  ASSERT_TRUE(ended());
  EXPECT_EQ(g_shown.size(), 25u);
  // About the unit's second of 22050 Hz mono, 16 bits.
  const double seconds = waveout_test::played().size() / (22050.0 * 2);
  EXPECT_GT(seconds, 0.8);
  EXPECT_LT(seconds, 1.2);
  EXPECT_FALSE(wave_out_is_open());
}

TEST_F(PanelPlayback, AStopEndsTheRunAndASecondStartIsRefusedWhileItLives) {
  waveout_test::use_recording_sink(true, 1.0);  // real time: the run lasts
  const int u = add_unit(clip, 0, 0, 50, AUDIOSRC_SOURCE);
  ASSERT_TRUE(play.start(config(u)));
  EXPECT_FALSE(play.start(config(u))) << "one run at a time";
  ASSERT_TRUE(ui_test::pump_until([] { return g_shown.size() >= 5; }, 20000));
  play.stop();
  EXPECT_FALSE(play.alive());
  EXPECT_LT(g_shown.size(), 45u);
  EXPECT_EQ(clip_window.playback_events(2), 1) << "a stopped run gives the edit box back";
  EXPECT_EQ(window_text(g_status), "播放结束");
  EXPECT_EQ(state.playback_events(2), 1);
  EXPECT_FALSE(wave_out_is_open());
  EXPECT_EQ(g_pcm_block, nullptr);
  EXPECT_EQ(g_playing, 0);
  // The stop was for that run only: the next one plays to its end.
  g_shown.clear();
  waveout_test::use_recording_sink(true, 8.0);
  ASSERT_TRUE(play.start(config(u)));
  ASSERT_TRUE(ended());
  EXPECT_EQ(g_shown.size(), 50u);
}

TEST_F(PanelPlayback, AnUnreadableSourceStartsNothing) {
  const int u = add_unit(clip, 0, 0, 25, AUDIOSRC_SILENCE);
  std::snprintf(g_unit_table[u].source_path, sizeof g_unit_table[u].source_path, "%s", "/nonexistent/none.flv");
  ASSERT_TRUE(play.start(config(u)));
  ASSERT_TRUE(ended());
  EXPECT_EQ(play.result(), -1);
  EXPECT_EQ(state.playback_events(1), 0);
  EXPECT_EQ(state.playback_events(2), 0);
  EXPECT_EQ(clip_window.playback_events(1), 0);
  EXPECT_EQ(window_text(g_status), "") << "the clip window's text stays as it was";
  EXPECT_TRUE(g_shown.empty());
}

}  // namespace
