/*
 * Paints a scrollable panel whose look is chosen by display_mode at each paint. OnDraw records the
 * client size and scroll position in the fields, then draws a bezel with captions, a bevelled box
 * or a fill; the bezel is itself built from fill_gradient calls, and draw_captions relies on the
 * size recorded just before. A picture handle belongs to the view from set_bitmap until
 * free_bitmap, which the destructor also calls.
 */
#include "views/my_scroll_view.h"

#include "controls/raised_panel.h"
#include "controls/skin_colour.h"
#include "controls/skin_gradient.h"

#include "platform/resources.h"

#include <cstring>

void draw_bevel_box(HDC dc, COLORREF colour, int left, int top, int right, int bottom) {
  raised_shades s = raised_shades_of(colour, 0);
  s.light1 = colour_lighten_keep(colour, 27);
  s.light2 = colour_lighten_keep(s.light1, 27);
  s.dark1 = colour_darken_keep(colour, 51);
  s.dark2 = colour_darken_keep(s.dark1, 51);
  skin_draw_raised(dc, RECT{left, top, right, bottom}, s, true);
}

// The view's own WM_EDITCMD does nothing: the owners only send it layout calls.
BEGIN_MESSAGE_MAP(myscrollview, CScrollView)
ON_MESSAGE(WM_USER + 30, on_edit_command)
END_MESSAGE_MAP()

myscrollview::myscrollview() = default;

myscrollview::~myscrollview() { free_bitmap(); }

LRESULT myscrollview::on_edit_command(WPARAM, LPARAM) { return 0; }

BOOL myscrollview::load_bitmap(UINT id) {
  return set_bitmap(
      static_cast<HBITMAP>(LoadImageA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0, 0)));
}

// Frees the old picture before taking the new one, so `bitmap` must not be the handle already
// held. Null keeps the current picture and merely repaints. If the size cannot be read, the new
// handle is deleted too and no picture remains.
BOOL myscrollview::set_bitmap(HBITMAP bitmap) {
  if (bitmap != nullptr) {
    free_bitmap();
    panel_picture = bitmap;
    BITMAP info;
    if (GetObjectA(reinterpret_cast<HGDIOBJ>(bitmap), sizeof info, &info) == 0) {
      free_bitmap();
      return FALSE;
    }
    picture_width = info.bmWidth;
    picture_height = info.bmHeight;
  }
  if (::IsWindow(m_hWnd)) Invalidate(TRUE);
  return TRUE;
}

void myscrollview::free_bitmap() {
  if (panel_picture != nullptr) DeleteObject(reinterpret_cast<HGDIOBJ>(panel_picture));
  panel_picture = nullptr;
  picture_width = picture_height = 0;
}

void myscrollview::OnInitialUpdate() {
  CScrollView::OnInitialUpdate();
  // Goes back to mode 0, so an owner has to choose its mode after the initial update.
  display_mode = 0;
  SetScrollSizes(MM_TEXT, SIZE{100, 100});
}

void myscrollview::fill_gradient(HDC dc, COLORREF colour, int left, int top, int right, int bottom, int style) const {
  const bool banded = style == 7 || style == 8 || (style >= 19 && style <= 22);
  // Of the styles from 10 up only 19 to 22 get past this: 15 draws nothing, 21 goes on.
  if (style >= 10 && !banded) return;
  skin_fill_gradient(dc, colour, RECT{left, top, right, bottom}, style,
                     bezel_flag == PANEL_BEZEL_FLAG ? SKIN_GRADIENT_PANEL_BEZEL : SKIN_GRADIENT_PANEL);
}

// Each fill covers part of the one before, so their order matters: outer gradient, inner panel,
// then strips m high along its top and bottom. For 600 by 300, g = 60, a = 20, b = 110 and m = 8
// put the inner panel 130 in from the sides and 68 from top and bottom.
void myscrollview::draw_bezel(HDC dc, COLORREF colour, int x0, int y0, int x1, int y1) {
  const int W = x1 - x0, H = y1 - y0;
  fill_gradient(dc, colour, x0, y0, x1, y1, 22);
  const bool small = H <= 400;
  const int g = small ? H / 5 : 130, a = small ? 20 : 26, b = small ? W / 5 - 10 : 132, m = small ? 8 : 12;
  const int left = x0 + a + b, right = x1 - a - b, top = y0 + g + m, bottom = y1 - g - m;
  fill_gradient(dc, colour_lighten_keep(colour, 37), left, top, right, bottom, 21);
  fill_gradient(dc, colour_lighten_keep(colour, 57), left, top, right, top + m, 8);
  fill_gradient(dc, colour_lighten_keep(colour, 1), left, bottom - m, right, bottom, 8);
}

void myscrollview::draw_captions(CDC* dc) {
  const int w = client_width, h = client_height;
  CFont* old = dc->SelectObject(&second_font);
  auto text_at = [&](const char* text, RECT r, int dx, int dy, COLORREF colour) {
    OffsetRect(&r, dx, dy);
    dc->SetTextColor(colour);
    dc->DrawText(text, int(std::strlen(text)), &r, 0);
  };
  const RECT first{w / 2 - 200, h / 2 - 30, w / 2 + 220, h};
  // The black copies, shifted by a pixel, must come before the coloured text, which they would
  // otherwise cover.
  text_at(caption_line, first, 1, 1, 0x000000);
  text_at(caption_line, first, 0, 0, caption_colour);
  RECT second = first;
  OffsetRect(&second, 0, 32);
  text_at(second_line, second, -1, -1, 0x000000);
  text_at(second_line, second, 1, 1, 0x000000);
  text_at(second_line, second, 0, 0, caption_colour);
  if (old != nullptr) dc->SelectObject(old);
}

void myscrollview::OnDraw(CDC* dc) {
  dc->SetBkMode(TRANSPARENT);
  RECT client;
  GetClientRect(&client);
  client_width = client.right - client.left;
  client_height = client.bottom - client.top;
  const CPoint scroll = GetScrollPosition();
  scroll_x = scroll.x;
  scroll_y = scroll.y;
  const bool bezel_mode = display_mode == 1 || display_mode == 2;
  if (bezel_mode && panel_picture != nullptr) {
    bezel_flag = PANEL_BEZEL_FLAG;
    // Drawing uses content coordinates: adding scroll_y holds the mode 2 bezel in place in the
    // window during vertical scrolling, while in mode 1 it moves with the content.
    const int dy = display_mode == 2 ? scroll_y : 0;
    draw_bezel(*dc, background_colour, client.left, client.top + dy, client.right, client.bottom + dy);
    draw_captions(dc);
  } else if (bezel_mode) {
    draw_bevel_box(*dc, PANEL_BOX_COLOUR, client.left, client.top, client.right, client.bottom);
  } else {
    fill_gradient(*dc, background_colour, client.left + scroll_x, client.top + scroll_y, client.right + scroll_x,
                  client.bottom + scroll_y, display_mode);
  }
}
