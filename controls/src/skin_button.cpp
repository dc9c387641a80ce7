/*
 * Runs an owner-drawn button that can also act as a check box, open a menu or start a link.
 * Setters and mouse or focus handlers only change state and invalidate; DrawItem then reads that
 * state and paints face, border, icon and caption in that order. Face and caption share the flags
 * hot_, focused_ and disabled_, of which DrawItem refreshes the last two, with pressed_, on each
 * call. A transparent button paints from a snapshot of what lies beneath it, kept until
 * drop_background discards it. The object owns its icons, its snapshot and its unshared cursor.
 */
#include "controls/skin_button.h"

#include "controls/link_static.h"
#include "controls/skin_colour.h"
#include "controls/skin_gradient.h"

#include "platform/resources.h"

#include <algorithm>
#include <cstring>
#include <string>

BEGIN_MESSAGE_MAP(Cskinbutton, CButton)
ON_CONTROL_REFLECT_EX(BN_CLICKED, on_clicked)
ON_WM_MOUSEMOVE()
ON_WM_SETCURSOR()
ON_WM_MOUSELEAVE()
ON_WM_KILLFOCUS()
ON_WM_CANCELMODE()
ON_WM_ACTIVATE()
ON_WM_ENABLE()
ON_WM_GETDLGCODE()
ON_MESSAGE(BM_SETSTYLE, on_set_style)
ON_MESSAGE(BM_SETCHECK, on_set_check)
ON_MESSAGE(BM_GETCHECK, on_get_check)
ON_WM_SYSCOLORCHANGE()
ON_WM_MENUCHAR()
ON_WM_MEASUREITEM()
ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

namespace {

// Black gives (32, 64, 64) and a light grey of 240 gives (15, 15, 15), so the result is dark for
// any input.
COLORREF contrast(COLORREF c) {
  return RGB(BYTE(std::min(255 - GetRValue(c), 32)), BYTE(std::min(255 - GetGValue(c), 64)),
             BYTE(std::min(255 - GetBValue(c), 64)));
}

// Width and height of an icon: twice its hot spot. False when its information cannot be read.
bool icon_size(HICON icon, int& w, int& h) {
  ICONINFO info;
  if (!GetIconInfo(icon, &info)) return false;
  // Windows reports an icon's centre as its hot spot, so a 32 by 32 icon gives 16 and 16 here.
  w = int(info.xHotspot * 2);
  h = int(info.yHotspot * 2);
  // GetIconInfo creates both bitmaps for the caller, who has to delete them or leak two GDI
  // objects per call.
  DeleteObject(reinterpret_cast<HGDIOBJ>(info.hbmMask));
  DeleteObject(reinterpret_cast<HGDIOBJ>(info.hbmColor));
  return true;
}

// A value that only set_icon_handles interprets; it must be replaced before the handle reaches any
// icon function.
const HICON GREY_COPY_MARKER = reinterpret_cast<HICON>(std::intptr_t(-2));

}  // namespace

Cskinbutton::Cskinbutton() { set_default_colours(FALSE); }

Cskinbutton::~Cskinbutton() {
  // Each step tolerates a button that never had the thing it frees.
  drop_background();
  free_resources(TRUE);
  destroy_cursor();
  menu_.DestroyMenu();
  if (::IsWindow(tooltip_.m_hWnd)) tooltip_.DestroyWindow();
}

void Cskinbutton::repaint_if(BOOL repaint) {
  // Setters may run before the window exists; then only the stored state changes and the first
  // paint picks it up.
  if (repaint && ::IsWindow(m_hWnd)) Invalidate(TRUE);
}

