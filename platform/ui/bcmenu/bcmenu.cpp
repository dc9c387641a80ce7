// The owner-drawn popup menu class: pictures from toolbar resources beside
// the items, in the XP or the 3-D look. The popup itself (tracking, keys,
// submenus, the chosen command) is the standard one of menus.cpp; this
// class hangs its look on every menu of its tree.
#include "platform/bcmenu.h"

#include "gdi/gdi.h"
#include "user/menu_look.h"

#include "platform/resources.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "bcmenu_toolbars.h"

using namespace ui_detail;

// ---- toolbar resources ----------------------------------------------------------

namespace {

// Command ids stand in the order of the cells in the bitmap; a 0 marks a separator and has no cell
// of its own.
struct toolbar_resource {
  UINT bitmap = 0;
  std::vector<UINT> commands;
};

// Both the lookup and the registration hold the mutex while they touch the map.
struct toolbar_table {
  std::mutex mutex;
  std::map<UINT, toolbar_resource> toolbars;
};

// The table is allocated once and never deleted, so it can still be used while other static
// objects are being built or destroyed.
toolbar_table& toolbars() {
  static auto* t = new toolbar_table;
  return *t;
}

// Copies the entry out under the lock, so the caller can go on using it after another
// registration. `out` is left alone when the id is unknown.
bool find_toolbar(UINT id, toolbar_resource* out) {
  toolbar_table& t = toolbars();
  std::lock_guard lock(t.mutex);
  auto it = t.toolbars.find(id);
  if (it == t.toolbars.end()) return false;
  *out = it->second;
  return true;
}

}  // namespace

bool platform_find_toolbar(UINT id, UINT* bitmap_id, std::vector<UINT>* commands) {
  toolbar_resource t;
  if (!find_toolbar(id, &t)) return false;
  *bitmap_id = t.bitmap;
  *commands = std::move(t.commands);
  return true;
}

// Registering an id again replaces its entry; menus that already cut their pictures from the old
// one keep them.
void platform_register_toolbar(UINT id, UINT bitmap_id, std::vector<UINT> command_ids) {
  toolbar_table& t = toolbars();
  std::lock_guard lock(t.mutex);
  t.toolbars[id] = toolbar_resource{bitmap_id, std::move(command_ids)};
}

// ---- the look -----------------------------------------------------------------------

struct BCMenu::picture_set {
  // LoadToolbar compares pixels with this key while it cuts the strip, so a new key affects only
  // pictures loaded afterwards.
  COLORREF key = RGB(192, 192, 192);
  // One size holds for the whole set, because the picture column is as wide for each row of the
  // menu.
  int cx = 16, cy = 16;
  std::map<UINT, QImage> pictures;  // ARGB, by command
};

namespace {

// The switches of the class; UI thread only, like the menus they change.
BOOL xp_look = FALSE;
// Decides whether a disabled item under the mouse is drawn as selected; it does not make the item
// choosable.
BOOL select_disabled = TRUE;
// Has an effect only together with xp_look.
BOOL xp_raised_pictures = FALSE;

// measure adds these widths and paint_item places the text by them, so a change must suit both.
constexpr int TEXT_GAP = 8, arrow_room = 22, shortcut_gap = 24;

// Mixes each channel in whole numbers, with percent_a from 0 to 100. Channels 0 and 255 at 80
// percent give (0 * 80 + 255 * 20) / 100 = 51.
COLORREF blend(COLORREF a, COLORREF b, int percent_a) {
  auto mix = [&](int x, int y) { return (x * percent_a + y * (100 - percent_a)) / 100; };
  return RGB(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)), mix(GetBValue(a), GetBValue(b)));
}

// FillRect leaves out the right and bottom edges, so a rectangle from y to y + 1 is one pixel
// high. The separator line and the submenu arrow count on that.
void fill(HDC dc, const RECT& r, COLORREF colour) {
  HBRUSH b = CreateSolidBrush(colour);
  FillRect(dc, &r, b);
  DeleteObject(reinterpret_cast<HGDIOBJ>(b));
}

