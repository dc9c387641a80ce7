// The main window with the real engines, as a user meets it: started with
// a file on its command line it plays it at once; files added to its list
// play from the combo box and come back from the cache at the next start.
// Sound goes to SDL's dummy device, which takes it in real time.
#include "shared/command_codes.h"
#include "app/file_list.h"
#include "app/player_dialog.h"
#include "app/player_midi.h"
#include "app/player_resources.h"
#include "app/player_state.h"
#include "shared/resource.h"
#include "shared/status_texts.h"
#include "video/video_output.h"
#include "video/video_window.h"
#include "playback/pcm_queue.h"

#include "platform/msgbox.h"
#include "platform/winioctl.h"

#include "player_window_fixture.h"
#include "../../playback/tests/midi_song.h"

#include "zarvtest/files.h"
#include "zarvtest/tools.h"
#include "zarvtest/ui_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <regex>
#include <string>
#include <vector>

namespace {

using namespace player_test;

class PlayerWithEngines : public player_window_test {
protected:
  std::string make(const std::string& name, const std::string& args) {
    const std::string path = folder.file(name);
    return zarvtest::run_ffmpeg(args + " '" + path + "'") ? path : std::string();
  }
  void start_with(const std::string& path) {
    g_cmdline_file = 1;
    std::snprintf(g_cmdline_path, sizeof g_cmdline_path, "%s", path.c_str());
  }
  // Plays the MPEG file given on the command line; `user` gets the main
  // window and zarvpsvideo's picture window; the player is then left with
  // its exit button and the playback must have ended.
  void play_mpeg_pictures(const std::string& mpg, const std::function<void(HWND, HWND)>& user) {
    ASSERT_FALSE(mpg.empty());
    start_with(mpg);
    Cplayerdialog dialog;
    run_player(dialog, [&] {
      HWND pictures = nullptr;
      ASSERT_TRUE(wait_for([&] { return (pictures = FindWindowA(nullptr, mpg.c_str())) != nullptr; }));
      user(dialog.m_hWnd, pictures);
      if (IsWindow(dialog.m_hWnd)) ui_test::click_control(dialog.m_hWnd, IDC_PLAYER_EXIT);
    });
    EXPECT_EQ(g_play_running, 0);
  }
};

TEST_F(PlayerWithEngines, ACommandLineFilePlaysAtOnceAndLeavesTheListAlone) {
  ZARVTEST_REQUIRE_FFMPEG();
  const std::string mp3 = make(
      "歌曲 一.mp3", "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=8 -ac 2 -c:a libmp3lame -b:a 128k");
  ASSERT_FALSE(mp3.empty());
  const zarvtest::bytes cache = {1, 2, 3};
  zarvtest::write_file(file_cache_path(), cache);
  start_with(mp3);

  Cplayerdialog dialog;
  run_player(dialog, [&] {
    HWND h = dialog.m_hWnd;
    EXPECT_EQ(text_of(h, IDC_PLAYER_REFRESH), "删除");
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(h, IDC_PLAYER_FILES)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(h, IDC_PLAYER_FILE_MANAGER)));
    EXPECT_EQ(dialog.file_combo.get_item_text(0), mp3.c_str());
    ASSERT_TRUE(wait_for([] { return g_play_running == 1 && g_play_pos > 0; }));
    EXPECT_STREQ(g_play_path, mp3.c_str());
    EXPECT_EQ(g_cmdline_rec.type, 10);  // an MPEG audio elementary stream
    EXPECT_EQ(g_file_count, 0);         // no list without a file manager's cache

    // The timer puts the second reached on the LED display. A loaded machine
    // may skip a tick, so any second of the file will do; the wall clock it
    // shows when idle never reads 00:00:0N while the file plays.
    ASSERT_TRUE(wait_for([&] {
      const std::string& led = dialog.led_display.text;
      return g_play_running == 1 && led.size() == 8 && led.compare(0, 7, "00:00:0") == 0 && led[7] >= '1' &&
             led[7] - '0' <= g_play_seconds;
    })) << dialog.led_display.text;
    EXPECT_TRUE(ui_test::render_to_png(h, "player_dialog_mp3.png"));

    // Paused, the position stands; resumed, it moves on. The engine may be
    // in the middle of a piece when the button is pressed and still store
    // that piece's position, so the position is read once it has settled.
    ui_test::click_control(h, IDC_PLAYER_PAUSE);
    EXPECT_TRUE(wait_for([&] { return text_of(h, IDC_PLAYER_STATUS).find("暂停播放") == 0; }));
    const auto pump_for = [](int milliseconds) { ui_test::pump_until([] { return false; }, milliseconds); };
    int paused_at = g_play_pos;
    ASSERT_TRUE(wait_for(
        [&] {
          const int before = g_play_pos;
          pump_for(300);
          paused_at = g_play_pos;
          return paused_at == before;
        },
        20000));
    pump_for(500);
    EXPECT_EQ(g_play_pos, paused_at);
    EXPECT_EQ(g_play_running, 1);
    ui_test::click_control(h, IDC_PLAYER_PAUSE);
    ASSERT_TRUE(wait_for([&] { return g_play_pos > paused_at; }));

    // The seek bar dragged to 75 %: the engine goes on from there.
    drag_slider(h, IDC_PLAYER_SEEK, 0.75);
    ASSERT_TRUE(wait_for([] { return g_seek_request == 0 && g_play_pos > int(g_play_length * 0.65); }));
    EXPECT_TRUE(wait_for([&] { return slider_pos(h) >= int(g_play_length * 0.65); }));

    // The settings button's menu, "音频大小调整": the left channel alone, then both, then none.
    auto channel = [&](int item) {
      ui_test::act_in_menu({[] { ui_test::click_menu_item(1); }, [item] { ui_test::click_menu_item(item); }});
      ui_test::click_control(h, IDC_PLAYER_SETTINGS);
      ui_test::pump();
      DWORD volume = 0;
      waveOutGetVolume(pcm_queue_device(), &volume);
      return volume;
    };
    const DWORD left = DWORD(g_volume_left.load());
    const DWORD right = DWORD(g_volume_right.load());
    EXPECT_EQ(channel(0), left);
    EXPECT_EQ(slider_pos(h, IDC_PLAYER_RIGHT_VOLUME), 0);
    EXPECT_EQ(channel(2), left | (right << 16));
    EXPECT_EQ(slider_pos(h, IDC_PLAYER_RIGHT_VOLUME), int(right));
    EXPECT_EQ(channel(3), 0u);
    EXPECT_EQ(slider_pos(h, IDC_PLAYER_LEFT_VOLUME), 0);
    // The stored volumes stay as they were.
    EXPECT_EQ(DWORD(g_volume_left.load()), left);

    ui_test::click_control(h, IDC_PLAYER_STOP);
    ASSERT_TRUE(wait_for([&] { return text_of(h, IDC_PLAYER_STATUS) == "文件" + mp3 + "播放结束，请选择其它功能"; }));
    // The play button plays the file again, from its start.
    ui_test::click_control(h, IDC_PLAYER_PLAY);
    ASSERT_TRUE(wait_for([] { return g_play_running == 1 && g_play_pos > 0; }));
    EXPECT_LT(g_play_pos, int(g_play_length / 2));
    EXPECT_STREQ(g_play_path, mp3.c_str());
    ui_test::click_control(h, IDC_PLAYER_EXIT);
  });
  EXPECT_EQ(g_play_running, 0);
  EXPECT_EQ(zarvtest::read_file(file_cache_path()), cache);
}