void Cskinbutton::PreSubclassWindow() {
  // The original type has to be read here, because ModifyStyle below overwrites these bits with
  // BS_OWNERDRAW. From then on default_button_ and check_box_mode_ are the only record of it.
  const UINT type = GetStyle() & BS_TYPEMASK;
  if (type == BS_DEFPUSHBUTTON) default_button_ = TRUE;
  if ((type & BS_CHECKBOX) != 0 && (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX)) check_box_mode_ = TRUE;
  ModifyStyle(0x1F, BS_OWNERDRAW, SWP_FRAMECHANGED);
  CButton::PreSubclassWindow();
}

SKINBTN_RESULT Cskinbutton::set_icon(UINT in_id, UINT out_id) {
  auto load = [](UINT id) {
    return reinterpret_cast<HICON>(LoadImageA(nullptr, MAKEINTRESOURCEA(id), IMAGE_ICON, 0, 0, LR_DEFAULTCOLOR));
  };
  HICON in = load(in_id);
  // A missing in icon leaves the button without icons; that is not an error.
  if (in == nullptr) return set_icon_handles(nullptr, nullptr);
  // Three cases: the grey marker asks set_icon_handles for a derived copy, 0 means no second icon,
  // and any other id is loaded. A failed load also gives null, which counts as no second icon.
  HICON out = out_id == SKINBTN_GREY_ICON ? GREY_COPY_MARKER : out_id == 0 ? nullptr : load(out_id);
  return set_icon_handles(in, out);
}

SKINBTN_RESULT Cskinbutton::set_cursor(UINT cursor_id, BOOL repaint) {
  destroy_cursor();
  SKINBTN_RESULT result = SKINBTN_OK;
  if (cursor_id != 0) {
    cursor_ = reinterpret_cast<HCURSOR>(
        LoadImageA(nullptr, MAKEINTRESOURCEA(cursor_id), IMAGE_CURSOR, 0, 0, LR_DEFAULTCOLOR));
    // Ids from 32512 (IDC_ARROW) upwards are treated as the system's own cursors, which
    // destroy_cursor only forgets and does not destroy.
    cursor_shared_ = cursor_id >= 32512;
    if (cursor_ == nullptr) result = SKINBTN_BAD_RESOURCE;
  }
  repaint_if(repaint);
  return result;
}

void Cskinbutton::destroy_cursor() {
  if (cursor_ != nullptr && !cursor_shared_) DestroyIcon(cursor_);
  cursor_ = nullptr;
  cursor_shared_ = FALSE;
}

BOOL Cskinbutton::OnSetCursor(CWnd*, UINT, UINT) {
  // Without a cursor of its own the button leaves the choice to the default handling.
  if (cursor_ == nullptr) return BOOL(Default());
  ::SetCursor(cursor_);
  return TRUE;
}

SKINBTN_RESULT Cskinbutton::set_icon_handles(HICON in, HICON out) {
  // The button takes ownership of both handles and destroys the previous pair first, so a caller
  // must not pass in an icon the button already holds.
  free_resources(TRUE);
  if (in != nullptr) {
    if (!icon_size(in, in_width_, in_height_)) {
      free_resources(TRUE);
      return SKINBTN_BAD_RESOURCE;
    }
    in_icon_ = in;
    // The marker is resolved before any size is read. If no copy can be made the result is null
    // and the button carries on with the in icon alone.
    if (out == GREY_COPY_MARKER) out = make_grey_icon(in);
    if (out != nullptr) {
      if (!icon_size(out, out_width_, out_height_)) {
        // Storing the unreadable icon first lets free_resources destroy it together with the in
        // icon, so neither leaks on this path.
        out_icon_ = out;
        free_resources(TRUE);
        return SKINBTN_BAD_RESOURCE;
      }
      out_icon_ = out;
    }
  }
  repaint_if(TRUE);
  return SKINBTN_OK;
}

