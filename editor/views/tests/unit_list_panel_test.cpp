// The unit list panel as a person uses it: rows clicked, buttons pressed,
// the delete question answered, the unit menu opened; every action is a
// command to the main window carrying the row's unit number.
#include "views/unit_list_panel.h"

#include "../../app/tests/command_recorder.h"
#include "app/editor_resources.h"
#include "shared/resource.h"
#include "project/project_tables.h"

#include "platform/msgbox.h"
#include "zarvtest/ui_test.h"

#include <gtest/gtest.h>

namespace {

using command = command_recorder::command;

LRESULT CALLBACK host_proc(HWND h, UINT msg, WPARAM w, LPARAM l) { return DefWindowProcA(h, msg, w, l); }

// Each test gets a fresh host window, panel and three rows. Unit numbers differ from row indexes
// on purpose-built data (row 2 is unit 5), so code that sends a row index instead of the unit
// number fails the comparisons.
class UnitListPanel : public ::testing::Test {
protected:
  void SetUp() override {
    editor_register_resources();
    host = ui_test::make_window("zarv_panel_host", host_proc, WS_POPUP | WS_VISIBLE, RECT{0, 0, 640, 200});
    ASSERT_TRUE(panel.Create(IDD_UNIT_LIST_PANEL, CWnd::FromHandle(host)));
    panel.MoveWindow(0, 0, 620, 180);
    panel.ShowWindow(SW_SHOW);
    // Three units whose numbers (their slots) are 7, 3 and 5.
    const char* rows[3][5] = {{"7", "同步声音", "/a.flv", "1.00", "2.00"},
                              {"3", "静音无声", "/b.flv", "0.50", "4.25"},
                              {"5", "mp3声音", "/c.flv", "3.00", "6.00"}};
    // insert_item fills column 0 with the unit number, so the inner loop starts at column 1.
    // Columns 2, 3 and 4 hold the file and the two times that the delete question quotes.
    for (int r = 0; r < 3; ++r) {
      list().insert_item(r, rows[r][0]);
      for (int k = 1; k < 5; ++k) list().SetItemText(r, k, rows[r][k]);
    }
    // Both records are reached through static calls and outlive a single test, so they are emptied
    // last, once the panel is filled.
    msgbox_record::clear();
    command_recorder::sent().clear();
  }
  void TearDown() override {
    // g_playing is global: a test that sets it to 1 would otherwise leave the next one with a job
    // running.
    g_playing = 0;
    panel.DestroyWindow();
    DestroyWindow(host);
  }

  Cskinlist& list() { return panel.unit_list; }
  // GetItemRect answers in the list's client coordinates, which the click then uses: 60 pixels in
  // from the row's left edge, at half its height.
  void click_row(int row) {
    RECT r{};
    list().GetItemRect(row, &r, LVIR_BOUNDS);
    ui_test::click(list().m_hWnd, r.left + 60, (r.top + r.bottom) / 2);
  }
  void press(UINT id) { ui_test::click_control(panel.m_hWnd, int(id)); }
  std::vector<int> checked_rows() {
    std::vector<int> rows;
    for (int r = 0; r < list().GetItemCount(); ++r)
      if (list().GetCheck(r)) rows.push_back(r);
    return rows;
  }
  static std::vector<command>& sent() { return command_recorder::sent(); }

