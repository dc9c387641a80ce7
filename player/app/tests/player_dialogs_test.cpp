// The about and hot-key window and the media properties window as a user
// meets them: opened from the help menu, read, ended with their buttons
// and keys.
#include "app/about_hotkey_dialog.h"
#include "app/media_properties_dialog.h"
#include "app/player_dialog.h"
#include "shared/resource.h"
#include "shared/playback_state.h"

#include "player_window_fixture.h"

#include "zarvtest/tools.h"
#include "platform/msgbox.h"
#include "zarvtest/ui_test.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace player_test;

// These globals carry what the timer callback reads back to the test, because a plain callback
// function can capture nothing. A non-null keys_seen also marks the window as already handled.
HWND keys_seen = nullptr;
std::string keys_title, keys_grab_text;
void close_the_keys_window(HWND, UINT, UINT_PTR, DWORD) {
  HWND box = GetActiveWindow();
  // A tick counts only once a window other than the player is active. Later ticks return here, so
  // the texts are read once and the button is clicked once.
  if (box == nullptr || box == g_player_hwnd || keys_seen != nullptr) return;
  keys_seen = box;
  keys_title = platform_window_text(box);
  keys_grab_text = text_of(box, IDC_ABOUT_KEYS_GRAB_KEYS);
  ui_test::render_to_png(box, "player_about_keys.png");
  // The click comes last because it ends the window, and its texts and picture can only be taken
  // while it exists.
  ui_test::click_control(box, IDC_ABOUT_KEYS_BACK);
}

TEST_F(player_window_test, TheHelpMenusEntryOpensTheHotKeyWindowAndBackClosesIt) {
  Cplayerdialog dialog;
  run_player(dialog, [&] {
    HWND h = dialog.m_hWnd;
    // A handle left from an earlier run in the same process would make the callback return at its
    // guard and leave the window open.
    keys_seen = nullptr;
    // The timer must run before the command is sent: the checks below expect the window to have
    // opened and closed by the time SendMessageA returns, so only a tick during that call can
    // press the button.
    SetTimer(h, 78, 50, close_the_keys_window);
    SendMessageA(h, WM_COMMAND, ID_PLAYER_ABOUT_KEYS, 0);
    // Stopped ahead of the assertions, since a failing ASSERT_NE returns from the lambda at once.
    KillTimer(h, 78);
    ASSERT_NE(keys_seen, nullptr);
    EXPECT_EQ(keys_title, "关于及热键说明");
    EXPECT_EQ(keys_grab_text, "抓取热键: [ALT B]保存BMP    [ALT J]保存JPG\n          [ALT G]保存GIF    [ALT P]保存PNG");
    EXPECT_FALSE(IsWindow(keys_seen));
    EXPECT_TRUE(IsWindow(h));
  });
}

// The help file is not shipped: the help entry says it is missing.
TEST_F(player_window_test, TheHelpEntrySaysWhenTheHelpFileIsMissing) {
  Cplayerdialog dialog;
  run_player(dialog, [&] {
    // Emptied first so that the count of one below covers this command's message alone.
    msgbox_record::clear();
    SendMessageA(dialog.m_hWnd, WM_COMMAND, ID_PLAYER_HELP, 0);
    const auto shown = msgbox_record::shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "找不到帮助文件" + platform_program_dir() + "/velmora.chm");
    EXPECT_TRUE(IsWindow(dialog.m_hWnd));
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
      // The std::string makes this a comparison of text; two const char pointers would be compared
      // by address.
      if (std::string(c.how) == "back")
        ui_test::click_control(h, IDC_ABOUT_KEYS_BACK);
      else
        ui_test::press_key(h, std::string(c.how) == "enter" ? VK_RETURN : VK_ESCAPE);
    });
    EXPECT_EQ(result, c.result);
  }
}