HICON Cskinbutton::make_grey_icon(HICON icon) {
  ICONINFO info;
  if (icon == nullptr || !GetIconInfo(icon, &info)) return nullptr;
  const int w = int(info.xHotspot * 2), h = int(info.yHotspot * 2);
  HICON grey = nullptr;
  if (w > 0 && h > 0 && info.hbmColor != nullptr) {
    BITMAPINFO bi{};
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biBitCount = 32;
    std::vector<DWORD> px(std::size_t(w) * h);
    if (GetDIBits(nullptr, info.hbmColor, 0, UINT(h), px.data(), &bi, DIB_RGB_COLORS) == h) {
      for (DWORD& p : px) {
        const int b = int(p & 0xFF), g = int((p >> 8) & 0xFF), r = int((p >> 16) & 0xFF);
        const DWORD v = DWORD(0.299 * r + 0.587 * g + 0.114 * b);
        p = (p & 0xFF000000u) | (v << 16) | (v << 8) | v;  // black stays black
      }
      SetDIBits(nullptr, info.hbmColor, 0, UINT(h), px.data(), &bi, DIB_RGB_COLORS);
      grey = CreateIconIndirect(&info);
    }
  }
  // Both bitmaps belong to this function whether or not an icon was made, since CreateIconIndirect
  // copies them.
  DeleteObject(reinterpret_cast<HGDIOBJ>(info.hbmMask));
  DeleteObject(reinterpret_cast<HGDIOBJ>(info.hbmColor));
  return grey;
}

void Cskinbutton::free_resources(BOOL destroy) {
  // With destroy false the handles are only forgotten, which leaves their destruction to someone
  // else.
  if (destroy) {
    if (in_icon_ != nullptr) DestroyIcon(in_icon_);
    if (out_icon_ != nullptr) DestroyIcon(out_icon_);
  }
  in_icon_ = out_icon_ = nullptr;
  in_width_ = in_height_ = out_width_ = out_height_ = 0;
}

SKINBTN_RESULT Cskinbutton::set_default_colours(BOOL repaint) {
  // The entries are positional and must match the SKINBTN_COLOUR_ indexes used when painting.
  // COLORREF keeps red in the low byte, so 0x969600 is red 0, green 150, blue 150.
  colours_ = {GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNTEXT), 0x969600,
              GetSysColor(COLOR_BTNTEXT), GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNTEXT)};
  repaint_if(repaint);
  return SKINBTN_OK;
}

SKINBTN_RESULT Cskinbutton::set_colour(BYTE index, COLORREF colour, BOOL repaint) {
  // There are six slots, 0 to 5; an index beyond them is refused and changes nothing.
  if (index > 5) return SKINBTN_BAD_INDEX;
  colours_[index] = colour;
  repaint_if(repaint);
  return SKINBTN_OK;
}

SKINBTN_RESULT Cskinbutton::offset_colour(BYTE index, short offset, BOOL repaint) {
  if (index > 5) return SKINBTN_BAD_INDEX;
  if (offset < -255 || offset > 255) return SKINBTN_BAD_PARAM;
  const COLORREF c = colours_[index];
  const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
  // The same shift for the three channels, as far as all of them can go.
  const int shift =
      offset > 0 ? std::min({int(offset), 255 - r, 255 - g, 255 - b}) : std::max({int(offset), -r, -g, -b});
  // From (200, 100, 50) an offset of 100 is cut to 55, as red can rise no further, and gives (255,
  // 155, 105). An offset of -80 is cut to -50 and gives (150, 50, 0). The differences between the
  // channels survive.
  colours_[index] = RGB(BYTE(r + shift), BYTE(g + shift), BYTE(b + shift));
  repaint_if(repaint);
  return SKINBTN_OK;
}

SKINBTN_RESULT Cskinbutton::set_draw_border(BOOL on, BOOL repaint) {
  draw_border_ = on;
  repaint_if(repaint);
  return SKINBTN_OK;
}

int Cskinbutton::set_check(int check, BOOL repaint) {
  // Outside check box mode the request is ignored, and the return value is 0 either way.
  if (check_box_mode_) {
    checked_ = check != 0;
    repaint_if(repaint);
  }
  return 0;
}

