#include "dialog_fixture.h"

#include "controls/skin_colour.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class SkinList : public ::testing::Test {
protected:
  void SetUp() override {
    register_test_dialog();
    ASSERT_TRUE(dlg.Create(IDD_CONTROLS_TEST));
    dlg.SetWindowPos(nullptr, 40, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    dlg.ShowWindow(SW_SHOW);
    ui_test::pump();
  }
  void TearDown() override { dlg.DestroyWindow(); }
  std::vector<std::string> column(int c) {
    std::vector<std::string> out;
    for (int i = 0; i < list().GetItemCount(); ++i) out.push_back(list().GetItemText(i, c).str());
    return out;
  }
  std::vector<int> checked() {
    std::vector<int> out;
    for (int i = 0; i < list().GetItemCount(); ++i)
      if (list().checked(i)) out.push_back(i);
    return out;
  }
  void add_rows(int n) {
    for (int i = 0; i < n; ++i) list().insert_item(list().GetItemCount(), std::to_string(100 + i).c_str());
  }
  bool key(int vk) {
    MSG m{list().m_hWnd, WM_KEYDOWN, WPARAM(vk), 0};
    return list().PreTranslateMessage(&m) != FALSE;
  }
  Cskinlist& list() { return dlg.list; }
  // Handles waiting messages one at a time until the list's top row is
  // `row`, none are left (with `wait_ms` 0) or `wait_ms` have passed. A whole
  // pump is no use while an arrow is held: where a redraw takes longer than
  // the repeat's 50 ms (a loaded machine, a sanitizer), the next repeat is
  // due before the pump runs dry, and it returns at the end of the list.
  bool handle_until_top(int row, int wait_ms) {
    const DWORD start = GetTickCount();
    MSG m;
    while (list().GetTopIndex() < row) {
      if (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&m);
      else if (wait_ms == 0 || GetTickCount() - start > DWORD(wait_ms))
        return false;
      else
        Sleep(1);
    }
    return true;
  }
  Ctestskindialog dlg;
};

TEST_F(SkinList, RowRecordsKeepOneColourPerColumn) {
  const skinlist_row_rec* r = list().row(0);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->text_colours.size(), 3u);
  EXPECT_EQ(r->back_colours[1], 0x37FF37u);
  list().set_item_text_colour(3, -1, 0x123456, FALSE);
  EXPECT_EQ(list().row(3)->text_colours, (std::vector<COLORREF>{0x123456, 0x123456, 0x123456}));
  EXPECT_EQ(list().row(2)->text_colours[1], 0x0000FFu);  // column 1 of every row
  list().set_item_back_colour(-1, -1, 0xFFFFFFFFu, FALSE);
  EXPECT_EQ(list().row(1)->back_colours[2], GetSysColor(COLOR_WINDOW));
  // A new column takes its place in every row; the colours behind it move on.
  list().set_item_text_colour(0, 2, 0xABCDEF, FALSE);
  list().insert_column(1, "新列", LVCFMT_LEFT, 40, 1);
  EXPECT_EQ(list().row(0)->text_colours.size(), 4u);
  EXPECT_EQ(list().row(0)->text_colours[3], 0xABCDEFu);
  EXPECT_EQ(list().row(0)->text_colours[1], GetSysColor(COLOR_WINDOWTEXT));
}

TEST_F(SkinList, SingleCheckModeKeepsTheEarlierChecksOfTheProgram) {
  add_rows(4);
  list().set_check_boxes(SKINLIST_CHECK_SINGLE);
  list().SetCheck(2, TRUE);
  list().SetCheck(7, TRUE);
  list().set_check(5, TRUE);
  EXPECT_EQ(checked(), (std::vector<int>{2, 5}));
  list().set_states_where(SKINLIST_ITEM_ALL, SKINLIST_ITEM_UNCHECKED);
  EXPECT_EQ(checked(), std::vector<int>{});
  EXPECT_EQ(list().get_item_count(SKINLIST_ITEM_UNCHECKED), 8);
  list().set_item_states(6, SKINLIST_ITEM_CHECKED | SKINLIST_ITEM_SELECTED);
  EXPECT_EQ(list().find_item(SKINLIST_ITEM_CHECKED | SKINLIST_ITEM_SELECTED, -5), 6);
  EXPECT_EQ(list().find_item(SKINLIST_ITEM_CHECKED, 6), -1);
  EXPECT_FALSE(list().states_match(6, 0));
}