void frame(HDC dc, const RECT& r, COLORREF colour) {
  HBRUSH b = CreateSolidBrush(colour);
  FrameRect(dc, &r, b);
  DeleteObject(reinterpret_cast<HGDIOBJ>(b));
}

// Colours of the XP look, from the system colours.
COLORREF xp_back() { return GetSysColor(COLOR_WINDOW); }
COLORREF xp_band() { return blend(GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_WINDOW), 80); }
COLORREF xp_select_fill() { return blend(GetSysColor(COLOR_HIGHLIGHT), GetSysColor(COLOR_WINDOW), 30); }
COLORREF xp_select_edge() { return GetSysColor(COLOR_HIGHLIGHT); }

// A snapshot of one item, read anew for each measuring and painting, so changed text or flags need
// no cache to be refreshed.
struct item_view {
  UINT flags = 0;
  UINT id = 0;
  std::string label, shortcut;
};

item_view item_of(HMENU menu, int index) {
  item_view v;
  v.flags = GetMenuState(menu, static_cast<UINT>(index), MF_BYPOSITION);
  // A missing item reports all bits set, which would read as checked, greyed and popup at once; it
  // is treated as a plain separator instead.
  if (v.flags == 0xFFFFFFFFu) v.flags = MF_SEPARATOR;
  v.id = GetMenuItemID(menu, index);
  char buffer[512] = {};
  GetMenuStringA(menu, static_cast<UINT>(index), buffer, sizeof buffer, MF_BYPOSITION);
  v.label = buffer;
  // The text after the first tab is the shortcut: "Open\tCtrl+O" gives the label "Open" and the
  // shortcut "Ctrl+O". The shortcut must be copied before the label is cut.
  if (auto tab = v.label.find('\t'); tab != std::string::npos) {
    v.shortcut = v.label.substr(tab + 1);
    v.label.resize(tab);
  }
  return v;
}

// Measures the text without its mnemonic marks, since they take no room on screen. Empty text is
// measured as "Ag" to get a line height, and its width is then set to 0.
SIZE text_size(HDC dc, const std::string& text) {
  const std::string shown = without_mnemonic_marks(QString::fromUtf8(text.c_str())).toStdString();
  SIZE s{0, 0};
  GetTextExtentPoint32A(dc, shown.empty() ? "Ag" : shown.c_str(), shown.empty() ? 2 : static_cast<int>(shown.size()),
                        &s);
  if (shown.empty()) s.cx = 0;
  return s;
}

// A copy of the picture for a disabled item: its shape in the shadow colour.
QImage greyed(const QImage& picture) {
  QImage out = picture.convertToFormat(QImage::Format_ARGB32);
  // rgb() carries full alpha, so a partly transparent pixel turns solid grey and only fully
  // transparent ones stay as they are.
  const QRgb grey = to_qcolor(GetSysColor(COLOR_BTNSHADOW)).rgb();
  for (int y = 0; y < out.height(); ++y)
    for (int x = 0; x < out.width(); ++x)
      if (qAlpha(out.pixel(x, y)) != 0) out.setPixel(x, y, grey);
  return out;
}

// One look serves a whole menu tree and shares the picture set with its BCMenu. Pictures loaded
// after the look was hung therefore show up without hanging it again, and the set lives as long as
// either of them.
class bcmenu_look final : public menu_look {
public:
  explicit bcmenu_look(std::shared_ptr<BCMenu::picture_set> pictures) : pictures_(std::move(pictures)) {}

  // Leaves 4 pixels on each side of the picture: 16 gives a column of 24.
  int column_width() const { return pictures_->cx + 8; }

  // With 16 pixel pictures, a label 40 wide and 15 high gives 24 + 8 + 40 + 22 = 94 by max(22, 23)
  // = 23. A shortcut 36 wide adds 24 + 36 and makes the width 154.
  SIZE measure(HDC dc, HMENU menu, int index) override {
    item_view it = item_of(menu, index);
    if ((it.flags & MF_SEPARATOR) != 0) return SIZE{column_width(), xp_look ? 5 : 8};
    SIZE label = text_size(dc, it.label);
    int width = column_width() + TEXT_GAP + label.cx + arrow_room;
    if (!it.shortcut.empty()) width += shortcut_gap + text_size(dc, it.shortcut).cx;
    return SIZE{width, std::max<LONG>(pictures_->cy + 6, label.cy + 8)};
  }

