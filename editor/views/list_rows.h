// What the editor's report lists of files and units share: how they are set
// up (report view, columns, grid lines, full-row selection, one checked
// row, the lists' colours) and how their windows read the row a command
// acts on (the checked one, the last selected one, its number).
#pragma once

#include "controls/skin_list.h"

#include <span>
#include <utility>
#include <vector>

struct list_column {
  const char* heading;
  int width;
};

// Sets the list up with `columns` (left to right) in single-check mode.
void setup_report_list(Cskinlist& list, std::span<const list_column> columns);
// The last checked row (rows scanned from the bottom), -1 when none.
int last_checked_row(const CListCtrl& list);
// Makes the last selected row the only checked one; that row, or -1 when none is selected.
int check_last_selected_row(Cskinlist& list);
// The leading number of the row's first column (no digits: 0).
int row_number(const CListCtrl& list, int row);
// A child window's rectangle in its parent's client coordinates.
RECT child_rect(HWND parent, UINT id);

// A list page's layout as the tab control sizes it: the controls of its
// right column keep their distance from the right edge, the list (and the
// skinned bars beside and below it) takes the rest.
class list_page_layout {
public:
  // Takes the places the template gave the controls of `page`.
  void take(HWND page, std::span<const UINT> right_column, Cskinlist& list);
  // Places them in a client area of cx x cy.
  void place(int cx, int cy);

private:
  HWND page_ = nullptr;
  Cskinlist* list_ = nullptr;
  std::vector<std::pair<UINT, RECT>> right_;
  RECT list_rect_{};
  SIZE client_{0, 0};
};
