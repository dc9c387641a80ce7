/*
 * Paints a static text control with its own font, colours, background and text effects, and turns
 * clicks on it into an opened page or a notice to the parent. The setters store state in the label
 * and return it, so calls can be chained; some repaint at once, others leave the change for the
 * next paint. OnPaint reads that state and works in a fixed order: background first, through
 * draw_background or draw_parent_background, then the text through draw_text. The blink timer just
 * flips a phase that OnPaint looks at. GDI objects kept in members belong to the label and are
 * replaced by deleting the old one first.
 */
#include "controls/skin_label.h"

#include "controls/link_static.h"
#include "controls/picture_bitmap.h"
#include "controls/raised_panel.h"
#include "controls/resources.h"
#include "controls/skin_colour.h"
#include "controls/skin_dialog.h"
#include "controls/skin_gradient.h"

#include <cstdio>

BEGIN_MESSAGE_MAP(Cskinlabel, CStatic)
ON_WM_PAINT()
ON_WM_TIMER()
ON_WM_LBUTTONDOWN()
ON_WM_SETCURSOR()
ON_WM_SYSCOLORCHANGE()
END_MESSAGE_MAP()

namespace {

constexpr int PANEL_STYLE_A = 188, panel_style_b = 189;
// Only the editor's labels have the panel; the other copies draw those
// numbers as gradient styles.
bool panel_style(int style) { return SKIN_BUILD_IS_CUTTER && (style == PANEL_STYLE_A || style == panel_style_b); }

}  // namespace

#if ZARV_SKIN_BUILD != ZARV_SKIN_AUDIOFX
// One address shared by the labels of the program; while it is empty, a click on a page-opening
// label does nothing.
std::string Cskinlabel::product_page;
#endif

Cskinlabel::Cskinlabel()
    : back_colour(GetSysColor(COLOR_BTNFACE)),
      text_colour_(GetSysColor(COLOR_WINDOWTEXT)),
      default_brush_(CreateSolidBrush(GetSysColor(COLOR_BTNFACE))) {
  // The stock font is read just for its description. The label then makes a font of its own from
  // it, which it may delete, and the font setters later change single fields of the same
  // description.
  GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof font_description_, &font_description_);
  font_ = CreateFontIndirectA(&font_description_);
}

// back_brush_ stays null until a back colour is set, and there may be no bitmap, hence the null
// test.
Cskinlabel::~Cskinlabel() {
  for (HGDIOBJ o : {reinterpret_cast<HGDIOBJ>(background_), reinterpret_cast<HGDIOBJ>(font_),
                    reinterpret_cast<HGDIOBJ>(default_brush_), reinterpret_cast<HGDIOBJ>(back_brush_)})
    if (o != nullptr) DeleteObject(o);
}

