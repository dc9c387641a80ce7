// The main window as the user meets it: started without a file it lists
// the files of its cache; its buttons, sliders, combo box and tray icon
// play, pause, seek, change files and stop one playback thread at a time,
// and its exit waits for that thread. The playing engine here is a
// stand-in that plays an imaginary file of 1000 units (100 seconds) in
// about five seconds, doing what every engine does with the shared state.
#include "shared/command_codes.h"
#include "app/file_list.h"
#include "app/player_about_dlg.h"
#include "app/player_dialog.h"
#include "app/player_placement.h"
#include "app/player_resources.h"
#include "app/player_state.h"
#include "shared/resource.h"
#include "shared/status_texts.h"
#include "playback/engine_frame.h"
#include "video/video_window.h"

#include "controls/skin_list.h"

#include "platform/dialog_template.h"
#include "platform/msgbox.h"
#include "platform/winioctl.h"

#include "player_records.h"
#include "player_window_fixture.h"

#include "zarvtest/files.h"
#include "zarvtest/ui_test.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

namespace {

// ---- the stand-in engine ---------------------------------------------------------------------------
constexpr unsigned STAND_IN_LENGTH = 1000;

struct stand_in_log {
  std::mutex mutex;
  std::vector<std::string> played;  // g_play_path of each start
  std::vector<unsigned> seeks;      // the seek requests it carried out
  std::atomic<int> running{0};      // threads inside the procedure
  std::atomic<bool> saw_pause{false};
  std::atomic<bool> took_window{false};
};
stand_in_log stand_in;

UINT stand_in_engine(LPVOID owner) {
  ++stand_in.running;
  stand_in.took_window = owner != nullptr;
  {
    std::lock_guard lock(stand_in.mutex);
    stand_in.played.emplace_back(g_play_path);
  }
  g_play_length = STAND_IN_LENGTH;
  g_play_seconds = 100;
  g_play_pos = 0;
  seek_slider_range(int(STAND_IN_LENGTH));
  player_status_format("开始播放文件%s", g_play_path);
  int pos = 0;
  while (g_play_running == 1 && pos < int(STAND_IN_LENGTH)) {
    if (g_play_paused == 1) {
      stand_in.saw_pause = true;
      Sleep(10);
      continue;
    }
    if (const unsigned request = g_seek_request.exchange(0)) {
      pos = int(request);
      g_seek_dragging = 0;
      std::lock_guard lock(stand_in.mutex);
      stand_in.seeks.push_back(request);
    }
    pos += 2;
    g_play_pos = pos;
    if (g_seek_dragging == 0) seek_slider_pos(pos);
    Sleep(10);
  }
  g_play_running = 0;
  player_status_ended();
  --stand_in.running;
  return 0;
}

std::vector<std::string> played() {
  std::lock_guard lock(stand_in.mutex);
  return stand_in.played;
}
std::vector<unsigned> seeks() {
  std::lock_guard lock(stand_in.mutex);
  return stand_in.seeks;
}

using namespace player_test;

// ---- a stand-in for the file manager: its report list and nothing else --------------------------------
constexpr UINT IDD_STAND_IN_FILE_MANAGER = 61178;
const dialog_template_registration STAND_IN_FILE_MANAGER_TEMPLATE{
    {IDD_STAND_IN_FILE_MANAGER, "多媒体文件管理", WS_POPUP | WS_CAPTION, 0, 0, 400, 150},
    {rc::control("", IDC_FILES_LIST, WC_LISTVIEW, LVS_REPORT | WS_BORDER, 5, 5, 390, 140)}};

class stand_in_file_manager : public CDialog {
public:
  stand_in_file_manager() : CDialog(IDD_STAND_IN_FILE_MANAGER) {}
  Cskinlist list;

protected:
  void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, IDC_FILES_LIST, list); }
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    for (int c = 0; c < 14; ++c) list.insert_column(c, std::to_string(c).c_str(), LVCFMT_LEFT, 60, c);
    return TRUE;
  }
};