void Cskinbutton::create_tooltip() {
  if (!::IsWindow(tooltip_.m_hWnd)) tooltip_.create(this);
}

void Cskinbutton::set_tooltip_text(const char* text, BOOL) {
  if (text == nullptr) return;
  create_tooltip();
  // The old tool is removed first so that a second call replaces the text instead of adding
  // another tool for the same button.
  tooltip_.remove_tool(this);
  tooltip_.add_tool(this, text, in_icon_);
}

void Cskinbutton::drop_background() {
  if (background_dc_ != nullptr) {
    // The order matters: a bitmap cannot be deleted while selected, so the original one goes back
    // before the context and then the snapshot are deleted.
    SelectObject(background_dc_, replaced_bitmap_);
    DeleteDC(background_dc_);
  }
  if (background_bitmap_ != nullptr) DeleteObject(reinterpret_cast<HGDIOBJ>(background_bitmap_));
  background_dc_ = nullptr;
  background_bitmap_ = nullptr;
  replaced_bitmap_ = nullptr;
}

void Cskinbutton::draw_transparent(BOOL repaint) {
  transparent_ = TRUE;
  // Dropping the snapshot makes the next paint take a new one, so calling this again refreshes a
  // stale background.
  drop_background();
  repaint_if(repaint);
}

int Cskinbutton::set_url(const char* url) {
  // Clearing the whole buffer and copying at most its size less one keeps the text terminated; a
  // longer address is cut. Null leaves it empty, which on_clicked reads as no link.
  std::memset(url_, 0, sizeof url_);
  if (url != nullptr) std::strncpy(url_, url, sizeof url_ - 1);
  return 0;
}

BOOL Cskinbutton::PreTranslateMessage(MSG* msg) {
  // The tooltip sees each message before it is dispatched, because it tracks the mouse through
  // these relayed messages.
  tooltip_.relay_event(msg);
  return CButton::PreTranslateMessage(msg);
}

LRESULT Cskinbutton::DefWindowProc(UINT msg, WPARAM w, LPARAM l) {
  // Fast clicks all count: a double click is one more press.
  if (msg == WM_LBUTTONDBLCLK) msg = WM_LBUTTONDOWN;
  return CButton::DefWindowProc(msg, w, l);
}

int Cskinbutton::draw_background(CDC* dc, RECT* rect) {
  // Hover wins over focus, and focus over the normal colour.
  const COLORREF face = hot_       ? colours_[SKINBTN_COLOUR_HOT_BACK]
                        : focused_ ? colours_[SKINBTN_COLOUR_FOCUS_BACK]
                                   : colours_[SKINBTN_COLOUR_NORMAL_BACK];
  dc->FillSolidRect(rect, face);
  return 0;
}

int Cskinbutton::draw_border(CDC* dc, RECT* rect) {
  const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), shadow = GetSysColor(COLOR_BTNSHADOW);
  if (pressed_)
    dc->Draw3dRect(rect, shadow, light);
  else
    dc->Draw3dRect(rect, light, shadow);
  return 0;
}

void Cskinbutton::capture_background(CDC* dc, const RECT& rect) {
  // With no parent the snapshot stays null, and draw_face then paints no background at all.
  if (::GetParent(m_hWnd) == nullptr) return;
  // What the screen shows under the button: the parent's background and
  // the controls beneath it (a transparent check box over a coloured
  // label shows the label).
  background_dc_ = CreateCompatibleDC(*dc);
  // The bitmap is made from the target context, not the memory one, because a new memory context
  // holds a monochrome bitmap and would yield another.
  background_bitmap_ = CreateCompatibleBitmap(*dc, rect.right - rect.left, rect.bottom - rect.top);
  replaced_bitmap_ = SelectObject(background_dc_, reinterpret_cast<HGDIOBJ>(background_bitmap_));
  platform_paint_under(m_hWnd, background_dc_);
}