// Does nothing before the window exists, so setters that end here can be called before creation.
// RDW_UPDATENOW paints before the call returns.
void Cskinlabel::redraw() {
  if (::IsWindow(m_hWnd)) RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

// A GDI font can't be altered once made, so a changed description means a new font. Deleting the
// old one here relies on OnPaint having put the previous font back into its device context.
void Cskinlabel::rebuild_font() {
  if (font_ != nullptr) DeleteObject(reinterpret_cast<HGDIOBJ>(font_));
  font_ = CreateFontIndirectA(&font_description_);
  redraw();
}

// Keeps the colour in three forms: the brush for a flat fill, back_brush_colour_ for hiding
// blinking text, and back_colour for gradients and panels. It doesn't repaint, unlike
// set_text_colour.
Cskinlabel& Cskinlabel::set_back_colour(COLORREF colour) {
  if (back_brush_ != nullptr) DeleteObject(reinterpret_cast<HGDIOBJ>(back_brush_));
  back_brush_ = CreateSolidBrush(colour);
  back_brush_colour_ = colour;
  back_colour = colour;
  return *this;
}

Cskinlabel& Cskinlabel::set_text_colour(COLORREF colour) {
  text_colour_ = colour;
  redraw();
  return *this;
}

Cskinlabel& Cskinlabel::set_text(const std::string& text) {
  SetWindowText(text.c_str());
  return *this;
}

Cskinlabel& Cskinlabel::set_font_bold(BOOL bold) {
  font_description_.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  rebuild_font();
  return *this;
}

Cskinlabel& Cskinlabel::set_font_name(const std::string& face) {
  // The face field holds 31 bytes; a longer name is cut there.
  std::snprintf(font_description_.lfFaceName, sizeof font_description_.lfFaceName, "%s", face.c_str());
  rebuild_font();
  return *this;
}

Cskinlabel& Cskinlabel::set_font_underline(BOOL on) {
  font_description_.lfUnderline = on ? 1 : 0;
  rebuild_font();
  return *this;
}

Cskinlabel& Cskinlabel::set_font_italic(BOOL on) {
  font_description_.lfItalic = on ? 1 : 0;
  rebuild_font();
  return *this;
}

// A negative lfHeight asks for the height of the characters without the internal leading. A size
// of 12 becomes -12, in logical units and not in points.
Cskinlabel& Cskinlabel::set_font_size(int size) {
  font_description_.lfHeight = -size;
  rebuild_font();
  return *this;
}

Cskinlabel& Cskinlabel::set_sunken(BOOL on) {
  // The edge lies outside the client area, and Windows recalculates that frame when
  // SWP_FRAMECHANGED is given.
  ModifyStyleEx(on ? 0 : WS_EX_STATICEDGE, on ? WS_EX_STATICEDGE : 0, SWP_FRAMECHANGED);
  return *this;
}

Cskinlabel& Cskinlabel::set_border(BOOL on) {
  ModifyStyle(on ? 0 : WS_BORDER, on ? WS_BORDER : 0, SWP_FRAMECHANGED);
  return *this;
}

Cskinlabel& Cskinlabel::set_transparent(BOOL on) {
  transparent_ = on;
  if (::IsWindow(m_hWnd)) {
    Invalidate(TRUE);
    UpdateWindow();
  }
  return *this;
}

Cskinlabel& Cskinlabel::flash_text(BOOL on) {
  // The text and background flashes share one timer id, so a running timer is stopped first, and
  // starting one kind replaces the other.
  if (blink_timer_ != 0) KillTimer(TIMER_BLINK);
  blink_timer_ = 0;
  if (on) {
    blink_phase_ = 0;
    // Every 500 ms OnTimer flips the phase, so hidden and shown together last one second.
    blink_timer_ = int(SetTimer(TIMER_BLINK, 500));
    blink_mode_ = 1;
  } else {
    blink_mode_ = 0;
  }
  return *this;
}

Cskinlabel& Cskinlabel::flash_background(BOOL on) {
  if (blink_timer_ != 0) KillTimer(TIMER_BLINK);
  blink_timer_ = 0;
  if (on) {
    blink_phase_ = 0;
    blink_timer_ = int(SetTimer(TIMER_BLINK, 500));
    blink_mode_ = 2;
  }
  return *this;
}

Cskinlabel& Cskinlabel::set_link(BOOL link, BOOL open_page) {
  link_ = link;
  open_page_ = open_page;
  // Without SS_NOTIFY a static control lets the mouse through to its parent, and OnLButtonDown
  // would not be reached.
  ModifyStyle(link ? 0 : SS_NOTIFY, link ? SS_NOTIFY : 0);
  return *this;
}

// With the effect on, kind 0 adds a white copy one pixel up and left, and kind 1 one pixel down
// and right. Kind 2 sets black copies on both of those sides.
Cskinlabel& Cskinlabel::set_font_3d(BOOL on, int kind) {
  on_3d_ = on;
  kind_3d_ = kind;
  redraw();
  return *this;
}

Cskinlabel& Cskinlabel::set_rotation_angle(int degrees, BOOL rotate) {
  // Both fields count tenths of a degree, so 90 is stored as 900. They are kept equal because the
  // default graphics mode expects the line and its characters to turn together.
  font_description_.lfEscapement = font_description_.lfOrientation = degrees * 10;
  rotate_ = rotate;
  rebuild_font();
  return *this;
}

BOOL Cskinlabel::set_background_bitmap(UINT bitmap_id) {
  return set_background_handle(skin_load_background(bitmap_id));
}

BOOL Cskinlabel::set_background_handle(HBITMAP bitmap) {
  if (!skin_take_background(bitmap, background_, background_width_, background_height_)) return FALSE;
  if (::IsWindow(m_hWnd)) Invalidate(TRUE);
  return TRUE;
}

UINT Cskinlabel::paint_format() const {
  // A format set from outside wins over the window style.
  if (use_format) return text_format;
  const DWORD style = GetStyle();
  if ((style & SS_CENTERIMAGE) != 0) {
    // DT_VCENTER works just with DT_SINGLELINE, which would run the lines together. Text holding a
    // line break is therefore centred across and starts at the top.
    return platform_window_text(m_hWnd).find("\r\n") == std::string::npos ? DT_CENTER | DT_VCENTER | DT_SINGLELINE
                                                                          : DT_CENTER;
  }
  if ((style & SS_RIGHT) != 0) return DT_RIGHT;
  return 0;
}

void Cskinlabel::draw_gradient(CDC* dc, RECT r) {
  const SKIN_GRADIENT_BUILD build = panel_style(fill_style) ? SKIN_GRADIENT_LABEL_PANEL : SKIN_GRADIENT_REFERENCE;
  if (gradient_shadow == 1) {
    // The shadow is made a pixel smaller before it moves, so it still ends at the label's edge: 0
    // to 100 becomes 0 to 99, then 1 to 100.
    RECT shadow = r;
    shadow.right -= 1;
    shadow.bottom -= 1;
    OffsetRect(&shadow, 1, 1);
    skin_fill_gradient(*dc, fill_style == 57 ? back_colour : 0x000000, shadow, fill_style, build);
  }
  skin_fill_gradient(*dc, colour_lighten(colour_lighten(back_colour, 51), 51), r, fill_style, build);
}

// Works out two upright bars with a bevelled field between them. For PANEL_STYLE_A at 300 x 100, r
// is 25, m is 20, o is 50 and h and l are 8. The left bar spans x 50 to 70, the right one 230 to
// 250, both y 25 to 75, and the field covers x 70 to 230, y 33 to 67.
void Cskinlabel::draw_panel(CDC* dc, const RECT& rc) {
  const COLORREF c = back_colour;
  const int W = rc.right - rc.left, H = rc.bottom - rc.top;
  const int h = H <= 400 ? 8 : 12;
  int r, m, o, l;
  if (fill_style == PANEL_STYLE_A) {
    r = H / 4, m = 20, o = W / 5 - 10, l = h;
    if (H > 400) r = 130, m = 26, o = 182;
  } else {
    r = H / 6, m = 8, o = W / 10, l = 4;
  }
  const int L = rc.left, T = rc.top, R = rc.right, B = rc.bottom;
  struct part {
    RECT rect;
    COLORREF colour;
    int style;
  };
  // Painted in this order, later parts over earlier ones: the ground, the bars, the field, the
  // field's four edges, then the bar ends. Moving the ground or the field down the list would
  // cover what belongs on top of it.
  const part parts[] = {
      {{L, T, R, B}, c, 22},
      {{L + o, T + r, L + m + o, B - r}, 0x37D7D7, 19},
      {{R - m - o, T + r, R - o, B - r}, 0x37D7D7, 20},
      {{L + m + o, T + h + r, R - m - o, B - h - r}, colour_lighten(c, 37), 21},
      {{L + m + o, T + h + r, L + m + o + l, B - h - r}, colour_darken(c, 47), 10},
      {{R - m - o - l, T + h + r, R - m - o, B - h - r}, colour_darken(c, 47), 10},
      {{L + m + o, T + h + r, R - m - o, T + h + r + l}, colour_lighten(c, 57), 8},
      {{L + m + o, B - l - h - r, R - m - o, B - h - r}, colour_lighten(c, 1), 8},
      {{L + o, T + r, L + m + o, T + r + l / 2}, 0x2020FF, 19},
      {{L + o, B - r - l / 2, L + m + o, B - r}, 0x2020FF, 19},
      {{R - m - o, T + r, R - o, T + r + l / 2}, 0x2020FF, 20},
      {{R - m - o, B - r - l / 2, R - o, B - r}, 0x2020FF, 20},
  };
  for (const part& p : parts) skin_fill_gradient(*dc, p.colour, p.rect, p.style, SKIN_GRADIENT_LABEL_PANEL);
}

void Cskinlabel::draw_background(CDC* dc, const RECT& r) {
  HBRUSH brush = back_brush_ != nullptr ? back_brush_ : default_brush_;
  if (background_ != nullptr) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    // Both sides must be larger for the single copy. A 200 x 50 bitmap on a 100 x 60 label is
    // tiled, since its height falls short.
    if (background_width_ > w && background_height_ > h) {
      // One copy from the bitmap's top-left corner: the tiling of a 0 x 0 area.
      skin_tile_bitmap(*dc, background_, background_width_, background_height_, RECT{0, 0, 0, 0});
    } else {
      skin_tile_bitmap(*dc, background_, background_width_, background_height_, r);
    }
  }
  if (panel_style(fill_style)) {
    draw_panel(dc, r);
    return;
  }
  if (background_ != nullptr) {
    // Over a bitmap, styles up to 16 add nothing, so the picture stays visible. Without one, 0 is
    // a flat fill, 1 to 6 a raised edge and higher styles a gradient.
    if (fill_style > 16) draw_gradient(dc, r);
    return;
  }
  if (fill_style == 0)
    FillRect(*dc, &r, brush);
  else if (fill_style < 7)
    skin_draw_raised(*dc, r, raised_shades_of(back_colour, 27), true);
  else
    draw_gradient(dc, r);
}

