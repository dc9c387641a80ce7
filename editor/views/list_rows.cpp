/*
 * Shared helpers give the report lists one look, find the row a command acts on and keep a list
 * page arranged when its size changes. For the layout, capture has to run once at the template's
 * size; apply then works from those stored rectangles.
 */
#include "views/list_rows.h"

#include <algorithm>

#include <cstdlib>

void setup_report_list(Cskinlist& list, std::span<const list_column> columns) {
  list.ModifyStyle(LVS_TYPEMASK, LVS_REPORT);
  list.attach_skin_scrollbars();
  // Inserted one by one at the front, the last first, they stand in their order.
  for (auto c = columns.rbegin(); c != columns.rend(); ++c)
    list.insert_column(0, c->heading, LVCFMT_LEFT, c->width, -1);
  list.set_extended_style(LVS_EX_GRIDLINES);
  list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  list.set_grid_lines(TRUE);
  list.set_editable(FALSE);
  list.delete_items(SKINLIST_ITEM_ALL);
  list.set_check_boxes(SKINLIST_CHECK_SINGLE);
  list.SetBkColor(0xF6601E);
  list.SetTextBkColor(0x14205C);
  list.SetTextColor(0x00FFFF);
}

int last_checked_row(const CListCtrl& list) {
  if (!::IsWindow(list.m_hWnd)) return -1;
  for (int row = list.GetItemCount() - 1; row >= 0; --row)
    if (list.GetCheck(row)) return row;
  return -1;
}

int check_last_selected_row(Cskinlist& list) {
  for (int row = list.GetItemCount() - 1; row >= 0; --row) {
    if ((list.GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED) == 0) continue;
    for (int before = 0; before < row; ++before) list.SetCheck(before, FALSE);
    list.set_check(row, TRUE);
    return row;
  }
  return -1;
}

int row_number(const CListCtrl& list, int row) { return std::atoi(list.GetItemText(row, 0).Left(255).c_str()); }

RECT child_rect(HWND parent, UINT id) {
  RECT r{};
  HWND child = GetDlgItem(parent, int(id));
  if (child == nullptr) return r;
  GetWindowRect(child, &r);
  // A count of 2 converts the rectangle as two corner points, from screen to parent coordinates. A
  // missing child has already returned an empty rectangle.
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

void right_column_layout::capture(HWND page, std::span<const UINT> column, UINT list_id) {
  ids_.assign(column.begin(), column.end());
  rects_.clear();
  for (UINT id : ids_) rects_.push_back(child_rect(page, id));
  list_ = child_rect(page, list_id);
  RECT client{};
  GetClientRect(page, &client);
  client_ = SIZE{client.right, client.bottom};
}

void right_column_layout::apply(HWND page, Cskinlist& list, int cx, int cy) const {
  // A zero width means capture hasn't run, so size messages that arrive earlier change nothing.
  if (!::IsWindow(list.m_hWnd) || client_.cx == 0) return;
  // The shift is measured from the captured width, not the last one, so repeated resizing can't
  // add up errors. Captured at 400 and now 500 wide, a control at 320 goes to 420.
  const int dx = cx - client_.cx;
  for (std::size_t i = 0; i < ids_.size(); ++i) {
    const RECT& r = rects_[i];
    ::MoveWindow(::GetDlgItem(page, int(ids_[i])), r.left + dx, r.top, r.right - r.left, r.bottom - r.top, TRUE);
  }
  const RECT& l = list_;
  const int right = std::max(int(l.left) + 40, int(l.right) + dx);
  // Leaves 12 pixels for the horizontal bar: with cy 300 the list ends at 288. The 40 pixel
  // minimum keeps the size positive on a tiny page.
  const int bottom = std::max(int(l.top) + 40, cy - 12);
  list.MoveWindow(l.left, l.top, right - l.left, bottom - l.top);
  if (::IsWindow(list.vbar.m_hWnd)) list.vbar.MoveWindow(right, l.top - 2, 12, bottom - l.top + 12);
  if (::IsWindow(list.hbar.m_hWnd)) list.hbar.MoveWindow(l.left, bottom - 2, right - l.left + 1, 12);
}