TEST_F(SkinList, ClickOnACheckBoxFollowsTheCheckMode) {
  list().set_check_boxes(SKINLIST_CHECK_SINGLE);
  list().SetCheck(0, TRUE);
  auto click_box = [&](int item) {
    RECT r;
    list().GetItemRect(item, &r, LVIR_BOUNDS);
    ui_test::click(list().m_hWnd, r.left + 7, (r.top + r.bottom) / 2);
  };
  click_box(1);
  EXPECT_EQ(checked(), std::vector<int>{1});
  ASSERT_EQ(dlg.list_messages.size(), 1u);
  EXPECT_EQ(dlg.list_messages[0].msg, WM_SKINLIST_CHECKED);
  EXPECT_EQ(dlg.list_messages[0].w, 1u);
  EXPECT_EQ(dlg.list_messages[0].l, WM_LBUTTONDOWN);
  EXPECT_TRUE(list().states_match(1, SKINLIST_ITEM_SELECTED | SKINLIST_ITEM_FOCUSED));
  list().set_check_boxes(SKINLIST_CHECK_DISABLED);
  click_box(0);
  EXPECT_EQ(checked(), std::vector<int>{1});
  EXPECT_EQ(dlg.list_messages.size(), 1u);
}

TEST_F(SkinList, SecondClickOnTheCurrentRowOpensTheEditor) {
  list().set_editable(TRUE);
  RECT cell;
  list().GetSubItemRect(2, 1, LVIR_LABEL, cell);
  const int x = (cell.left + cell.right) / 2, y = (cell.top + cell.bottom) / 2;
  ui_test::click(list().m_hWnd, x, y);
  EXPECT_FALSE(list().is_editing());  // the first click only selects
  ui_test::click(list().m_hWnd, x, y);
  ASSERT_TRUE(list().is_editing());
  EXPECT_EQ(list().edit_item, 2);
  EXPECT_EQ(list().edit_column, 1);
  EXPECT_EQ(::GetFocus(), list().edit()->m_hWnd);
  list().edit()->SetWindowText("xyz");
  EXPECT_TRUE(key(VK_RETURN));
  EXPECT_EQ(list().GetItemText(2, 1), "xyz");
  EXPECT_EQ(list().sorted_column, -1);
}

TEST_F(SkinList, DeletingTheEditedRowDiscardsTheEdit) {
  list().set_editable(TRUE);
  ASSERT_TRUE(list().begin_edit(1, 1));
  list().edit()->SetWindowText("改动");
  list().delete_item(1, FALSE);
  EXPECT_FALSE(list().is_editing());
  EXPECT_EQ(column(1), (std::vector<std::string>{"9", "abc", "b"}));
  EXPECT_TRUE(dlg.list_messages.empty());
  EXPECT_EQ(list().delete_items(SKINLIST_ITEM_ALL), 3);
  EXPECT_EQ(list().GetItemCount(), 0);
}

TEST_F(SkinList, InPlaceEditingMovesWithTabAndArrowKeys) {
  list().set_editable(TRUE);
  EXPECT_FALSE(list().begin_edit(1, 3));  // no such column
  ASSERT_TRUE(list().begin_edit(1, 1));
  EXPECT_TRUE(list().edit()->IsWindowVisible());
  EXPECT_EQ(platform_window_text(list().edit()->m_hWnd), "10");
  list().edit()->SetWindowText("20");
  EXPECT_TRUE(key(VK_TAB));
  ASSERT_EQ(dlg.list_messages.size(), 1u);
  EXPECT_EQ(dlg.list_messages[0].msg, WM_SKINLIST_EDITED);
  EXPECT_EQ(dlg.list_messages[0].w, 1u);
  EXPECT_EQ(dlg.list_messages[0].l, 1);
  EXPECT_EQ(list().GetItemText(1, 1), "20");
  EXPECT_EQ(list().edit_column, 2);
  EXPECT_TRUE(key(VK_TAB));  // past the last column: the first one of the same row
  EXPECT_EQ(list().edit_item, 1);
  EXPECT_EQ(list().edit_column, 0);
  EXPECT_EQ(dlg.list_messages.size(), 1u);  // unchanged texts send nothing
  EXPECT_TRUE(key(VK_UP));
  EXPECT_EQ(list().edit_item, 0);
  EXPECT_FALSE(key(VK_UP));  // the first row lets the key through and stays open
  EXPECT_TRUE(list().is_editing());
  list().edit()->SetWindowText("丢弃");
  EXPECT_TRUE(key(VK_ESCAPE));
  EXPECT_FALSE(list().is_editing());
  EXPECT_EQ(list().GetItemText(0, 0), "1");
  EXPECT_TRUE(key(VK_SPACE));  // no check toggling by keyboard
}