void Cskinlabel::draw_text(CDC* dc, const RECT& r, const std::string& text) {
  const UINT format = paint_format();
  auto text_at = [&](COLORREF colour, int dx, int dy) {
    RECT t = r;
    OffsetRect(&t, dx, dy);
    dc->SetTextColor(colour);
    dc->DrawText(text.c_str(), int(text.size()), &t, format);
  };
  // The angle is already in the font. The origin moves to the middle of the label so the text can
  // be centred on it, and goes back to 0, 0 because the same device context is used afterwards.
  // The DrawText format plays no part here.
  if (rotate_) {
    const UINT old_align = dc->SetTextAlign(TA_CENTER | TA_BASELINE);
    dc->SetViewportOrg((r.right - r.left) / 2, (r.bottom - r.top) / 2);
    dc->TextOut(0, 0, text.c_str(), int(text.size()));
    dc->SetViewportOrg(0, 0);
    dc->SetTextAlign(old_align);
  } else if (kind_3d_ == 2) {
    // Read before the black copies, since text_at changes the device context's text colour. The
    // coloured text comes last so that it lies on top.
    const COLORREF colour = dc->GetTextColor();
    text_at(0x000000, -1, -1);
    text_at(0x000000, 1, 1);
    text_at(colour, 0, 0);
  } else {
    text_at(dc->GetTextColor(), 0, 0);
    if (on_3d_) text_at(0xFFFFFF, kind_3d_ == 0 ? -1 : 1, kind_3d_ == 0 ? -1 : 1);
  }
}

