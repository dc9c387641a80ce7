// The effects window as a host shows it and a person uses it: its six pages,
// its display modes and their command buttons, hiding it from its caption,
// its About page or its buttons, and the level strip over the sound. Every
// page is kept as a screenshot among the run's artefacts.
#include "fx_host.h"
#include "resource.h"

#include "zarvtest/ui_test.h"

#include "platform/commctrl.h"
#include "platform/msgbox.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using namespace fx_test;

class EffectsWindow : public host_test {
protected:
  HWND control_page() { return shown_page_with(window, IDC_FX_CONTROL_LIST); }
  bool visible(HWND page, int id) { return IsWindowVisible(GetDlgItem(page, id)) != 0; }
  std::string text(HWND page, int id) { return platform_window_text(GetDlgItem(page, id)); }
};

TEST_F(EffectsWindow, IsMadeOnceHiddenAndShownForANewStream) {
  EXPECT_FALSE(IsWindowVisible(window));
  EXPECT_EQ(fx.get_dispstatus(), 0);
  fx.begin();  // a second begin makes no second window
  EXPECT_EQ(effects_window(), window);
  fx.init(44100, 2, 1);
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_EQ(fx.get_dispstatus(), 1);
  // The host that never chose a display mode gets the close button alone.
  HWND page = control_page();
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(visible(page, IDC_FX_CONTROL_SECOND_COMMAND));
  EXPECT_EQ(text(page, IDC_FX_CONTROL_SECOND_COMMAND), "关闭");
  for (int id : {IDC_FX_CONTROL_FIRST_COMMAND, IDC_FX_CONTROL_PLAY, IDC_FX_CONTROL_STOP})
    EXPECT_FALSE(visible(page, id)) << id;
  fx.setdisp(2);
  EXPECT_FALSE(IsWindowVisible(window));
  EXPECT_EQ(fx.get_dispstatus(), 2);
}

TEST_F(EffectsWindow, EveryPageShowsAndIsKeptAsAScreenshot) {
  fx.init(44100, 2, 1);
  const char* names[] = {"control", "equaliser", "delay", "dynamics", "filter", "about"};
  // The sound of the stream draws the level strip while the window shows.
  for (int k = 0; k < 4; ++k) fx.process(sine(2048, 44100, 440 + 200 * k));
  ui_test::pump();
  for (int tab = 0; tab < 6; ++tab) {
    click_tab(window, tab);
    // That page alone shows.
    EXPECT_EQ(shown_page_index(window), tab) << names[tab];
    EXPECT_TRUE(ui_test::render_to_png(window, std::string("fx_main_dlg_") + names[tab] + ".png"));
  }
  // The strip holds the levels of the sine: its yellow bars and the grid.
  HWND strip = GetDlgItem(window, IDC_FX_MAIN_LEVELS);
  RECT c;
  GetClientRect(strip, &c);
  int level = 0;
  for (int x = 2; x < c.right - 2; x += 3)
    level += ui_test::child_pixel(window, strip, x, c.bottom / 2 - 4) == RGB(212, 212, 16);
  EXPECT_GT(level, c.right / 10);
}

TEST_F(EffectsWindow, DisplayModesChooseTheCommandButtons) {
  fx.init(44100, 2, 1);
  HWND page = control_page();
  struct expected {
    int mode;
    const char* first;
    const char* second;
    bool first_shown, play_shown, about_close;
  };
  const expected modes[] = {{0, nullptr, "关闭", false, false, true},
                            {1, "放弃", "确认", true, true, false},
                            {2, "载入", "保存", true, false, false},
                            {-3, nullptr, "关闭", false, false, true},
                            {7, "载入", "保存", true, false, false}};
  for (const expected& m : modes) {
    SCOPED_TRACE(m.mode);
    fx.set_dispmode(m.mode);
    EXPECT_EQ(visible(page, IDC_FX_CONTROL_FIRST_COMMAND), m.first_shown);
    if (m.first != nullptr) { EXPECT_EQ(text(page, IDC_FX_CONTROL_FIRST_COMMAND), m.first); }
    EXPECT_TRUE(visible(page, IDC_FX_CONTROL_SECOND_COMMAND));
    EXPECT_EQ(text(page, IDC_FX_CONTROL_SECOND_COMMAND), m.second);
    EXPECT_EQ(visible(page, IDC_FX_CONTROL_PLAY), m.play_shown);
    EXPECT_EQ(visible(page, IDC_FX_CONTROL_STOP), m.play_shown);
    click_tab(window, 5);
    HWND about = shown_page_with(window, IDC_FX_ABOUT_CLOSE);
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(visible(about, IDC_FX_ABOUT_CLOSE), m.about_close);
    if (m.mode == 1) { EXPECT_TRUE(ui_test::render_to_png(window, "fx_main_dlg_about_host_mode.png")); }
    click_tab(window, 0);
    if (m.mode == 1) { EXPECT_TRUE(ui_test::render_to_png(window, "fx_main_dlg_control_host_mode.png")); }
  }
}

