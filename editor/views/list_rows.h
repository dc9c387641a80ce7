// What the editor's report lists of files and units share: how they are set
// up (report view, columns, grid lines, full-row selection, one checked
// row, the lists' colours) and how their windows read the row a command
// acts on (the checked one, the last selected one, its number).
#pragma once

#include "controls/skin_list.h"

#include <span>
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

// A list page's layout as its template gave it: a column of controls that
// keeps its distance from the page's right edge, and the list (with its
// skinned bars right of it and below) taking the rest of the room.
class right_column_layout {
public:
  // Remembers where the controls and the list lie in the page now.
  void capture(HWND page, std::span<const UINT> column, UINT list_id);
  // Lays the page out for a client area of cx x cy.
  void apply(HWND page, Cskinlist& list, int cx, int cy) const;

private:
  std::vector<UINT> ids_;
  std::vector<RECT> rects_;
  RECT list_{};
  SIZE client_{0, 0};
};
