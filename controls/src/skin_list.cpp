/*
 * Runs a report list with colours per cell, sorting by column, editing in place, tick modes and a
 * striped ground. Rows added through insert_item carry a heap-allocated record in their item data,
 * holding the caller's own value and the cell colours; the record moves with the row in a sort and
 * is freed with it. Mouse buttons pass through on_mouse_button, which decides between a tick
 * change and an edit. Calls that change rows or columns generally close an open edit first,
 * because the edit is tied to a row and column number. The parent hears of edits, ticks and sorts
 * by messages sent synchronously.
 */
#include "controls/skin_list.h"

#include "controls/skin_gradient.h"

#include "platform/oleauto.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

BEGIN_MESSAGE_MAP(Cskinlist, CListCtrl)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_RBUTTONDOWN()
ON_WM_RBUTTONDBLCLK()
ON_WM_MBUTTONDOWN()
ON_WM_MBUTTONDBLCLK()
ON_WM_DESTROY()
ON_WM_VSCROLL()
ON_WM_HSCROLL()
ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, on_custom_draw)
ON_NOTIFY_REFLECT(LVN_COLUMNCLICK, on_column_click)
END_MESSAGE_MAP()

namespace {

// Both ways of getting a window, create and PreSubclassWindow, take the first set of style bits
// off and put the second on.
constexpr DWORD STYLE_CLEARED = 0x2202, style_set = 0x50300001;
constexpr DWORD EXTENDED_ALWAYS = LVS_EX_FULLROWSELECT | LVS_EX_SUBITEMIMAGES;

// A whole text in base 16 (blanks, a sign and 0x allowed before it).
bool hexadecimal(const CString& text, std::uint32_t& out) {
  if (text.IsEmpty()) return false;
  char* end = nullptr;
  errno = 0;
  const unsigned long v = std::strtoul(text, &end, 16);
  // The first test refuses text without digits, the second text with something left over. "1F"
  // passes, while "1.5" and "12 kg" fail and are left to the later kinds in compare_rows.
  if (end == text.c_str() || *end != '\0') return false;
  out = std::uint32_t(v);
  return true;
}

// A real number, alone or followed by one percent sign.
bool real_number(const CString& text, double& out) {
  if (text.IsEmpty()) return false;
  char* end = nullptr;
  out = std::strtod(text, &end);
  if (end == text.c_str()) return false;
  // "45%" counts as 45, but "45 %" is refused, because what remains is a blank and the sign.
  return *end == '\0' || std::strcmp(end, "%") == 0;
}

template <class T>
int order(T a, T b) {
  // Compares instead of subtracting, since a difference could wrap for unsigned values or lose its
  // fraction as an int.
  return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace

// Makes the edit object without a window; begin_edit creates that when it is first needed.
Cskinlist::Cskinlist() : edit_(std::make_unique<CEdit>()) {}

BOOL Cskinlist::checked(int item) const {
  // State image 2 is the checked box; 1 the empty one, 0 none.
  return int(GetItemState(item, LVIS_STATEIMAGEMASK) >> 12) - 1 > 0;
}

// Row records are not freed here. OnDestroy does it, while the window still holds the pointers to
// them.
Cskinlist::~Cskinlist() = default;

// SetExtendedStyle replaces the whole set, so callers pass the full style they want, and the two
// permanent bits are added back here.
void Cskinlist::set_extended_style(DWORD style) { SetExtendedStyle(style | EXTENDED_ALWAYS); }

void Cskinlist::PreSubclassWindow() {
  ModifyStyle(STYLE_CLEARED, style_set);
  SetExtendedStyle(EXTENDED_ALWAYS);
  CHeaderCtrl* h = GetHeaderCtrl();
  // The header is a separate window and may be missing, so both the object and its handle are
  // tested before it is taken over.
  if (h != nullptr && h->m_hWnd != nullptr) header.SubclassWindow(h->m_hWnd);
  CListCtrl::PreSubclassWindow();
}

BOOL Cskinlist::create(DWORD style, CWnd* parent, UINT id, const RECT* rect) {
  RECT r;
  // A null rectangle means the parent's whole client area, so the parent must exist by then.
  if (rect == nullptr)
    parent->GetClientRect(&r);
  else
    r = *rect;
  if (!Create((style & ~STYLE_CLEARED) | style_set, r, parent, id)) return FALSE;
  SetExtendedStyle(EXTENDED_ALWAYS);
  CHeaderCtrl* h = GetHeaderCtrl();
  if (h != nullptr && h->m_hWnd != nullptr) header.SubclassWindow(h->m_hWnd);
  return TRUE;
}

// The item data is taken to be a record pointer, so nothing else may be stored there. Callers must
// expect null, for a row number out of range or a row whose data is zero.
skinlist_row_rec* Cskinlist::row_of(int item) const {
  if (!valid_item(item)) return nullptr;
  return reinterpret_cast<skinlist_row_rec*>(GetItemData(item));
}

const skinlist_row_rec* Cskinlist::row(int item) const { return row_of(item); }

// Hands back what the caller gave as lParam, which can't stay in the item data because the
// record's pointer sits there. A row without a record gives 0.
LPARAM Cskinlist::user_value(int item) const {
  const skinlist_row_rec* r = row_of(item);
  return r == nullptr ? 0 : r->user_value;
}

int Cskinlist::column_count() const {
  CHeaderCtrl* h = GetHeaderCtrl();
  // Without a header the count is 0, which makes begin_edit and sort_column refuse their work.
  if (h == nullptr || h->m_hWnd == nullptr) return 0;
  return int(::SendMessageA(h->m_hWnd, HDM_GETITEMCOUNT, 0, 0));
}

void Cskinlist::send_parent(UINT msg, WPARAM w, LPARAM l) { ::SendMessageA(::GetParent(m_hWnd), msg, w, l); }

int Cskinlist::insert_column(int column, const char* heading, int format, int width, int subitem) {
  // A new column can shift the edited one, so the edit is closed while its column number still
  // holds.
  end_edit(TRUE);
  const int index = InsertColumn(column, heading, format, width, subitem);
  if (index < 0) return -1;
  for (int i = 0; i < GetItemCount(); ++i) {
    skinlist_row_rec* r = row_of(i);
    if (r == nullptr) continue;
    // The colours grow at the same place as the columns, so existing colours stay with their
    // cells. The position is limited to the record's size: index 5 in a record of 3 colours
    // appends.
    const auto at = std::size_t(std::min<int>(index, int(r->text_colours.size())));
    r->text_colours.insert(r->text_colours.begin() + at, GetSysColor(COLOR_WINDOWTEXT));
    r->back_colours.insert(r->back_colours.begin() + at, GetSysColor(COLOR_WINDOW));
  }
  return index;
}

int Cskinlist::insert_item(LVITEMA* item) {
  end_edit(TRUE);
  reset_sort();
  // Saved first, because the item data is overwritten with the record's pointer further down.
  const LPARAM value = (item->mask & LVIF_PARAM) != 0 ? item->lParam : 0;
  const int index = InsertItem(item);
  // A failed insertion returns before the record is allocated, so nothing is left to free.
  if (index < 0) return index;
  auto* r = new skinlist_row_rec;
  r->user_value = value;
  const int columns = column_count();
  r->text_colours.assign(std::size_t(columns), GetSysColor(COLOR_WINDOWTEXT));
  r->back_colours.assign(std::size_t(columns), GetSysColor(COLOR_WINDOW));
  SetItemData(index, reinterpret_cast<DWORD_PTR>(r));
  return index;
}

int Cskinlist::insert_item(int index, const char* text) {
  LVITEMA item;
  item.mask = LVIF_TEXT;
  item.iItem = index;
  item.pszText = const_cast<LPSTR>(text);
  return insert_item(&item);
}

BOOL Cskinlist::set_item(int item, int subitem, UINT mask, const char* text, int image, UINT state, UINT state_mask,
                         LPARAM value) {
  end_edit(TRUE);
  if ((mask & LVIF_PARAM) != 0) {
    // The value goes into the record and LVIF_PARAM comes off the mask; passed on, it would
    // overwrite the record's pointer. If nothing else was asked for, SetItem is skipped.
    if (skinlist_row_rec* r = row_of(item)) r->user_value = value;
    mask &= ~LVIF_PARAM;
  }
  LVITEMA it;
  it.mask = mask;
  it.iItem = item;
  it.iSubItem = subitem;
  it.pszText = const_cast<LPSTR>(text);
  it.iImage = image;
  it.state = state;
  it.stateMask = state_mask;
  return mask == 0 ? TRUE : SetItem(&it);
}

void Cskinlist::set_item_image(int item, int subitem, int image) {
  LVITEMA it;
  it.mask = LVIF_IMAGE;
  it.iItem = item;
  it.iSubItem = subitem;
  it.iImage = image;
  SetItem(&it);
}

BOOL Cskinlist::delete_item(int item, BOOL select_next) {
  // The edited row going away takes its edit with it.
  end_edit(edit_item != item);
  // Done before the deletion, so the next row still has its old number. Deleting row 4 selects row
  // 5, which then becomes row 4. After the last row there is nothing to select.
  if (select_next) SetItemState(item + 1, LVIS_SELECTED, LVIS_SELECTED);
  delete row_of(item);
  return DeleteItem(item);
}

int Cskinlist::delete_items(int mask) {
  end_edit(FALSE);
  SendMessage(WM_SETREDRAW, FALSE);
  int deleted = 0;
  if ((mask & SKINLIST_ITEM_ALL) != 0) {
    deleted = GetItemCount();
    // DeleteAllItems drops the item data, so the records have to be freed while their pointers can
    // still be read.
    for (int i = 0; i < deleted; ++i) delete row_of(i);
    DeleteAllItems();
  } else {
    // Runs from the end so that a deletion doesn't shift the rows still to be visited.
    for (int i = GetItemCount() - 1; i >= 0; --i)
      if (states_match(i, mask)) {
        delete_item(i, FALSE);
        ++deleted;
      }
  }
  SendMessage(WM_SETREDRAW, TRUE);
  return deleted;
}

// Reports one flag of each pair, set or not set. That lets states_match test for an absent state,
// and lets sort_range restore a row completely by passing the result to set_item_states.
int Cskinlist::item_states(int item) const {
  const UINT s = GetItemState(item, LVIS_SELECTED | LVIS_FOCUSED);
  return ((s & LVIS_SELECTED) != 0 ? SKINLIST_ITEM_SELECTED : SKINLIST_ITEM_UNSELECTED) |
         (checked(item) ? SKINLIST_ITEM_CHECKED : SKINLIST_ITEM_UNCHECKED) |
         ((s & LVIS_FOCUSED) != 0 ? SKINLIST_ITEM_FOCUSED : SKINLIST_ITEM_UNFOCUSED);
}

// The mask's flags must hold together: selected with focused needs both, and selected with
// unselected matches no row. A zero mask matches nothing.
bool Cskinlist::states_match(int item, int mask) const {
  if (mask == 0) return false;
  if ((mask & SKINLIST_ITEM_ALL) != 0) return true;
  return (item_states(item) & mask) == mask;
}

int Cskinlist::get_item_count(int mask) const {
  if (mask == SKINLIST_ITEM_ALL) return GetItemCount();
  int n = 0;
  for (int i = 0; i < GetItemCount(); ++i) n += states_match(i, mask) ? 1 : 0;
  return n;
}

// The search starts after the given row, so -1 begins at row 0 and passing the last result back in
// continues from there. It returns -1 when no row is left.
int Cskinlist::find_item(int mask, int after) const {
  for (int i = std::max(after, -1) + 1; i < GetItemCount(); ++i)
    if (states_match(i, mask)) return i;
  return -1;
}

// The call stands before "&& ok" so that a failed step doesn't stop the later ones. If both flags
// of a pair are given, the second, which clears the state, wins.
BOOL Cskinlist::apply_item_states(int item, int flags) {
  if (flags == 0) return FALSE;
  bool ok = true;
  if (flags & SKINLIST_ITEM_SELECTED) ok = SetItemState(item, LVIS_SELECTED, LVIS_SELECTED) && ok;
  if (flags & SKINLIST_ITEM_UNSELECTED) ok = SetItemState(item, 0, LVIS_SELECTED) && ok;
  if (flags & SKINLIST_ITEM_CHECKED) ok = SetCheck(item, TRUE) && ok;
  if (flags & SKINLIST_ITEM_UNCHECKED) ok = SetCheck(item, FALSE) && ok;
  if (flags & SKINLIST_ITEM_FOCUSED) ok = SetItemState(item, LVIS_FOCUSED, LVIS_FOCUSED) && ok;
  if (flags & SKINLIST_ITEM_UNFOCUSED) ok = SetItemState(item, 0, LVIS_FOCUSED) && ok;
  return ok;
}

int Cskinlist::set_states_where(int mask, int flags) {
  int n = 0;
  for (int i = 0; i < GetItemCount(); ++i)
    if (mask == SKINLIST_ITEM_ALL || states_match(i, mask)) {
      apply_item_states(i, flags);
      ++n;
    }
  // Run once after the loop, so of several rows ticked here the first ticked one in the list is
  // kept in single mode. The returned count is of matching rows, whether or not their change
  // succeeded.
  if (flags & SKINLIST_ITEM_CHECKED) keep_single_check(-1);
  return n;
}

BOOL Cskinlist::set_item_states(int item, int flags) {
  const BOOL ok = apply_item_states(item, flags);
  if (flags & SKINLIST_ITEM_CHECKED) keep_single_check(item);
  return ok;
}

void Cskinlist::keep_single_check(int item) {
  if (check_mode != SKINLIST_CHECK_SINGLE) return;
  // With -1 the first ticked row is the one to keep. Those before it are unticked already, so the
  // loop can start behind it.
  if (item < 0) item = find_item(SKINLIST_ITEM_CHECKED, -1);
  if (item < 0) return;
  for (int i = item + 1; i < GetItemCount(); ++i)
    if (checked(i)) SetCheck(i, FALSE);
}

#if ZARV_SKIN_BUILD == ZARV_SKIN_AUDIOFX
void Cskinlist::set_item_text(int item, int column, const char* text) {
  // Left open, an edit on this cell could later commit its own text over the new one.
  end_edit(TRUE);
  reset_sort();
  SetItemText(item, column, text);
}
#endif

// A row or column out of range stands for the whole set: row -1 with column 2 colours the third
// column in the rows that have a record. 0xFFFFFFFF takes the system's text colour as it is now;
// later changes to it are not followed.
void Cskinlist::set_item_text_colour(int item, int column, COLORREF colour, BOOL redraw) {
  if (colour == 0xFFFFFFFFu) colour = GetSysColor(COLOR_WINDOWTEXT);
  for (int i = 0; i < GetItemCount(); ++i) {
    if (valid_item(item) && i != item) continue;
    skinlist_row_rec* r = row_of(i);
    if (r == nullptr) continue;
    for (int c = 0; c < int(r->text_colours.size()); ++c)
      if (column < 0 || column >= column_count() || c == column) r->text_colours[std::size_t(c)] = colour;
  }
  if (redraw) RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

// Follows the same range rules as set_item_text_colour, with the system's window colour as the
// default.
void Cskinlist::set_item_back_colour(int item, int column, COLORREF colour, BOOL redraw) {
  if (colour == 0xFFFFFFFFu) colour = GetSysColor(COLOR_WINDOW);
  for (int i = 0; i < GetItemCount(); ++i) {
    if (valid_item(item) && i != item) continue;
    skinlist_row_rec* r = row_of(i);
    if (r == nullptr) continue;
    for (int c = 0; c < int(r->back_colours.size()); ++c)
      if (column < 0 || column >= column_count() || c == column) r->back_colours[std::size_t(c)] = colour;
  }
  if (redraw) RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void Cskinlist::set_grid_lines(BOOL on) {
  // The present style is read first, because setting it replaces the whole set.
  const DWORD s = GetExtendedStyle();
  set_extended_style(on ? s | LVS_EX_GRIDLINES : s & ~LVS_EX_GRIDLINES);
}

void Cskinlist::set_check_boxes(int mode) {
  // Set before keep_single_check runs, as that returns at once unless the mode is already single.
  check_mode = mode;
  end_edit(TRUE);
  const DWORD s = GetExtendedStyle();
  if (mode != SKINLIST_CHECK_NONE) {
    keep_single_check(-1);
    set_extended_style(s | LVS_EX_CHECKBOXES);
  } else {
    set_extended_style(s & ~LVS_EX_CHECKBOXES);
  }
}

BOOL Cskinlist::set_check(int item, BOOL check) {
  const BOOL ok = SetCheck(item, check);
  if (ok && check) keep_single_check(item);
  return ok;
}

void Cskinlist::set_editable(BOOL on) {
  // Must come before the flag changes: is_editing is false once editable is off, and end_edit
  // would then leave the edit standing with its text uncommitted.
  if (!on) end_edit(TRUE);
  editable = on;
}

// Called after the list has handled the click, so the box may already have flipped. A true result
// means the click was about the tick and must not open an edit. In disabled mode the old tick is
// put back and the parent isn't told.
BOOL Cskinlist::on_check_changed(int item, bool was_checked, bool now_checked, UINT msg) {
  if (!valid_item(item) || check_mode == SKINLIST_CHECK_NONE || was_checked == now_checked) return FALSE;
  if (check_mode == SKINLIST_CHECK_DISABLED) {
    SetCheck(item, was_checked);
    return TRUE;
  }
  if (check_mode == SKINLIST_CHECK_SINGLE && now_checked) {
    for (int i = 0; i < GetItemCount(); ++i)
      if (checked(i)) SetCheck(i, FALSE);
    // The loop before this cleared the clicked row as well, so its tick is set again.
    SetCheck(item, TRUE);
  }
  for (int i = 0; i < GetItemCount(); ++i)
    if (GetItemState(i, LVIS_SELECTED) != 0) SetItemState(i, 0, LVIS_SELECTED);
  SetItemState(item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  send_parent(WM_SKINLIST_CHECKED, WPARAM(item), LPARAM(msg));
  return TRUE;
}

// Compares the row before and after the list's own handling. The tick and the selected and focused
// state are read before Default, since Default may change them. An edit therefore opens on a row
// that was current before the click; a first click merely selects it. A click that closes an edit
// doesn't open another.
void Cskinlist::on_mouse_button(UINT msg, CPoint point, bool may_edit) {
  LVHITTESTINFO hit;
  hit.pt = point;
  SubItemHitTest(&hit);
  const int item = hit.iItem;
  const bool was_checked = valid_item(item) && checked(item);
  const bool was_editing = is_editing() != FALSE;
  end_edit(TRUE);
  const bool was_current =
      may_edit && valid_item(item) && states_match(item, SKINLIST_ITEM_SELECTED | SKINLIST_ITEM_FOCUSED);
  Default();
  const bool now_checked = valid_item(item) && checked(item);
  const BOOL handled = on_check_changed(item, was_checked, now_checked, msg);
  if (may_edit && editable && !handled && !was_editing && was_current) begin_edit(item, hit.iSubItem);
}

BOOL Cskinlist::is_editing() const {
  // An edit counts as open while its row and column are in range, whatever the edit window shows.
  // Setting both to -1 is what closes it.
  return editable && valid_item(edit_item) && edit_column >= 0 && edit_column < column_count();
}

BOOL Cskinlist::begin_edit(int item, int column) {
  if (!editable || !valid_item(item) || column < 0 || column >= column_count()) return FALSE;
  // Asking again for the cell being edited leaves the typed text and the caret alone.
  if (is_editing() && edit_item == item && edit_column == column) return TRUE;
  end_edit(TRUE);
  edit_item = item;
  edit_column = column;
  for (int i = 0; i < GetItemCount(); ++i)
    if (GetItemState(i, LVIS_SELECTED) != 0) SetItemState(i, 0, LVIS_SELECTED);
  SetItemState(item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);

  int align = ES_LEFT;
  if (CHeaderCtrl* h = GetHeaderCtrl(); h != nullptr && h->m_hWnd != nullptr) {
    HDITEMA hd;
    hd.mask = HDI_FORMAT;
    if (::SendMessageA(h->m_hWnd, HDM_GETITEM, WPARAM(column), reinterpret_cast<LPARAM>(&hd)) != 0) {
      if (hd.fmt & HDF_CENTER)
        align = ES_CENTER;
      else if (hd.fmt & HDF_RIGHT)
        align = ES_RIGHT;
    }
  }
  // The alignment is given to the edit window at creation, so a different one means destroying the
  // window and making it again below.
  if (align != edit_align) {
    edit_align = align;
    if (::IsWindow(edit_->m_hWnd)) edit_->DestroyWindow();
  }
  if (!::IsWindow(edit_->m_hWnd) &&
      !edit_->Create(DWORD(align) | WS_CHILD | WS_BORDER | ES_AUTOHSCROLL | ES_NOHIDESEL, RECT{0, 0, 1, 1}, this, 0)) {
    // Without a window the cell numbers must go back to -1, or is_editing would report an edit
    // that doesn't exist.
    edit_item = edit_column = -1;
    return FALSE;
  }
  edit_->SendMessage(WM_SETFONT, WPARAM(SendMessage(WM_GETFONT)), FALSE);
  RECT r{};
  GetSubItemRect(item, column, LVIR_LABEL, r);
  LVITEMA cell;
  cell.mask = LVIF_IMAGE;
  cell.iItem = item;
  cell.iSubItem = column;
  cell.iImage = -1;
  // In columns after the first, a cell with an image gets its edit 16 pixels further right, so the
  // image stays visible. The preset of -1 stands for no image.
  if (column > 0 && SendMessage(LVM_GETIMAGELIST, LVSIL_SMALL) != 0 && GetItem(&cell) && cell.iImage >= 0) r.left += 16;
  edit_->MoveWindow(&r);
  edit_->SetWindowText(GetItemText(item, column));
  edit_->ShowWindow(SW_SHOW);
  edit_->SetSel(0, -1);
  edit_->SetFocus();
  return TRUE;
}

// Returns TRUE when a changed text was stored. Unchanged text closes the edit without a message
// and without resetting the sort.
BOOL Cskinlist::end_edit(BOOL commit) {
  if (!is_editing()) return FALSE;
  BOOL changed = FALSE;
  if (commit) {
    CString text;
    edit_->GetWindowText(text);
    if (std::strcmp(text, GetItemText(edit_item, edit_column)) != 0) {
      // The numbers are copied and the edit is closed before the parent is told. A parent that
      // calls back into the list then finds no open edit, and end_edit can't run twice for the
      // same text.
      const int item = edit_item, column = edit_column;
      SetItemText(item, column, text);
      reset_sort();
      edit_->ShowWindow(SW_HIDE);
      edit_item = edit_column = -1;
      send_parent(WM_SKINLIST_EDITED, WPARAM(item), LPARAM(column));
      return TRUE;
    }
  }
  edit_->ShowWindow(SW_HIDE);
  edit_item = edit_column = -1;
  return changed;
}

BOOL Cskinlist::PreTranslateMessage(MSG* msg) {
  if (msg->message != WM_KEYDOWN) return CListCtrl::PreTranslateMessage(msg);
  const int key = int(msg->wParam);
  // Space is swallowed while no edit is open, because a list with tick boxes would toggle the
  // focused row's tick without going through on_check_changed.
  if (!is_editing()) return key == VK_SPACE ? TRUE : CListCtrl::PreTranslateMessage(msg);
  // Copied because end_edit sets both members to -1 before the next cell is opened.
  const int item = edit_item, column = edit_column;
  switch (key) {
    case VK_TAB:
      end_edit(TRUE);
      // Wraps within the row: with 3 columns, Tab in column 2 goes to column 0.
      begin_edit(item, column + 1 < column_count() ? column + 1 : 0);
      return TRUE;
    case VK_RETURN: end_edit(TRUE); return TRUE;
    case VK_ESCAPE: end_edit(FALSE); return TRUE;
    case VK_UP:
      // On the first row, as on the last one for the down key, the key goes to the base class and
      // the edit stays open.
      if (item == 0) break;
      end_edit(TRUE);
      begin_edit(item - 1, column);
      EnsureVisible(item - 1, FALSE);
      return TRUE;
    case VK_DOWN:
      if (item >= GetItemCount() - 1) break;
      end_edit(TRUE);
      begin_edit(item + 1, column);
      EnsureVisible(item + 1, FALSE);
      return TRUE;
    default: break;
  }
  return CListCtrl::PreTranslateMessage(msg);
}

// The line and page requests of the scroll bars, in the list's own rows
// (the layer's list view scrolls only by LVM_SCROLL).
void Cskinlist::scroll_request(bool vertical, UINT code) {
  RECT row{}, client;
  GetItemRect(0, &row, LVIR_BOUNDS);
  GetClientRect(&client);
  // An empty list leaves the rectangle at zero, so the height is raised to 1. With rows 17 pixels
  // high and 10 to a page, a vertical line request scrolls 17 pixels and a page request 170.
  const int row_height = std::max(1, int(row.bottom - row.top));
  const int page = std::max(1, GetCountPerPage());
  int amount = 0;
  switch (code) {
    case SB_LINEUP: amount = -1; break;
    case SB_LINEDOWN: amount = 1; break;
    case SB_PAGEUP: amount = -page; break;
    case SB_PAGEDOWN: amount = page; break;
    default: return;
  }
  if (vertical)
    SendMessage(LVM_SCROLL, 0, amount * row_height);
  else
    SendMessage(LVM_SCROLL, WPARAM(amount * (std::abs(amount) == 1 ? 16 : int(client.right))), 0);
}

void Cskinlist::OnDestroy() {
  // Frees the row records while the items still exist. An open edit is dropped without a commit,
  // so no edit message goes out during destruction.
  delete_items(SKINLIST_ITEM_ALL);
  if (::IsWindow(edit_->m_hWnd)) edit_->DestroyWindow();
  Default();
}

void Cskinlist::attach_skin_scrollbars() {
  // The list's own bars stay, flat and disabled: the skinned bars beside it do the scrolling.
  InitializeFlatSB(m_hWnd);
  FlatSB_EnableScrollBar(m_hWnd, SB_BOTH, ESB_DISABLE_BOTH);
  CWnd* parent = GetParent();
  // The list's rectangle in the parent's client coordinates.
  RECT Lc;
  GetWindowRect(&Lc);
  parent->ScreenToClient(&Lc);
  RECT v, h;
  // The bars are siblings of the list, 12 pixels thick in both layouts. For a list at 10, 20 to
  // 210, 120 without the offset, the upright bar is 210, 18 to 222, 130 and the lower one 10, 118
  // to 211, 130. These places are worked out once, at the time of this call.
  if (!bar_offset) {
    v = RECT{Lc.right, Lc.top - 2, Lc.right + 12, Lc.bottom + 10};
    h = RECT{Lc.left, Lc.bottom - 2, Lc.right + 1, Lc.bottom + 10};
  } else {
    v = RECT{Lc.right - 3, Lc.top - 3, Lc.right + 9, Lc.bottom + 9};
    h = RECT{Lc.left - 3, Lc.bottom - 3, Lc.right - 2, Lc.bottom + 9};
  }
  vbar.Create("", 0x50020100, v, parent, 0xFFFF);
  hbar.Create("", 0x50020100, h, parent, 0xFFFF);
  vbar.list = this;
  hbar.list = this;
}

// ---- sorting ----------------------------------------------------------------------

void Cskinlist::on_column_click(NMHDR* header_notice, LRESULT* result) {
  const int column = reinterpret_cast<NMLISTVIEW*>(header_notice)->iSubItem;
  // A second click on the sorted column turns the direction round; another column starts
  // ascending.
  sort_column(column, column == sorted_column ? !sort_ascending : TRUE);
  *result = 0;
}

void Cskinlist::sort_column(int column, BOOL ascending) {
  // Committing an edit can call reset_sort, so this has to happen before the new column and
  // direction are stored.
  end_edit(TRUE);
  if (column < 0 || column >= column_count()) return;
  if ((GetStyle() & LVS_NOCOLUMNHEADER) != 0) return;
  CHeaderCtrl* h = GetHeaderCtrl();
  // A header without buttons can't be clicked, and such a list also refuses a sort asked for by
  // code.
  if (h == nullptr || (h->GetStyle() & HDS_BUTTONS) == 0) return;
  // Both members are set before sorting because compare_rows and quick_sort read them.
  sorted_column = column;
  sort_ascending = ascending;
  sort_range(0, GetItemCount() - 1);
  send_parent(WM_SKINLIST_SORTED, WPARAM(column), LPARAM(ascending));
}

// Tries hexadecimal, real number, date and plain text in turn, and uses the first kind that both
// cells fit. "9" and "10" are read as 9 and 16, so 9 comes first, where plain text would put "10"
// first. "1.5" isn't hexadecimal, so against "10" both are compared as real numbers.
int Cskinlist::compare_rows(int a, int b) const {
  const CString ta = GetItemText(a, sorted_column), tb = GetItemText(b, sorted_column);
  std::uint32_t ha, hb;
  if (hexadecimal(ta, ha) && hexadecimal(tb, hb)) return order(ha, hb);
  double ra, rb;
  if (real_number(ta, ra) && real_number(tb, rb)) return order(ra, rb);
  DATE da, db;
  if (VarDateFromStr(ta, LANG_USER_DEFAULT, 0, &da) == S_OK && VarDateFromStr(tb, LANG_USER_DEFAULT, 0, &db) == S_OK) {
    // Before 1899-12-30 a DATE's fraction counts forward while its whole part
    // counts back; compared as points in time.
    auto moment = [](DATE d) {
      // For -1.25 the whole day is -1 and the fraction 0.25, giving -0.75. That is later than
      // -1.0, as it should be, while the raw values would sort the other way.
      const double day = d < 0 ? std::ceil(d) : std::floor(d);
      return day + std::fabs(d - day);
    };
    return order(moment(da), moment(db));
  }
  // Compares byte values, so capitals come before small letters.
  const int c = std::strcmp(ta, tb);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Sorts row numbers and leaves the list itself alone, so compare_rows reads unchanged cells
// throughout. Texts 3, 1, 2 in rows 0, 1, 2 give the order 1, 2, 0. Equal rows may change places,
// so an earlier sort by another column isn't preserved.
void Cskinlist::quick_sort(std::vector<int>& rows, int lo, int hi) const {
  while (lo < hi) {
    const int pivot = rows[std::size_t((lo + hi) / 2)];
    int i = lo, j = hi;
    // The tests are strict, so both scans stop at a row equal to the pivot.
    auto before = [&](int r) { return sort_ascending ? compare_rows(r, pivot) < 0 : compare_rows(r, pivot) > 0; };
    auto after = [&](int r) { return sort_ascending ? compare_rows(r, pivot) > 0 : compare_rows(r, pivot) < 0; };
    while (i <= j) {
      while (before(rows[std::size_t(i)])) ++i;
      while (after(rows[std::size_t(j)])) --j;
      if (i <= j) {
        if (i != j) std::swap(rows[std::size_t(i)], rows[std::size_t(j)]);
        ++i;
        --j;
      }
    }
    // The left part is sorted by recursion, the right part by going round the loop again.
    if (lo < j) quick_sort(rows, lo, j);
    lo = i;
  }
}

BOOL Cskinlist::sort_range(int first, int last) {
  if (first >= last || !valid_item(first) || !valid_item(last)) return FALSE;
  std::vector<int> rows;
  for (int r = first; r <= last; ++r) rows.push_back(r);
  // The result tells which old row belongs at each place: 2, 0, 1 means that old row 2 comes
  // first.
  quick_sort(rows, 0, last - first);
  struct snapshot {
    int states;
    DWORD_PTR data;
    std::vector<int> images;
    std::vector<CString> texts;
  };
  const int columns = column_count();
  // The rows are all copied before the first is written, since writing in place would destroy rows
  // still needed further on.
  std::vector<snapshot> snaps;
  for (int r : rows) {
    snapshot s{item_states(r), GetItemData(r), {}, {}};
    for (int c = 0; c < columns; ++c) {
      LVITEMA cell;
      cell.mask = LVIF_IMAGE;
      cell.iItem = r;
      cell.iSubItem = c;
      GetItem(&cell);
      s.images.push_back(cell.iImage);
      s.texts.push_back(GetItemText(r, c));
    }
    snaps.push_back(std::move(s));
  }
  for (std::size_t k = 0; k < snaps.size(); ++k) {
    const int r = first + int(k);
    set_item_states(r, snaps[k].states);
    // Moving the record's pointer takes the cell colours and the caller's value along with the
    // row.
    SetItemData(r, snaps[k].data);
    for (int c = 0; c < columns; ++c) {
      set_item_image(r, c, snaps[k].images[std::size_t(c)]);
      SetItemText(r, c, snaps[k].texts[std::size_t(c)]);
    }
  }
  return TRUE;
}

// ---- drawing --------------------------------------------------------------------

void Cskinlist::paint_stripes(HDC dc) {
  RECT c;
  GetClientRect(&c);
#if ZARV_SKIN_BUILD == ZARV_SKIN_VIEWER
  // The player's lists: from just below the top, always 18 pixels a stripe.
  c.top += 14;
  const int stripe = 18;
#else
  c.top += 16;
  const int stripe = tall_rows ? 17 : 13;
#endif
  const int height = c.bottom - c.top;
  if (height <= 0) return;
  // A client area 116 high with low rows leaves 100 pixels below the top: 7 whole stripes of 13
  // fill 91, and a last one of 9 fills the rest. The stripes are placed by the window, not by the
  // rows, so they stay put when the list scrolls.
  const int whole = height / stripe;
  for (int k = 0; k < whole; ++k)
    skin_fill_gradient(dc, fill_colour, RECT{c.left, c.top + k * stripe, c.right, c.top + (k + 1) * stripe}, fill_style,
                       SKIN_GRADIENT_LIST);
  if (height % stripe > 0)
    skin_fill_gradient(dc, fill_colour, RECT{c.left, c.top + whole * stripe, c.right, c.bottom}, fill_style,
                       SKIN_GRADIENT_LIST);
}

// The list view asks in stages, and the answer to one stage decides whether the next is sent.
// Without the item and subitem requests, the cell colours below would not be applied.
void Cskinlist::on_custom_draw(NMHDR* notice, LRESULT* result) {
  auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(notice);
  switch (cd->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
      // zarvaudiofx's effect list has no stripes; its cells keep their colours.
      if constexpr (!SKIN_BUILD_IS_AUDIOFX) paint_stripes(cd->nmcd.hdc);
      *result = CDRF_NOTIFYITEMDRAW;
      return;
    case CDDS_ITEMPREPAINT: *result = CDRF_NOTIFYSUBITEMDRAW; return;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
      const skinlist_row_rec* r = row_of(int(cd->nmcd.dwItemSpec));
      const auto column = std::size_t(cd->iSubItem);
      // Testing one vector covers both, as the two are filled and extended together. Cells beyond
      // the record, or rows without one, keep the list's own colours.
      if (r != nullptr && column < r->text_colours.size()) {
        cd->clrText = r->text_colours[column];
        cd->clrTextBk = r->back_colours[column];
      }
      *result = CDRF_DODEFAULT;
      return;
    }
    default: *result = CDRF_DODEFAULT; return;
  }
}
