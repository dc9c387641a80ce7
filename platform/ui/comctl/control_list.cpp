/*
 * Keeps an ordered list of text items and draws the rows that fit a given area. Adding, inserting
 * and removing adjust the selected index as rows move, so the selection stays with its item.
 * Painting starts at top, steps by item_height, and either draws a row or passes it to
 * send_draw_item. Nothing here invalidates the window, so the caller does that after a change.
 */
#include "control_list.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace ui_detail {

int item_list::add(const list_item& item, bool sorted) {
  if (!sorted) {
    items.push_back(item);
    return static_cast<int>(items.size()) - 1;
  }
  // Stops at the first greater text, so equal texts keep their order of arrival: "B" added to a,
  // b, c goes to index 2.
  auto at = items.begin();
  while (at != items.end() && strcasecmp(at->text.c_str(), item.text.c_str()) <= 0) ++at;
  int index = static_cast<int>(at - items.begin());
  items.insert(at, item);
  if (selected >= index) ++selected;
  return index;
}

int item_list::insert(int index, const list_item& item) {
  if (index < 0 || index > static_cast<int>(items.size())) index = static_cast<int>(items.size());
  items.insert(items.begin() + index, item);
  if (selected >= index) ++selected;
  return index;
}

// Deleting the selected item leaves no selection; deleting one above it moves the index down by
// one.
int item_list::remove(int index) {
  if (!valid(index)) return -1;
  items.erase(items.begin() + index);
  if (selected == index)
    selected = -1;
  else if (selected > index)
    --selected;
  // Keeps top on an existing item, or at 0 once the list is empty.
  if (top >= static_cast<int>(items.size())) top = std::max(0, static_cast<int>(items.size()) - 1);
  return static_cast<int>(items.size());
}

int item_list::find(const char* text, int after, bool exact) const {
  if (text == nullptr || items.empty()) return -1;
  int n = static_cast<int>(items.size());
  std::size_t len = std::strlen(text);
  for (int k = 1; k <= n; ++k) {
    // With 3 items and `after` 1 the order is 2, 0, 1, so the starting item is tried last. A
    // negative `after` begins at 0.
    int i = ((after < 0 ? -1 : after) + k) % n;
    const std::string& s = items[i].text;
    if (exact ? strcasecmp(s.c_str(), text) == 0 : strncasecmp(s.c_str(), text, len) == 0) return i;
  }
  return -1;
}

void paint_items(HWND owner, HDC dc, const RECT& area, const item_list& list, UINT type, bool owner_draw,
                 bool has_focus) {
  select_window_font(owner, dc);
  SetBkMode(dc, TRANSPARENT);
  int y = area.top;
  // The last row drawn may reach past the bottom of the area.
  for (int i = list.top; i < static_cast<int>(list.items.size()) && y < area.bottom; ++i) {
    RECT r{area.left, y, area.right, y + list.item_height};
    bool selected = i == list.selected;
    if (owner_draw) {
      UINT state = (selected ? ODS_SELECTED : 0) | (selected && has_focus ? ODS_FOCUS : 0);
      send_draw_item(owner, type, dc, r, static_cast<UINT>(i), ODA_DRAWENTIRE, state, list.items[i].data);
    } else {
      FillRect(dc, &r, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
      SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
      RECT t = r;
      t.left += 2;
      DrawTextA(dc, list.items[i].text.c_str(), -1, &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    y += list.item_height;
  }
}

int measure_item(HWND owner, UINT type, int item, int fallback) {
  MEASUREITEMSTRUCT m;
  m.CtlType = type;
  m.CtlID = static_cast<UINT>(GetDlgCtrlID(owner));
  m.itemID = static_cast<UINT>(item);
  // Filled in beforehand, so a parent that ignores the message leaves the fallback in place.
  m.itemHeight = static_cast<UINT>(fallback);
  HWND parent = GetParent(owner);
  if (parent != nullptr) SendMessageA(parent, WM_MEASUREITEM, m.CtlID, reinterpret_cast<LPARAM>(&m));
  return m.itemHeight > 0 ? static_cast<int>(m.itemHeight) : fallback;
}

}  // namespace ui_detail