void Cskinbutton::draw_face(CDC* dc, RECT rect, bool pressed) {
  if (transparent_) {
    // The snapshot is taken at the first transparent paint and reused, so later paints only copy
    // it. This branch returns before any fill style is considered.
    if (background_dc_ == nullptr) capture_background(dc, rect);
    if (background_dc_ != nullptr)
      BitBlt(*dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, background_dc_, 0, 0, SRCCOPY);
    return;
  }
  BYTE style = normal_fill_style;
  COLORREF colour = normal_fill_colour;
  // A pressed button uses the hot look even without hover, as when the keyboard presses it.
  if (hot_ || pressed) {
    style = hot_fill_style;
    colour = hot_fill_colour;
  } else if (focused_) {
    style = focus_fill_style;
    colour = focus_fill_colour;
  }
  if (style == 0) {
    draw_background(dc, &rect);
  } else if (style >= 7) {
#if ZARV_SKIN_BUILD == ZARV_SKIN_CUTTER
    // The face gives up one pixel at the right and bottom, and the shadow copies that smaller
    // rectangle before moving by (1, 1). Both therefore stay inside the original rectangle.
    if (fill_shadow) {
      rect.right -= 1;
      rect.bottom -= 1;
      RECT shadow = rect;
      OffsetRect(&shadow, 1, 1);
      skin_fill_gradient(*dc, colour_darken(colour_darken(colour, 51), 51), shadow, style, SKIN_GRADIENT_BUTTON);
    }
#endif
    skin_fill_gradient(*dc, colour_lighten(colour_lighten(colour, 51), 51), rect, style, SKIN_GRADIENT_BUTTON);
  }
}

void Cskinbutton::draw_caption(CDC* dc, RECT caption, bool pressed) {
  const std::string text = platform_window_text(m_hWnd);
  if (text.empty()) return;
  // The caption moves by one pixel with the press; a check box stays still, since its pressed look
  // can last.
  if (pressed && !check_box_mode_) OffsetRect(&caption, 1, 1);
  const UINT format = DT_WORDBREAK | DT_CENTER;
  // DrawText centres vertically only for single lines, so wrapped text is measured first and its
  // rectangle moved. Text 60 wide in a caption 100 wide moves 20 to the right.
  RECT measured = caption;
  dc->DrawText(text.c_str(), int(text.size()), &measured, format | DT_CALCRECT);
  OffsetRect(&measured, ((caption.right - caption.left) - (measured.right - measured.left)) / 2,
             ((caption.bottom - caption.top) - (measured.bottom - measured.top)) / 2);
  auto pass = [&](COLORREF c, int dx, int dy) {
    RECT r = measured;
    OffsetRect(&r, dx, dy);
    dc->SetTextColor(c);
    dc->DrawText(text.c_str(), int(text.size()), &r, format);
  };
  if (disabled_) {
    // The light copy goes down first, one pixel lower and to the right, and the dark one over it
    // gives the engraved look of disabled text.
    pass(GetSysColor(COLOR_BTNHIGHLIGHT), 1, 1);
    pass(GetSysColor(COLOR_BTNSHADOW), 0, 0);
  } else if (hot_) {
    if constexpr (SKIN_BUILD_IS_CUTTER) {
      if (text_effect == SKINBTN_TEXT_DARK_OUTLINE || text_effect == SKINBTN_TEXT_LIGHT_OUTLINE) {
        const COLORREF outline = text_effect == SKINBTN_TEXT_DARK_OUTLINE ? 0x000000 : 0xFFFFFF;
        // The outline copies come before the final pass, which has to end up on top.
        pass(outline, -1, -1);
        pass(outline, 1, 1);
      }
    } else {
      // One offset copy: a dark one up and left, or a light one down and right.
      if (text_effect == SKINBTN_TEXT_DARK_OUTLINE)
        pass(0x000000, -1, -1);
      else if (text_effect == SKINBTN_TEXT_LIGHT_OUTLINE)
        pass(0xFFFFFF, 1, 1);
    }
    dc->SetBkColor(colours_[SKINBTN_COLOUR_HOT_BACK]);
    pass(colours_[SKINBTN_COLOUR_HOT_TEXT], 0, 0);
  } else {
    const COLORREF slot3 = colours_[SKINBTN_COLOUR_NORMAL_TEXT];
    dc->SetBkColor(colours_[SKINBTN_COLOUR_NORMAL_BACK]);
    if (text_effect == SKINBTN_TEXT_DARK_OUTLINE) {
      pass(contrast(slot3), -1, -1);
      if constexpr (SKIN_BUILD_IS_CUTTER) pass(contrast(slot3), 1, 1);
      pass(slot3, 0, 0);
    } else if (text_effect == SKINBTN_TEXT_LIGHT_OUTLINE) {
      // Here the roles swap: the offset copies take the slot colour and the text on top is white.
      pass(slot3, -1, -1);
      if constexpr (SKIN_BUILD_IS_CUTTER) pass(slot3, 1, 1);
      pass(0xFFFFFF, 0, 0);
    } else {
      pass(slot3, 0, 0);
    }
  }
}

