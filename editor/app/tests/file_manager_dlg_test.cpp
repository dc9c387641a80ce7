// The file manager as a person uses it: its buttons and menus send the file
// commands to the main window, its list keeps one row checked, it asks
// before a deletion, it shows at the bottom right of the screen and its
// caption's close button hides it.
#include "app/file_manager_dlg.h"

#include "app/editor_resources.h"
#include "shared/resource.h"
#include "command_recorder.h"
#include "project/project_tables.h"

#include "controls/window_skin.h"

#include "platform/msgbox.h"
#include "zarvtest/ui_test.h"

#include <gtest/gtest.h>

namespace {

using command = command_recorder::command;

// Each test starts with a new dialog whose two rows are unchecked. The recorder only notes
// commands and carries none out, so a test judges what was sent, not its effect on the file list.
class FileManager : public ::testing::Test {
protected:
  void SetUp() override {
    editor_register_resources();
    // As the main dialog sets it up: the skin loaded.
    skin_load();
    ASSERT_TRUE(dlg.create());
    dlg.ShowWindow(SW_SHOW);
    // Set by hand so that the close button test can see it fall to 0.
    dlg.shown = 1;
    const char* rows[2][2] = {{"0", "/clips/片段.flv"}, {"1", "/music/歌.mp3"}};
    // Column 1 holds the path, which the deletion question quotes.
    for (int r = 0; r < 2; ++r) {
      list().insert_item(r, rows[r][0]);
      list().SetItemText(r, 1, rows[r][1]);
    }
    msgbox_record::clear();
    // Cleared last, so that nothing sent or asked during the set-up counts. The record is static
    // and shared by all tests.
    command_recorder::sent().clear();
  }
  void TearDown() override {
    // This global outlives the fixture. Left at 1, it would make the next test's dialog refuse its
    // buttons.
    g_playing = 0;
    dlg.DestroyWindow();
  }

  Cskinlist& list() { return dlg.file_list; }
  // Aims 60 pixels into the row at half its height: a row from 20 to 40 is hit at y 30. Right and
  // double clicks go straight to the list as a button message followed by the matching release.
  void click_row(int row, UINT msg = WM_LBUTTONDOWN) {
    RECT r{};
    list().GetItemRect(row, &r, LVIR_BOUNDS);
    const LPARAM at = MAKELPARAM(r.left + 60, (r.top + r.bottom) / 2);
    if (msg == WM_LBUTTONDOWN) {
      ui_test::click(list().m_hWnd, r.left + 60, (r.top + r.bottom) / 2);
    } else {
      ::SendMessageA(list().m_hWnd, msg, 0, at);
      ::SendMessageA(list().m_hWnd, msg == WM_RBUTTONDOWN ? WM_RBUTTONUP : WM_LBUTTONUP, 0, at);
    }
  }
  void press(UINT id) { ui_test::click_control(dlg.m_hWnd, int(id)); }
  // Searches from the last row up, so with both rows checked it gives 1. A result of 0 therefore
  // also shows that row 1 is unchecked; -1 means none is checked.
  int checked_row() {
    for (int r = list().GetItemCount() - 1; r >= 0; --r)
      if (list().GetCheck(r)) return r;
    return -1;
  }
  // Opens the list's menu on `row` and chooses the item at `index`.
  void menu_on_row(int row, int index) {
    // The choice must be set up before the right click, because an open popup menu runs its own
    // message loop.
    ui_test::act_in_menu({[index] { ui_test::click_menu_item(index); }});
    click_row(row, WM_RBUTTONDOWN);
    ui_test::pump();
  }
  static std::vector<command>& sent() { return command_recorder::sent(); }