  void paint_frame(HDC dc, const RECT& client) override {
    // The switch is read at each painting, so a change of mode needs no new look object.
    if (!xp_look) {
      fill(dc, client, GetSysColor(COLOR_MENU));
      RECT edge = client;
      DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT);
      return;
    }
    fill(dc, client, xp_back());
    // The rows start two pixels in; the band runs the popup's height under their picture column.
    fill(dc, RECT{1, 1, 2 + column_width(), client.bottom - 1}, xp_band());
    frame(dc, client, GetSysColor(COLOR_BTNSHADOW));
  }

  // Paints the selection first, then the picture or check mark, then the text over them. A row
  // that is not selected is not filled here and shows the background that paint_frame laid down.
  void paint_item(HDC dc, HMENU menu, int index, const RECT& row, bool hot) override {
    item_view it = item_of(menu, index);
    RECT column{row.left, row.top, row.left + column_width(), row.bottom};
    if ((it.flags & MF_SEPARATOR) != 0) {
      const int mid = (row.top + row.bottom) / 2;
      if (xp_look) {
        // The line starts to the right of the picture column, so the XP band runs on unbroken.
        fill(dc, RECT{column.right + TEXT_GAP / 2, mid, row.right, mid + 1}, GetSysColor(COLOR_BTNSHADOW));
      } else {
        RECT line{row.left + 1, mid - 1, row.right - 1, mid + 1};
        DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
      }
      return;
    }
    const bool grey = (it.flags & (MF_GRAYED | MF_DISABLED)) != 0;
    const bool checked = (it.flags & MF_CHECKED) != 0;
    const bool popup = (it.flags & MF_POPUP) != 0;
    const bool selected = hot && (!grey || select_disabled);
    const QImage* picture = nullptr;
    // A submenu entry has no command id, so it is never looked up among the pictures.
    if (!popup) {
      auto p = pictures_->pictures.find(it.id);
      if (p != pictures_->pictures.end()) picture = &p->second;
    }
    RECT box{column.left + 1, column.top + 1, column.right - 1, column.bottom - 1};
    // Centres the picture in column and row: a 16 pixel picture in a 24 pixel column starts 4
    // pixels in, and in a row 22 high 3 pixels down.
    const int px = column.left + (column_width() - pictures_->cx) / 2;
    const int py = (row.top + row.bottom - pictures_->cy) / 2;
    COLORREF text_colour;
    if (xp_look) {
      // The selection covers the whole row, picture column included, so the smaller box of a
      // checked item is drawn only while the item is not selected.
      if (selected) {
        fill(dc, row, xp_select_fill());
        frame(dc, row, xp_select_edge());
      } else if (checked) {
        fill(dc, box, xp_select_fill());
        frame(dc, box, xp_select_edge());
      }
      text_colour = GetSysColor(grey ? COLOR_GRAYTEXT : COLOR_MENUTEXT);
    } else {
      // Here the highlight stops short of the picture column, which shows its state by the edge
      // round the picture.
      if (selected) fill(dc, RECT{column.right, row.top, row.right, row.bottom}, GetSysColor(COLOR_HIGHLIGHT));
      // With a picture, the sunken edge takes the place of the check mark; it wins over the raised
      // edge of a selected item.
      if (picture != nullptr && checked) {
        DrawEdge(dc, &box, BDR_SUNKENOUTER, BF_RECT);
      } else if (picture != nullptr && selected && !grey) {
        DrawEdge(dc, &box, BDR_RAISEDINNER, BF_RECT);
      }
      text_colour = GetSysColor(grey ? COLOR_GRAYTEXT : (selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
    }
    if (picture != nullptr) {
      QImage shown = grey ? greyed(*picture) : *picture;
      const bool raised = xp_look && xp_raised_pictures && selected && !grey;
      draw_on(dc, [&](QPainter& p) {
        if (raised) {
          // The grey shadow goes down first, one pixel right and below, and the picture one pixel
          // left and above, so the two lie 2 pixels apart.
          p.drawImage(px + 1, py + 1, greyed(*picture));
          p.drawImage(px - 1, py - 1, shown);
        } else {
          p.drawImage(px, py, shown);
        }
      });
    } else if (checked) {
      // A checked item without a picture gets a 13 pixel mark, centred where its picture would be.
      RECT mark{px + (pictures_->cx - 13) / 2, (row.top + row.bottom) / 2 - 6, 0, 0};
      mark.right = mark.left + 13;
      mark.bottom = mark.top + 13;
      DrawFrameControl(dc, &mark, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED);
    }
    SetBkMode(dc, TRANSPARENT);
    RECT text{column.right + TEXT_GAP, row.top, row.right - arrow_room / 2, row.bottom};
    if (!xp_look && grey && !selected) {
      // The 3-D look engraves disabled text.
      RECT light = text;
      // The light copy lies one pixel right and below and must be drawn before the grey text,
      // which then covers part of it.
      OffsetRect(&light, 1, 1);
      SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
      DrawTextA(dc, it.label.c_str(), -1, &light, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
      if (!it.shortcut.empty()) DrawTextA(dc, it.shortcut.c_str(), -1, &light, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
    }
    SetTextColor(dc, text_colour);
    DrawTextA(dc, it.label.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    // The shortcut is aligned to the right in the label's own rectangle; only the gap added in
    // measure keeps the two apart.
    if (!it.shortcut.empty()) DrawTextA(dc, it.shortcut.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
    if (popup) {
      const int cx = row.right - 8, cy = (row.top + row.bottom) / 2;
      // Four columns, each one pixel wide and 7, 5, 3 and 1 pixels high, form an arrow that points
      // right.
      for (int k = 0; k < 4; ++k) fill(dc, RECT{cx - 3 + k, cy - 3 + k, cx - 2 + k, cy + 4 - k}, text_colour);
    }
  }

  const std::shared_ptr<BCMenu::picture_set>& pictures() const { return pictures_; }

private:
  std::shared_ptr<BCMenu::picture_set> pictures_;
};

// Hangs the same look object on the menu and, by recursion, on its submenus. An invalid menu has a
// negative count, so the loop does not run.
void put_look(HMENU menu, const std::shared_ptr<bcmenu_look>& look) {
  set_menu_look(menu, look);
  const int n = GetMenuItemCount(menu);
  for (int i = 0; i < n; ++i)
    if (HMENU sub = ::GetSubMenu(menu, i)) put_look(sub, look);
}

// Gives null both for a menu without a look and for one that carries another kind of look.
bcmenu_look* look_of(HMENU menu) { return dynamic_cast<bcmenu_look*>(menu_look_of(menu).get()); }

// The menu and position of the item that WM_MEASUREITEM names: a submenu
// by its handle, a command by its id (0: a separator).
bool find_item(HMENU menu, UINT id, HMENU* owner, int* position) {
  const int n = GetMenuItemCount(menu);
  for (int i = 0; i < n; ++i) {
    HMENU sub = ::GetSubMenu(menu, i);
    const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
    // The message has only 32 bits for the id, so the submenu handle is cut to that width before
    // the comparison.
    const bool match = sub != nullptr ? static_cast<UINT>(reinterpret_cast<std::uintptr_t>(sub)) == id
                                      : ((state & MF_SEPARATOR) != 0 ? id == 0 : GetMenuItemID(menu, i) == id);
    if (match) {
      *owner = menu;
      *position = i;
      return true;
    }
    // The submenu entry itself is tested before the search goes into it, and the first match in
    // that order wins. Without a match, owner and position keep their values.
    if (sub != nullptr && find_item(sub, id, owner, position)) return true;
  }
  return false;
}

}  // namespace

// ---- the class ----------------------------------------------------------------------

BCMenu::BCMenu() : pictures_(std::make_shared<picture_set>()) {}

// A view made by GetSubMenu only borrows its handle, so it lets go of it; any other BCMenu
// destroys the menu it holds.
BCMenu::~BCMenu() {
  if (view_) {
    drop_views();
    m_hMenu = nullptr;  // the parent's, destroyed with it
  } else {
    DestroyMenu();
  }
}

// Takes the handles away from the views, deepest first, before deleting them. Pointers that
// GetSubMenu returned are dead from here on.
void BCMenu::drop_views() {
  for (auto& [handle, view] : views_) {
    view->drop_views();
    view->m_hMenu = nullptr;
  }
  views_.clear();
}

BOOL BCMenu::LoadMenu(UINT id) {
  // The former menu goes first, and its pictures with it, even if the new one then fails to load.
  // LoadToolbar must therefore be called after LoadMenu; the key colour and picture size are kept.
  DestroyMenu();
  HMENU menu = ::LoadMenuA(nullptr, MAKEINTRESOURCEA(id));
  if (menu == nullptr) return FALSE;
  m_hMenu = menu;
  put_look(menu, std::make_shared<bcmenu_look>(pictures_));
  return TRUE;
}

BOOL BCMenu::DestroyMenu() {
  drop_views();
  // A view shares the set with its parent and must not empty it under the rest of the tree.
  if (!view_) pictures_->pictures.clear();
  if (m_hMenu == nullptr) return FALSE;
  // The member is cleared before the call, so the handle cannot be destroyed a second time through
  // it.
  return ::DestroyMenu(std::exchange(m_hMenu, nullptr));
}

// Returns the same object for the same submenu handle until the views are dropped. The menu keeps
// ownership, so the caller must not delete it.
BCMenu* BCMenu::GetSubMenu(int position) {
  HMENU sub = ::GetSubMenu(m_hMenu, position);
  if (sub == nullptr || !::IsMenu(sub)) return nullptr;
  auto& view = views_[sub];
  if (view == nullptr) {
    view = std::make_unique<BCMenu>();
    view->view_ = true;
    // Sharing the set means that a toolbar loaded through a submenu gives its pictures to the
    // whole tree.
    view->pictures_ = pictures_;
    view->m_hMenu = sub;
  }
  // A submenu added after loading draws like the rest of the menu.
  if (look_of(sub) == nullptr) put_look(sub, std::make_shared<bcmenu_look>(pictures_));
  return view.get();
}

// Cuts the toolbar's bitmap into one picture for each command and adds them to the shared set, so
// several toolbars can be loaded one after another.
BOOL BCMenu::LoadToolbar(UINT toolbar_id) {
  toolbar_resource toolbar;
  if (!find_toolbar(toolbar_id, &toolbar)) return FALSE;
  HBITMAP bitmap = LoadBitmapA(nullptr, MAKEINTRESOURCEA(toolbar.bitmap));
  if (bitmap == nullptr) return FALSE;
  QImage strip;
  if (auto b = object_as<bitmap_object>(reinterpret_cast<HGDIOBJ>(bitmap))) {
    // The conversion runs under the lock, and the result is used after it. If the object is no
    // bitmap, strip stays null and the size check below returns FALSE.
    std::lock_guard lock(b->mutex);
    if (b->is_dib()) b->load_from_dib();
    strip = b->image.convertToFormat(QImage::Format_ARGB32);
  }
  // The strip holds its own pixels by now, so the bitmap can go before the checks that may return
  // early.
  DeleteObject(reinterpret_cast<HGDIOBJ>(bitmap));
  const int cx = pictures_->cx, cy = pictures_->cy;
  const auto buttons =
      static_cast<int>(std::count_if(toolbar.commands.begin(), toolbar.commands.end(), [](UINT c) { return c != 0; }));
  // Commands 101, 0, 102 with 16 pixel pictures need a strip 32 wide. The check comes before any
  // picture is stored, so a strip that is too small changes nothing.
  if (strip.isNull() || strip.height() < cy || strip.width() < buttons * cx) return FALSE;
  const COLORREF key = pictures_->key & 0xFFFFFF;
  int k = 0;
  for (UINT command : toolbar.commands) {
    // A separator is skipped without advancing k: in 101, 0, 102 the last command takes the cell
    // at x = 16.
    if (command == 0) continue;
    QImage one = strip.copy(k * cx, 0, cx, cy);
    ++k;
    // Pixels of the key colour become fully transparent, which also keeps greyed from colouring
    // them.
    for (int y = 0; y < cy; ++y)
      for (int x = 0; x < cx; ++x)
        if (from_qrgb(one.pixel(x, y)) == key) one.setPixel(x, y, 0);
    // A command that already has a picture gets the new one.
    pictures_->pictures[command] = std::move(one);
  }
  return TRUE;
}

void BCMenu::SetBitmapBackground(COLORREF colour) { pictures_->key = colour; }
COLORREF BCMenu::GetBitmapBackground() const { return pictures_->key; }

void BCMenu::SetIconSize(int cx, int cy) {
  // Pictures of another size no longer fit the column; a toolbar loads them anew.
  if (cx <= 0 || cy <= 0 || cx > 256 || cy > 256) return;
  if (cx != pictures_->cx || cy != pictures_->cy) pictures_->pictures.clear();
  pictures_->cx = cx;
  pictures_->cy = cy;
}

BOOL BCMenu::HasImage(UINT id) const { return pictures_->pictures.count(id) != 0 ? TRUE : FALSE; }

// Answers for the whole tree: the item is looked up in the submenus too and measured by the look
// of the menu that holds it. If nothing is found, the structure is left as it came.
void BCMenu::MeasureItem(LPMEASUREITEMSTRUCT item) {
  if (item == nullptr || item->CtlType != ODT_MENU || m_hMenu == nullptr) return;
  HMENU owner = nullptr;
  int position = -1;
  if (!find_item(m_hMenu, item->itemID, &owner, &position)) return;
  auto look = menu_look_of(owner);
  if (look == nullptr) return;
  // Text can only be measured on a device context, so a memory one is made for the moment. The
  // font is a stock object and must not be deleted.
  HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  const SIZE s = look->measure(dc, owner, position);
  DeleteDC(dc);
  item->itemWidth = static_cast<UINT>(s.cx);
  item->itemHeight = static_cast<UINT>(s.cy);
}

// The result has the form of an answer to WM_MENUCHAR: the position in the low word, the action in
// the high word. 0 means no item matched.
LRESULT BCMenu::FindKeyboardShortcut(UINT chr, UINT, CMenu* menu) {
  if (menu == nullptr || menu->m_hMenu == nullptr) return 0;
  const char32_t want = menu_key_of(chr);
  const int n = menu->GetMenuItemCount();
  for (int i = 0; i < n; ++i) {
    if ((menu->GetMenuState(static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR) != 0) continue;
    char buffer[512] = {};
    GetMenuStringA(menu->m_hMenu, static_cast<UINT>(i), buffer, sizeof buffer, MF_BYPOSITION);
    // The first item with the key is executed at once, even if a later one has the same mnemonic.
    if (menu_mnemonic(buffer) == want) return MAKELRESULT(i, MNC_EXECUTE);
  }
  return 0;
}

// Tells whether the menu carries the look of this class, not merely whether the handle is valid.
BOOL BCMenu::IsMenu(HMENU menu) { return menu != nullptr && look_of(menu) != nullptr ? TRUE : FALSE; }

// The modes are shared by all menus of the class; any nonzero value is stored as TRUE.
void BCMenu::SetMenuDrawMode(BOOL on) { xp_look = on != FALSE ? TRUE : FALSE; }
BOOL BCMenu::GetMenuDrawMode() { return xp_look; }
void BCMenu::SetSelectDisableMode(BOOL on) { select_disabled = on != FALSE ? TRUE : FALSE; }
BOOL BCMenu::GetSelectDisableMode() { return select_disabled; }
void BCMenu::SetXPBitmap3DMode(BOOL on) { xp_raised_pictures = on != FALSE ? TRUE : FALSE; }
BOOL BCMenu::GetXPBitmap3DMode() { return xp_raised_pictures; }
