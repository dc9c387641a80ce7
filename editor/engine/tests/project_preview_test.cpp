// The project preview as the main dialog's preview command runs it: units
// of ffmpeg-made FLV files played one after the other, fitted to the output
// size, their sound converted to the output format; and the fitting and
// the silence rule on their own.
#include "playback_fixture.h"

#include "engine/frame_fit.h"
#include "engine/output_globals.h"
#include "engine/preview_popup.h"
#include "engine/project_preview.h"
#include "engine/wave_out.h"
#include "shared/command_codes.h"
#include "project/window_globals.h"

#include "platform/mmsystem.h"
#include "zarvtest/tools.h"
#include "zarvtest/ui_test.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace playback_test;

// ---- fitting ---------------------------------------------------------------------------------------

namespace {

Crgbimage filled(int w, int h, std::uint32_t colour) { return Crgbimage(w, h, colour); }

// Checks the columns from x0 up to but not including x1. The first byte of a pixel is the low byte
// of the colour, so 0x00FF8040 is looked for as the bytes 40, 80, FF.
bool row_is(const Crgbimage& p, int y, int x0, int x1, std::uint32_t colour) {
  for (int x = x0; x < x1; ++x) {
    const BYTE* q = const_cast<Crgbimage&>(p).pixel(x, y);
    if (static_cast<std::uint32_t>(q[0] | q[1] << 8 | q[2] << 16) != colour) return false;
  }
  return true;
}

}  // namespace

TEST(FrameFit, KeptProportionsLeaveBlackBarsAboveAndBelow) {
  // The width allows a scale of 352 / 320 = 1.1 and the height 288 / 240 = 1.2; the smaller one is
  // used, which gives 264 rows and leaves 24 to share between the two bars.
  const Crgbimage src = filled(320, 240, 0x00FF8040);
  Crgbimage dst = filled(352, 288, 0);
  ASSERT_EQ(fit_frame(src, dst, FIT_KEEP_PROPORTIONS), 0);
  // 352 x 264 at y = 12: rows 0-11 and 276-287 stay black.
  EXPECT_TRUE(row_is(dst, 11, 0, 352, 0));
  // Checking the rows on both sides of each edge pins the picture's place exactly: a shift by one
  // row fails.
  EXPECT_TRUE(row_is(dst, 12, 0, 352, 0x00FF8040));
  EXPECT_TRUE(row_is(dst, 275, 0, 352, 0x00FF8040));
  EXPECT_TRUE(row_is(dst, 276, 0, 352, 0));
}

TEST(FrameFit, CentringCutsTheTopLeftPartAndStretchingFillsAll) {
  Crgbimage src = filled(400, 300, 0x000000FF);
  // A cut from the true middle would start at column (400 - 320) / 2 = 40 and take in green from
  // column 320 on. Rows free of green therefore show that the cut starts at the left edge.
  img_fill_rect(src, RGB(0, 255, 0), 320, 0, 399, 299);  // beyond the output's width
  // A colour found nowhere in the source, so a pixel left unwritten in the checked rows would be
  // noticed.
  Crgbimage dst = filled(320, 240, 0x00123456);
  ASSERT_EQ(fit_frame(src, dst, FIT_CENTRE), 0);
  EXPECT_TRUE(row_is(dst, 0, 0, 320, 0x000000FF));
  EXPECT_TRUE(row_is(dst, 239, 0, 320, 0x000000FF));
  Crgbimage small = filled(100, 50, 0x00ABCDEF);
  Crgbimage wide = filled(200, 200, 0);
  // The scales differ, 2 across and 4 down. With kept proportions the picture would be only 100
  // rows high, and rows 0 and 199 would stay black.
  ASSERT_EQ(fit_frame(small, wide, FIT_STRETCH), 0);
  EXPECT_TRUE(row_is(wide, 0, 0, 200, 0x00ABCDEF));
  EXPECT_TRUE(row_is(wide, 199, 0, 200, 0x00ABCDEF));
  // A source without pixels is refused.
  EXPECT_EQ(fit_frame(filled(0, 0, 0), wide, FIT_KEEP_PROPORTIONS), -1);
}