// What the user read in the properties window opened from the help menu.
struct properties_seen {
  // Stays false when no window opened, which is how the test tells a refused menu entry from a
  // window with empty fields.
  bool shown = false;
  std::string caption;
  std::vector<std::pair<UINT, std::string>> fields;
};
properties_seen seen_properties;
const UINT PROPERTY_FIELDS[] = {IDC_PROPERTIES_TOTAL_RATE, IDC_PROPERTIES_TIME,       IDC_PROPERTIES_WIDTH,
                                IDC_PROPERTIES_HEIGHT,     IDC_PROPERTIES_VIDEO_RATE, IDC_PROPERTIES_SAMPLE_RATE,
                                IDC_PROPERTIES_SOUND_MODE, IDC_PROPERTIES_AUDIO_RATE, IDC_PROPERTIES_LAYER};
void read_and_close_the_properties(HWND, UINT, UINT_PTR, DWORD) {
  HWND box = GetActiveWindow();
  if (box == nullptr || box == g_player_hwnd || seen_properties.shown) return;
  // Set before the reading starts, so a further tick finds the guard closed and cannot append the
  // fields twice.
  seen_properties.shown = true;
  seen_properties.caption = platform_window_text(box);
  for (UINT id : PROPERTY_FIELDS) seen_properties.fields.emplace_back(id, text_of(box, int(id)));
  ui_test::render_to_png(box, "player_media_properties_playing.png");
  ui_test::click_control(box, IDC_PROPERTIES_BACK);
}

// Chooses "媒体属性" under the help button; what the window showed, if one opened.
properties_seen properties_from_the_help_menu(HWND player) {
  // The reset also empties the fields. Otherwise a second call would append to the old ones, and
  // field(), which returns the first match, would give stale text.
  seen_properties = {};
  SetTimer(player, 79, 50, read_and_close_the_properties);
  // The menu choice is prepared before the click that opens the menu. Items count from 0, so 1 is
  // the second entry.
  ui_test::act_in_menu({[] { ui_test::click_menu_item(1); }});
  ui_test::click_control(player, IDC_PLAYER_HELP);
  // A window opened late would still be caught here.
  ui_test::pump_until([] { return seen_properties.shown; }, 300);
  KillTimer(player, 79);
  // Returned by value, so the next call's reset leaves the caller's copy intact.
  return seen_properties;
}

std::string field(const properties_seen& seen, UINT id) {
  for (const auto& [at, text] : seen.fields)
    if (at == id) return text;
  // A text of its own, so a control that was never read does not pass for an empty one.
  return "(missing)";
}

