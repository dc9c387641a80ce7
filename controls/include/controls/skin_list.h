// The report list of every table: per-cell text and back colours, three
// check-box modes, item operations by state mask, in-place editing, sorting
// by a heading click, gradient stripes under the rows, a skinned header and
// two skinned scroll bars beside the list.
#pragma once

#include "controls/list_parts.h"

#include "platform/afxwin.h"

#include <memory>
#include <string>
#include <vector>

// The values lie in the WM_APP range (0x8000 to 0xBFFF), so they cannot collide with system
// messages or with the WM_USER messages of the common controls.
inline constexpr UINT WM_SKINLIST_CHECKED = 0xA710;
inline constexpr UINT WM_SKINLIST_SORTED = 0xA711;
inline constexpr UINT WM_SKINLIST_EDITED = 0xA712;

// Each value is a single bit, so conditions combine in one int mask: SKINLIST_ITEM_SELECTED |
// SKINLIST_ITEM_CHECKED is 2 | 8 = 10. A new value has to be an unused power of two, such as 128.
enum SKINLIST_ITEM : int {
  SKINLIST_ITEM_ALL = 1,
  SKINLIST_ITEM_SELECTED = 2,
  SKINLIST_ITEM_UNSELECTED = 4,
  SKINLIST_ITEM_CHECKED = 8,
  SKINLIST_ITEM_UNCHECKED = 16,
  SKINLIST_ITEM_FOCUSED = 32,
  SKINLIST_ITEM_UNFOCUSED = 64,
};
// Unlike the item masks these are plain numbers, to be compared and not tested as bits:
// SKINLIST_CHECK_MULTI | SKINLIST_CHECK_SINGLE would be 3, which is SKINLIST_CHECK_DISABLED.
enum SKINLIST_CHECK : int {
  SKINLIST_CHECK_NONE = 0,
  SKINLIST_CHECK_MULTI = 1,
  SKINLIST_CHECK_SINGLE = 2,
  SKINLIST_CHECK_DISABLED = 3,
};

struct skinlist_row_rec {
  LPARAM user_value = 0;
  std::vector<COLORREF> text_colours;
  std::vector<COLORREF> back_colours;
};

class Cskinlist : public CListCtrl {
public:
  Cskinlist();
  ~Cskinlist() override;

  void set_extended_style(DWORD style);
  int insert_column(int column, const char* heading, int format, int width, int subitem);
  int insert_item(LVITEMA* item);
  int insert_item(int index, const char* text);
  BOOL set_item(int item, int subitem, UINT mask, const char* text, int image, UINT state, UINT state_mask,
                LPARAM value);
  void set_item_image(int item, int subitem, int image);
  BOOL delete_item(int item, BOOL select_next);
  int delete_items(int mask);
  int get_item_count(int mask) const;
  int find_item(int mask, int after) const;
  int set_states_where(int mask, int flags);
  BOOL set_item_states(int item, int flags);
  int item_states(int item) const;
  bool states_match(int item, int mask) const;
#if ZARV_SKIN_BUILD == ZARV_SKIN_AUDIOFX
  // Commits an open edit, forgets the last sort and sets the cell's text.
  void set_item_text(int item, int column, const char* text);
#endif
  void set_item_text_colour(int item, int column, COLORREF colour, BOOL redraw);
  void set_item_back_colour(int item, int column, COLORREF colour, BOOL redraw);
  const skinlist_row_rec* row(int item) const;
  LPARAM user_value(int item) const;
  void set_grid_lines(BOOL on);
  void set_check_boxes(int mode);
  BOOL set_check(int item, BOOL check);
  BOOL checked(int item) const;
  void set_editable(BOOL on);
  BOOL begin_edit(int item, int column);
  BOOL end_edit(BOOL commit);
  BOOL is_editing() const;
  // The list keeps ownership through edit_, so a caller must not delete the result; it is null
  // while edit_ is empty.
  CEdit* edit() { return edit_.get(); }
  int column_count() const;
  void attach_skin_scrollbars();
  void sort_column(int column, BOOL ascending);
  BOOL sort_range(int first, int last);
  int compare_rows(int item_a, int item_b) const;
  BOOL create(DWORD style, CWnd* parent, UINT id, const RECT* rect);

  BOOL PreTranslateMessage(MSG* msg) override;

  BOOL bar_offset = FALSE;
#if ZARV_SKIN_BUILD != ZARV_SKIN_VIEWER
  // Stripes 17 pixels high instead of 13 (zarvviewer's are always 18).
  BOOL tall_rows = FALSE;
#endif
  int fill_style = 7;
  COLORREF fill_colour = 0xFFFFFF;
  BOOL editable = FALSE;
  int edit_item = -1, edit_column = -1;
  int check_mode = SKINLIST_CHECK_MULTI;
  int edit_align = ES_LEFT;
  int sorted_column = -1;
  BOOL sort_ascending = TRUE;

  // As members these are destroyed after the body of ~Cskinlist but before the CListCtrl base, in
  // reverse order: vbar, hbar, header.
  Cskinheader header;
  Cskinhscroll hbar;
  Cskinvscroll vbar;

protected:
  void PreSubclassWindow() override;
  void on_mouse_button(UINT msg, CPoint point, bool may_edit);
  // Of the six mouse handlers only the two for the left button pass may_edit as true. They drop
  // the key flags, so on_mouse_button has to query Shift or Ctrl itself if it needs them.
  void OnLButtonDown(UINT, CPoint point) { on_mouse_button(WM_LBUTTONDOWN, point, true); }
  void OnLButtonDblClk(UINT, CPoint point) { on_mouse_button(WM_LBUTTONDBLCLK, point, true); }
  void OnRButtonDown(UINT, CPoint point) { on_mouse_button(WM_RBUTTONDOWN, point, false); }
  void OnRButtonDblClk(UINT, CPoint point) { on_mouse_button(WM_RBUTTONDBLCLK, point, false); }
  void OnMButtonDown(UINT, CPoint point) { on_mouse_button(WM_MBUTTONDOWN, point, false); }
  void OnMButtonDblClk(UINT, CPoint point) { on_mouse_button(WM_MBUTTONDBLCLK, point, false); }
  void OnDestroy();
  // Only the scroll code is passed on; the thumb position that came with the message is dropped,
  // so scroll_request has to get it elsewhere.
  void OnVScroll(UINT code, UINT, CScrollBar*) { scroll_request(true, code); }
  void OnHScroll(UINT code, UINT, CScrollBar*) { scroll_request(false, code); }
  void scroll_request(bool vertical, UINT code);
  void on_custom_draw(NMHDR* header, LRESULT* result);
  void on_column_click(NMHDR* header, LRESULT* result);
  DECLARE_MESSAGE_MAP()

private:
  skinlist_row_rec* row_of(int item) const;
  BOOL apply_item_states(int item, int flags);
  void keep_single_check(int item);
  BOOL on_check_changed(int item, bool was_checked, bool now_checked, UINT msg);
  // -1, the value for no item, fails the first test; in an empty list the second test rejects
  // every other index.
  bool valid_item(int item) const { return item >= 0 && item < GetItemCount(); }
  // Puts back the two starting values and nothing else: the rows keep their present order.
  void reset_sort() {
    sorted_column = -1;
    sort_ascending = TRUE;
  }
  // Gets row numbers in a vector and is const, so it orders the numbers and not the list's rows;
  // moving those is left to the caller.
  void quick_sort(std::vector<int>& rows, int lo, int hi) const;
  void paint_stripes(HDC dc);
  void send_parent(UINT msg, WPARAM w, LPARAM l);

  std::unique_ptr<CEdit> edit_;
};
