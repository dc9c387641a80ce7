// The item list shared by list boxes and combo boxes: texts with their item
// data, sorting, searching, and the drawing of the visible items (by the
// control itself, or by the owner for owner-drawn lists).
#pragma once

#include "control_support.h"

#include <string>
#include <vector>

namespace ui_detail {

struct list_item {
  std::string text;
  ULONG_PTR data = 0;
};

struct item_list {
  std::vector<list_item> items;
  int selected = -1;
  int top = 0;
  int item_height = 16;

  bool valid(int i) const { return i >= 0 && i < static_cast<int>(items.size()); }
  // Returns the index it went to.
  int add(const list_item& item, bool sorted);
  int insert(int index, const list_item& item);  // -1: at the end
  int remove(int index);                         // the remaining count, or -1
  // Case-insensitive (ASCII) search after `after`, wrapping round; -1 when absent.
  int find(const char* text, int after, bool exact) const;
};

// Paints items top.. into `area` of `dc`; `owner` is the control the owner
// knows (its id and window go into DRAWITEMSTRUCT), `type` ODT_LISTBOX or
// ODT_COMBOBOX, owner_draw whether the parent draws them.
void paint_items(HWND owner, HDC dc, const RECT& area, const item_list& list, UINT type, bool owner_draw,
                 bool has_focus);
// The item height the owner gives an owner-drawn list (WM_MEASUREITEM).
int measure_item(HWND owner, UINT type, int item, int fallback);

}  // namespace ui_detail