TEST_F(player_window_test, TheHelpMenuShowsThePlayingMpegStreamsPropertiesOnlyWhileItPlays) {
  ZARVTEST_REQUIRE_FFMPEG();
  const std::string media = folder.file("节目.mpg");
  // Equal minimum, target and maximum rates keep the video rate constant, which the time check
  // below relies on. One channel at 44100 Hz and 128k gives the sound figures expected later.
  ASSERT_TRUE(zarvtest::run_ffmpeg(
      "-f lavfi -i testsrc=s=352x288:r=25:d=12 -f lavfi -i sine=frequency=440:sample_rate=44100:duration=12 "
      "-c:v mpeg2video -b:v 1000k -minrate 1000k -maxrate 1000k -bufsize 1835k -c:a mp2 -b:a 128k -ac 1 -f vob '" +
      media + "'"));
  Cplayerdialog dialog;
  run_player(dialog, [&] {
    HWND h = dialog.m_hWnd;
    // Nothing plays yet: the entry opens nothing.
    EXPECT_FALSE(properties_from_the_help_menu(h).shown);

    // The file given on the command line, played with the play button.
    g_cmdline_file = 1;
    // Set only now that the window is up: a file named before the start plays by itself, and the
    // first check needs an idle player.
    std::snprintf(g_cmdline_path, sizeof g_cmdline_path, "%s", media.c_str());
    ui_test::click_control(h, IDC_PLAYER_PLAY);
    // Both descriptions read: the engine takes the picture's before the sound's.
    ASSERT_TRUE(wait_for([] {
      return g_play_running == 1 && g_video_desc.width == 352 && g_audio_desc.sample_rate > 0;
    })) << text_of(h, IDC_PLAYER_STATUS);
    const properties_seen seen = properties_from_the_help_menu(h);
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.caption, media + "媒体属性");
    EXPECT_EQ(field(seen, IDC_PROPERTIES_WIDTH), "352");
    EXPECT_EQ(field(seen, IDC_PROPERTIES_HEIGHT), "288");
    // The rates as the stream library reads them from the headers.
    ASSERT_GT(g_video_desc.bit_rate, 0);
    EXPECT_EQ(field(seen, IDC_PROPERTIES_VIDEO_RATE), std::to_string(g_video_desc.bit_rate));
    EXPECT_EQ(field(seen, IDC_PROPERTIES_SAMPLE_RATE), "44100");
    EXPECT_EQ(field(seen, IDC_PROPERTIES_SOUND_MODE), "单通道");
    // The window counts a kilobit as 1024 bits, so 128 becomes 131072 and not 128000.
    EXPECT_EQ(field(seen, IDC_PROPERTIES_AUDIO_RATE), std::to_string(128 * 1024));
    EXPECT_EQ(field(seen, IDC_PROPERTIES_LAYER), "第二层音频");
    // The total is the sound rate plus the video rate: with a video rate of 1000000 it would be
    // 1131072.
    EXPECT_EQ(field(seen, IDC_PROPERTIES_TOTAL_RATE), std::to_string(128 * 1024 + g_video_desc.bit_rate));
    // The time from the file's length and its constant rate: about the 12 s made.
    EXPECT_EQ(field(seen, IDC_PROPERTIES_TIME), std::to_string(g_play_seconds.load()));
    // The seconds are an estimate, so two either way of 12 are accepted.
    EXPECT_GE(g_play_seconds.load(), 10);
    EXPECT_LE(g_play_seconds.load(), 14);
    EXPECT_TRUE(IsWindow(h));
    EXPECT_EQ(g_play_running.load(), 1) << "looking at the figures does not stop the playback";

    // Stopped, the figures are no longer the playing stream's.
    ui_test::click_control(h, IDC_PLAYER_STOP);
    // The engine ends some time after the click, so the menu is tried again only once the running
    // flag has dropped.
    ASSERT_TRUE(wait_for([] { return g_play_running == 0; }));
    EXPECT_FALSE(properties_from_the_help_menu(h).shown);
  });
}

TEST(MediaPropertiesWindow, ShowsThePlayingStreamsFigures) {
  // No engine runs here. The window takes its figures from these globals, so filling them by hand
  // is enough to test it.
  std::snprintf(g_play_path, sizeof g_play_path, "%s", "/媒体/节目.mpg");
  g_video_desc = mpeg_video_desc_rec{720, 576, 0.9375, 25.0, 6000000, 1835008};
  g_audio_desc = mpeg_audio_desc_rec{1, 224, 48000.0, 2, 0};
  g_ac3_desc = ac3_desc_rec{0.0f, 0, 0};
  g_play_seconds = 95;
  Cmediapropertiesdialog dialog;
  const INT_PTR result = ui_test::run_modal(dialog, [&] {
    HWND h = dialog.m_hWnd;
    EXPECT_EQ(platform_window_text(h), "/媒体/节目.mpg媒体属性");
    // 224 * 1024 is 229376, and with the video's 6000000 the window shows 6229376.
    EXPECT_EQ(text_of(h, IDC_PROPERTIES_TOTAL_RATE), std::to_string(224 * 1024 + 6000000));
    // The time is shown as plain seconds, not as 1:35.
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
  // The globals outlive this test, so they are put back to idle values for whichever test runs
  // next in the process.
  g_play_path[0] = 0;
  g_video_desc = {};
  g_audio_desc = {};
  g_play_seconds = 0;
}

}  // namespace