TEST_F(EffectsWindow, TheHostHearsTheCommandButtonsOnlyInItsMode) {
  notice_window host;
  fx.set_mainwnd(host.hwnd());
  fx.set_dispmode(1);
  fx.init(44100, 2, 1);
  HWND page = control_page();
  ui_test::click_control(page, IDC_FX_CONTROL_PLAY);
  ui_test::click_control(page, IDC_FX_CONTROL_STOP);
  EXPECT_TRUE(IsWindowVisible(window));
  ui_test::click_control(page, IDC_FX_CONTROL_FIRST_COMMAND);  // "放弃"
  EXPECT_FALSE(IsWindowVisible(window));
  EXPECT_EQ(fx.get_dispstatus(), 0);
  fx.setdisp(1);
  ui_test::click_control(page, IDC_FX_CONTROL_SECOND_COMMAND);  // "确认"
  EXPECT_FALSE(IsWindowVisible(window));
  EXPECT_EQ(host.notices(), (std::vector<LPARAM>{3, 4, 1, 2}));

  // Mode 2: the save button hides the window and tells nobody; load does nothing.
  host.clear();
  fx.set_dispmode(2);
  fx.setdisp(1);
  ui_test::click_control(page, IDC_FX_CONTROL_FIRST_COMMAND);
  EXPECT_TRUE(IsWindowVisible(window));
  ui_test::click_control(page, IDC_FX_CONTROL_SECOND_COMMAND);
  EXPECT_FALSE(IsWindowVisible(window));
  EXPECT_TRUE(host.notices().empty());
}

TEST_F(EffectsWindow, CaptionAndAboutPageCloseHideTheWindowWithoutANotice) {
  notice_window host;
  fx.set_mainwnd(host.hwnd());
  fx.init(44100, 2, 1);
  // The caption's close button.
  RECT w;
  GetWindowRect(window, &w);
  const LRESULT hit = ui_test::hit_test_at(window, (w.right - w.left) - 23 + 10, 10);
  ASSERT_EQ(hit, HTCLOSE);
  SendMessageA(window, WM_NCLBUTTONDOWN, HTCLOSE, 0);
  ui_test::pump();
  EXPECT_FALSE(IsWindowVisible(window));
  EXPECT_EQ(fx.get_dispstatus(), 0);
  // The About page's close button.
  fx.setdisp(1);
  click_tab(window, 5);
  ui_test::click_control(shown_page_with(window, IDC_FX_ABOUT_CLOSE), IDC_FX_ABOUT_CLOSE);
  EXPECT_FALSE(IsWindowVisible(window));
  EXPECT_EQ(fx.get_dispstatus(), 0);
  EXPECT_TRUE(host.notices().empty());
}

TEST_F(EffectsWindow, ANewStreamSelectsTheFirstPageWithoutShowingTheWindow) {
  fx.init(44100, 2, 1);
  click_tab(window, 3);
  fx.setdisp(0);
  fx.init(22050, 1, 0);
  EXPECT_FALSE(IsWindowVisible(window));
  fx.setdisp(1);
  ui_test::pump();
  EXPECT_EQ(shown_page_index(window), 0);
}

// The editor's render thread starts a stream, loads a unit's configuration
// and processes its sound while the window's own thread goes on with its
// messages: the window follows on its own thread.
TEST_F(EffectsWindow, AHostsWorkerThreadConfiguresTheWindowThroughItsThread) {
  fx.init(44100, 2, 1);
  zarvmix_param_rec rec = fx.record();
  std::fill(rec.bytes + 493, rec.bytes + 509, BYTE(0));
  rec.bytes[493] = 15;  // invert alone
  rec.bytes[492] = 1;
  std::atomic<bool> done{false};
  std::vector<short> out;
  std::thread render([&] {
    fx.init(44100, 2, 0);
    fx.set(rec);
    fx.setdisp(0);
    out = fx.process(sine(1024, 44100, 1000));
    done = true;
  });
  EXPECT_TRUE(ui_test::pump_until([&] { return done.load(); }, 10000));
  render.join();
  EXPECT_FALSE(IsWindowVisible(window));
  const std::vector<short> in = sine(1024, 44100, 1000);
  EXPECT_EQ(out[1], short(-in[1]));
  fx.setdisp(1);
  HWND page = control_page();
  ASSERT_NE(page, nullptr);
  HWND list = GetDlgItem(page, IDC_FX_CONTROL_LIST);
  EXPECT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 1);
  EXPECT_EQ(SendDlgItemMessageA(page, IDC_FX_CHECK_INVERT, BM_GETCHECK, 0, 0), BST_CHECKED);
}

TEST_F(EffectsWindow, TheDisplayModeOutlivesTheWindow) {
  fx.set_dispmode(1);
  fx.close();
  fx.begin();
  window = effects_window();
  ASSERT_NE(window, nullptr);
  fx.init(48000, 2, 1);
  click_tab(window, 5);
  HWND about = shown_page_with(window, IDC_FX_ABOUT_CLOSE);
  ASSERT_NE(about, nullptr);
  EXPECT_FALSE(visible(about, IDC_FX_ABOUT_CLOSE));
}

}  // namespace