// What the speakers get: the file's own samples at the volume the sliders
// show, full at start, so that a user who only starts a file hears it.
TEST_F(PlayerWithEngines, TheSoundReachesTheDeviceAtTheVolumeTheSlidersShow) {
  ZARVTEST_REQUIRE_FFMPEG();
  const std::string sine = "-f lavfi -i sine=frequency=440:sample_rate=22050:duration=3 -ac 2 ";
  const std::string wav = make("声音.wav", sine + "-c:a pcm_s16le");
  const std::string raw = make("声音.raw", sine + "-f s16le");
  ASSERT_FALSE(wav.empty());
  ASSERT_FALSE(raw.empty());
  start_with(wav);
  waveout_test::use_recording_sink(true, 4.0);
  Cplayerdialog dialog;
  run_player(dialog, [&] {
    HWND h = dialog.m_hWnd;
    EXPECT_EQ(slider_pos(h, IDC_PLAYER_LEFT_VOLUME), 65000);
    EXPECT_EQ(slider_pos(h, IDC_PLAYER_RIGHT_VOLUME), 65000);
    ASSERT_TRUE(wait_for([] { return g_play_running == 1; }));
    ASSERT_TRUE(wait_for([] { return g_play_running == 0; }, 10000));
  });
  const std::string played = waveout_test::played();
  waveout_test::use_recording_sink(false);
  const zarvtest::bytes file = zarvtest::read_file(raw);
  const std::size_t samples = file.size() / 2;
  ASSERT_GE(played.size() / 2, samples - 1024);
  int loudest = 0;
  long worst = 0;
  for (std::size_t i = 0; i < samples && 2 * i + 1 < played.size(); ++i) {
    const int want = int16_t(file[2 * i] | file[2 * i + 1] << 8) * 65000 / 65535;
    const int got = int16_t(uint8_t(played[2 * i]) | uint8_t(played[2 * i + 1]) << 8);
    loudest = std::max(loudest, std::abs(got));
    worst = std::max<long>(worst, std::abs(got - want));
  }
  EXPECT_GT(loudest, 2000);  // not the silence of sliders at 0
  EXPECT_LE(worst, 1);
}