void Cskinbutton::DrawItem(LPDRAWITEMSTRUCT item) {
  CDC* dc = CDC::FromHandle(item->hDC);
  const bool selected = (item->itemState & ODS_SELECTED) != 0;
  // A checked box stays pressed after the mouse is released, and a menu button stays pressed while
  // its menu is open. Both flags are set outside DrawItem, so they need an Invalidate to show.
  pressed_ = check_box_mode_ ? (selected || checked_) : (selected || menu_showing_);
  focused_ = (item->itemState & ODS_FOCUS) != 0;
  disabled_ = (item->itemState & ODS_DISABLED) != 0;
  dc->SetBkMode(TRANSPARENT);
  RECT rect = item->rcItem;
  draw_face(dc, rect, pressed_);
  if ((pressed_ || hot_) && draw_border_) draw_border(dc, &rect);

  RECT caption = rect;
  const bool has_text = GetWindowTextLength() > 0;
  if (in_icon_ != nullptr) {
    // The out icon is for the resting look. A check box goes by its pressed state alone, while a
    // plain button also switches to the in icon on hover.
    const bool use_out = out_icon_ != nullptr && (check_box_mode_ ? !pressed_ : !(pressed_ || hot_));
    HICON icon = use_out ? out_icon_ : in_icon_;
    int w = use_out ? out_width_ : in_width_, h = use_out ? out_height_ : in_height_;
    // An icon taller than the button is drawn to fit inside it (a 32-pixel
    // tab icon on a one-line button), leaving its caption the room beside it.
    const int room = std::max(int(rect.bottom - rect.top) - 4, 1);
    if (h > room) {
      // The width is scaled before h is overwritten, as it needs the old height. On a button 20
      // high room is 16, so a 32 by 32 icon becomes 16 by 16.
      w = std::max(w * room / h, 1);
      h = room;
    }
    int x, y = rect.top + ((rect.bottom - rect.top) - h) / 2;
    if (has_text) {
      x = rect.left + (normal_fill_style > 90 ? 12 : normal_fill_style > 30 ? 8 : 3);
      // The caption starts after the icon: with fill style 0 and an icon 16 wide, the icon covers
      // left + 3 to left + 18 and the caption begins at left + 19.
      caption.left += w + 3 + (normal_fill_style > 90 ? 1 : 0);
    } else {
      x = rect.left + ((rect.right - rect.left) - w) / 2;
    }
    if (pressed_ && !check_box_mode_) {
      ++x;
      ++y;
    }
    DrawIconEx(*dc, x, y, icon, w, h, 0, nullptr, DI_NORMAL);
  }
  draw_caption(dc, caption, pressed_);
}