class PlayerMainWindow : public player_window_test {
protected:
  void SetUp() override {
    player_window_test::SetUp();
    player_replace_engine(player_engine::flv, stand_in_engine);
    {
      std::lock_guard lock(stand_in.mutex);
      stand_in.played.clear();
      stand_in.seeks.clear();
    }
    stand_in.saw_pause = false;
  }
  void TearDown() override {
    player_replace_engine(player_engine::flv, nullptr);
    player_window_test::TearDown();
  }

  // Files of the cache: each a real (empty) file, FLV to the cache.
  std::vector<std::string> cache_files(int count) {
    std::vector<std::string> paths;
    std::vector<player_file_rec> records;
    for (int i = 0; i < count; ++i) {
      paths.push_back(folder.file("片段" + std::to_string(i + 1) + ".flv"));
      zarvtest::write_file(paths.back(), {'F', 'L', 'V', 1});
      records.push_back(flv_record(paths.back()));
    }
    write_cache(records);
    return paths;
  }
  void write_cache(const std::vector<player_file_rec>& records) {
    std::vector<player_file_rec> table(records);
    ASSERT_TRUE(write_file_cache(file_cache_path(), table.data(), int(table.size())));
  }
};

TEST_F(PlayerMainWindow, StartsWithTheFilesOfItsCacheAndLeavesTheCacheAsItWas) {
  std::vector<std::string> paths = cache_files(3);
  // A file that went since the last run is dropped.
  std::vector<player_file_rec> records;
  for (const auto& p : paths) records.push_back(flv_record(p));
  records.insert(records.begin() + 1, flv_record(folder.file("gone.flv")));
  write_cache(records);
  const zarvtest::bytes cache_before = zarvtest::read_file(file_cache_path());

  Cplayerdialog dialog;
  INT_PTR result = run_player(dialog, [&] {
    HWND h = dialog.m_hWnd;
    EXPECT_EQ(g_player_hwnd, h);
    EXPECT_EQ(platform_window_text(h), "Quvel多媒体播放器 V3.0");
    ASSERT_EQ(combo_count(h), 3);
    EXPECT_EQ(combo_selection(h), 0);
    for (int i = 0; i < 3; ++i) EXPECT_STREQ(g_file_table[i].path, paths[std::size_t(i)].c_str());
    EXPECT_EQ(dialog.file_combo.get_item_text(1), paths[1].c_str());
    EXPECT_EQ(text_of(h, IDC_PLAYER_REFRESH), "刷新");
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(h, IDC_PLAYER_FILES)));
    EXPECT_EQ(text_of(h, IDC_PLAYER_STATUS), status_first_text());
    // The window lies on the program's background tile, inside the skin's frame.
    EXPECT_NE(dialog.background(), nullptr);
    const COLORREF corner = ui_test::pixel_at(h, skin().skin_left_width + 1, skin().skin_caption_height + 1);
    EXPECT_TRUE(corner == RGB(178, 198, 238) || corner == RGB(162, 184, 230)) << std::hex << corner;
    // The video window is made hidden, for the engines that show pictures in it.
    ASSERT_NE(g_video_dialog, nullptr);
    EXPECT_FALSE(IsWindowVisible(g_video_dialog->m_hWnd));
    // Idle, the LED display shows the clock.
    EXPECT_TRUE(
        wait_for([&] { return std::regex_match(dialog.led_display.text, std::regex("\\d\\d:\\d\\d:\\d\\d")); }));
    EXPECT_TRUE(ui_test::render_to_png(h, "player_dialog.png"));
    ui_test::click_control(h, IDC_PLAYER_EXIT);
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(g_video_dialog, nullptr);
  EXPECT_EQ(zarvtest::read_file(file_cache_path()), cache_before);
  EXPECT_TRUE(msgbox_record::shown().empty());
}

TEST_F(PlayerMainWindow, ADamagedCacheIsRefusedWithoutHarm) {
  zarvtest::bytes garbage = {0x03, 0, 0, 0};
  garbage.resize(4 + 300, 0xEE);
  zarvtest::write_file(file_cache_path(), garbage);
  Cplayerdialog dialog;
  run_player(dialog, [&] {
    EXPECT_EQ(combo_count(dialog.m_hWnd), 0);
    EXPECT_EQ(g_file_count, 0);
    // Play with nothing listed does nothing.
    ui_test::click_control(dialog.m_hWnd, IDC_PLAYER_PLAY);
    ui_test::pump();
    EXPECT_EQ(g_play_running, 0);
    ui_test::click_control(dialog.m_hWnd, IDC_PLAYER_EXIT);
  });
  EXPECT_TRUE(msgbox_record::shown().empty());
  EXPECT_EQ(zarvtest::read_file(file_cache_path()), garbage);
  EXPECT_TRUE(played().empty());
}

