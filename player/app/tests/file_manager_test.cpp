// The file manager as its user meets it: files of a folder added through
// "增加" and the file dialog fill its 14 columns; play, delete and select
// act on the topmost selected row; "关闭" hides it and the main window's
// button brings it back at the screen's lower right corner.
#include "shared/command_codes.h"
#include "app/file_manager_dialog.h"
#include "app/player_dialog.h"
#include "app/player_state.h"
#include "shared/resource.h"
#include "shared/playback_state.h"

#include "platform/msgbox.h"

#include "player_window_fixture.h"

#include "zarvtest/files.h"
#include "zarvtest/tools.h"
#include "zarvtest/ui_test.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace player_test;

std::string column_heading(HWND list, int column) {
  char text[64] = {};
  LVCOLUMNA c{};
  c.mask = LVCF_TEXT | LVCF_WIDTH;
  c.pszText = text;
  c.cchTextMax = sizeof text;
  if (!SendMessageA(list, LVM_GETCOLUMN, WPARAM(column), reinterpret_cast<LPARAM>(&c))) return {};
  return std::string(text) + "/" + std::to_string(c.cx);
}

void select_only(Cskinlist& list, std::initializer_list<int> rows) {
  for (int r = 0; r < list.GetItemCount(); ++r) list.SetItemState(r, 0, LVIS_SELECTED);
  for (int r : rows) list.SetItemState(r, LVIS_SELECTED, LVIS_SELECTED);
}

class FileManager : public player_window_test {};

