// The about and hot-key window and the media properties window as a user
// meets them: opened, read, ended with their buttons and keys.
#include "app/about_hotkey_dialog.h"
#include "app/media_properties_dialog.h"
#include "app/player_dialog.h"
#include "app/resource.h"
#include "playback/playback_state.h"

#include "player_window_fixture.h"

#include "zarvtest/ui_test.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using namespace player_test;

HWND keys_seen = nullptr;
std::string keys_title, keys_grab_text;
void close_the_keys_window(HWND, UINT, UINT_PTR, DWORD) {
  HWND box = GetActiveWindow();
  if (box == nullptr || box == g_player_hwnd || keys_seen != nullptr) return;
  keys_seen = box;
  keys_title = platform_window_text(box);
  keys_grab_text = text_of(box, IDC_ABOUT_KEYS_GRAB_KEYS);
  ui_test::render_to_png(box, "player_about_keys.png");
  ui_test::click_control(box, IDC_ABOUT_KEYS_BACK);
}

TEST_F(player_window_test, TheHelpMenusEntryOpensTheHotKeyWindowAndBackClosesIt) {
  Cplayerdialog dialog;
  run_player(dialog, [&] {
    HWND h = dialog.m_hWnd;
    keys_seen = nullptr;
    SetTimer(h, 78, 50, close_the_keys_window);
    SendMessageA(h, WM_COMMAND, ID_PLAYER_ABOUT_KEYS, 0);
    KillTimer(h, 78);
    ASSERT_NE(keys_seen, nullptr);
    EXPECT_EQ(keys_title, "关于及热键说明");
    EXPECT_EQ(keys_grab_text, "抓取热键: [ALT B]保存BMP    [ALT J]保存JPG\n          [ALT G]保存GIF    [ALT P]保存PNG");
    EXPECT_FALSE(IsWindow(keys_seen));
    EXPECT_TRUE(IsWindow(h));
  });
}

TEST(AboutHotKeyWindow, EnterAndBackEndWithOkEscapeWithCancel) {
  struct {
    const char* how;
    INT_PTR result;
  } const cases[] = {{"back", IDOK}, {"enter", IDOK}, {"escape", IDCANCEL}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    Cabouthotkeydialog dialog;
    const INT_PTR result = ui_test::run_modal(dialog, [&] {
      HWND h = dialog.m_hWnd;
      EXPECT_EQ(text_of(h, IDC_ABOUT_KEYS_PLAY_KEYS), "播放热键：播放CTRL+P 暂停CTRL+A 停止CTRL+S");
      EXPECT_EQ(text_of(h, IDC_ABOUT_KEYS_BACK), "返回");
      EXPECT_EQ(dialog.home_page_link.url(), "https://www.quvel.example/");
      EXPECT_EQ(dialog.mail_link.url(), "mailto:support@quvel.example");
      if (std::string(c.how) == "back")
        ui_test::click_control(h, IDC_ABOUT_KEYS_BACK);
      else
        ui_test::press_key(h, std::string(c.how) == "enter" ? VK_RETURN : VK_ESCAPE);
    });
    EXPECT_EQ(result, c.result);
  }
}

TEST(MediaPropertiesWindow, ShowsThePlayingStreamsFigures) {
  std::snprintf(g_play_path, sizeof g_play_path, "%s", "/媒体/节目.mpg");
  g_video_desc = mpeg_video_desc_rec{720, 576, 0.9375, 25.0, 6000000, 1835008};
  g_audio_desc = mpeg_audio_desc_rec{1, 224, 48000.0, 2, 0};
  g_ac3_desc = ac3_desc_rec{0.0f, 0, 0};
  g_play_seconds = 95;
  Cmediapropertiesdialog dialog;
  const INT_PTR result = ui_test::run_modal(dialog, [&] {
    HWND h = dialog.m_hWnd;
    EXPECT_EQ(platform_window_text(h), "/媒体/节目.mpg媒体属性");
    EXPECT_EQ(text_of(h, IDC_PROPERTIES_TOTAL_RATE), std::to_string(224 * 1024 + 6000000));
    EXPECT_EQ(text_of(h, IDC_PROPERTIES_TIME), "95");
    EXPECT_EQ(text_of(h, IDC_PROPERTIES_WIDTH), "720");
    EXPECT_EQ(text_of(h, IDC_PROPERTIES_HEIGHT), "576");
    EXPECT_EQ(text_of(h, IDC_PROPERTIES_LAYER), "第二层音频");
    EXPECT_EQ(text_of(h, IDC_PROPERTIES_SOUND_MODE), "立体声");
    EXPECT_EQ(text_of(h, IDC_PROPERTIES_SAMPLE_RATE), "48000");
    EXPECT_TRUE(ui_test::render_to_png(h, "player_media_properties.png"));
    ui_test::click_control(h, IDC_PROPERTIES_BACK);
  });
  EXPECT_EQ(result, IDOK);
  g_play_path[0] = 0;
  g_video_desc = {};
  g_audio_desc = {};
  g_play_seconds = 0;
}

}  // namespace