// A transparent label lets its parent show through: what the parent drew
// under it is copied in first, so the text lies on the parent's background
// and a new text never lands on the old one.
void Cskinlabel::draw_parent_background(CDC* dc, const RECT& r) {
  HWND parent = ::GetParent(m_hWnd);
  if (parent == nullptr) return;
  // The label's corner goes through screen coordinates to the parent's: a label at 30, 40 in its
  // parent copies from 30, 40 there.
  POINT at{0, 0};
  ::ClientToScreen(m_hWnd, &at);
  ::ScreenToClient(parent, &at);
  HDC parent_dc = ::GetDC(parent);
  BitBlt(*dc, r.left, r.top, r.right - r.left, r.bottom - r.top, parent_dc, at.x + r.left, at.y + r.top, SRCCOPY);
  ::ReleaseDC(parent, parent_dc);
}

void Cskinlabel::OnPaint() {
  CPaintDC paint(this);
  RECT r;
  GetClientRect(&r);
  const std::string text = platform_window_text(m_hWnd);
  CDC memory;
  CBitmap bitmap;
  HGDIOBJ old_bitmap = nullptr;
  CDC* dc = &paint;
  // An opaque label is composed in memory and copied to the screen in one step, which avoids
  // flicker. A transparent one draws straight to the window.
  if (!transparent_) {
    memory.CreateCompatibleDC(&paint);
    bitmap.CreateCompatibleBitmap(&paint, r.right - r.left, r.bottom - r.top);
    old_bitmap = SelectObject(memory, bitmap.m_hObject);
    dc = &memory;
  }
  const COLORREF old_colour = dc->SetTextColor(text_colour_);
  HGDIOBJ old_font = SelectObject(*dc, reinterpret_cast<HGDIOBJ>(font_));
  if (transparent_)
    draw_parent_background(dc, r);
  else
    draw_background(dc, r);
  // Keeps the text from painting boxes behind its characters over the background just drawn.
  const int old_mode = dc->SetBkMode(TRANSPARENT);
  // The dark phase of a text blink hides the text in the back colour.
  if (blink_mode_ == 1 && blink_phase_ == 0) dc->SetTextColor(back_brush_ != nullptr ? back_brush_colour_ : 0x000000);
  draw_text(dc, r, text);
  dc->SetBkMode(old_mode);
  SelectObject(*dc, old_font);
  dc->SetTextColor(old_colour);
  if (!transparent_) {
    paint.BitBlt(0, 0, r.right - r.left, r.bottom - r.top, &memory, 0, 0, SRCCOPY);
    // The bitmap is destroyed before the memory context, being declared after it, and GDI won't
    // delete a bitmap that is still selected.
    SelectObject(memory, old_bitmap);
  }
}

