// The list view (SysListView32) in its report view: columns with a header,
// items with sub-item texts, states, check boxes, item data, colours,
// scrolling, hit tests, sorting, the click and column-click notifications
// and custom draw per item and sub-item.
#include "control_support.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace ui_detail {
namespace {

struct lv_column {
  std::string text;
  int width = 60;
  int fmt = LVCFMT_LEFT;
};

// A row's texts and images are indexed by column, so inserting or deleting a column must shift
// both vectors along with the columns.
struct lv_item {
  std::vector<std::string> texts;  // one per column
  std::vector<int> images;         // one per column
  // Holds the LVIS_* bits, with the state image number from bit 12 up. With check boxes, image 1
  // is unchecked and 2 is checked.
  UINT state = 0;
  LPARAM param = 0;
};

// The columns and rows here are the master copy; the header window is a mirror that sync_header
// rebuilds. There is no separate field for selection or focus: both live in the items' state bits.
struct lv_state {
  std::vector<lv_column> columns;
  std::vector<lv_item> items;
  // A child window made in WM_CREATE; it stays null with LVS_NOCOLUMNHEADER.
  HWND header = nullptr;
  DWORD ex_style = 0;
  // CLR_INVALID marks a colour the program has not set; a default is then looked up at each use.
  COLORREF back = CLR_INVALID, text = CLR_INVALID, text_back = CLR_INVALID;
  // Index of the first visible row. Vertical scrolling goes by whole rows, horizontal scrolling by
  // pixels in scroll_x.
  int top = 0;
  int scroll_x = 0;
  int item_height = 17;
  // The handles are stored and returned but not destroyed here.
  HIMAGELIST small_images = nullptr, state_images = nullptr;
};

control_states<lv_state> states;

constexpr int HEADER_HEIGHT = 20, check_size = 13;

bool valid(const lv_state& s, int i) { return in_range(s.items, i); }

// Rows begin below the header, so row geometry, paging and hit tests take their y from here.
int list_top(HWND h) { return (style_of(h) & LVS_NOCOLUMNHEADER) != 0 ? 0 : HEADER_HEIGHT; }

// Counts the rows that fit completely, and at least 1 when the window is smaller than a row.
int rows_per_page(HWND h, const lv_state& s) {
  RECT c;
  GetClientRect(h, &c);
  return std::max<int>(1, (c.bottom - list_top(h)) / s.item_height);
}

// Needs no valid index, as it is plain arithmetic: with a 20 pixel header, top 3 and rows of 17,
// row 5 starts at 20 + 2 * 17 = 54. The width is that of the columns or the client area, whichever
// is larger.
RECT row_rect(HWND h, const lv_state& s, int i) {
  RECT c;
  GetClientRect(h, &c);
  int width = 0;
  for (auto& col : s.columns) width += col.width;
  int y = list_top(h) + (i - s.top) * s.item_height;
  return RECT{-s.scroll_x, y, -s.scroll_x + std::max<int>(width, c.right), y + s.item_height};
}

// Starts from the scrolled row edge and adds the widths of the columns before. A column past the
// last one gets an empty rectangle at the right end.
RECT cell_rect(HWND h, const lv_state& s, int i, int column) {
  RECT r = row_rect(h, s, i);
  int x = r.left;
  for (int k = 0; k < column && k < static_cast<int>(s.columns.size()); ++k) x += s.columns[k].width;
  int w = column < static_cast<int>(s.columns.size()) ? s.columns[column].width : 0;
  return RECT{x, r.top, x + w, r.bottom};
}

bool checks(const lv_state& s) { return (s.ex_style & LVS_EX_CHECKBOXES) != 0; }

// Centres the box vertically in the first column: a row from 20 to 37 gives (57 - 13) / 2 = 22 as
// its top. Both paint and hit_test use it, so the drawn box and the clickable one agree.
RECT check_rect(HWND h, const lv_state& s, int i) {
  RECT r = cell_rect(h, s, i, 0);
  int y = (r.top + r.bottom - check_size) / 2;
  return RECT{r.left + 2, y, r.left + 2 + check_size, y + check_size};
}

// Builds the notification shared by clicks, deletions and state changes. An item of -1 is allowed,
// for a click on empty space, and then no item data is filled in.
LRESULT send_item_notify(HWND h, UINT code, int item, int sub, POINT p, UINT new_state = 0, UINT old_state = 0) {
  NMITEMACTIVATE n;
  n.iItem = item;
  n.iSubItem = sub;
  n.ptAction = p;
  n.uNewState = new_state;
  n.uOldState = old_state;
  n.uChanged = code == LVN_ITEMCHANGED ? LVIF_STATE : 0;
  auto s = states.of(h);
  if (valid(*s, item)) n.lParam = s->items[item].param;
  return notify_parent(h, code, &n.hdr);
}

// Changes the state bits named in mask, for one row or, with i = -1, for the whole list. Clicks,
// keys and messages on existing rows come through here, which keeps the focus and single-selection
// rules in one place.
void set_state(HWND h, int i, UINT state, UINT mask) {
  auto s = states.of(h);
  auto apply = [&](int k) {
    UINT old = s->items[k].state;
    // Bits outside the mask survive: a selected and focused row with state 0 and mask
    // LVIS_SELECTED stays focused. If nothing changes, no notification goes out.
    UINT now = (old & ~mask) | (state & mask);
    if (now == old) return;
    // One focused item, and one selected item with LVS_SINGLESEL.
    if ((now & LVIS_FOCUSED) != 0 && (old & LVIS_FOCUSED) == 0)
      for (int j = 0; j < static_cast<int>(s->items.size()); ++j)
        if (j != k && (s->items[j].state & LVIS_FOCUSED) != 0) set_state(h, j, 0, LVIS_FOCUSED);
    // The other rows are cleared first, by calls that report their own LVN_ITEMCHANGED. Those
    // calls just remove bits, so they do not enter these branches again.
    if ((now & LVIS_SELECTED) != 0 && (old & LVIS_SELECTED) == 0 && (style_of(h) & LVS_SINGLESEL) != 0)
      for (int j = 0; j < static_cast<int>(s->items.size()); ++j)
        if (j != k && (s->items[j].state & LVIS_SELECTED) != 0) set_state(h, j, 0, LVIS_SELECTED);
    // Stored before the parent is told, so a handler that asks for the state gets the new one.
    s->items[k].state = now;
    send_item_notify(h, LVN_ITEMCHANGED, k, 0, POINT{}, now, old);
  };
  if (i == -1) {
    for (int k = 0; k < static_cast<int>(s->items.size()); ++k) apply(k);
  } else if (valid(*s, i)) {
    apply(i);
  }
  InvalidateRect(h, nullptr, FALSE);
}

// Scrolls no further than needed: a row above becomes the first line, a row below the last full
// line. It does not repaint by itself.
void ensure_visible(HWND h, lv_state& s, int i) {
  int rows = rows_per_page(h, s);
  if (i < s.top)
    s.top = i;
  else if (i >= s.top + rows)
    s.top = i - rows + 1;
}

// Turns a client point into a row, or -1 over the header and below the last row. Both outputs are
// set before the early returns, so callers can read them in any case.
int hit_test(HWND h, const lv_state& s, POINT p, int* column, UINT* flags) {
  *flags = LVHT_NOWHERE;
  *column = 0;
  if (p.y < list_top(h)) return -1;
  // With a 20 pixel header, rows of 17 and top 3, y 60 gives 3 + 40 / 17 = 5.
  int i = s.top + (p.y - list_top(h)) / s.item_height;
  if (!valid(s, i)) return -1;
  // A point right of the last column still hits the row; its column stays 0.
  for (int c = 0; c < static_cast<int>(s.columns.size()); ++c) {
    RECT r = cell_rect(h, s, i, c);
    if (p.x >= r.left && p.x < r.right) *column = c;
  }
  RECT cr = check_rect(h, s, i);
  *flags = checks(s) && PtInRect(&cr, p) ? LVHT_ONITEMSTATEICON : LVHT_ONITEMLABEL;
  return i;
}

COLORREF or_default(COLORREF c, int sys) { return c == CLR_INVALID || c == CLR_NONE ? GetSysColor(sys) : c; }

// Refills the drawing fields for a stage and returns the parent's answer. The colours are left
// alone: the caller sets them before the call and reads them afterwards, since the parent may
// replace them.
LRESULT custom_draw(HWND h, HDC dc, DWORD stage, int item, int sub, const RECT& r, UINT state, NMLVCUSTOMDRAW* cd) {
  cd->nmcd.dwDrawStage = stage;
  cd->nmcd.hdc = dc;
  cd->nmcd.rc = r;
  cd->nmcd.dwItemSpec = static_cast<DWORD_PTR>(item);
  cd->nmcd.uItemState = state;
  cd->iSubItem = sub;
  auto s = states.of(h);
  cd->nmcd.lItemlParam = valid(*s, item) ? s->items[item].param : 0;
  return notify_parent(h, NM_CUSTOMDRAW, &cd->nmcd.hdr);
}

void paint(HWND h) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  auto s = states.of(h);
  RECT c;
  GetClientRect(h, &c);
  COLORREF back = or_default(s->back, COLOR_WINDOW);
  HBRUSH back_brush = CreateSolidBrush(back);
  FillRect(dc, &c, back_brush);
  DeleteObject(reinterpret_cast<HGDIOBJ>(back_brush));
  select_window_font(h, dc);
  NMLVCUSTOMDRAW cd;
  // This first answer decides what follows: rows are offered to the parent just when it contains
  // CDRF_NOTIFYITEMDRAW, and the final stage when it contains CDRF_NOTIFYPOSTPAINT.
  LRESULT want = custom_draw(h, dc, CDDS_PREPAINT, 0, 0, c, 0, &cd);
  // One more than the full rows, for the row cut off at the bottom edge.
  int rows = rows_per_page(h, *s) + 1;
  for (int i = s->top; i < std::min<int>(s->top + rows, static_cast<int>(s->items.size())); ++i) {
    const lv_item& item = s->items[i];
    RECT row = row_rect(h, *s, i);
    bool selected = (item.state & LVIS_SELECTED) != 0;
    UINT cd_state = (selected ? CDIS_SELECTED : 0) | ((item.state & LVIS_FOCUSED) != 0 ? CDIS_FOCUS : 0);
    // The structure is reused from row to row, so the colours are reset here; otherwise those the
    // parent gave one row would carry over to the next.
    cd.clrText = or_default(s->text, COLOR_WINDOWTEXT);
    cd.clrTextBk = s->text_back == CLR_INVALID ? back : s->text_back;
    LRESULT item_want = 0;
    if ((want & CDRF_NOTIFYITEMDRAW) != 0) {
      item_want = custom_draw(h, dc, CDDS_ITEMPREPAINT, i, 0, row, cd_state, &cd);
      // The parent has drawn the row itself, so its cells, grid lines and post-paint stage are all
      // left out.
      if ((item_want & CDRF_SKIPDEFAULT) != 0) continue;
    }
    // Kept apart because the sub-item calls below write into the same structure.
    COLORREF item_text = cd.clrText, item_back = cd.clrTextBk;
    for (int col = 0; col < static_cast<int>(s->columns.size()); ++col) {
      RECT cell = cell_rect(h, *s, i, col);
      COLORREF text = item_text, tb = item_back;
      if ((item_want & CDRF_NOTIFYSUBITEMDRAW) != 0) {
        // Each cell starts from the row's colours, so a colour set for one sub-item does not
        // spread to its neighbours.
        cd.clrText = item_text;
        cd.clrTextBk = item_back;
        if ((custom_draw(h, dc, CDDS_ITEMPREPAINT | CDDS_SUBITEM, i, col, cell, cd_state, &cd) & CDRF_SKIPDEFAULT) != 0)
          continue;
        text = cd.clrText;
        tb = cd.clrTextBk;
      }
      // Without LVS_EX_FULLROWSELECT the highlight covers the first column alone. Where it applies
      // it wins over colours chosen by the parent.
      bool highlight = selected && (col == 0 || (s->ex_style & LVS_EX_FULLROWSELECT) != 0);
      RECT fill = cell;
      HBRUSH b = CreateSolidBrush(highlight ? GetSysColor(COLOR_HIGHLIGHT) : tb);
      FillRect(dc, &fill, b);
      DeleteObject(reinterpret_cast<HGDIOBJ>(b));
      RECT label = cell;
      label.left += 4;
      if (col == 0 && checks(*s)) {
        RECT box = check_rect(h, *s, i);
        UINT checked = ((item.state & LVIS_STATEIMAGEMASK) >> 12) == 2 ? DFCS_CHECKED : 0;
        DrawFrameControl(dc, &box, DFC_BUTTON, DFCS_BUTTONCHECK | checked);
        label.left = box.right + 3;
      }
      int image = col < static_cast<int>(item.images.size()) ? item.images[col] : -1;
      // Images appear in the first column; the others need LVS_EX_SUBITEMIMAGES. An index of -1
      // means no image, and the label then starts further left.
      if (s->small_images != nullptr && image >= 0 && (col == 0 || (s->ex_style & LVS_EX_SUBITEMIMAGES) != 0)) {
        int iw = 0, ih = 0;
        ImageList_GetIconSize(s->small_images, &iw, &ih);
        ImageList_Draw(s->small_images, image, dc, label.left, (cell.top + cell.bottom - ih) / 2, ILD_TRANSPARENT);
        label.left += iw + 2;
      }
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, highlight ? GetSysColor(COLOR_HIGHLIGHTTEXT) : text);
      label.right -= 2;
      int fmt = s->columns[col].fmt;
      UINT align = (fmt & LVCFMT_CENTER) != 0 ? DT_CENTER : ((fmt & LVCFMT_RIGHT) != 0 ? DT_RIGHT : DT_LEFT);
      // A row can hold fewer texts than there are columns; the missing ones draw as empty. The
      // reference keeps the temporary string alive until the end of the loop body.
      const std::string& t = col < static_cast<int>(item.texts.size()) ? item.texts[col] : std::string();
      DrawTextA(dc, t.c_str(), -1, &label, align | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    }
    // Drawn after the cells, whose background fill would otherwise cover the lines. They take the
    // last pixel row of the item and the last pixel column of each cell.
    if ((s->ex_style & LVS_EX_GRIDLINES) != 0) {
      HBRUSH grid = GetSysColorBrush(COLOR_BTNFACE);
      RECT bottom{row.left, row.bottom - 1, row.right, row.bottom};
      FillRect(dc, &bottom, grid);
      for (int col = 0; col < static_cast<int>(s->columns.size()); ++col) {
        RECT cell = cell_rect(h, *s, i, col);
        RECT line{cell.right - 1, cell.top, cell.right, cell.bottom};
        FillRect(dc, &line, grid);
      }
    }
    if ((item_want & CDRF_NOTIFYPOSTPAINT) != 0) custom_draw(h, dc, CDDS_ITEMPOSTPAINT, i, 0, row, cd_state, &cd);
  }
  if ((want & CDRF_NOTIFYPOSTPAINT) != 0) custom_draw(h, dc, CDDS_POSTPAINT, 0, 0, c, 0, &cd);
  EndPaint(h, &ps);
}