  // Declared before the panel, so it is constructed first and destroyed last.
  command_recorder main_window;
  HWND host = nullptr;
  Cunitlistpanel panel;
};

// Two other rows are checked beforehand, so the click has to clear them. The single expected
// command also shows that SetCheck by itself sends nothing.
TEST_F(UnitListPanel, AClickMakesTheRowTheOnlyCheckedOneAndSelectsItsUnit) {
  list().SetCheck(0, TRUE);
  list().SetCheck(1, TRUE);
  click_row(2);
  EXPECT_EQ(checked_rows(), (std::vector<int>{2}));
  EXPECT_EQ(sent(), (std::vector<command>{{CMD_MAIN_UNIT_SELECT, 5}}));
  EXPECT_EQ(panel.get_checked_unit(), 5);
}

TEST_F(UnitListPanel, TheButtonsSendTheCheckedRowsUnit) {
  click_row(1);
  // The click has already sent its own select command; clearing it leaves only what the buttons
  // send.
  sent().clear();
  press(IDC_UNIT_LIST_PLAY);
  press(IDC_UNIT_LIST_UP);
  press(IDC_UNIT_LIST_DOWN);
  EXPECT_EQ(sent(), (std::vector<command>{
                        {CMD_MAIN_UNIT_PLAY, 3}, {CMD_MAIN_UNIT_MOVE_FORWARD, 3}, {CMD_MAIN_UNIT_MOVE_BACK, 3}}));
}

TEST_F(UnitListPanel, ModifySendsOnEveryClickAndBlocksTheMoves) {
  press(IDC_UNIT_LIST_MODIFY);  // no checked row: the box does not stay down
  EXPECT_FALSE(panel.modify_button.get_check());
  EXPECT_TRUE(sent().empty());
  click_row(0);
  sent().clear();
  press(IDC_UNIT_LIST_MODIFY);
  EXPECT_TRUE(panel.modify_button.get_check());
  press(IDC_UNIT_LIST_UP);
  press(IDC_UNIT_LIST_DOWN);
  press(IDC_UNIT_LIST_MODIFY);
  EXPECT_FALSE(panel.modify_button.get_check());
  // Pressing the box down and releasing it send the same command; the two move presses in between
  // add nothing.
  EXPECT_EQ(sent(), (std::vector<command>{{CMD_MAIN_UNIT_MODIFY, 7}, {CMD_MAIN_UNIT_MODIFY, 7}}));
}

TEST_F(UnitListPanel, DeleteAsksFirstWithTheRowsFileAndTimes) {
  press(IDC_UNIT_LIST_DELETE);  // nothing checked: no question
  EXPECT_TRUE(msgbox_record::shown().empty());
  click_row(1);
  sent().clear();
  // The answer is queued before the press because the question is asked while the click is being
  // handled.
  msgbox_record::queue_answer(IDNO);
  press(IDC_UNIT_LIST_DELETE);
  EXPECT_TRUE(sent().empty());
  ASSERT_EQ(msgbox_record::shown().size(), 1u);
  EXPECT_EQ(msgbox_record::shown()[0].text, "确认删除FLV单元[3] 文件/b.flv 时间[0.50到4.25秒]的FLV单元记录(Y/N)");
  EXPECT_EQ(msgbox_record::shown()[0].caption, "删除FLV编辑单元记录");
  // Row 1 is still checked after the refusal, so the second press needs no new click.
  msgbox_record::queue_answer(IDYES);
  press(IDC_UNIT_LIST_DELETE);
  EXPECT_EQ(sent(), (std::vector<command>{{CMD_MAIN_UNIT_DELETE, 3}}));
}

TEST_F(UnitListPanel, WhileAJobRunsOnlyStopWorks) {
  click_row(0);
  sent().clear();
  g_playing = 1;
  EXPECT_EQ(panel.get_checked_unit(), -1);
  click_row(2);
  press(IDC_UNIT_LIST_PLAY);
  press(IDC_UNIT_LIST_UP);
  // With a yes waiting, a question asked by mistake would lead to a delete command and break the
  // check that nothing was sent.
  msgbox_record::queue_answer(IDYES);
  press(IDC_UNIT_LIST_DELETE);
  press(IDC_UNIT_LIST_MODIFY);
  EXPECT_TRUE(sent().empty());
  EXPECT_EQ(checked_rows(), (std::vector<int>{0}));
  EXPECT_FALSE(panel.modify_button.get_check());
  // Stop is the one button that works: a stop request to the main window's job.
  press(IDC_UNIT_LIST_STOP);
  EXPECT_EQ(sent(), (std::vector<command>{{CMD_MAIN_FILE_ACTION, FILEACT_STOP}}));
}

// The current unit needs a row both checked and selected; click_row brings about both, SetCheck
// only the first.
TEST_F(UnitListPanel, ACheckedRowThatIsNotSelectedIsNoCurrentUnit) {
  list().SetCheck(1, TRUE);
  EXPECT_EQ(panel.get_checked_unit(), -1);
  list().SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_EQ(panel.get_checked_unit(), 3);
}

TEST_F(UnitListPanel, TheUnitMenuSendsTheChosenCode) {
  // Set up before the right click, whose handling opens the menu.
  ui_test::act_in_menu({[] { ui_test::click_menu_item(9); }});  // "移动选择FLV单元到开始位置"
  RECT r{};
  list().GetItemRect(2, &r, LVIR_BOUNDS);
  const LPARAM at = MAKELPARAM(r.left + 60, (r.top + r.bottom) / 2);
  ::SendMessageA(list().m_hWnd, WM_RBUTTONDOWN, MK_RBUTTON, at);
  ::SendMessageA(list().m_hWnd, WM_RBUTTONUP, 0, at);
  ui_test::pump();
  EXPECT_EQ(checked_rows(), (std::vector<int>{2}));
  // The menu command carries the chosen code, not a unit number, so the select command sent before
  // it is what names the unit.
  EXPECT_EQ(sent(), (std::vector<command>{{CMD_MAIN_UNIT_SELECT, 5}, {CMD_MAIN_UNIT_MENU, UNITMENU_MOVE_FIRST}}));
}

TEST_F(UnitListPanel, TheButtonsKeepToTheRightEdgeAndTheListTakesTheRest) {
  for (int width : {620, 420}) {
    panel.MoveWindow(0, 0, width, 160);
    RECT list_rect, stop_rect, client;
    ::GetWindowRect(list().m_hWnd, &list_rect);
    ::GetWindowRect(panel.stop_button.m_hWnd, &stop_rect);
    panel.GetClientRect(&client);
    // Window rectangles are in screen coordinates and must be converted before they are compared
    // with the panel's client area. Only x matters for the stop button, hence the 0.
    POINT list_right{list_rect.right, list_rect.bottom}, stop_right{stop_rect.right, 0};
    ScreenToClient(panel.m_hWnd, &list_right);
    ScreenToClient(panel.m_hWnd, &stop_right);
    EXPECT_LE(stop_right.x, client.right) << width;
    // For a client width of 420, the button's right edge must lie from 412 to 420.
    EXPECT_GE(stop_right.x, client.right - 8) << width;
    RECT move_group;
    ::GetWindowRect(panel.move_group.m_hWnd, &move_group);
    POINT group_left{move_group.left, 0};
    ScreenToClient(panel.m_hWnd, &group_left);
    // In whole pixels this asks for a gap of at least 12: with the group at 300, the list may end
    // at 288, as 300 < 301, but not at 289.
    EXPECT_LT(list_right.x + 12, group_left.x + 1) << width;  // room for the list's bar, no overlap
    EXPECT_LE(list_right.y + 12, client.bottom) << width;
  }
}

}  // namespace
