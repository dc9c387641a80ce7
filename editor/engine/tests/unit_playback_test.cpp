// The unit playback as the source clip window starts it: an ffmpeg-made
// FLV (the FLV variant of H.263 with MP3 sound) played through the preview
// window and the recording sound card. Every sound byte arrives, in order;
// the pictures are those of the unit's range; pause loses nothing; a stop
// at any point leaves nothing running.
#include "playback_fixture.h"

#include "engine/audio_sink.h"
#include "engine/preview_popup.h"
#include "engine/unit_playback.h"
#include "engine/wave_out.h"
#include "project/window_globals.h"

#include "platform/mmsystem.h"
#include "zarvtest/tools.h"
#include "zarvtest/ui_test.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

using namespace playback_test;

namespace {

class UnitPlayback : public playback_environment {
protected:
  void SetUp() override {
    playback_environment::SetUp();
    if (!zarvtest::have_tool("ffmpeg")) GTEST_SKIP() << "ffmpeg missing";
    ASSERT_TRUE(make_flv("unit.flv", "-c:v flv -c:a libmp3lame -ar 44100 -ac 2", 160, 120, 25, 3.0, clip));
  }
  // A player for a unit of frames [start, end) of the clip, as its window
  // fills it.
  int prepare(int start, int end, int sound_kind = AUDIOSRC_SOURCE) {
    const int u = add_unit(clip, 0, start, end, sound_kind);
    const slot_views v = views_of(u, clip);
    player.slot = 0;
    player.file_index = clip.file;
    player.video_view = v.video;
    player.audio_view = v.audio;
    player.video_view.hwnd = video_view.hwnd();
    player.audio_view.hwnd = audio_view.hwnd();
    player.window = source_window.hwnd();
    return u;
  }
  bool play_to_end() {
    if (!unit_playback_start(player)) return false;
    const bool ended = ui_test::pump_until([&] { return player.busy == 0 && g_playing == 0; }, 60000);
    unit_playback_join(player);
    return ended;
  }

  source_file clip;
  unit_player player;
  position_window video_view, audio_view, source_window;
};

// The preview window shows this playback's pictures, at least n of them.
bool shows(int n) { return g_preview_hwnd.load() != nullptr && pvw_frames_presented() >= n; }

std::vector<int> range(int from, int to) {
  std::vector<int> v;
  for (int i = from; i < to; ++i) v.push_back(i);
  return v;
}

}  // namespace

TEST_F(UnitPlayback, EverySoundByteInOrderAndThePicturesOfTheRange) {
  // Frame 13 is no key frame (one every 10): playback decodes from 10 and
  // shows from 13.
  const int u = prepare(13, 60);
  ASSERT_TRUE(play_to_end());
  const unit_rec& unit = g_unit_table[u];
  const int end = sound_end(unit, player.video_view, player.audio_view, 60);
  const std::string want = expected_pcm(unit, clip, player.audio_view, unit.audio_start, end);
  ASSERT_GT(want.size(), 100000u);
  const std::string heard = waveout_test::played();
  EXPECT_EQ(heard.size(), want.size());
  std::size_t first_difference = 0;
  while (first_difference < std::min(heard.size(), want.size()) && heard[first_difference] == want[first_difference])
    ++first_difference;
  EXPECT_EQ(first_difference, want.size()) << "the sound differs from the decoded packets";
  EXPECT_EQ(video_view.positions(), range(13, 60));
  EXPECT_EQ(pvw_frames_presented(), 60 - 13);
  EXPECT_EQ(source_window.playback_events(1), 1);
  EXPECT_EQ(source_window.playback_events(2), 1);
  EXPECT_EQ(platform_window_text(g_preview_wnd->m_hWnd), "TarnoQuvel播放" + clip.path);
  EXPECT_FALSE(IsWindowVisible(g_preview_wnd->m_hWnd)) << "hidden at the end";
  EXPECT_FALSE(wave_out_is_open());
  EXPECT_EQ(g_pcm_block, nullptr);
}

TEST_F(UnitPlayback, OverlappingAudioEffectsEachKeepTheirOwnKind) {
  // Inverted over packets 25 to 45, channels swapped over 35 to 55: where
  // they overlap both act, each as itself.
  const int u = prepare(0, 60);
  unit_rec& unit = g_unit_table[u];
  unit.aeffects = static_cast<aeffect_rec*>(std::calloc(2, sizeof(aeffect_rec)));
  unit.aeffects[0] = aeffect_rec{};
  unit.aeffects[0].kind = AEFFECT_INVERT;
  unit.aeffects[0].start_entry = 25;
  unit.aeffects[0].end_entry = 45;
  unit.aeffects[1] = aeffect_rec{};
  unit.aeffects[1].kind = AEFFECT_SWAP;
  unit.aeffects[1].start_entry = 35;
  unit.aeffects[1].end_entry = 55;
  unit.aeffect_count = 2;
  ASSERT_TRUE(play_to_end());
  const int end = sound_end(unit, player.video_view, player.audio_view, 60);
  ASSERT_GT(end, 56);
  // The plain sound, changed packet by packet as the effects say.
  std::string want;
  std::vector<std::string> packets = packet_pcm(unit, clip, player.audio_view, unit.audio_start, end);
  for (int i = unit.audio_start; i < end; ++i) {
    std::string& packet = packets[i - unit.audio_start];
    auto* s = reinterpret_cast<std::int16_t*>(packet.data());
    const std::size_t n = packet.size() / 2;
    if (i >= 25 && i < 45)
      for (std::size_t k = 0; k < n; ++k) s[k] = s[k] == -32768 ? s[k] : static_cast<std::int16_t>(-s[k]);
    if (i >= 35 && i < 55)
      for (std::size_t k = 0; k + 1 < n; k += 2) std::swap(s[k], s[k + 1]);
    want += packet;
  }
  EXPECT_TRUE(waveout_test::played() == want);
}