void Cskinlabel::OnTimer(UINT_PTR id) {
  if (id == TIMER_BLINK) {
    blink_phase_ = blink_phase_ == 0 ? 1 : 0;
    Invalidate(TRUE);
    UpdateWindow();
  }
  Default();
}

Cskinlabel& Cskinlabel::set_link_cursor(HCURSOR cursor) {
  // The cursor is just remembered; the destructor doesn't destroy it, so it must stay valid while
  // the label uses it.
  link_cursor_ = cursor;
  return *this;
}

BOOL Cskinlabel::OnSetCursor(CWnd*, UINT, UINT) {
  if (link_cursor_ == nullptr) return Default();
  ::SetCursor(link_cursor_);
  return TRUE;
}

void Cskinlabel::OnLButtonDown(UINT, CPoint) {
  if (open_page_) {
#if ZARV_SKIN_BUILD == ZARV_SKIN_AUDIOFX
    // In this build the label's own text is the address to open.
    const std::string address = platform_window_text(m_hWnd);
#else
    const std::string& address = product_page;
#endif
    if (!address.empty()) Clinkstatic::shell_execute(address.c_str(), SW_SHOWNORMAL);
  } else {
    NMHDR n;
    // The notice lives on the stack. That works because SendMessage returns after the parent has
    // handled it; a posted message would find it gone.
    n.hwndFrom = m_hWnd;
    n.idFrom = UINT_PTR(GetDlgCtrlID());
    n.code = SKINLABEL_CLICKED;
    ::SendMessageA(::GetParent(m_hWnd), WM_NOTIFY, WPARAM(n.idFrom), reinterpret_cast<LPARAM>(&n));
  }
  Default();
}

void Cskinlabel::OnSysColorChange() {
  if (default_brush_ != nullptr) DeleteObject(reinterpret_cast<HGDIOBJ>(default_brush_));
  // A brush keeps the colour it was made with, so a new system colour needs a new brush.
  default_brush_ = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
  redraw();
}