TEST_F(PlayerMainWindow, ACacheBeyondTheTableKeepsTheFirst256WithAMessage) {
  const std::string path = folder.file("a.flv");
  zarvtest::write_file(path, {'F', 'L', 'V', 1});
  write_cache(std::vector<player_file_rec>(300, flv_record(path)));
  Cplayerdialog dialog;
  run_player(dialog, [&] {
    EXPECT_EQ(combo_count(dialog.m_hWnd), PLAYER_FILE_CAPACITY);
    EXPECT_EQ(g_file_count, PLAYER_FILE_CAPACITY);
    ui_test::click_control(dialog.m_hWnd, IDC_PLAYER_EXIT);
  });
  ASSERT_EQ(msgbox_record::shown().size(), 1u);
  EXPECT_EQ(msgbox_record::shown()[0].text, FILE_TABLE_FULL_TEXT);
}

TEST_F(PlayerMainWindow, PlaysPausesSeeksMovesBetweenFilesAndStops) {
  const std::vector<std::string> paths = cache_files(3);
  Cplayerdialog dialog;
  run_player(dialog, [&] {
    HWND h = dialog.m_hWnd;
    ui_test::click_control(h, IDC_PLAYER_PLAY);
    ASSERT_TRUE(wait_for([] { return g_play_pos > 100; }));
    EXPECT_EQ(played(), std::vector<std::string>{paths[0]});
    EXPECT_TRUE(stand_in.took_window);
    // The timer shows the second reached on the LED display and in the status line.
    ASSERT_TRUE(wait_for([&] { return text_of(h, IDC_PLAYER_STATUS).find("正在播放") == 0; }));
    EXPECT_NE(text_of(h, IDC_PLAYER_STATUS).find(paths[0]), std::string::npos);
    EXPECT_TRUE(wait_for([&] { return dialog.led_display.text != "00:00:00" && dialog.led_display.text.size() == 8; }));
    EXPECT_TRUE(ui_test::render_to_png(h, "player_dialog_playing.png"));

    // Another choice while a file plays does not change the file.
    ui_test::send_to_control(h, IDC_PLAYER_FILES, WM_KEYDOWN, VK_DOWN, 0);
    ui_test::pump();
    EXPECT_EQ(played().size(), 1u);

    // Pause: the position stands; the status line says so.
    ui_test::click_control(h, IDC_PLAYER_PAUSE);
    ASSERT_TRUE(wait_for([] { return stand_in.saw_pause.load(); }));
    const int paused_at = g_play_pos;
    ASSERT_TRUE(wait_for([&] { return text_of(h, IDC_PLAYER_STATUS).find("暂停播放") == 0; }, 2000));
    Sleep(200);
    EXPECT_EQ(g_play_pos, paused_at);
    // The play button does nothing while a file plays, paused too: the
    // pause button resumes it.
    ui_test::click_control(h, IDC_PLAYER_PLAY);
    Sleep(200);
    EXPECT_EQ(g_play_pos, paused_at);
    EXPECT_EQ(g_play_paused.load(), 1);
    EXPECT_EQ(played().size(), 1u);
    // Resume.
    ui_test::click_control(h, IDC_PLAYER_PAUSE);
    ASSERT_TRUE(wait_for([&] { return g_play_pos > paused_at + 20; }));

    // Seek: the thumb dragged to 80 % of the bar; the engine goes there.
    drag_slider(h, IDC_PLAYER_SEEK, 0.8);
    ASSERT_TRUE(wait_for([] { return !seeks().empty(); }));
    const unsigned target = seeks().front();
    EXPECT_EQ(target % 2, 0u);
    EXPECT_GT(target, 700u);
    EXPECT_LT(target, 900u);
    EXPECT_GE(g_play_pos, int(target));
    EXPECT_EQ(g_seek_dragging, 0);

    // A click in the channel left of the thumb pages back, as on Windows;
    // the engine seeks there and the thumb follows the playback again.
    HWND seek = GetDlgItem(h, IDC_PLAYER_SEEK);
    RECT thumb{};
    SendMessageA(seek, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    const std::size_t seeks_before = seeks().size();
    const int page_from = int(SendMessageA(seek, TBM_GETPOS, 0, 0));
    ui_test::click(seek, thumb.left - 4, (thumb.top + thumb.bottom) / 2);
    ASSERT_TRUE(wait_for([&] { return seeks().size() > seeks_before; }));
    EXPECT_LT(int(seeks().back()), page_from);
    EXPECT_EQ(g_seek_dragging, 0);
    const int after_page = int(SendMessageA(seek, TBM_GETPOS, 0, 0));
    EXPECT_TRUE(wait_for([&] { return SendMessageA(seek, TBM_GETPOS, 0, 0) > after_page + 10; }));
    // The same by the keys: Page Up on the focused seek bar.
    const std::size_t seeks_by_mouse = seeks().size();
    const int key_from = int(SendMessageA(seek, TBM_GETPOS, 0, 0));
    SetFocus(seek);
    ui_test::press_key(seek, VK_PRIOR);
    ASSERT_TRUE(wait_for([&] { return seeks().size() > seeks_by_mouse; }));
    EXPECT_LT(int(seeks().back()), key_from);
    EXPECT_EQ(g_seek_dragging, 0);
    const int after_key = int(SendMessageA(seek, TBM_GETPOS, 0, 0));
    EXPECT_TRUE(wait_for([&] { return SendMessageA(seek, TBM_GETPOS, 0, 0) > after_key + 10; }));

    // Stop; the next file, then the previous one, chosen in the combo box.
    ui_test::click_control(h, IDC_PLAYER_STOP);
    ASSERT_TRUE(wait_for([] { return stand_in.running == 0; }));
    EXPECT_EQ(text_of(h, IDC_PLAYER_STATUS), "文件" + paths[0] + "播放结束，请选择其它功能");
    EXPECT_EQ(SendMessageA(GetDlgItem(h, IDC_PLAYER_SEEK), TBM_GETPOS, 0, 0), 0);
    ui_test::send_to_control(h, IDC_PLAYER_FILES, WM_KEYDOWN, VK_DOWN, 0);
    ASSERT_TRUE(wait_for([] { return played().size() == 2; }));
    EXPECT_EQ(played()[1], paths[2]);  // the choice made during playback moved the selection on
    ui_test::click_control(h, IDC_PLAYER_STOP);
    ASSERT_TRUE(wait_for([] { return stand_in.running == 0; }));
    ui_test::send_to_control(h, IDC_PLAYER_FILES, WM_KEYDOWN, VK_UP, 0);
    ASSERT_TRUE(wait_for([] { return played().size() == 3; }));
    EXPECT_EQ(played()[2], paths[1]);
    EXPECT_EQ(g_play_index, 1);

    // Exit while it plays: the thread ends before the window goes.
    ui_test::click_control(h, IDC_PLAYER_EXIT);
  });
  EXPECT_EQ(stand_in.running, 0);
  EXPECT_EQ(g_play_running, 0);
}

TEST_F(PlayerMainWindow, KeepsTheFileManagersListRowForRowAndDeletesFromIt) {
  const std::vector<std::string> paths = cache_files(3);
  auto* manager = new stand_in_file_manager;
  ASSERT_TRUE(manager->Create(IDD_STAND_IN_FILE_MANAGER, nullptr));
  g_file_manager = manager;
  Cplayerdialog dialog;
  run_player(dialog, [&] {
    HWND h = dialog.m_hWnd;
    Cskinlist& list = manager->list;
    ASSERT_EQ(list.GetItemCount(), 3);
    // Its small pictures of the file kinds: four of them.
    EXPECT_EQ(ImageList_GetImageCount(reinterpret_cast<HIMAGELIST>(list.SendMessage(LVM_GETIMAGELIST, LVSIL_SMALL))),
              4);
    EXPECT_EQ(list.GetItemText(2, 0), "2");
    EXPECT_EQ(list.GetItemText(2, 1), paths[2].c_str());
    EXPECT_EQ(list.GetItemText(2, 3), "FLV");
    EXPECT_EQ(list.GetItemText(2, 4), "100");
    EXPECT_EQ(list.GetItemText(2, 5), "320");
    EXPECT_EQ(list.GetItemText(2, 7), "25.000");
    EXPECT_EQ(list.GetItemText(2, 11), "44100");
    EXPECT_EQ(list.GetItemText(2, 13), "4515");
    ASSERT_NE(list.row(0), nullptr);
    ASSERT_GE(list.row(0)->back_colours.size(), 6u);
    EXPECT_EQ(list.row(0)->back_colours[0], RGB(8, 8, 175));
    EXPECT_EQ(list.row(0)->text_colours[3], RGB(255, 0, 0));

    // The middle row deleted: from the list, the table, the combo box and the cache.
    SendMessageA(h, WM_PLAYERCMD, PLAYER_CMD_DELETE, 1);
    ASSERT_EQ(list.GetItemCount(), 2);
    EXPECT_EQ(list.GetItemText(1, 0), "2");  // the numbers are not renumbered
    ASSERT_EQ(g_file_count, 2);
    EXPECT_STREQ(g_file_table[1].path, paths[2].c_str());
    ASSERT_EQ(combo_count(h), 2);
    EXPECT_EQ(dialog.file_combo.get_item_text(1), paths[2].c_str());
    const cache_contents saved = read_file_cache(file_cache_path());
    ASSERT_EQ(saved.records.size(), 2u);
    EXPECT_STREQ(saved.records[1].path, paths[2].c_str());

    // The rest deleted: the cache says 0.
    SendMessageA(h, WM_PLAYERCMD, PLAYER_CMD_DELETE, 0);
    SendMessageA(h, WM_PLAYERCMD, PLAYER_CMD_DELETE, 0);
    EXPECT_EQ(g_file_count, 0);
    EXPECT_EQ(combo_count(h), 0);
    EXPECT_EQ(zarvtest::read_file(file_cache_path()), (zarvtest::bytes{0, 0, 0, 0}));
  });
  // The file manager goes with the program.
  EXPECT_EQ(g_file_manager, nullptr);
}

TEST_F(PlayerMainWindow, TheHotKeysPlayPauseAndStop) {
  cache_files(1);
  Cplayerdialog dialog;
  run_player(dialog, [&] {
    ASSERT_TRUE(platform_hot_key_pressed(MOD_CONTROL, 'P'));
    ASSERT_TRUE(wait_for([] { return g_play_pos > 20; }));
    ASSERT_TRUE(platform_hot_key_pressed(MOD_CONTROL, 'A'));
    ASSERT_TRUE(wait_for([] { return stand_in.saw_pause.load(); }));
    EXPECT_EQ(g_play_paused, 1);
    ASSERT_TRUE(platform_hot_key_pressed(MOD_CONTROL, 'S'));
    ASSERT_TRUE(wait_for([] { return stand_in.running == 0; }));
    EXPECT_EQ(g_play_paused, 0);
  });
  // Not the program's keys once it has ended.
  EXPECT_FALSE(platform_hot_key_pressed(MOD_CONTROL, 'P'));
}

// Enter in the file drop-down plays the chosen file and leaves the player
// open; Escape still ends it.
TEST_F(PlayerMainWindow, EnterInTheFileDropDownPlaysTheChosenFile) {
  const std::vector<std::string> paths = cache_files(2);
  Cplayerdialog dialog;
  bool ended_by_escape = false;
  run_player(dialog, [&] {
    HWND h = dialog.m_hWnd;
    HWND combo = GetDlgItem(h, IDC_PLAYER_FILES);
    SendMessageA(combo, CB_SETCURSEL, 1, 0);
    SetFocus(combo);
    ui_test::press_key(combo, VK_RETURN);
    ASSERT_TRUE(wait_for([] { return played().size() == 1; }));
    EXPECT_EQ(played()[0], paths[1]);
    EXPECT_TRUE(IsWindow(h));
    ui_test::click_control(h, IDC_PLAYER_STOP);
    ASSERT_TRUE(wait_for([] { return stand_in.running == 0; }));
    SetFocus(combo);
    ui_test::press_key(combo, VK_ESCAPE);
    ended_by_escape = wait_for([&] { return g_player_hwnd == nullptr; }, 3000);
  });
  EXPECT_TRUE(ended_by_escape);
}

HWND about_seen = nullptr;
std::string about_title;
void close_the_about_box(HWND, UINT, UINT_PTR, DWORD) {
  HWND box = GetActiveWindow();
  if (box == nullptr || box == g_player_hwnd || about_seen != nullptr) return;
  about_seen = box;
  about_title = platform_window_text(box);
  ui_test::render_to_png(box, "player_about.png");
  ui_test::click_control(box, IDOK);
}

TEST_F(PlayerMainWindow, TheSystemMenuOpensTheAboutBox) {
  Cplayerdialog dialog;
  run_player(dialog, [&] {
    HWND h = dialog.m_hWnd;
    HMENU system = GetSystemMenu(h, FALSE);
    char text[64] = {};
    GetMenuStringA(system, IDM_ABOUTBOX, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "关于 zarvviewer(&A)...");
    about_seen = nullptr;
    SetTimer(h, 77, 50, close_the_about_box);
    SendMessageA(h, WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
    KillTimer(h, 77);
    EXPECT_NE(about_seen, nullptr);
    EXPECT_EQ(about_title, "关于 zarvviewer");
    EXPECT_FALSE(IsWindow(about_seen));
    EXPECT_TRUE(IsWindow(h));
  });
}

TEST_F(PlayerMainWindow, TheDesktopsCloseEndsThePlayerAsItsExitDoes) {
  cache_files(1);
  Cplayerdialog dialog;
  const INT_PTR result = run_player(dialog, [&] {
    HWND h = dialog.m_hWnd;
    ui_test::click_control(h, IDC_PLAYER_PLAY);
    ASSERT_TRUE(wait_for([] { return g_play_pos > 20; }));
    ui_test::close_from_desktop(h);
    // The exit operation runs (the modal loop ends once these steps are done).
    EXPECT_TRUE(wait_for([] { return g_player_hwnd == nullptr; }));
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(dialog.m_hWnd, nullptr);
  EXPECT_EQ(stand_in.running, 0);
  EXPECT_EQ(g_player_hwnd, nullptr);
}

// An engine that finds its file unplayable returns before it plays, as
// the engines do after their own message; the player is idle again.
UINT refusing_engine(LPVOID) {
  stand_in_log& log = stand_in;
  std::lock_guard lock(log.mutex);
  log.played.emplace_back(g_play_path);
  return 0;
}

TEST_F(PlayerMainWindow, AnEngineThatGivesUpLeavesThePlayerReadyForTheNextFile) {
  const std::vector<std::string> paths = cache_files(2);
  player_replace_engine(player_engine::flv, refusing_engine);
  Cplayerdialog dialog;
  run_player(dialog, [&] {
    HWND h = dialog.m_hWnd;
    ui_test::click_control(h, IDC_PLAYER_PLAY);
    ASSERT_TRUE(wait_for([] { return played().size() == 1 && g_play_running == 0; }, 3000));
    // The play button and the combo box start files again.
    player_replace_engine(player_engine::flv, stand_in_engine);
    ui_test::send_to_control(h, IDC_PLAYER_FILES, WM_KEYDOWN, VK_DOWN, 0);
    ASSERT_TRUE(wait_for([] { return played().size() == 2 && g_play_pos > 20; }));
    EXPECT_EQ(played()[1], paths[1]);
    ui_test::click_control(h, IDC_PLAYER_EXIT);
  });
  EXPECT_EQ(stand_in.running, 0);
}

TEST_F(PlayerMainWindow, TheSeekBarLetGoAtItsEndsDoesNotSeek) {
  cache_files(1);
  Cplayerdialog dialog;
  run_player(dialog, [&] {
    HWND h = dialog.m_hWnd;
    ui_test::click_control(h, IDC_PLAYER_PLAY);
    ASSERT_TRUE(wait_for([] { return g_play_pos > 50; }));
    drag_slider(h, IDC_PLAYER_SEEK, 0.0);
    ui_test::pump();
    EXPECT_EQ(g_seek_request, 0u);
    // No seek follows, and the bar is the engine's to move again.
    EXPECT_EQ(g_seek_dragging, 0);
    const int before = g_play_pos;
    ASSERT_TRUE(wait_for([&] { return SendMessageA(GetDlgItem(h, IDC_PLAYER_SEEK), TBM_GETPOS, 0, 0) > before; }));
    drag_slider(h, IDC_PLAYER_SEEK, 1.0);
    ui_test::pump();
    EXPECT_EQ(g_seek_request, 0u);
    EXPECT_TRUE(seeks().empty());
    ui_test::click_control(h, IDC_PLAYER_EXIT);
  });
}

TEST_F(PlayerMainWindow, HidesIntoTheTrayAndComesBackOnADoubleClick) {
  cache_files(1);
  Cplayerdialog dialog;
  run_player(dialog, [&] {
    HWND h = dialog.m_hWnd;
    ui_test::click_control(h, IDC_PLAYER_TRAY);
    EXPECT_FALSE(IsWindowVisible(h));
    EXPECT_EQ(g_main_shown, 0);
    std::vector<ui_test::tray_icon> icons = ui_test::tray_icons();
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].hwnd, h);
    EXPECT_EQ(icons[0].id, ID_PLAYER_TRAY_ICON);
    EXPECT_EQ(icons[0].callback, WM_TRAYNOTIFY);
    EXPECT_EQ(icons[0].tip, "Quvel多媒体播放器");
    EXPECT_TRUE(icons[0].has_picture);

    ui_test::click_tray_icon(h, ID_PLAYER_TRAY_ICON, ui_test::tray_click::double_left);
    ASSERT_TRUE(wait_for([&] { return IsWindowVisible(h) != FALSE; }));
    EXPECT_EQ(g_main_shown, 1);
    // Hidden again: still one icon.
    ui_test::click_control(h, IDC_PLAYER_TRAY);
    EXPECT_EQ(ui_test::tray_icons().size(), 1u);
    ui_test::click_tray_icon(h, ID_PLAYER_TRAY_ICON, ui_test::tray_click::double_left);
    ASSERT_TRUE(wait_for([&] { return IsWindowVisible(h) != FALSE; }));

    // The icon's menu plays the selected file.
    ui_test::act_in_menu({[] { ui_test::click_menu_item(0); }});
    ui_test::click_tray_icon(h, ID_PLAYER_TRAY_ICON, ui_test::tray_click::right);
    ASSERT_TRUE(wait_for([] { return played().size() == 1; }));
    ui_test::click_control(h, IDC_PLAYER_EXIT);
  });
  // The icon goes with the program.
  EXPECT_TRUE(ui_test::tray_icons().empty());
}

}  // namespace

TEST_F(PlayerMainWindow, HidingToTheTrayAndBackKeepsTheWindowsPlace) {
  Cplayerdialog dialog;
  run_player(dialog, [&] {
    HWND h = dialog.m_hWnd;
    const int screen_height = GetSystemMetrics(SM_CYSCREEN);
    RECT first;
    GetWindowRect(h, &first);
    const int width = first.right - first.left, height = first.bottom - first.top;
    EXPECT_EQ(first.bottom, screen_height - PLAYER_BOTTOM_GAP);
    // The user drags the window aside, then hides it to the tray and
    // double-clicks the tray icon twice (hide, show) and once more (show).
    MoveWindow(h, 200, 40, width, height, TRUE);
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE(round);
      ui_test::click_control(h, IDC_PLAYER_TRAY);
      EXPECT_FALSE(IsWindowVisible(h));
      SendMessageA(h, WM_TRAYNOTIFY, ID_PLAYER_TRAY_ICON, WM_LBUTTONDBLCLK);
      ASSERT_TRUE(IsWindowVisible(h));
      RECT now;
      GetWindowRect(h, &now);
      EXPECT_EQ(now.left, 200);  // never drifting to the right
      EXPECT_EQ(now.bottom, screen_height - PLAYER_BOTTOM_GAP);
      EXPECT_EQ(now.right - now.left, width);
      EXPECT_EQ(now.bottom - now.top, height);
    }
  });
}