  // Declared before the dialog, so g_main_hwnd is set before the dialog is constructed and stays
  // valid until it is destroyed.
  command_recorder main_window;
  Cfilemanagerdlg dlg;
};

TEST_F(FileManager, ButtonsAndMenuSendTheFileCommands) {
  click_row(1);
  EXPECT_EQ(checked_row(), 1);
  press(IDC_FILES_ADD);
  press(IDC_FILES_EDIT);
  press(IDC_FILES_CONVERT);
  menu_on_row(1, 2);   // "保存记录"
  menu_on_row(1, 9);   // "播放FLV文件"
  menu_on_row(1, 10);  // "暂停播放FLV"
  menu_on_row(1, 11);  // "停止播放"
  // The whole sequence is compared, so a missing, repeated or reordered command fails. The
  // arguments name the action, not the row.
  EXPECT_EQ(sent(), (std::vector<command>{{CMD_MAIN_FILE, FILELIST_ADD},
                                          {CMD_MAIN_FILE_ACTION, FILEACT_OPEN},
                                          {CMD_MAIN_FILE_ACTION, FILEACT_CONVERT},
                                          {CMD_MAIN_FILE, FILELIST_SAVE},
                                          {CMD_MAIN_FILE_ACTION, FILEACT_PLAY},
                                          {CMD_MAIN_FILE_ACTION, FILEACT_PAUSE},
                                          {CMD_MAIN_FILE_ACTION, FILEACT_STOP}}));
}

TEST_F(FileManager, ThePlayButtonsMenuPlaysTheFile) {
  ui_test::act_in_menu({[] { ui_test::click_menu_item(0); }});
  press(IDC_FILES_PLAY);
  ui_test::pump();
  EXPECT_EQ(sent(), (std::vector<command>{{CMD_MAIN_FILE_ACTION, FILEACT_PLAY}}));
}

TEST_F(FileManager, WhileAJobRunsOnlyPauseStopAndSavingWork) {
  click_row(0);
  // Stands for a running job; nothing really plays. Row 0 is checked beforehand, since a plain
  // click no longer moves the check.
  g_playing = 1;
  press(IDC_FILES_ADD);
  press(IDC_FILES_EDIT);
  press(IDC_FILES_CONVERT);
  // If the question came up after all, this answer would confirm it, and both records below would
  // show it.
  msgbox_record::queue_answer(IDYES);
  press(IDC_FILES_DELETE);
  click_row(0, WM_LBUTTONDBLCLK);
  click_row(1);  // a plain click does not move the check either
  EXPECT_TRUE(sent().empty());
  EXPECT_TRUE(msgbox_record::shown().empty());
  EXPECT_EQ(checked_row(), 0);
  // A right click still picks the row and opens the menu.
  menu_on_row(1, 10);
  EXPECT_EQ(checked_row(), 1);
  menu_on_row(1, 11);
  menu_on_row(1, 2);
  EXPECT_EQ(sent(), (std::vector<command>{{CMD_MAIN_FILE_ACTION, FILEACT_PAUSE},
                                          {CMD_MAIN_FILE_ACTION, FILEACT_STOP},
                                          {CMD_MAIN_FILE, FILELIST_SAVE}}));
}

TEST_F(FileManager, DeleteAsksAboutTheTopmostCheckedFile) {
  press(IDC_FILES_DELETE);  // nothing checked: no question
  EXPECT_TRUE(msgbox_record::shown().empty());
  click_row(1);
  msgbox_record::queue_answer(IDNO);
  press(IDC_FILES_DELETE);
  EXPECT_TRUE(sent().empty());
  ASSERT_EQ(msgbox_record::shown().size(), 1u);
  EXPECT_EQ(msgbox_record::shown()[0].text, "确认删除文件/music/歌.mp3的记录(Y/N)");
  EXPECT_EQ(msgbox_record::shown()[0].caption, "多媒体文件记录删除");
  // The refusal leaves row 1 checked, so the second press needs no new click.
  msgbox_record::queue_answer(IDYES);
  press(IDC_FILES_DELETE);
  EXPECT_EQ(sent(), (std::vector<command>{{CMD_MAIN_FILE, FILELIST_DELETE}}));
}

TEST_F(FileManager, AClickBesideTheRowsChangesNothing) {
  click_row(1);
  RECT client;
  list().GetClientRect(&client);
  // Five pixels above the bottom of the client area, below the two rows.
  ui_test::click(list().m_hWnd, 60, client.bottom - 5);
  EXPECT_EQ(checked_row(), 1);
}

TEST_F(FileManager, ShowsAtTheBottomRightAndItsCloseButtonHidesIt) {
  // Moved away and hidden first, so the position checked below must come from showing the window.
  dlg.MoveWindow(10, 10, dlg.window_width, dlg.window_height);
  dlg.ShowWindow(SW_HIDE);
  dlg.ShowWindow(SW_SHOW);
  RECT r;
  dlg.GetWindowRect(&r);
  EXPECT_EQ(r.left, GetSystemMetrics(SM_CXSCREEN) - dlg.window_width);
  EXPECT_EQ(r.top, GetSystemMetrics(SM_CYSCREEN) - dlg.window_height - 25);

  RECT button;
  skin_caption_button_rect(&button, dlg.m_hWnd, 0);
  // The button's rectangle is relative to the window's corner: with the window at x 1000 and the
  // button from 180 to 200, the screen x is 1190. The click needs client coordinates, hence the
  // conversion.
  POINT p{r.left + (button.left + button.right) / 2, r.top + (button.top + button.bottom) / 2};
  ScreenToClient(dlg.m_hWnd, &p);
  ui_test::click(dlg.m_hWnd, p.x, p.y);
  EXPECT_EQ(dlg.shown, 0);
  EXPECT_FALSE(IsWindowVisible(dlg.m_hWnd));
}

}  // namespace