TEST_F(SkinList, SortsNumbersPercentagesAndTextsAndKeepsRowsWhole) {
  list().set_item_back_colour(3, 0, 0x0A0B0C, FALSE);  // row "4" / "b"
  list().SetCheck(3, TRUE);
  list().sort_column(1, TRUE);
  // As hexadecimal numbers: 9, 0xB, 0x10, 0xABC.
  EXPECT_EQ(column(1), (std::vector<std::string>{"9", "b", "10", "abc"}));
  EXPECT_EQ(column(0), (std::vector<std::string>{"1", "4", "2", "3"}));
  EXPECT_EQ(list().row(1)->back_colours[0], 0x0A0B0Cu);
  EXPECT_TRUE(list().checked(1));
  EXPECT_FALSE(list().checked(3));
  ASSERT_FALSE(dlg.list_messages.empty());
  EXPECT_EQ(dlg.list_messages.back().msg, WM_SKINLIST_SORTED);
  list().sort_column(2, FALSE);
  EXPECT_EQ(column(2), (std::vector<std::string>{"50%", "12.5%", "7%", "3%"}));
  // A heading click sorts ascending first, then the other way.
  NMLISTVIEW click;
  click.hdr.hwndFrom = list().m_hWnd;
  click.hdr.code = LVN_COLUMNCLICK;
  click.iSubItem = 0;
  dlg.SendMessage(WM_NOTIFY, IDC_LIST, reinterpret_cast<LPARAM>(&click));
  EXPECT_EQ(list().sorted_column, 0);
  EXPECT_TRUE(list().sort_ascending);
  dlg.SendMessage(WM_NOTIFY, IDC_LIST, reinterpret_cast<LPARAM>(&click));
  EXPECT_FALSE(list().sort_ascending);
  EXPECT_EQ(column(0), (std::vector<std::string>{"4", "3", "2", "1"}));
}

TEST_F(SkinList, SortRulesCompareWhatBothTextsAre) {
  list().delete_items(SKINLIST_ITEM_ALL);
  for (const char* t : {"1.5", "x1", "0x1F", "", "12.5%%"}) list().insert_item(list().GetItemCount(), t);
  list().sorted_column = 0;
  EXPECT_EQ(list().compare_rows(1, 2), 1);   // "x1" is no number: text order
  EXPECT_EQ(list().compare_rows(0, 2), -1);  // 1.5 beside 0x1F: real numbers, 1.5 < 31
  EXPECT_EQ(list().compare_rows(3, 0), -1);  // the empty text is compared as text
  EXPECT_EQ(list().compare_rows(4, 0), 1);   // two percent signs: text, "12" after "1."
}

TEST_F(SkinList, HeldArrowOfTheScrollBarRepeats) {
  // Rows enough that a line more is always there after the held ones.
  add_rows(400);
  ui_test::pump();
  Cskinvscroll& bar = list().vbar;
  ASSERT_TRUE(::IsWindow(bar.m_hWnd));
  bar.MoveWindow(0, 0, 12, 200);  // room for a track
  RECT r;
  bar.GetClientRect(&r);
  const LPARAM on_down_arrow = MAKELPARAM(5, r.bottom - 20);
  const int thumb_at_top = bar.thumb_pos;
  EXPECT_EQ(list().GetTopIndex(), 0);
  const DWORD pressed = GetTickCount();
  bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, on_down_arrow);
  Sleep(150);
  handle_until_top(1, 0);
  // Nothing before the first delay (250 ms); a loaded machine may have slept past it.
  if (GetTickCount() - pressed < 240) { EXPECT_EQ(list().GetTopIndex(), 0); }
  ASSERT_TRUE(handle_until_top(3, 10000));
  const int held = list().GetTopIndex();
  bar.SendMessage(WM_LBUTTONUP, 0, on_down_arrow);
  EXPECT_EQ(list().GetTopIndex(), held + 1);  // one more line on the release over the arrow
  Sleep(120);
  ui_test::pump();
  EXPECT_EQ(list().GetTopIndex(), held + 1);  // the repeat stopped
  EXPECT_GT(bar.thumb_pos, thumb_at_top);
}