TEST_F(UnitPlayback, PauseHoldsThePlaybackAndLosesNothing) {
  const int u = prepare(0, 50);
  ASSERT_TRUE(unit_playback_start(player));
  ASSERT_TRUE(ui_test::pump_until([&] { return shows(10); }, 20000));
  player.paused = 1;
  ui_test::pump_until([] { return false; }, 100);
  const int held = pvw_frames_presented();
  const std::size_t heard_then = waveout_test::played().size();
  ui_test::pump_until([] { return false; }, 400);
  EXPECT_EQ(pvw_frames_presented(), held) << "no picture while paused";
  EXPECT_EQ(g_playing, 1);
  // What was queued before the pause plays out; nothing new comes.
  const std::size_t heard_paused = waveout_test::played().size();
  EXPECT_LE(heard_paused - heard_then, static_cast<std::size_t>(WAVE_OUT_BLOCK_COUNT * WAVE_OUT_BLOCK_BYTES));
  player.paused = 0;
  ASSERT_TRUE(ui_test::pump_until([&] { return player.busy == 0; }, 60000));
  unit_playback_join(player);
  const unit_rec& unit = g_unit_table[u];
  const int end = sound_end(unit, player.video_view, player.audio_view, 50);
  EXPECT_TRUE(waveout_test::played() == expected_pcm(unit, clip, player.audio_view, unit.audio_start, end));
  EXPECT_EQ(video_view.positions(), range(0, 50));
  EXPECT_EQ(pvw_frames_presented(), 50);
}

TEST_F(UnitPlayback, ASilentUnitPlaysAtThePaceOfItsFrames) {
  prepare(0, 25, AUDIOSRC_SILENCE);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(play_to_end());
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  // 24 steps of 40 ms between the 25 frames.
  EXPECT_GT(ms, 24 * 40 * 0.9);
  EXPECT_EQ(waveout_test::played().size(), 0u);
  EXPECT_FALSE(wave_out_is_open());
  EXPECT_EQ(pvw_frames_presented(), 25);
}

TEST_F(UnitPlayback, AStopAtAnyPointLeavesNothingRunning) {
  struct when {
    const char* name;
    std::function<bool()> reached;
    bool pause_first;
  };
  const when points[] = {
      {"at once", [] { return true; }, false},
      {"while playing", [] { return shows(5); }, false},
      {"while paused", [] { return shows(5); }, true},
      {"near the end", [] { return shows(45); }, false},
  };
  for (const when& w : points) {
    SCOPED_TRACE(w.name);
    g_unit_count = 0;
    prepare(0, 50);
    ASSERT_TRUE(unit_playback_start(player));
    ASSERT_TRUE(ui_test::pump_until(w.reached, 30000));
    if (w.pause_first) {
      player.paused = 1;
      ui_test::pump_until([] { return false; }, 50);
    }
    // The window's stop button: a request, then the join.
    unit_playback_stop(player);
    EXPECT_EQ(player.thread, nullptr);
    EXPECT_EQ(player.busy, 0);
    EXPECT_EQ(g_playing, 0);
    EXPECT_FALSE(wave_out_is_open());
    EXPECT_EQ(g_preview_hwnd.load(), nullptr);
    EXPECT_EQ(player.mpa, nullptr);
    player.paused = 0;
  }
}

TEST_F(UnitPlayback, RefusedWhileAnotherPlaybackRuns) {
  prepare(0, 20);
  g_playing = 1;
  EXPECT_FALSE(unit_playback_start(player));
  g_playing = 0;
  player.busy = 1;
  EXPECT_FALSE(unit_playback_start(player));
  player.busy = 0;
  // A slot without a unit plays nothing and touches nothing.
  player.slot = 5;
  SetWindowTextA(g_preview_wnd->m_hWnd, "");
  ASSERT_TRUE(unit_playback_start(player));
  unit_playback_join(player);
  EXPECT_EQ(g_playing, 0);
  EXPECT_EQ(platform_window_text(g_preview_wnd->m_hWnd), "") << "never shown";
  EXPECT_TRUE(video_view.positions().empty());
}