TEST_F(PlayerWithEngines, AnFlvShowsItsPicturesInTheVideoWindowAtTheSizeChosen) {
  ZARVTEST_REQUIRE_FFMPEG();
  const std::string flv =
      make("画面.flv",
           "-f lavfi -i testsrc=size=320x240:rate=25:duration=8 -f lavfi -i "
           "sine=frequency=440:sample_rate=22050:duration=8 -c:v flv -c:a libmp3lame -ar 22050 -ac 1");
  ASSERT_FALSE(flv.empty());
  start_with(flv);
  Cplayerdialog dialog;
  run_player(dialog, [&] {
    HWND h = dialog.m_hWnd;
    ASSERT_TRUE(wait_for([] { return g_video_hwnd.load() != nullptr; })) << text_of(h, IDC_PLAYER_STATUS);
    HWND video = g_video_hwnd;
    const long presented = video_frames_presented();
    ASSERT_TRUE(wait_for([presented] { return video_frames_presented() > presented + 2; }));
    EXPECT_EQ(video, g_video_dialog->m_hWnd);
    EXPECT_TRUE(IsWindowVisible(video));
    EXPECT_EQ(platform_window_text(video), "TarnoQuvel播放" + flv);
    EXPECT_TRUE(ui_test::render_to_png(video, "player_video_window.png"));
    // The settings button's menu, "视频大小调整": half the picture, then the picture's own size.
    auto size_to = [&](int item) {
      ui_test::act_in_menu({[] { ui_test::click_menu_item(0); }, [item] { ui_test::click_menu_item(item); }});
      ui_test::click_control(h, IDC_PLAYER_SETTINGS);
      ui_test::pump();
      RECT client;
      GetClientRect(video, &client);
      return SIZE{client.right, client.bottom};
    };
    const SIZE half = size_to(1);
    EXPECT_EQ(half.cx, 160);
    EXPECT_EQ(half.cy, 120);
    const SIZE whole = size_to(0);
    EXPECT_EQ(whole.cx, 320);
    EXPECT_EQ(whole.cy, 240);
    ui_test::click_control(h, IDC_PLAYER_STOP);
    // The engine gives the window back, hidden, when it ends.
    ASSERT_TRUE(wait_for([] { return g_video_hwnd.load() == nullptr && g_play_running == 0; }));
    EXPECT_TRUE(wait_for([video] { return !IsWindowVisible(video); }));

    // Played again, a close request from the desktop (Alt+F4, the task
    // bar) is not for this window: it stays, and the pictures go on.
    ui_test::click_control(h, IDC_PLAYER_PLAY);
    ASSERT_TRUE(wait_for([video] { return g_video_hwnd.load() == video && IsWindowVisible(video); }));
    PostMessageA(video, WM_SYSCOMMAND, SC_CLOSE, 0);
    const long before_close = video_frames_presented();
    ASSERT_TRUE(wait_for([before_close] { return video_frames_presented() > before_close + 5; }));
    EXPECT_TRUE(IsWindowVisible(video));
    EXPECT_EQ(g_play_running, 1);
    ui_test::click_control(h, IDC_PLAYER_EXIT);
  });
}