// Empties the header and fills it again from the columns, so it must be called after a change to
// columns, widths or scroll_x, and on resizing.
void sync_header(HWND h, lv_state& s) {
  if (s.header == nullptr) return;
  while (SendMessageA(s.header, HDM_GETITEMCOUNT, 0, 0) > 0) SendMessageA(s.header, HDM_DELETEITEM, 0, 0);
  for (std::size_t i = 0; i < s.columns.size(); ++i) {
    HDITEMA item;
    item.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT;
    // The field is not const, but the header just copies from it when inserting, so the stored
    // string is not modified.
    item.pszText = const_cast<char*>(s.columns[i].text.c_str());
    item.cxy = s.columns[i].width;
    // The alignment bits of LVCFMT_* and HDF_* have the same values, so they pass over unchanged.
    item.fmt = s.columns[i].fmt | HDF_STRING;
    SendMessageA(s.header, HDM_INSERTITEM, i, reinterpret_cast<LPARAM>(&item));
  }
  RECT c;
  GetClientRect(h, &c);
  // The header is moved left by scroll_x and widened by as much, so its titles stay above their
  // columns. With a client width of 300 and scroll_x 50 it starts at -50, is 350 wide and still
  // ends at 300.
  MoveWindow(s.header, -s.scroll_x, 0, std::max<int>(c.right + s.scroll_x, 1), HEADER_HEIGHT, TRUE);
}

