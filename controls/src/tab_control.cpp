/*
 * Paints a tab control in its own style and keeps one child dialog per tab, placed in the area the
 * tabs leave free. add_page fills parallel arrays at the tab's index, and painting reads dialogs
 * and bitmaps back by that index. OnPaint draws each tab as a face, then its text and icon, and
 * also shows the selected tab's dialog and hides the others. set_active_page switches pages from
 * code and moves dialog data on the way. OnEraseBkgnd supplies the ground behind the tabs.
 */
#include "controls/tab_control.h"

#include "controls/picture_bitmap.h"
#include "controls/raised_panel.h"
#include "controls/resources.h"
#include "controls/skin_colour.h"
#include "controls/skin_dialog.h"
#include "controls/skin_gradient.h"

#include <cstring>

BEGIN_MESSAGE_MAP(CBaseTabCtrl, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

namespace {

// Copies a bitmap resource into the target: unscaled from its top-left corner
// when it is larger both ways, otherwise stretched to it.
void draw_bitmap_into(CDC* dc, UINT id, const RECT& target) {
  skin_register_pictures();
  Cpicturebitmap picture;
  if (!picture.load_resource_picture(id, RT_BITMAP, nullptr, PICTURE_NO_FILL)) return;
  const SIZE s = picture.size();
  const int w = target.right - target.left, h = target.bottom - target.top;
  HDC memory = CreateCompatibleDC(*dc);
  HGDIOBJ old = SelectObject(memory, picture.m_hObject);
  // Both sides must be larger for the unscaled copy. A 100x40 picture on an 80x20 tab gives its
  // top-left 80x20 pixels, while a 100x15 one is squeezed in width and stretched in height.
  if (s.cx > w && s.cy > h)
    BitBlt(*dc, target.left, target.top, w, h, memory, 0, 0, SRCCOPY);
  else
    StretchBlt(*dc, target.left, target.top, w, h, memory, 0, 0, s.cx, s.cy, SRCCOPY);
  SelectObject(memory, old);
  DeleteDC(memory);
}

}  // namespace

CBaseTabCtrl::CBaseTabCtrl() {
  font_.CreateFont(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, FF_SWISS, "宋体");
}

CBaseTabCtrl::~CBaseTabCtrl() {
  if (background_ != nullptr) DeleteObject(reinterpret_cast<HGDIOBJ>(background_));
}

void CBaseTabCtrl::PreSubclassWindow() {
  CWnd::PreSubclassWindow();
  ModifyStyle(0, TCS_OWNERDRAWFIXED);
}

BOOL CBaseTabCtrl::set_background_bitmap(UINT bitmap_id) {
  return set_background_handle(skin_load_background(bitmap_id));
}

// Whatever background_ holds is deleted by the destructor, so nobody else may delete that handle.
// The window check lets the background be set before the control exists.
BOOL CBaseTabCtrl::set_background_handle(HBITMAP bitmap) {
  if (!skin_take_background(bitmap, background_, background_width_, background_height_)) return FALSE;
  if (::IsWindow(m_hWnd)) Invalidate(TRUE);
  return TRUE;
}

// Returns FALSE once MAX_PAGES pages are stored. page must not be null: an existing window of it
// is destroyed and a new one is created as a child of this control. The array holds the bare
// pointer, so the caller must keep the object alive.
BOOL CBaseTabCtrl::add_page(const char* title, CDialog* page, UINT template_id, int image, UINT normal_bitmap,
                            UINT selected_bitmap) {
  if (page_count_ >= MAX_PAGES) return FALSE;
  TCITEMA item;
  item.mask = TCIF_TEXT | TCIF_IMAGE;
  std::string text = title == nullptr ? "" : title;
  item.pszText = text.data();
  item.iImage = image;
  const int index = int(SendMessage(TCM_INSERTITEM, WPARAM(page_count_), reinterpret_cast<LPARAM>(&item)));
  const int at = index < 0 ? page_count_ : index;
  pages_[at] = page;
  templates_[at] = template_id;
  bitmaps_[at] = {normal_bitmap, selected_bitmap};
  if (::IsWindow(page->m_hWnd)) page->DestroyWindow();
  page->Create(template_id, this);
  page->ShowWindow(SW_HIDE);
  fit_page(at);
  ++page_count_;
  return TRUE;
}

void CBaseTabCtrl::fit_page(int index) {
  CDialog* page = pages_[std::size_t(index)];
  if (page == nullptr || !::IsWindow(page->m_hWnd)) return;
  RECT c, r{};
  GetClientRect(&c);
  SendMessage(TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
  const DWORD style = GetStyle();
  int x = 0, y = 0, w = 0, h = 0;
  if ((style & TCS_VERTICAL) != 0) {
    // Vertical tabs are not supported: the page gets no room.
  } else if ((style & TCS_BOTTOM) != 0) {
    x = r.left, y = 1, w = c.right - r.left - 2, h = c.bottom - (r.bottom - r.top) - 5;
  } else {
    // The first tab stands for the whole row. With a 300x200 client area and that tab at
    // (2,2)-(62,22), the page gets x 2, y 23, width 296 and height 175, leaving 2 pixels at the
    // right and bottom.
    x = r.left, y = r.bottom + 1, w = c.right - r.left - 2, h = c.bottom - (r.bottom + 1) - 2;
  }
  page->SetWindowPos(&CWnd::wndTop, x, y, w, h, SWP_HIDEWINDOW);
}

BOOL CBaseTabCtrl::set_image_list(HIMAGELIST images) {
  SendMessage(TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images));
  return TRUE;
}

#if ZARV_SKIN_BUILD != ZARV_SKIN_VIEWER
BOOL CBaseTabCtrl::set_active_page(int index) {
  if ((GetStyle() & TCS_VERTICAL) != 0)
    AfxMessageBox("CBaseTabCtrl属性页不支持纵向排列页标，请去掉TCS_VERTICAL属性设置以及相关风格设置代码代码");
  if (index < 0 || index >= page_count_) return FALSE;
  // The old page's controls are read into its members before it is left, and the new page's
  // members are written to its controls before it is shown.
  if (active_page_ != -1 && pages_[active_page_] != nullptr) {
    pages_[active_page_]->ShowWindow(SW_HIDE);
    pages_[active_page_]->UpdateData(TRUE);
  }
  active_page_ = index;
  // Without TCS_BUTTONS, moving the focus also selects the tab. That matters because OnPaint takes
  // the selection from the control, not from active_page_.
  SendMessage(TCM_SETCURFOCUS, WPARAM(index));
  pages_[index]->UpdateData(FALSE);
  pages_[index]->ShowWindow(SW_SHOW);
  return TRUE;
}
#endif

BOOL CBaseTabCtrl::OnEraseBkgnd(CDC* dc) {
  RECT c;
  GetClientRect(&c);
  if (background_ != nullptr) {
    skin_tile_bitmap(*dc, background_, background_width_, background_height_, c);
    return TRUE;
  }
#if ZARV_SKIN_BUILD == ZARV_SKIN_AUDIOFX
  // A pale ground (filled and outlined in the same colour) with a white
  // line from the last tab's bottom-right corner round the right, bottom and
  // left sides.
  dc->FillSolidRect(&c, 0xF7ECE7);
  const int count = int(SendMessage(TCM_GETITEMCOUNT));
  RECT last{};
  if (count > 0 && SendMessage(TCM_GETITEMRECT, WPARAM(count - 1), reinterpret_cast<LPARAM>(&last))) {
    HPEN pen = CreatePen(PS_SOLID, 1, 0xFFFFFF);
    HGDIOBJ old = SelectObject(*dc, reinterpret_cast<HGDIOBJ>(pen));
    MoveToEx(*dc, last.right, last.bottom, nullptr);
    LineTo(*dc, c.right - 1, last.bottom);
    LineTo(*dc, c.right - 1, c.bottom - 1);
    LineTo(*dc, c.left + 1, c.bottom - 1);
    LineTo(*dc, c.left + 1, last.bottom);
    SelectObject(*dc, old);
    DeleteObject(reinterpret_cast<HGDIOBJ>(pen));
  }
#else
  if (back_fill_style > 6)
    skin_fill_gradient(*dc, back_colour, c, back_fill_style, SKIN_GRADIENT_TAB);
  else
    skin_draw_raised(*dc, c, raised_shades_of(back_colour, 51), true);
#endif
  return TRUE;
}

void CBaseTabCtrl::draw_tab_face(CDC* dc, int item, bool selected, RECT t) {
  const UINT bitmap = bitmaps_[std::size_t(item)][selected ? 1 : 0];
  if (bitmap != 0) {
    // OnPaint has extended a selected tab by 2 pixels at both ends. Taking that back gives both
    // bitmaps the same height: a tab from 2 to 22 arrives as 0 to 24 and is drawn at 2 to 22.
    if (selected) {
      t.top += 2;
      t.bottom -= 2;
    }
    draw_bitmap_into(dc, bitmap, t);
    return;
  }
  const COLORREF face = selected ? selected_tab_colour : tab_colour;
#if ZARV_SKIN_BUILD == ZARV_SKIN_AUDIOFX
  // A black shadow one pixel down and right; the selected tab stands one pixel higher.
  if (selected) OffsetRect(&t, 0, -1);
  RECT moved = t;
  OffsetRect(&moved, 1, 1);
  skin_fill_gradient(*dc, 0x000000, moved, tab_fill_style, SKIN_GRADIENT_TAB);
  skin_fill_gradient(*dc, face, t, tab_fill_style, SKIN_GRADIENT_TAB);
#else
  const int shadow = selected || compact_tabs == 0 ? 2 : 1;
  const int shadow_style = selected ? tab_fill_style : tab_fill_style + 1;
  // The face gives up as many rows as the shadow is offset, so the shadow ends at the old bottom.
  // With an offset of 2, a tab from 0 to 24 gets its face at 0 to 22 and its shadow at 2 to 24.
  t.bottom -= shadow;
  RECT moved = t;
  OffsetRect(&moved, shadow, shadow);
  skin_fill_gradient(*dc, colour_darken(face, 51), moved, shadow_style, SKIN_GRADIENT_TAB);
  skin_fill_gradient(*dc, face, t, tab_fill_style, SKIN_GRADIENT_TAB);
#endif
}

void CBaseTabCtrl::draw_tab_text(CDC* dc, bool selected, RECT t, const char* text) {
  t.top += text_top;
  t.left += text_left;
#if ZARV_SKIN_BUILD != ZARV_SKIN_AUDIOFX
  // The block after the #endif is the else branch here, but runs unconditionally in the AUDIOFX
  // build. As the text is centred, adding 32 to the left edge moves it 16 pixels right.
  if (compact_tabs != 0) {
    t.left += 1;
    t.bottom -= 1;
  } else
#endif
  {
    t.left += 32;
    t.top += 8;
  }
  const UINT format = DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_BOTTOM;
  // Works on a copy of t, so offsets do not add up. Later calls cover earlier ones, which is why
  // the shifted copies come first and the one at offset 0 last.
  auto draw = [&](COLORREF c, int dx, int dy) {
    RECT r = t;
    OffsetRect(&r, dx, dy);
    dc->SetTextColor(c);
    dc->DrawText(text, int(std::strlen(text)), &r, format);
  };
  if (text_effect == 1) {
    draw(text_colour, -1, -1);
    if constexpr (SKIN_BUILD_IS_AUDIOFX) {
      draw(0xFFFFFF, 0, 0);
    } else {
      draw(text_colour, 1, 1);
      draw(selected ? 0xFFFFFF : 0x00FFFF, 0, 0);
    }
  } else if (text_effect == 2) {
    draw(0x000000, -1, -1);
    if constexpr (!SKIN_BUILD_IS_AUDIOFX) draw(0x000000, 1, 1);
    draw(text_colour, 0, 0);
  } else {
    draw(text_colour, 0, 0);
  }
}

void CBaseTabCtrl::OnPaint() {
  CPaintDC dc(this);
  const int count = int(SendMessage(TCM_GETITEMCOUNT));
  const int selected = int(SendMessage(TCM_GETCURSEL));
  const HIMAGELIST images = reinterpret_cast<HIMAGELIST>(SendMessage(TCM_GETIMAGELIST));
  // Runs from the last tab to the first, so that a tab's shadow, which falls to the right, is
  // painted over its neighbour and not under it.
  for (int i = count - 1; i >= 0; --i) {
    char text[64] = {};
    TCITEMA item;
    item.mask = TCIF_TEXT | TCIF_IMAGE;
    item.pszText = text;
    item.cchTextMax = 63;
    if (!SendMessage(TCM_GETITEM, WPARAM(i), reinterpret_cast<LPARAM>(&item))) break;
    const int saved = dc.SaveDC();
    RECT t{};
    SendMessage(TCM_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&t));
    const bool is_selected = i == selected;
    if (is_selected) {
      t.top -= 2;
      t.bottom += 2;
    }
#if ZARV_SKIN_BUILD != ZARV_SKIN_AUDIOFX
    if (compact_tabs != 0) OffsetRect(&t, 0, 2);
#endif
    draw_tab_face(&dc, i, is_selected, t);
    HGDIOBJ old_font = SelectObject(dc, font_.m_hObject);
    dc.SetBkMode(TRANSPARENT);
    draw_tab_text(&dc, is_selected, t, text);
    SelectObject(dc, old_font);
    dc.RestoreDC(saved);
    if (i < MAX_PAGES && pages_[i] != nullptr && ::IsWindow(pages_[i]->m_hWnd))
      pages_[i]->ShowWindow(is_selected ? SW_SHOW : SW_HIDE);
    if (images != nullptr && item.iImage >= 0) {
      SIZE blank;
      // font_ is already deselected, so the blank is measured in the DC's own font. Its width is
      // the icon's gap from the tab's left edge.
      GetTextExtentPoint32A(dc, " ", 1, &blank);
      t.left += blank.cx;
      ImageList_Draw(images, item.iImage, dc, t.left, t.top - 1, ILD_TRANSPARENT);
    }
  }
}
