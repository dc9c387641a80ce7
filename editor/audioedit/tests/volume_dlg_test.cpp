// The volume dialog on its own, as its opener shows it: the waveform of a
// unit of 399 chunks is recomputed while the dialog is being shown; from
// 400 chunks a worker computes it while the sliders and buttons are off,
// and the levels go in (and the controls come back) once its report has
// been handled. The levels are those of the sound through the effect.
#include "audioedit/volume_dlg.h"

#include "shared/command_codes.h"
#include "app/editor_resources.h"
#include "shared/resource.h"
#include "engine/index_cache.h"
#include "project/codec_binding.h"
#include "project/edit_slots.h"
#include "project/project_tables.h"

#include "platform/commctrl.h"
#include "zarvtest/ui_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr int FRAMES = 1152;  // one chunk of 22050 Hz stereo

// The owner that keeps the reports.
struct report_log {
  static LRESULT CALLBACK proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_EDITCMD) reports().push_back({w, l});
    return DefWindowProcA(h, m, w, l);
  }
  static std::vector<std::pair<WPARAM, LPARAM>>& reports() {
    static std::vector<std::pair<WPARAM, LPARAM>> r;
    return r;
  }
};

class VolumeDialog : public ::testing::TestWithParam<int> {
protected:
  void SetUp() override {
    editor_register_resources();
    ASSERT_GE(codec_load_zirezo(), 0);
    project_tables_init();
    // Unit 0 takes chunks [0, n) of slot 0's sound: the same tone on both channels.
    const int n = GetParam();
    std::vector<aidx_entry_rec>& entries = g_slot_windows[0].audio.view.audio;
    std::vector<std::int16_t> pcm(2 * FRAMES);
    for (int c = 0; c < n; ++c) {
      for (int f = 0; f < FRAMES; ++f)
        pcm[2 * f] = pcm[2 * f + 1] = std::int16_t(4000 * std::sin(2 * M_PI * 440 * (c * FRAMES + f) / 22050.0));
      aidx_entry_rec e{};
      e.time_ms = 1000 + c * FRAMES * 1000 / 22050;
      e.pcm_start = c * FRAMES * 4;
      e.pcm_end = (c + 1) * FRAMES * 4;
      ASSERT_TRUE(pcm_cache_store(e, reinterpret_cast<std::uint8_t*>(pcm.data()), int(pcm.size() * 2)));
      entries.push_back(e);
    }
    g_unit_count = 1;
    g_unit_table[0].audio_start = 0;
    g_unit_table[0].audio_end = n;
    owner = ui_test::make_window("volume_dlg_owner", report_log::proc, WS_POPUP, RECT{0, 0, 10, 10});
    report_log::reports().clear();
  }

  void TearDown() override {
    if (owner != nullptr) DestroyWindow(owner);
    g_slot_windows[0].audio.view.release_audio();
    g_unit_count = 0;
    codec_free_zirezo();
  }

  // The dialog as the panel opens it for a volume effect of left +6 dB.
  void show(Cvolumedlg& d) {
    ASSERT_TRUE(d.create());
    d.owner_window = owner;
    d.kind = AEFFECT_VOLUME;
    d.change_mode = 1;
    d.param1 = 26;
    d.param2 = 20;
    d.unit = 0;
    d.slot = 0;
    d.sample_rate = 22050;
    d.channels = 2;
    d.range_length = GetParam() * FRAMES * 4;
    d.ShowWindow(SW_SHOWNORMAL);
  }

  static bool levels_show_the_effect(const Cvolumedlg& d) {
    const std::vector<aidx_entry_rec>& chunks = d.waveform.data.audio;
    if (int(chunks.size()) != GetParam()) return false;
    for (const aidx_entry_rec& c : chunks) {
      if (c.level_count < 1 || c.levels_right[0] < 100) return false;
      // +6 dB is twice the amplitude.
      if (std::abs(c.levels_left[0] - 2 * c.levels_right[0]) > c.levels_right[0] / 20) return false;
    }
    return true;
  }

  HWND owner = nullptr;
};

TEST_P(VolumeDialog, TheWaveformShowsTheEffectInlineOrFromItsWorker) {
  Cvolumedlg d;
  show(d);
  if (HasFatalFailure()) return;
  EXPECT_EQ(platform_window_text(d.first_value.m_hWnd), "6");
  if (GetParam() < 400) {
    EXPECT_TRUE(levels_show_the_effect(d)) << "computed while being shown";
    EXPECT_TRUE(IsWindowEnabled(d.first_slider.m_hWnd));
  } else {
    EXPECT_FALSE(IsWindowEnabled(d.first_slider.m_hWnd)) << "off while the worker computes";
    EXPECT_FALSE(IsWindowEnabled(d.confirm_button.m_hWnd));
    EXPECT_TRUE(ui_test::pump_until([&] { return IsWindowEnabled(d.confirm_button.m_hWnd) != FALSE; }, 20000));
    EXPECT_TRUE(levels_show_the_effect(d));
    // A release of a slider starts the next one; closing waits for it.
    RECT thumb{};
    ::SendMessageA(d.first_slider.m_hWnd, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    const LPARAM at = MAKELPARAM((thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2);
    ::SendMessageA(d.first_slider.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageA(d.first_slider.m_hWnd, WM_LBUTTONUP, 0, at);
    EXPECT_TRUE(d.waveform.busy());
    EXPECT_FALSE(IsWindowEnabled(d.confirm_button.m_hWnd));
    EXPECT_TRUE(ui_test::pump_until([&] { return IsWindowEnabled(d.confirm_button.m_hWnd) != FALSE; }, 20000));
  }
  ui_test::click_control(d.m_hWnd, IDC_VOLUME_CONFIRM);
  ASSERT_FALSE(report_log::reports().empty());
  EXPECT_EQ(report_log::reports().back(), (std::pair<WPARAM, LPARAM>{CMD_EDIT_SHAPE_DIALOG, EDITACT_MODIFY}));
  EXPECT_EQ(d.ready, 1);
  EXPECT_EQ(d.param1, 26);
  d.DestroyWindow();
  EXPECT_FALSE(d.waveform.busy());
}

INSTANTIATE_TEST_SUITE_P(Chunks, VolumeDialog, ::testing::Values(399, 400));

}  // namespace