TEST_F(PlayerWithEngines, ACommandLineFileTheProbeRefusesEndsTheProgram) {
  start_with(folder.file("missing.flv"));
  Cplayerdialog dialog;
  // The window may be gone before a user could act on it; one who tries waits for it to go.
  const INT_PTR result = ui_test::run_modal(dialog, [&] {
    HWND h = dialog.m_hWnd;
    EXPECT_TRUE(wait_for([h] { return !IsWindow(h); }, 5000));
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(dialog.m_hWnd, nullptr);
  ASSERT_FALSE(msgbox_record::shown().empty());
  EXPECT_NE(msgbox_record::shown()[0].text.find("missing.flv"), std::string::npos);
}

TEST_F(PlayerWithEngines, AddedFilesPlayFromTheListAndComeBackAtTheNextStart) {
  ZARVTEST_REQUIRE_FFMPEG();
  const std::string wav =
      make("a.wav", "-f lavfi -i sine=frequency=300:sample_rate=22050:duration=6 -ac 2 -c:a pcm_s16le");
  const std::string mp3 =
      make("b.mp3", "-f lavfi -i sine=frequency=500:sample_rate=44100:duration=6 -ac 1 -c:a libmp3lame -b:a 64k");
  ASSERT_FALSE(wav.empty());
  ASSERT_FALSE(mp3.empty());

  {
    Cplayerdialog dialog;
    run_player(dialog, [&] {
      HWND h = dialog.m_hWnd;
      // What the file manager's add button does: the path handed over, then the add command.
      for (const std::string& path : {wav, mp3}) {
        std::snprintf(g_add_path, sizeof g_add_path, "%s", path.c_str());
        SendMessageA(h, WM_PLAYERCMD, PLAYER_CMD_ADD, 0);
      }
      // The same path again is refused.
      SendMessageA(h, WM_PLAYERCMD, PLAYER_CMD_ADD, 0);
      ASSERT_EQ(msgbox_record::shown().size(), 1u);
      EXPECT_EQ(msgbox_record::shown()[0].text, "多媒体文件已存在");
      EXPECT_EQ(msgbox_record::shown()[0].caption, "多媒体文件增加");
      ASSERT_EQ(int(SendMessageA(GetDlgItem(h, IDC_PLAYER_FILES), CB_GETCOUNT, 0, 0)), 2);
      EXPECT_EQ(int(SendMessageA(GetDlgItem(h, IDC_PLAYER_FILES), CB_GETCURSEL, 0, 0)), 0);

      // The first plays (WAV), then the next one chosen in the combo box (MP3).
      ui_test::click_control(h, IDC_PLAYER_PLAY);
      ASSERT_TRUE(wait_for([] { return g_play_running == 1 && g_play_pos > 0; }));
      EXPECT_STREQ(g_play_path, wav.c_str());
      // While one plays, the list is not changed under it.
      SendMessageA(h, WM_PLAYERCMD, PLAYER_CMD_ADD, 0);
      EXPECT_EQ(msgbox_record::shown().size(), 2u);
      EXPECT_EQ(g_file_count, 2);
      ui_test::click_control(h, IDC_PLAYER_STOP);
      ASSERT_TRUE(wait_for([&] { return dialog.engine_thread() != nullptr && g_play_running == 0; }));
      ui_test::send_to_control(h, IDC_PLAYER_FILES, WM_KEYDOWN, VK_DOWN, 0);
      ASSERT_TRUE(wait_for([&] { return g_play_running == 1 && std::string(g_play_path) == mp3 && g_play_pos > 0; }));
      EXPECT_EQ(g_play_index, 1);
      ui_test::click_control(h, IDC_PLAYER_EXIT);
    });
  }
  // The cache holds both, in list order; the next start shows them again.
  const cache_contents saved = read_file_cache(file_cache_path());
  ASSERT_EQ(saved.records.size(), 2u);
  EXPECT_STREQ(saved.records[0].path, wav.c_str());
  EXPECT_STREQ(saved.records[1].path, mp3.c_str());
  file_table_clear();
  g_list_rows = 0;
  Cplayerdialog again;
  run_player(again, [&] {
    HWND h = again.m_hWnd;
    ASSERT_EQ(int(SendMessageA(GetDlgItem(h, IDC_PLAYER_FILES), CB_GETCOUNT, 0, 0)), 2);
    EXPECT_EQ(again.file_combo.get_item_text(1), mp3.c_str());
    EXPECT_EQ(g_file_table[1].type, 10);
    ui_test::click_control(h, IDC_PLAYER_EXIT);
  });
}

// Stop pressed at once after play, while the engine still opens its file:
// the playback ends there (it used to go on to the file's end, and the
// window's wait for it with it), and the next file plays when chosen.
TEST_F(PlayerWithEngines, AStopPressedAsThePlaybackStartsEndsIt) {
  ZARVTEST_REQUIRE_FFMPEG();
  const std::string flv =
      make("长片.flv",
           "-f lavfi -i testsrc=size=320x240:rate=25:duration=10 -f lavfi -i "
           "sine=frequency=440:sample_rate=22050:duration=10 -c:v flv -c:a libmp3lame -ar 22050 -ac 1");
  const std::string mp3 =
      make("next.mp3", "-f lavfi -i sine=frequency=500:sample_rate=44100:duration=6 -ac 1 -c:a libmp3lame -b:a 64k");
  ASSERT_FALSE(flv.empty());
  ASSERT_FALSE(mp3.empty());
  Cplayerdialog dialog;
  run_player(dialog, [&] {
    HWND h = dialog.m_hWnd;
    for (const std::string& path : {flv, mp3}) {
      std::snprintf(g_add_path, sizeof g_add_path, "%s", path.c_str());
      SendMessageA(h, WM_PLAYERCMD, PLAYER_CMD_ADD, 0);
    }
    ASSERT_EQ(g_file_count, 2);
    ui_test::click_control(h, IDC_PLAYER_PLAY);
    ui_test::click_control(h, IDC_PLAYER_STOP);
    const auto thread_ended = [&] {
      CWinThread* thread = dialog.engine_thread();
      return thread == nullptr || WaitForSingleObject(thread->m_hThread, 0) == WAIT_OBJECT_0;
    };
    ASSERT_TRUE(wait_for([&] { return g_play_running == 0 && thread_ended(); })) << text_of(h, IDC_PLAYER_STATUS);
    EXPECT_EQ(text_of(h, IDC_PLAYER_STATUS), "文件" + flv + "播放结束，请选择其它功能");
    ui_test::send_to_control(h, IDC_PLAYER_FILES, WM_KEYDOWN, VK_DOWN, 0);
    ASSERT_TRUE(wait_for([&] { return g_play_running == 1 && std::string(g_play_path) == mp3 && g_play_pos > 0; }));
    ui_test::click_control(h, IDC_PLAYER_EXIT);
  });
  EXPECT_EQ(g_play_running, 0);
}

// Listed files that were cut short or overwritten since they were added:
// each ends its playback without harm, and the next one the user chooses
// plays as it should.
TEST_F(PlayerWithEngines, ABrokenListedFileEndsAndTheNextOnePlays) {
  ZARVTEST_REQUIRE_FFMPEG();
  const std::string pictures = "-f lavfi -i testsrc=size=320x240:rate=25:duration=6 ";
  const std::string sound = "-f lavfi -i sine=frequency=440:sample_rate=22050:duration=6 ";
  const std::vector<std::string> paths = {
      make("截短.flv", pictures + sound + "-c:v flv -c:a libmp3lame -ar 22050 -ac 1"),
      make("损坏.flv", pictures + sound + "-c:v flv -c:a libmp3lame -ar 22050 -ac 1"),
      make("截短.mpg", pictures + sound + "-c:v mpeg2video -b:v 800k -c:a mp2 -b:a 128k -f vob"),
      make("损坏.mp3", sound + "-c:a libmp3lame -b:a 64k"),
      make("好.mp3", sound + "-c:a libmp3lame -b:a 64k"),
  };
  for (const std::string& path : paths) ASSERT_FALSE(path.empty());
  Cplayerdialog dialog;
  run_player(dialog, [&] {
    HWND h = dialog.m_hWnd;
    for (const std::string& path : paths) {
      std::snprintf(g_add_path, sizeof g_add_path, "%s", path.c_str());
      SendMessageA(h, WM_PLAYERCMD, PLAYER_CMD_ADD, 0);
    }
    ASSERT_EQ(combo_count(h), 5);
    // What happened to the files after they were listed.
    for (int i : {0, 2}) {
      zarvtest::bytes file = zarvtest::read_file(paths[i]);
      file.resize(file.size() / 3);
      zarvtest::write_file(paths[i], file);
    }
    for (int i : {1, 3}) {
      zarvtest::bytes file = zarvtest::read_file(paths[i]);
      for (std::size_t k = 13; k < file.size(); ++k) file[k] = std::uint8_t(k * 7919 >> 5);
      zarvtest::write_file(paths[i], file);
    }
    for (int i = 0; i < 4; ++i) {
      msgbox_record::clear();
      SendMessageA(h, WM_PLAYERCMD, PLAYER_CMD_PLAY, i);
      const std::string ended = "文件" + paths[i] + "播放结束，请选择其它功能";
      ASSERT_TRUE(wait_for(
          [&] {
            return g_play_running == 0 && (text_of(h, IDC_PLAYER_STATUS) == ended || !msgbox_record::shown().empty());
          },
          20000))
          << paths[i] << ": " << text_of(h, IDC_PLAYER_STATUS);
    }
    msgbox_record::clear();
    SendMessageA(h, WM_PLAYERCMD, PLAYER_CMD_PLAY, 4);
    ASSERT_TRUE(wait_for([] { return g_play_running == 1 && g_play_pos > 0; }));
    EXPECT_STREQ(g_play_path, paths[4].c_str());
    ui_test::click_control(h, IDC_PLAYER_STOP);
    EXPECT_TRUE(wait_for([] { return g_play_running == 0; }));
    EXPECT_TRUE(msgbox_record::shown().empty());
  });
  EXPECT_EQ(g_play_running, 0);
}

// A user who closes the picture window of an MPEG file: the sound goes on,
// and the stop and the exit that follow end everything as usual.
TEST_F(PlayerWithEngines, ClosingTheMpegPictureWindowLeavesTheRestWorking) {
  ZARVTEST_REQUIRE_FFMPEG();
  const std::string mpg = make("画面.mpg",
                               "-f lavfi -i testsrc=size=352x288:rate=25:duration=8 -f lavfi -i "
                               "sine=frequency=440:sample_rate=48000:duration=8 -c:v mpeg2video -b:v 800k "
                               "-c:a mp2 -b:a 192k -ac 2 -f vob");
  play_mpeg_pictures(mpg, [&](HWND h, HWND pictures) {
    ASSERT_TRUE(wait_for([] { return g_play_pos > 100000; }));
    // The desktop's close button: the window's system close command.
    PostMessageA(pictures, WM_SYSCOMMAND, SC_CLOSE, 0);
    ASSERT_TRUE(wait_for([&] { return !IsWindow(pictures) || !IsWindowVisible(pictures); }));
    const int closed_at = g_play_pos;
    ASSERT_TRUE(wait_for([&] { return g_play_pos > closed_at + 50000; }));
    EXPECT_EQ(g_play_running, 1);
    ui_test::click_control(h, IDC_PLAYER_STOP);
    ASSERT_TRUE(wait_for([] { return g_play_running == 0; }));
    ui_test::click_control(h, IDC_PLAYER_PLAY);
    ASSERT_TRUE(wait_for([&] { return g_play_running == 1 && g_play_pos > 50000; }));
  });
}

// The MPEG picture's sizes from the settings menu: half size and full
// screen; Escape in full screen brings the picture back to its own size and
// leaves the player running.
TEST_F(PlayerWithEngines, EscapeLeavesTheMpegPicturesFullScreen) {
  ZARVTEST_REQUIRE_FFMPEG();
  const std::string mpg = make("全屏.mpg",
                               "-f lavfi -i testsrc=size=320x240:rate=25:duration=8 -f lavfi -i "
                               "sine=frequency=440:sample_rate=48000:duration=8 -c:v mpeg2video "
                               "-c:a mp2 -ac 2 -f mpeg");
  play_mpeg_pictures(mpg, [&](HWND h, HWND pictures) {
    const auto client = [&] {
      RECT r{};
      GetClientRect(pictures, &r);
      return SIZE{r.right, r.bottom};
    };
    // At the default size the picture's area is the picture's size.
    ASSERT_TRUE(wait_for([&] { return client().cx == 320 && client().cy == 240; })) << client().cx;
    SendMessageA(h, WM_COMMAND, ID_PLAYER_SIZE_HALF, 0);
    EXPECT_TRUE(wait_for([&] { return client().cx == 160 && client().cy == 120; })) << client().cx;
    SendMessageA(h, WM_COMMAND, ID_PLAYER_SIZE_FULL_SCREEN, 0);
    EXPECT_TRUE(wait_for([&] { return client().cx == GetSystemMetrics(SM_CXSCREEN); }));
    EXPECT_EQ(GetWindowLongPtrA(pictures, GWL_STYLE) & WS_CAPTION, 0);
    EXPECT_TRUE(ui_test::render_to_png(pictures, "player_mpeg_full_screen.png"));
    SetFocus(h);
    ui_test::press_key(h, VK_ESCAPE);
    EXPECT_TRUE(wait_for([&] { return client().cx == 320 && client().cy == 240; })) << client().cx;
    EXPECT_TRUE(IsWindow(h));
    EXPECT_EQ(g_play_running, 1);
  });
}

// MIDI files from the list: the player synthesises them; a long song is
// paused, resumed and stopped by the user, and the stopped stream's closing
// notice does not end the song played next; a short one ends by itself and
// leaves the player idle.
TEST_F(PlayerWithEngines, AMidiFilePlaysPausesAndEndsByItself) {
  const std::string long_song = folder.file("长乐曲.mid");
  const midi_song::bytes ten_seconds = midi_song::song(0, 96,
                                                       {midi_song::track()
                                                            .tempo(0, 500000)
                                                            .event(0, {0xC0, 73})
                                                            .event(0, {0x90, 60, 100})
                                                            .event(1920, {0x80, 60, 0})
                                                            .end()});
  zarvtest::write_file(long_song, zarvtest::bytes(ten_seconds.begin(), ten_seconds.end()));
  const std::string short_song = folder.file("乐曲.mid");
  const midi_song::bytes song = midi_song::type1_song();
  zarvtest::write_file(short_song, zarvtest::bytes(song.begin(), song.end()));
  Cplayerdialog dialog;
  run_player(dialog, [&] {
    HWND h = dialog.m_hWnd;
    for (const std::string& path : {long_song, short_song}) {
      std::snprintf(g_add_path, sizeof g_add_path, "%s", path.c_str());
      SendMessageA(h, WM_PLAYERCMD, PLAYER_CMD_ADD, 0);
    }
    ASSERT_EQ(g_file_count, 2);
    SendMessageA(h, WM_PLAYERCMD, PLAYER_CMD_PLAY, 0);
    ASSERT_NE(dialog.midi_player, nullptr) << text_of(h, IDC_PLAYER_STATUS);
    EXPECT_EQ(g_play_running, 1);
    EXPECT_EQ(text_of(h, IDC_PLAYER_STATUS), "文件" + long_song + "播放");
    EXPECT_EQ(dialog.midi_player->playing, 1);
    // The list knows the song's length from its tempo map; the time display
    // counts and the thumb moves along with the song.
    EXPECT_EQ(g_file_table[0].seconds, 10);
    EXPECT_EQ(g_play_seconds, 10);
    ASSERT_TRUE(wait_for([&] { return dialog.led_display.text == "00:00:01"; }, 20000)) << dialog.led_display.text;
    EXPECT_TRUE(wait_for([&] { return slider_pos(h) > 0; }, 20000));

    ui_test::click_control(h, IDC_PLAYER_PAUSE);
    EXPECT_EQ(dialog.midi_player->paused, 1);
    EXPECT_EQ(g_play_paused, 1);
    EXPECT_TRUE(wait_for([&] { return text_of(h, IDC_PLAYER_STATUS).find("暂停播放") == 0; }));
    ui_test::click_control(h, IDC_PLAYER_PAUSE);
    EXPECT_EQ(dialog.midi_player->paused, 0);

    const std::string stopped = "文件" + long_song + "播放结束，请选择其它功能";
    ui_test::click_control(h, IDC_PLAYER_STOP);
    EXPECT_EQ(dialog.midi_player, nullptr);
    EXPECT_EQ(g_play_running, 0);
    EXPECT_EQ(text_of(h, IDC_PLAYER_STATUS), stopped);
    // The stopped stream's closing notice does not end the song played next.
    SendMessageA(h, WM_PLAYERCMD, PLAYER_CMD_PLAY, 0);
    ui_test::pump();
    Sleep(100);
    ui_test::pump();
    EXPECT_NE(dialog.midi_player, nullptr);
    ui_test::click_control(h, IDC_PLAYER_STOP);

    SendMessageA(h, WM_PLAYERCMD, PLAYER_CMD_PLAY, 1);
    const std::string ended = "文件" + short_song + "播放结束，请选择其它功能";
    ASSERT_TRUE(wait_for([&] { return dialog.midi_player == nullptr && text_of(h, IDC_PLAYER_STATUS) == ended; }));
    EXPECT_EQ(g_play_running, 0);
    ui_test::click_control(h, IDC_PLAYER_EXIT);
  });
  EXPECT_EQ(g_play_running, 0);
}

}  // namespace