TEST_F(FileManager, FilesOfAFolderFillTheFourteenColumnsAndTheButtonsActOnTheTopSelection) {
  ZARVTEST_REQUIRE_FFMPEG();
  const std::string media = folder.file("媒体");
  ASSERT_TRUE(zarvtest::run("mkdir -p '" + media + "'"));
  struct made {
    const char* name;
    const char* args;
    const char* type;  // the "类型" column
  } const files[] = {
      {"画面.flv",
       "-f lavfi -i testsrc=size=320x240:rate=25:duration=2 -f lavfi -i sine=sample_rate=22050:duration=2 -c:v flv "
       "-c:a libmp3lame -ar 22050 -ac 1",
       nullptr},
      {"节目.mpg",
       "-f lavfi -i testsrc=size=352x288:rate=25:duration=2 -f lavfi -i sine=sample_rate=44100:duration=2 -c:v "
       "mpeg2video -c:a mp2 -f vob",
       nullptr},
      {"歌曲.mp3", "-f lavfi -i sine=sample_rate=44100:duration=3 -c:a libmp3lame -b:a 128k", nullptr},
      {"声音.wav", "-f lavfi -i sine=sample_rate=22050:duration=3 -c:a pcm_s16le", nullptr},
  };
  std::vector<std::string> paths;
  for (const made& f : files) {
    paths.push_back(media + "/" + f.name);
    ASSERT_TRUE(zarvtest::run_ffmpeg(std::string(f.args) + " '" + paths.back() + "'")) << f.name;
  }

  Cplayerdialog dialog;
  run_player(dialog, [&] {
    auto* manager = dynamic_cast<Cfilemanagerdialog*>(g_file_manager);
    ASSERT_NE(manager, nullptr) << "made at start without a command-line file";
    EXPECT_TRUE(manager->IsWindowVisible());
    EXPECT_EQ(manager->shown, 1);
    HWND fm = manager->m_hWnd;
    EXPECT_EQ(platform_window_text(fm), "多媒体文件管理");
    Cskinlist& list = manager->list;
    const char* const headings[14] = {"序号/40",     "文件名称/180", "文件大小/80", "类型/60",     "播放时间/80",
                                      "宽度/36",     "高度/36",      "帧速率/56",   "视频速率/66", "视频类别/66",
                                      "音频速率/80", "采样率/80",    "通道/38",     "其他/50"};
    for (int c = 0; c < 14; ++c) EXPECT_EQ(column_heading(list.m_hWnd, c), headings[c]);

    // Each file chosen in the file dialog "增加" opens becomes a row.
    for (const std::string& p : paths) {
      ui_test::queue_file_answer(p);
      ui_test::click_control(fm, IDC_FILES_ADD);
      ui_test::pump();
    }
    ASSERT_EQ(list.GetItemCount(), int(paths.size()))
        << (msgbox_record::shown().empty() ? "" : msgbox_record::shown().back().text);
    // The dialog's name field starts empty; its pattern of media files is
    // the first filter.
    const ui_test::file_dialog_request asked = ui_test::file_dialogs_shown().back();
    EXPECT_TRUE(asked.open);
    EXPECT_EQ(asked.initial, "");
    EXPECT_EQ(asked.filter.rfind("*.MPG;*.DAT;*.VOB;", 0), 0u) << asked.filter;
    EXPECT_NE(asked.filter.find(";;MPG (*.MPG *.M1V"), std::string::npos) << asked.filter;
    for (int r = 0; r < list.GetItemCount(); ++r) {
      SCOPED_TRACE(paths[r]);
      EXPECT_EQ(list.GetItemText(r, 0), std::to_string(r).c_str());
      EXPECT_EQ(list.GetItemText(r, 1), paths[r].c_str());
      for (int c = 2; c < 14; ++c) EXPECT_FALSE(list.GetItemText(r, c).IsEmpty()) << "column " << c;
    }
    EXPECT_EQ(list.GetItemText(1, 5), "352");
    EXPECT_EQ(list.GetItemText(1, 6), "288");
    EXPECT_EQ(list.GetItemText(3, 11), "22050");
    EXPECT_TRUE(ui_test::render_to_png(fm, "player_file_manager.png"));

    // Without a selection, play and delete say so.
    select_only(list, {});
    msgbox_record::clear();
    ui_test::click_control(fm, IDC_FILES_PLAY);
    ui_test::click_control(fm, IDC_FILES_DELETE);
    ASSERT_EQ(msgbox_record::shown().size(), 2u);
    EXPECT_EQ(msgbox_record::shown()[0].text, "没有选择播放的多媒体文件");
    EXPECT_EQ(msgbox_record::shown()[0].caption, "多媒体播放");
    EXPECT_EQ(msgbox_record::shown()[1].text, "没有选择删除的MPG文件");

    // With rows 2 and 3 selected, delete takes row 2 only.
    select_only(list, {3, 2});
    ui_test::click_control(fm, IDC_FILES_DELETE);
    ASSERT_EQ(list.GetItemCount(), 3);
    EXPECT_EQ(list.GetItemText(2, 1), paths[3].c_str());
    EXPECT_EQ(g_file_count, 3);

    // "关闭" hides it; the main window's button brings it back, bottom right.
    ui_test::click_control(fm, IDC_FILES_CLOSE);
    EXPECT_FALSE(IsWindowVisible(fm));
    EXPECT_EQ(manager->shown, 0);
    ui_test::click_control(dialog.m_hWnd, IDC_PLAYER_FILE_MANAGER);
    EXPECT_TRUE(IsWindowVisible(fm));
    EXPECT_EQ(manager->shown, 1);
    RECT r;
    GetWindowRect(fm, &r);
    EXPECT_EQ(r.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(r.bottom, GetSystemMetrics(SM_CYSCREEN) - 25);

    // A click on a row selects that file in the main window's combo box.
    select_only(list, {1});
    NMHDR click{fm, IDC_FILES_LIST, NM_CLICK};
    SendMessageA(fm, WM_NOTIFY, IDC_FILES_LIST, reinterpret_cast<LPARAM>(&click));
    EXPECT_EQ(combo_selection(dialog.m_hWnd), 1);
  });
}

// The list's records keep 255 bytes of a path: a longer one is refused with
// a message instead of being cut to the name of another file.
TEST_F(FileManager, AFileWhosePathTheListCannotHoldIsRefused) {
  ZARVTEST_REQUIRE_FFMPEG();
  std::string deep = folder.path();
  while (deep.size() < 300) deep += "/" + std::string(40, 'd');
  ASSERT_TRUE(zarvtest::run("mkdir -p '" + deep + "'"));
  const std::string song = deep + "/歌曲.mp3";
  ASSERT_TRUE(zarvtest::run_ffmpeg("-f lavfi -i sine=sample_rate=44100:duration=1 -c:a libmp3lame '" + song + "'"));
  Cplayerdialog dialog;
  run_player(dialog, [&] {
    auto* manager = dynamic_cast<Cfilemanagerdialog*>(g_file_manager);
    ASSERT_NE(manager, nullptr);
    msgbox_record::clear();
    ui_test::queue_file_answer(song);
    ui_test::click_control(manager->m_hWnd, IDC_FILES_ADD);
    ui_test::pump();
    EXPECT_EQ(manager->list.GetItemCount(), 0);
    ASSERT_FALSE(msgbox_record::shown().empty());
    EXPECT_EQ(msgbox_record::shown().back().text, "多媒体文件路径太长");
  });
}

}  // namespace