SKINBTN_RESULT Cskinbutton::set_menu(UINT menu_id, HWND notify, BOOL xp_look, UINT toolbar_id, int icon_cx, int icon_cy,
                                     COLORREF toolbar_back, BOOL repaint) {
  // The old menu goes first, so a failed load does not bring it back. Id 0 just removes the menu.
  menu_.DestroyMenu();
  menu_notify_ = nullptr;
  menu_showing_ = FALSE;
  if (menu_id == 0) {
    repaint_if(repaint);
    return SKINBTN_OK;
  }
  // Both modes are set through the class, not through menu_, and before the menu is loaded.
  BCMenu::SetMenuDrawMode(xp_look);
  BCMenu::SetSelectDisableMode(xp_look);
  if (!menu_.LoadMenu(menu_id)) return SKINBTN_BAD_RESOURCE;
  if (toolbar_id != 0) {
    menu_.SetBitmapBackground(toolbar_back);
    menu_.SetIconSize(icon_cx, icon_cy);
    if (!menu_.LoadToolbar(toolbar_id)) {
      // A menu without its toolbar pictures is not kept: the button ends up with no menu and
      // reports the failure.
      menu_.DestroyMenu();
      return SKINBTN_BAD_RESOURCE;
    }
  }
  menu_notify_ = notify;
  repaint_if(repaint);
  return SKINBTN_OK;
}

BOOL Cskinbutton::on_clicked() {
  SetFocus();
  // Check box mode takes precedence over a menu, and a menu over a link, so only one of the three
  // acts on a click.
  if (check_box_mode_) {
    checked_ = !checked_;
    Invalidate(TRUE);
  } else if (menu_.m_hMenu != nullptr) {
    menu_showing_ = TRUE;
    Invalidate(TRUE);
    // The pressed look has to be painted now, because TrackPopupMenu does not return until the
    // menu closes.
    UpdateWindow();
    RECT r;
    GetWindowRect(&r);
    // TPM_RETURNCMD hands back the chosen id instead of sending it, so the button can choose the
    // receiver. The result is 0 when the user cancels.
    const UINT command = UINT(::TrackPopupMenu(::GetSubMenu(menu_, 0), TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON,
                                               r.left, r.bottom, 0, m_hWnd, nullptr));
    menu_showing_ = FALSE;
    Invalidate(TRUE);
    // Posting rather than sending lets this click handler finish before the command runs.
    if (command != 0) ::PostMessageA(menu_notify_, WM_COMMAND, MAKEWPARAM(int(command), 0), 0);
  } else if (url_[0] != 0) {
    Clinkstatic::shell_execute(url_, SW_SHOWMAXIMIZED);
  }
  return FALSE;  // the dialog handles the click too
}

void Cskinbutton::stop_hot() {
  // Returning early when the hover look is already off avoids a needless repaint, as several
  // handlers may call this in a row.
  if (!hot_) return;
  hot_ = FALSE;
  Invalidate(TRUE);
}

// The menu class answers for its own menus: their mnemonics and row sizes.
LRESULT Cskinbutton::OnMenuChar(UINT ch, UINT flags, CMenu* menu) {
  if (menu != nullptr && BCMenu::IsMenu(menu->m_hMenu)) return BCMenu::FindKeyboardShortcut(ch, flags, menu);
  return Default();
}

void Cskinbutton::OnMeasureItem(int, LPMEASUREITEMSTRUCT item) {
  // Only menu rows are measured here, and only while a menu is loaded; other requests fall through
  // to the default handling.
  if (item != nullptr && item->CtlType == ODT_MENU && menu_.m_hMenu != nullptr) {
    const auto as_menu = reinterpret_cast<HMENU>(static_cast<UINT_PTR>(item->itemID));
    // A submenu by its handle, a command of the menu, or a separator (id 0).
    if (BCMenu::IsMenu(as_menu) || item->itemID == 0 ||
        ::GetMenuState(menu_, item->itemID, MF_BYCOMMAND) != 0xFFFFFFFFu) {
      menu_.MeasureItem(item);
      return;
    }
  }
  Default();
}