TEST_F(SkinList, TrackClickScrollsAPageOnRelease) {
  add_rows(30);
  ui_test::pump();
  Cskinvscroll& bar = list().vbar;
  bar.MoveWindow(0, 0, 12, 200);
  RECT r;
  bar.GetClientRect(&r);
  const LPARAM on_track = MAKELPARAM(5, 150);
  bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, on_track);
  EXPECT_EQ(list().GetTopIndex(), 0);
  bar.SendMessage(WM_LBUTTONUP, 0, on_track);
  EXPECT_GT(list().GetTopIndex(), 1);
}

TEST_F(SkinList, OwnScrollBarsAreFlatAndDisabledWhileTheSkinnedOnesScroll) {
  add_rows(30);
  // Give the list's own vertical bar a range, as a list reporting its rows does, so that it shows.
  SCROLLINFO info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMax = list().GetItemCount() - 1;
  info.nPage = UINT(list().GetCountPerPage());
  ::SetScrollInfo(list().m_hWnd, SB_VERT, &info, TRUE);
  ui_test::pump();
  RECT window, client;
  list().GetWindowRect(&window);
  list().GetClientRect(&client);
  POINT corner{0, 0};
  list().ClientToScreen(&corner);
  ASSERT_GT(window.right - corner.x, client.right);  // the bar takes room beside the client area
  const int bar_x = client.right + 6, down_arrow_y = client.bottom - 6;
  // Painted flat: none of the plain bar's raised white edges.
  ui_test::picture p = ui_test::capture(list().m_hWnd);
  const int bar_left = corner.x - window.left + client.right;
  int white = 0;
  for (int y = 0; y < p.height; ++y)
    for (int x = bar_left; x < p.width; ++x) white += p.at(x, y) == GetSysColor(COLOR_BTNHIGHLIGHT);
  EXPECT_EQ(white, 0);
  ui_test::click(list().m_hWnd, bar_x, down_arrow_y);
  ui_test::click(list().m_hWnd, bar_x, client.bottom / 2);
  EXPECT_EQ(list().GetTopIndex(), 0);  // disabled: clicks on it do nothing
  // Enabled, the same click would have scrolled.
  FlatSB_EnableScrollBar(list().m_hWnd, SB_VERT, ESB_ENABLE_BOTH);
  ui_test::click(list().m_hWnd, bar_x, down_arrow_y);
  EXPECT_EQ(list().GetTopIndex(), 1);
  FlatSB_EnableScrollBar(list().m_hWnd, SB_VERT, ESB_DISABLE_BOTH);
  // The skinned bar beside the list still scrolls it.
  Cskinvscroll& bar = list().vbar;
  bar.MoveWindow(0, 0, 12, 200);
  ui_test::click(bar.m_hWnd, 5, 200 - 20);
  EXPECT_EQ(list().GetTopIndex(), 2);
}

TEST_F(SkinList, DatesSortByTheirDayAndTime) {
  list().delete_items(SKINLIST_ITEM_ALL);
  for (const char* t : {"2026/1/5", "2025/12/31", "2026/1/10", "2026/1/5 8:00", "2025-12-31 23:59", "1899/12/29 18:00",
                        "1899/12/29 6:00"})
    list().insert_item(list().GetItemCount(), t);
  list().sort_column(0, TRUE);
  EXPECT_EQ(column(0), (std::vector<std::string>{"1899/12/29 6:00", "1899/12/29 18:00", "2025/12/31",
                                                 "2025-12-31 23:59", "2026/1/5", "2026/1/5 8:00", "2026/1/10"}));
  list().sort_column(0, FALSE);
  EXPECT_EQ(column(0).front(), "2026/1/10");
  // A date beside a text that is no date is compared as text.
  list().delete_items(SKINLIST_ITEM_ALL);
  for (const char* t : {"2026/1/5", "2026/13/5", "2026"}) list().insert_item(list().GetItemCount(), t);
  list().sorted_column = 0;
  EXPECT_EQ(list().compare_rows(0, 1), -1);  // "2026/1" before "2026/13" as text
  EXPECT_EQ(list().compare_rows(0, 2), 1);   // "2026" is a number, the date is not: text
}

}  // namespace
