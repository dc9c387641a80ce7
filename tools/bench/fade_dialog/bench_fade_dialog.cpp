// The fade-in dialog as a user opens and previews it, on a unit of a
// 20-second FLV (ffmpeg-made, 320 x 240 at 25 frames a second, 22050 Hz
// stereo MP3): from the panel's menu entry "fade in" to the dialog shown
// with its waveform of the unit's sound (aim: under 300 ms), and from its
// play button to the first sound byte played and to the first audible one
// (the fade starts from silence; aim: under 300 ms), the median of several
// openings. Printed with the date of the run.
//
// Usage: [BENCH_OPENINGS=n] bench_fade_dialog (5 openings by default).
// Headless by default (Qt offscreen, SDL's dummy sound driver, the
// recording sound card).
#include "audioedit/unit_audio_panel.h"
#include "audioedit/volume_dlg.h"
#include "engine/wave_out.h"
#include "shared/command_codes.h"

#include "main_window_test.h"

#include "platform/commctrl.h"
#include "zarvtest/tools.h"

#include "bench_timing.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace {

using clock_type = bench_clock;

constexpr int VOLUME_MENU_FADE_IN = 1;

int openings() {
  const char* n = std::getenv("BENCH_OPENINGS");
  return n != nullptr && std::atoi(n) > 0 ? std::atoi(n) : 5;
}

// A sample of 16-bit sound above the quietest steps.
bool audible(const std::string& pcm) {
  for (std::size_t i = 0; i + 1 < pcm.size(); i += 2) {
    const int v = static_cast<std::int16_t>(std::uint8_t(pcm[i]) | std::uint8_t(pcm[i + 1]) << 8);
    if (v > 4 || v < -4) return true;
  }
  return false;
}

class FadeDialog : public main_window_test {};

}  // namespace

TEST_F(FadeDialog, OpenAndFirstSound) {
  ZARVTEST_REQUIRE_FFMPEG();
  const std::string flv = zarvtest::ffmpeg_make(
      "渐入基准.flv",
      "-f lavfi -i testsrc=size=320x240:rate=25 -f lavfi -i 'sine=frequency=440:sample_rate=22050' -t 20 "
      "-c:v flv -g 25 -c:a libmp3lame -ar 22050 -ac 2 -b:a 64k -f flv");
  ASSERT_FALSE(flv.empty());
  start_clean();
  waveout_test::use_recording_sink(true, 1.0);
  std::vector<double> open_ms, sound_ms, audible_ms;
  Cmaindialog d;
  in_main_window(d, [&] {
    add_file(d, flv);
    ASSERT_EQ(g_infile_count, 1);
    open_file_windows(d, 0);
    ASSERT_EQ(g_slot_count, 1);
    range_view_data& v = g_slot_windows[0].video.view;
    v.sel_start = 0;
    v.sel_end = int(v.video.size()) - 1;
    send(d, CMD_MAIN_UNIT_ADD_RANGE, 0);
    ASSERT_EQ(g_unit_count, 1);
    click_row(d.unit_list_panel.unit_list, 0);
    d.unit_tabs.set_active_page(2);
    ui_test::pump();
    Cunitaudiopanel& p = d.unit_audio_panel;
    for (int i = 0; i < openings(); ++i) {
      // Opened from the add button's menu; shown once its waveform is in.
      const auto opened = clock_type::now();
      ui_test::act_in_menu({[] { ui_test::click_menu_item(VOLUME_MENU_FADE_IN); }});
      ui_test::click_control(p.m_hWnd, IDC_UNIT_AUDIO_ADD_VOLUME);
      ASSERT_NE(p.volume_dlg, nullptr);
      Cvolumedlg& dlg = *p.volume_dlg;
      ASSERT_TRUE(ui_test::pump_until(
          [&] { return IsWindowVisible(dlg.m_hWnd) && IsWindowEnabled(dlg.play_button.m_hWnd); }, 60000));
      open_ms.push_back(ms_since(opened));
      if (i == 0) ui_test::render_to_png(dlg.m_hWnd, "bench_fade_dialog.png");
      // Its play button, to the first byte the sound card plays.
      waveout_test::use_recording_sink(true, 1.0);
      const auto played = clock_type::now();
      ui_test::click_control(dlg.m_hWnd, IDC_VOLUME_PLAY);
      ASSERT_TRUE(ui_test::pump_until([] { return !waveout_test::played().empty(); }, 60000));
      sound_ms.push_back(ms_since(played));
      // The fade starts from nothing: the first sample that is not silence.
      ASSERT_TRUE(ui_test::pump_until([] { return audible(waveout_test::played()); }, 60000));
      audible_ms.push_back(ms_since(played));
      ui_test::click_control(dlg.m_hWnd, IDC_VOLUME_STOP);
      ASSERT_TRUE(ui_test::pump_until([&] { return g_playing == 0 && p.busy == 0; }, 60000));
      ui_test::click_control(dlg.m_hWnd, IDC_VOLUME_CANCEL);
      ui_test::pump();
    }
  });
  waveout_test::use_recording_sink(false);
  end_clean();
  char date[32];
  const std::time_t now = std::time(nullptr);
  std::strftime(date, sizeof date, "%Y-%m-%d", std::gmtime(&now));
  std::printf(
      "%s fade-in dialog on a 20 s unit, median of %zu: opened in %.0f ms; after play, the first sound byte in %.0f "
      "ms, the first audible sample in %.0f ms\n",
      date, open_ms.size(), median(open_ms), median(sound_ms), median(audible_ms));
}