// The render's own fit: a source of the output's size gives its pixels
// over; any other is fitted as fit_frame does and left as it was.
TEST(FrameFit, TakingHandsASameSizedSourceOverAndFitsAnyOther) {
  Crgbimage src = filled(64, 48, 0x00102030);
  Crgbimage dst = filled(64, 48, 0x00FFFFFF);
  // Noted before the call, because afterwards this buffer should belong to dst.
  const BYTE* pixels = src.data.data();
  ASSERT_EQ(fit_frame_taking(src, dst, FIT_KEEP_PROPORTIONS), 0);
  EXPECT_EQ(dst.data.data(), pixels) << "handed over, not copied";
  EXPECT_TRUE(row_is(dst, 0, 0, 64, 0x00102030));
  EXPECT_TRUE(row_is(dst, 47, 0, 64, 0x00102030));
  // The source must still hold a buffer of full size after giving its own away.
  EXPECT_EQ(src.data.size(), dst.data.size());

  Crgbimage odd = filled(33, 17, 0x00445566);
  Crgbimage out = filled(66, 34, 0);
  // Both outputs start out equal, so a difference in the final comparison can come only from the
  // two fitting calls.
  Crgbimage expected = out;
  ASSERT_EQ(fit_frame(odd, expected, FIT_STRETCH), 0);
  ASSERT_EQ(fit_frame_taking(odd, out, FIT_STRETCH), 0);
  EXPECT_EQ(out.data, expected.data);
  EXPECT_TRUE(row_is(odd, 16, 0, 33, 0x00445566)) << "a source of another size is kept";
  Crgbimage none = filled(0, 0, 0);
  EXPECT_EQ(fit_frame_taking(none, out, FIT_CENTRE), -1);
}

TEST(SilenceClock, WholeFramesThatNeverDrift) {
  // 33 ms pictures at 22050 Hz stereo: 727.65 frames each.
  silence_clock clock(22050, 2);
  long long total = 0;
  for (int i = 0; i < 1000; ++i) {
    const int bytes = clock.bytes_for(33);
    ASSERT_EQ(bytes % 4, 0) << "a whole number of stereo frames";
    total += bytes;
  }
  // 33 seconds make 727650 frames of 4 bytes. Rounding every picture down to 727 frames would end
  // 650 frames short, so the clock has to carry the remainder from call to call.
  EXPECT_EQ(total, 33000LL * 22050 / 1000 * 4);
  // 40 ms at 44100 Hz is exactly 1764 frames, every time.
  silence_clock even(44100, 2);
  // 1764 frames of 4 bytes; the second call gives the same, as no remainder is left over.
  EXPECT_EQ(even.bytes_for(40), 7056);
  EXPECT_EQ(even.bytes_for(40), 7056);
  EXPECT_EQ(even.bytes_for(0), 0);
}

// ---- the preview ----------------------------------------------------------------------------------

namespace {

// Gives each test two sources, a job wired to the fixture's own flags and windows, and output
// settings that are put back afterwards.
class ProjectPreview : public playback_environment {
protected:
  void SetUp() override {
    playback_environment::SetUp();
    if (!zarvtest::have_tool("ffmpeg")) GTEST_SKIP() << "ffmpeg missing";
    // The two files differ in picture size, sample rate and channels, so a project that uses both
    // has to fit pictures and convert sound whatever the output format is.
    ASSERT_TRUE(make_flv("a.flv", "-c:v flv -c:a libmp3lame -ar 44100 -ac 2", 176, 144, 25, 2.0, a));
    ASSERT_TRUE(make_flv("b.flv", "-c:v flv -c:a libmp3lame -ar 22050 -ac 1", 160, 120, 25, 2.0, b));
    job.busy = &busy;
    job.paused = &paused;
    job.status_label = status.hwnd();
    g_timeline_hwnd = timeline.hwnd();
    // The output settings are globals that the tests overwrite; TearDown restores them from here
    // in the same order.
    saved_ = {g_out_width, g_out_height, g_out_rate, g_out_channels, g_fit_mode};
  }
  void TearDown() override {
    // The window belongs to the fixture, so the global handle must not outlive it.
    g_timeline_hwnd = nullptr;
    std::tie(g_out_width, g_out_height, g_out_rate, g_out_channels, g_fit_mode) = saved_;
    playback_environment::TearDown();
  }
  // Counts the position commands sent for unit u. The unit number is added to the command code
  // itself, so the argument is not looked at.
  int unit_positions(int u) const {
    int n = 0;
    for (auto [code, arg] : timeline.commands()) n += code == TIMELINE_CMD_UNIT_POSITION + static_cast<UINT>(u);
    return n;
  }
  source_file a, b;
  std::atomic<std::uint8_t> busy{0}, paused{0};
  position_window status, timeline;
  preview_job job;
  std::tuple<int, int, int, int, int> saved_;
};

}  // namespace