void Cskinbutton::OnMouseMove(UINT flags, CPoint point) {
  Default();
  POINT p = point;
  // WindowFromPoint needs screen coordinates. The test matters during a press, when the button
  // holds the mouse capture and receives moves from outside its own area.
  ClientToScreen(&p);
  const HWND under = WindowFromPoint(p);
  // A drag that arrives with the left button already down does not light the button up. One that
  // loses the hover look stays unlit until the button is released.
  if ((flags & MK_LBUTTON) != 0 && !hot_) return;
  if (under == m_hWnd) {
    if (!hot_) {
      hot_ = TRUE;
      Invalidate(TRUE);
      TRACKMOUSEEVENT track;
      track.dwFlags = TME_LEAVE;
      track.hwndTrack = m_hWnd;
      TrackMouseEvent(&track);
    }
  } else {
    stop_hot();
  }
}

// Leaving, losing the focus and a cancelled mode end the hover look.
void Cskinbutton::OnMouseLeave() {
  Default();
  stop_hot();
}

void Cskinbutton::OnKillFocus(CWnd*) {
  Default();
  stop_hot();
}

void Cskinbutton::OnCancelMode() {
  Default();
  stop_hot();
}

void Cskinbutton::OnActivate(UINT state, CWnd*, BOOL) {
  Default();
  if (state == WA_INACTIVE) stop_hot();
}

void Cskinbutton::OnEnable(BOOL enabled) {
  Default();
  if (enabled) return;
  stop_hot();
  // A disabled button cannot keep the focus: the next tab stop after it takes it.
  if (::GetFocus() == m_hWnd) {
    // The search runs forward through the siblings without wrapping round, and ends at null after
    // the last one; the parent then takes the focus.
    HWND next = ::GetWindow(m_hWnd, GW_HWNDNEXT);
    while (next != nullptr &&
           !((GetWindowLongA(next, GWL_STYLE) & WS_TABSTOP) != 0 && ::IsWindowVisible(next) && ::IsWindowEnabled(next)))
      next = ::GetWindow(next, GW_HWNDNEXT);
    ::SetFocus(next != nullptr ? next : ::GetParent(m_hWnd));
  }
}

UINT Cskinbutton::OnGetDlgCode() {
  // The owner-draw style no longer tells the dialog manager whether this is the default button, so
  // the answer comes from default_button_.
  return UINT(Default()) | (default_button_ ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
}

LRESULT Cskinbutton::on_set_style(WPARAM w, LPARAM l) {
  // The request is only remembered for OnGetDlgCode; other types leave the flag as it was.
  if ((w & 0x0F) == BS_DEFPUSHBUTTON)
    default_button_ = TRUE;
  else if ((w & 0x0F) == BS_PUSHBUTTON)
    default_button_ = FALSE;
  // The button stays owner-drawn whatever the dialog manager asks for.
  return CButton::DefWindowProc(BM_SETSTYLE, (w & ~WPARAM(0x14)) | BS_OWNERDRAW, l);
}

LRESULT Cskinbutton::on_set_check(WPARAM w, LPARAM) {
  // The indeterminate state counts as checked, since checked_ holds just two states.
  set_check(w == BST_CHECKED || w == BST_INDETERMINATE ? 1 : 0, TRUE);
  return 0;
}

LRESULT Cskinbutton::on_get_check(WPARAM, LPARAM) { return get_check(); }

void Cskinbutton::OnSysColorChange() {
  Default();
  // The snapshot shows the old system colours, so the next transparent paint has to take a new
  // one.
  drop_background();
}

// The empty brush keeps the control's background unpainted. It is a stock object and needs no
// deletion.
HBRUSH Cskinbutton::CtlColor(CDC*, UINT) { return reinterpret_cast<HBRUSH>(GetStockObject(NULL_BRUSH)); }