void on_click(HWND h, UINT msg, LPARAM l) {
  auto s = states.of(h);
  if (GetFocus() != h) SetFocus(h);
  POINT p{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
  int column = 0;
  UINT flags = 0;
  int i = hit_test(h, *s, p, &column, &flags);
  bool left = msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK;
  // A left click on the box toggles it before the selection is handled, so the click also selects
  // the row.
  if (i >= 0 && left && flags == LVHT_ONITEMSTATEICON) {
    UINT checked = ((s->items[i].state & LVIS_STATEIMAGEMASK) >> 12) == 2;
    set_state(h, i, INDEXTOSTATEIMAGEMASK(checked ? 1 : 2), LVIS_STATEIMAGEMASK);
  }
  if (i >= 0) {
    bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    // The other rows are deselected unless Ctrl is held, and with LVS_SINGLESEL even then. The
    // clicked row is left out of the loop so that it does not report being deselected and selected
    // again.
    if (!ctrl || (style_of(h) & LVS_SINGLESEL) != 0)
      for (int k = 0; k < static_cast<int>(s->items.size()); ++k)
        if (k != i && (s->items[k].state & LVIS_SELECTED) != 0) set_state(h, k, 0, LVIS_SELECTED);
    set_state(h, i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  } else if (left) {
    // A left click on empty space clears the selection; a right click there leaves it.
    set_state(h, -1, 0, LVIS_SELECTED);
  }
  UINT code = msg == WM_LBUTTONDOWN     ? NM_CLICK
              : msg == WM_LBUTTONDBLCLK ? NM_DBLCLK
              : msg == WM_RBUTTONDOWN   ? NM_RCLICK
                                        : NM_RDBLCLK;
  // Sent last, so the parent finds selection and check state already updated when it handles the
  // click. The item is -1 on empty space.
  send_item_notify(h, code, i, column, p);
}

}  // namespace

LRESULT CALLBACK listview_proc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_CREATE: {
      auto s = states.of(h);
      if ((style_of(h) & LVS_NOCOLUMNHEADER) == 0) {
        // The width of 10 is provisional; sync_header sets the real one right away.
        s->header = CreateWindowExA(0, WC_HEADER, "", WS_CHILD | WS_VISIBLE | HDS_BUTTONS, 0, 0, 10, HEADER_HEIGHT, h,
                                    nullptr, nullptr, nullptr);
        sync_header(h, *s);
      }
      return 0;
    }
    case WM_NCDESTROY: states.drop(h); return 0;
    // The header's width depends on the client width, so it has to follow each resize.
    case WM_SIZE: sync_header(h, *states.of(h)); return 0;
    case WM_SETFONT:
      DefWindowProcA(h, msg, w, l);
      // The header is a window of its own and needs the font passed on.
      if (auto s = states.of(h); s->header != nullptr) SendMessageA(s->header, WM_SETFONT, w, l);
      return 0;
    case WM_PAINT: paint(h); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK: on_click(h, msg, l); return 0;
    case WM_MOUSEWHEEL: {
      auto s = states.of(h);
      // The highest top that still fills the page: 50 rows with 10 per page give 40. It is 0 when
      // they all fit.
      int most = std::max<int>(0, static_cast<int>(s->items.size()) - rows_per_page(h, *s));
      s->top = std::clamp(s->top - GET_WHEEL_DELTA_WPARAM(w) / WHEEL_DELTA * 3, 0, most);
      InvalidateRect(h, nullptr, FALSE);
      return 0;
    }
    case WM_KEYDOWN: {
      auto s = states.of(h);
      int focus = -1;
      // The focused row is looked up from the state bits; -1 means there is none, and both Down
      // and Up then go to row 0.
      for (int k = 0; k < static_cast<int>(s->items.size()); ++k)
        if ((s->items[k].state & LVIS_FOCUSED) != 0) focus = k;
      int next = focus;
      if (w == VK_DOWN)
        next = std::min<int>(focus + 1, static_cast<int>(s->items.size()) - 1);
      else if (w == VK_UP)
        next = std::max(focus - 1, 0);
      else if (w == VK_HOME)
        next = 0;
      else if (w == VK_END)
        next = static_cast<int>(s->items.size()) - 1;
      // Other keys leave next equal to focus and end here, as does an arrow at either end of the
      // list. In an empty list next is not a valid row.
      if (next != focus && valid(*s, next)) {
        // The old selection is cleared before the new row is chosen, so the keyboard leaves a
        // single row selected.
        set_state(h, -1, 0, LVIS_SELECTED);
        set_state(h, next, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        ensure_visible(h, *s, next);
      }
      return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS: InvalidateRect(h, nullptr, FALSE); return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<NMHDR*>(l);
      auto s = states.of(h);
      // Reacts to the list's own header and passes the click on under the list view's code, so the
      // parent need not know the header window.
      if (hdr != nullptr && hdr->hwndFrom == s->header && hdr->code == HDN_ITEMCLICK) {
        // A click on a column heading.
        NMLISTVIEW n;
        n.iItem = -1;
        // In LVN_COLUMNCLICK the column goes in iSubItem, while iItem stays -1 because no row is
        // involved.
        n.iSubItem = reinterpret_cast<NMHEADERA*>(l)->iItem;
        notify_parent(h, LVN_COLUMNCLICK, &n.hdr);
      }
      return 0;
    }
    case LVM_INSERTCOLUMN: {
      auto s = states.of(h);
      auto* col = reinterpret_cast<const LVCOLUMNA*>(l);
      if (col == nullptr) return -1;
      lv_column c;
      if ((col->mask & LVCF_TEXT) != 0 && col->pszText != nullptr) c.text = col->pszText;
      if ((col->mask & LVCF_WIDTH) != 0) c.width = std::max(0, col->cx);
      if ((col->mask & LVCF_FMT) != 0) c.fmt = col->fmt;
      int at = insert_clamped(s->columns, static_cast<int>(w), c);
      // Opens a slot at the same position in each row, so the existing texts and images stay under
      // their columns. New cells start empty and without an image.
      for (auto& item : s->items) {
        if (at <= static_cast<int>(item.texts.size())) item.texts.insert(item.texts.begin() + at, "");
        if (at <= static_cast<int>(item.images.size())) item.images.insert(item.images.begin() + at, -1);
      }
      sync_header(h, *s);
      InvalidateRect(h, nullptr, TRUE);
      return at;
    }
    case LVM_DELETECOLUMN: {
      auto s = states.of(h);
      int i = static_cast<int>(w);
      if (!in_range(s->columns, i)) return FALSE;
      s->columns.erase(s->columns.begin() + i);
      // Removes the matching cell from each row; otherwise the later texts would appear one column
      // too far right.
      for (auto& item : s->items) {
        if (i < static_cast<int>(item.texts.size())) item.texts.erase(item.texts.begin() + i);
        if (i < static_cast<int>(item.images.size())) item.images.erase(item.images.begin() + i);
      }
      sync_header(h, *s);
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case LVM_GETCOLUMNWIDTH: {
      auto s = states.of(h);
      int i = static_cast<int>(w);
      return in_range(s->columns, i) ? s->columns[i].width : 0;
    }
    case LVM_SETCOLUMNWIDTH: {
      auto s = states.of(h);
      int i = static_cast<int>(w);
      if (!in_range(s->columns, i)) return FALSE;
      s->columns[i].width = std::max(0, static_cast<int>(static_cast<short>(LOWORD(l))));
      sync_header(h, *s);
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case LVM_GETCOLUMN:
    case LVM_SETCOLUMN: {
      auto s = states.of(h);
      int i = static_cast<int>(w);
      auto* col = reinterpret_cast<LVCOLUMNA*>(l);
      if (col == nullptr || !in_range(s->columns, i)) return FALSE;
      lv_column& c = s->columns[i];
      if (msg == LVM_SETCOLUMN) {
        // A null text clears the title here, whereas LVM_INSERTCOLUMN ignores it, the new title
        // being empty anyway.
        if ((col->mask & LVCF_TEXT) != 0) c.text = col->pszText == nullptr ? "" : col->pszText;
        if ((col->mask & LVCF_WIDTH) != 0) c.width = std::max(0, col->cx);
        if ((col->mask & LVCF_FMT) != 0) c.fmt = col->fmt;
        sync_header(h, *s);
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
      }
      if ((col->mask & LVCF_WIDTH) != 0) col->cx = c.width;
      if ((col->mask & LVCF_FMT) != 0) col->fmt = c.fmt;
      if ((col->mask & LVCF_TEXT) != 0) copy_text_out(c.text, col->pszText, col->cchTextMax);
      return TRUE;
    }
    case LVM_GETHEADER: return reinterpret_cast<LRESULT>(states.of(h)->header);
    case LVM_INSERTITEM: {
      auto s = states.of(h);
      auto* in = reinterpret_cast<const LVITEMA*>(l);
      if (in == nullptr) return -1;
      lv_item item;
      // At least one cell even without columns, because the code below writes to index 0.
      item.texts.assign(std::max<std::size_t>(s->columns.size(), 1), "");
      item.images.assign(item.texts.size(), -1);
      if ((in->mask & LVIF_TEXT) != 0 && in->pszText != nullptr) item.texts[0] = in->pszText;
      if ((in->mask & LVIF_IMAGE) != 0) item.images[0] = in->iImage;
      if ((in->mask & LVIF_PARAM) != 0) item.param = in->lParam;
      // Takes over just the bits the caller marks as valid in stateMask.
      if ((in->mask & LVIF_STATE) != 0) item.state = in->state & in->stateMask;
      // With check boxes on, a row without a state image starts as unchecked; image 0 is not used
      // for a box.
      if (checks(*s) && (item.state & LVIS_STATEIMAGEMASK) == 0) item.state |= INDEXTOSTATEIMAGEMASK(1);
      int at = insert_clamped(s->items, in->iItem, item);
      InvalidateRect(h, nullptr, FALSE);
      return at;
    }
    case LVM_SETITEM:
    case LVM_SETITEMTEXT: {
      auto s = states.of(h);
      auto* in = reinterpret_cast<const LVITEMA*>(l);
      // LVM_SETITEM carries the row in the structure, LVM_SETITEMTEXT in w. A null structure gives
      // -1 and so fails the check below.
      int i = msg == LVM_SETITEM ? (in == nullptr ? -1 : in->iItem) : static_cast<int>(w);
      if (in == nullptr || !valid(*s, i)) return FALSE;
      lv_item& item = s->items[i];
      int sub = in->iSubItem;
      if (sub < 0 || sub >= std::max<int>(static_cast<int>(s->columns.size()), 1)) return FALSE;
      // Rows can be shorter than the column list, so they grow to reach the cell being written.
      if (static_cast<int>(item.texts.size()) <= sub) item.texts.resize(sub + 1);
      if (static_cast<int>(item.images.size()) <= sub) item.images.resize(sub + 1, -1);
      // LVM_SETITEMTEXT implies its mask; the caller's mask field is not looked at.
      UINT mask = msg == LVM_SETITEMTEXT ? LVIF_TEXT : in->mask;
      if ((mask & LVIF_TEXT) != 0) item.texts[sub] = in->pszText == nullptr ? "" : in->pszText;
      if ((mask & LVIF_IMAGE) != 0) item.images[sub] = in->iImage;
      if ((mask & LVIF_PARAM) != 0 && sub == 0) item.param = in->lParam;
      InvalidateRect(h, nullptr, FALSE);
      // Runs last and through set_state, so the focus rules and LVN_ITEMCHANGED apply. The parent
      // may act on the list during that call, so the reference to the item is not used after it.
      if ((mask & LVIF_STATE) != 0 && sub == 0) set_state(h, i, in->state, in->stateMask);
      return TRUE;
    }
    case LVM_GETITEM:
    case LVM_GETITEMTEXT: {
      auto s = states.of(h);
      auto* out = reinterpret_cast<LVITEMA*>(l);
      int i = msg == LVM_GETITEM ? (out == nullptr ? -1 : out->iItem) : static_cast<int>(w);
      if (out == nullptr || !valid(*s, i)) return msg == LVM_GETITEM ? FALSE : 0;
      const lv_item& item = s->items[i];
      int sub = out->iSubItem;
      // A sub-item that does not exist reads as empty text, and as image -1 below; the call still
      // succeeds.
      std::string text = sub >= 0 && sub < static_cast<int>(item.texts.size()) ? item.texts[sub] : "";
      UINT mask = msg == LVM_GETITEMTEXT ? LVIF_TEXT : out->mask;
      if ((mask & LVIF_TEXT) != 0) copy_text_out(text, out->pszText, out->cchTextMax);
      if ((mask & LVIF_IMAGE) != 0)
        out->iImage = sub >= 0 && sub < static_cast<int>(item.images.size()) ? item.images[sub] : -1;
      if ((mask & LVIF_PARAM) != 0) out->lParam = item.param;
      if ((mask & LVIF_STATE) != 0) out->state = item.state & out->stateMask;
      // LVM_GETITEMTEXT returns a length without the terminating zero: 15 characters with
      // cchTextMax 10 give 9, and a size of 0 gives 0.
      return msg == LVM_GETITEM ? TRUE
                                : static_cast<LRESULT>(std::min<std::size_t>(
                                      text.size(), out->cchTextMax > 0 ? out->cchTextMax - 1 : 0));
    }
    case LVM_DELETEITEM: {
      auto s = states.of(h);
      int i = static_cast<int>(w);
      if (!valid(*s, i)) return FALSE;
      // Sent while the row still exists, so the parent can read its data and release what belongs
      // to it.
      send_item_notify(h, LVN_DELETEITEM, i, 0, POINT{});
      s = states.of(h);
      // The handler may have changed the list, so the index is checked again before erasing.
      if (!valid(*s, i)) return FALSE;
      s->items.erase(s->items.begin() + i);
      // Keeps top on an existing row, or at 0 when the last one has gone.
      s->top = std::min(s->top, std::max(0, static_cast<int>(s->items.size()) - 1));
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case LVM_DELETEALLITEMS: {
      auto s = states.of(h);
      // The rows are announced from last to first and removed together afterwards, so the indices
      // stay valid while the parent handles the messages.
      for (int i = static_cast<int>(s->items.size()) - 1; i >= 0; --i)
        send_item_notify(h, LVN_DELETEITEM, i, 0, POINT{});
      s->items.clear();
      s->top = 0;
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case LVM_GETITEMCOUNT: return static_cast<LRESULT>(states.of(h)->items.size());
    case LVM_SETITEMSTATE: {
      auto* in = reinterpret_cast<const LVITEMA*>(l);
      if (in == nullptr) return FALSE;
      // The cast keeps the sign, so that w = -1 reaches set_state as "the whole list".
      set_state(h, static_cast<int>(static_cast<INT_PTR>(w)), in->state, in->stateMask);
      return TRUE;
    }
    case LVM_GETITEMSTATE: {
      auto s = states.of(h);
      int i = static_cast<int>(w);
      return valid(*s, i) ? static_cast<LRESULT>(s->items[i].state & static_cast<UINT>(l)) : 0;
    }
    case LVM_GETNEXTITEM: {
      auto s = states.of(h);
      UINT want = static_cast<UINT>(l) & (LVNI_SELECTED | LVNI_FOCUSED);
      // The search begins after row w, so -1 starts at row 0, and passing each result back in
      // walks through the matches. With both flags a row must be selected and focused; with
      // neither, the next row is returned.
      for (int i = static_cast<int>(static_cast<INT_PTR>(w)) + 1; i < static_cast<int>(s->items.size()); ++i) {
        UINT st = s->items[i].state;
        if (((want & LVNI_SELECTED) == 0 || (st & LVIS_SELECTED) != 0) &&
            ((want & LVNI_FOCUSED) == 0 || (st & LVIS_FOCUSED) != 0))
          return i;
      }
      return -1;
    }
    case LVM_GETSELECTEDCOUNT: {
      auto s = states.of(h);
      return std::count_if(s->items.begin(), s->items.end(),
                           [](const lv_item& i) { return (i.state & LVIS_SELECTED) != 0; });
    }
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
      auto s = states.of(h);
      // A mask of 0 stands for all bits and replaces the whole style; otherwise just the named
      // bits change.
      DWORD mask = w == 0 ? 0xFFFFFFFFu : static_cast<DWORD>(w);
      DWORD old = s->ex_style;
      s->ex_style = (old & ~mask) | (static_cast<DWORD>(l) & mask);
      // Turning check boxes on gives an unchecked box to rows that have no state image yet; rows
      // that already carry one keep it.
      if (checks(*s) && (old & LVS_EX_CHECKBOXES) == 0)
        for (auto& item : s->items)
          if ((item.state & LVIS_STATEIMAGEMASK) == 0) item.state |= INDEXTOSTATEIMAGEMASK(1);
      InvalidateRect(h, nullptr, TRUE);
      return old;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE: return states.of(h)->ex_style;
    case LVM_SETBKCOLOR:
      states.of(h)->back = static_cast<COLORREF>(l);
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    case LVM_GETBKCOLOR: return or_default(states.of(h)->back, COLOR_WINDOW);
    case LVM_SETTEXTCOLOR:
      states.of(h)->text = static_cast<COLORREF>(l);
      InvalidateRect(h, nullptr, FALSE);
      return TRUE;
    case LVM_GETTEXTCOLOR: return or_default(states.of(h)->text, COLOR_WINDOWTEXT);
    case LVM_SETTEXTBKCOLOR:
      states.of(h)->text_back = static_cast<COLORREF>(l);
      InvalidateRect(h, nullptr, FALSE);
      return TRUE;
    case LVM_GETTEXTBKCOLOR: return or_default(states.of(h)->text_back, COLOR_WINDOW);
    case LVM_GETTOPINDEX: return states.of(h)->top;
    case LVM_GETCOUNTPERPAGE: {
      auto s = states.of(h);
      return rows_per_page(h, *s);
    }
    case LVM_SCROLL: {
      // dy in pixels: whole rows, as the report view scrolls.
      auto s = states.of(h);
      int most = std::max<int>(0, static_cast<int>(s->items.size()) - rows_per_page(h, *s));
      // The remainder of the division is dropped: 40 pixels with rows of 17 scroll by 2 rows, and
      // 10 pixels by none.
      s->top = std::clamp(s->top + static_cast<int>(l) / s->item_height, 0, most);
      int width = 0;
      for (auto& c : s->columns) width += c.width;
      RECT c;
      GetClientRect(h, &c);
      // Stops where the last column touches the right edge: columns of 500 in a client width of
      // 300 allow up to 200. When they fit, the position returns to 0.
      s->scroll_x = std::clamp(s->scroll_x + static_cast<int>(w), 0, std::max<int>(0, width - c.right));
      // The header must move with the rows, or its titles would no longer stand above their
      // columns.
      sync_header(h, *s);
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case LVM_ENSUREVISIBLE: {
      auto s = states.of(h);
      int i = static_cast<int>(w);
      if (!valid(*s, i)) return FALSE;
      ensure_visible(h, *s, i);
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case LVM_REDRAWITEMS: InvalidateRect(h, nullptr, FALSE); return TRUE;
    case LVM_GETITEMRECT:
    case LVM_GETSUBITEMRECT: {
      auto s = states.of(h);
      int i = static_cast<int>(w);
      auto* r = reinterpret_cast<RECT*>(l);
      if (r == nullptr || !valid(*s, i)) return FALSE;
      // For LVM_GETSUBITEMRECT the caller passes the column in the top field, so it has to be read
      // before the rectangle is overwritten. Column 0 yields the whole row.
      int sub = msg == LVM_GETSUBITEMRECT ? r->top : 0;
      *r = msg == LVM_GETSUBITEMRECT && sub > 0 ? cell_rect(h, *s, i, sub) : row_rect(h, *s, i);
      return TRUE;
    }
    case LVM_HITTEST:
    case LVM_SUBITEMHITTEST: {
      auto s = states.of(h);
      auto* info = reinterpret_cast<LVHITTESTINFO*>(l);
      if (info == nullptr) return -1;
      int column = 0;
      // The row is returned and also stored in the structure; it is -1 when no row is hit, with
      // LVHT_NOWHERE in the flags.
      info->iItem = hit_test(h, *s, info->pt, &column, &info->flags);
      info->iSubItem = column;
      return info->iItem;
    }
    case LVM_SETIMAGELIST: {
      auto s = states.of(h);
      HIMAGELIST& slot = w == LVSIL_STATE ? s->state_images : s->small_images;
      // Hands back the previous list, so the caller can destroy it or put it back later.
      return reinterpret_cast<LRESULT>(std::exchange(slot, reinterpret_cast<HIMAGELIST>(l)));
    }
    case LVM_GETIMAGELIST: {
      auto s = states.of(h);
      return reinterpret_cast<LRESULT>(w == LVSIL_STATE ? s->state_images : s->small_images);
    }
    case LVM_SORTITEMS: {
      auto s = states.of(h);
      auto compare = reinterpret_cast<PFNLVCOMPARE>(l);
      if (compare == nullptr) return FALSE;
      LPARAM sort = static_cast<LPARAM>(w);
      // Rows are compared by their item data, not by their texts, so the program's function must
      // find the row from param. Equal rows keep their order, which lets successive sorts by
      // different columns build on each other. Selection, focus and checks are part of the row and
      // move with it.
      std::stable_sort(s->items.begin(), s->items.end(),
                       [&](const lv_item& a, const lv_item& b) { return compare(a.param, b.param, sort) < 0; });
      InvalidateRect(h, nullptr, FALSE);
      return TRUE;
    }
    default: return DefWindowProcA(h, msg, w, l);
  }
}

}  // namespace ui_detail