TEST_F(ProjectPreview, UnitsPlayInTurnFittedToTheFirstUnitsSizeWhichStaysUnset) {
  add_unit(a, 0, 0, 30);
  add_unit(b, 1, 5, 25);
  // A size of 0 x 0 asks for the first unit's own size, here 176 x 144.
  g_out_width = g_out_height = 0;
  g_out_rate = 22050;
  g_out_channels = 2;
  ASSERT_TRUE(run_beside_ui([&] { preview_output_run(job); }));
  EXPECT_EQ(g_out_width, 0) << "the output size setting is not changed";
  EXPECT_EQ(g_out_height, 0);
  EXPECT_EQ(pvw_frames_presented(), 30 + 20);
  EXPECT_EQ(platform_window_text(g_preview_wnd->m_hWnd), "TarnoQuvel播放输出文件效果");
  EXPECT_EQ(unit_positions(0), 30);
  EXPECT_EQ(unit_positions(1), 20);
  // Asserted, since back() on an empty list is undefined.
  ASSERT_FALSE(timeline.commands().empty());
  EXPECT_EQ(timeline.commands().back().first, static_cast<UINT>(TIMELINE_CMD_HOME));
  EXPECT_EQ(platform_window_text(status.hwnd()), "播放结束");
  // Both units' sound at 22050 Hz stereo: about 1.2 s and 0.8 s of it.
  const double seconds = waveout_test::played().size() / (22050.0 * 4);
  EXPECT_GT(seconds, 1.7);
  EXPECT_LT(seconds, 2.2);
  EXPECT_EQ(waveout_test::played().size() % 4, 0u) << "whole stereo frames";
  EXPECT_FALSE(wave_out_is_open());
  EXPECT_EQ(g_playing, 0);
  EXPECT_EQ(busy, 0);
}

TEST_F(ProjectPreview, ASilentUnitIsPacedByItsFramesAndTheNextByTheRing) {
  add_unit(a, 0, 0, 25, AUDIOSRC_SILENCE);
  add_unit(b, 1, 0, 25);
  g_out_width = 160;
  g_out_height = 120;
  g_out_rate = 22050;
  g_out_channels = 1;
  const auto start = std::chrono::steady_clock::now();
  std::size_t heard_after_first = 0;
  ASSERT_TRUE(run_beside_ui([&] {
    std::thread watch([&] {
      while (unit_positions(1) == 0 && g_playing != 0) Sleep(1);
      heard_after_first = waveout_test::played().size();
    });
    preview_output_run(job);
    watch.join();
  }));
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  // The last of 25 frames is due 24 x 40 = 960 ms after the first; a tenth is allowed off, which
  // leaves 864 ms.
  EXPECT_GT(ms, 24 * 40 * 0.9) << "the silent unit waits for its frames' times";
  EXPECT_EQ(heard_after_first, 0u) << "no sound for the silent unit";
  // One second of mono 16-bit sound is 44100 bytes, of which at least eight tenths, 35280, must
  // have been played.
  EXPECT_GT(waveout_test::played().size(), 22050u * 2 * 8 / 10);
  // The silent unit still shows all of its 25 pictures.
  EXPECT_EQ(pvw_frames_presented(), 50);
}

TEST_F(ProjectPreview, AStopDuringTheSecondOfThreeUnitsEndsThePreview) {
  add_unit(a, 0, 0, 40);
  add_unit(b, 1, 0, 40);
  add_unit(a, 2, 0, 40);
  g_out_width = 176;
  g_out_height = 144;
  g_out_rate = 44100;
  g_out_channels = 2;
  ASSERT_TRUE(run_beside_ui([&] {
    // preview_output_run returns only when the preview is over, so the stop has to come from a
    // second thread. Clearing g_playing is the stop signal, given once the second unit has
    // reported five positions.
    std::thread stopper([&] {
      while (unit_positions(1) < 5) Sleep(1);
      g_playing = 0;
    });
    preview_output_run(job);
    // Joined before the lambda ends: destroying a thread that is still joinable terminates the
    // program.
    stopper.join();
  }));
  EXPECT_EQ(unit_positions(2), 0) << "the third unit plays nothing";
  EXPECT_FALSE(IsWindowVisible(g_preview_wnd->m_hWnd));
  // A stopped preview closes with the same text and the same return to the start of the timeline
  // as one that played through.
  EXPECT_EQ(platform_window_text(status.hwnd()), "播放结束");
  EXPECT_EQ(timeline.commands().back().first, static_cast<UINT>(TIMELINE_CMD_HOME));
  EXPECT_EQ(busy, 0);
  EXPECT_FALSE(wave_out_is_open());
}

TEST_F(ProjectPreview, WithoutAPreviewWindowThePreviewDoesNotStart) {
  add_unit(a, 0, 0, 10);
  g_out_width = 176;
  g_out_height = 144;
  g_out_rate = 44100;
  g_out_channels = 2;
  preview_popup_destroy();
  ASSERT_TRUE(run_beside_ui([&] { preview_output_run(job); }));
  EXPECT_EQ(platform_window_text(status.hwnd()), "播放失败");
  // The failed start must leave both flags clear, just as a finished preview does.
  EXPECT_EQ(g_playing, 0);
  EXPECT_EQ(busy, 0);
  EXPECT_FALSE(wave_out_is_open());
  // The window is shared through a global, so it is made again for the tests that follow.
  ASSERT_NE(preview_popup_create(), nullptr);
}
