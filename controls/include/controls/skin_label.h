// The static text of every skinned dialog: paints its own background
// (solid, bevelled bar, gradient, framed panel or tiled bitmap) and its
// text in a font of its own, optionally blinking, embossed, outlined or
// rotated; a link label tells its parent of a click.
#pragma once

#include "controls/skin_build.h"

#include "platform/afxwin.h"

#include <string>

// WM_NOTIFY code of a click on a link label.
inline constexpr UINT SKINLABEL_CLICKED = 0x8200;

class Cskinlabel : public CStatic {
public:
  Cskinlabel();
  ~Cskinlabel() override;

  Cskinlabel& set_back_colour(COLORREF colour);
  Cskinlabel& set_text_colour(COLORREF colour);
  Cskinlabel& set_text(const std::string& text);
  Cskinlabel& set_font_bold(BOOL bold);
  Cskinlabel& set_font_name(const std::string& face);
  Cskinlabel& set_font_underline(BOOL on);
  Cskinlabel& set_font_italic(BOOL on);
  Cskinlabel& set_font_size(int size);
  Cskinlabel& set_sunken(BOOL on);
  Cskinlabel& set_border(BOOL on);
  Cskinlabel& set_transparent(BOOL on);
  Cskinlabel& flash_text(BOOL on);
  Cskinlabel& flash_background(BOOL on);
#if ZARV_SKIN_BUILD == ZARV_SKIN_AUDIOFX
  // A link label notifies its parent of clicks, or with open_page opens its
  // own text as an address.
  Cskinlabel& set_link(BOOL link, BOOL open_page);
#else
  // A link label notifies its parent of clicks, or with open_page opens product_page.
  Cskinlabel& set_link(BOOL link, BOOL open_page);
  // The maker's product page a link label with open_page opens; set by the program.
  static std::string product_page;
#endif
  Cskinlabel& set_link_cursor(HCURSOR cursor);  // shown over the label; not owned
  HCURSOR link_cursor() const { return link_cursor_; }
  Cskinlabel& set_font_3d(BOOL on, int kind);
  Cskinlabel& set_rotation_angle(int degrees, BOOL rotate);
  BOOL set_background_bitmap(UINT bitmap_id);
  BOOL set_background_handle(HBITMAP bitmap);

  int fill_style = 0;
  COLORREF back_colour;
  BYTE use_format = 0;
  UINT text_format = 0;
  BYTE gradient_shadow = 0;

  COLORREF text_colour() const { return text_colour_; }
  int blink_phase() const { return blink_phase_; }
  int blink_mode() const { return blink_mode_; }
  const LOGFONTA& font_description() const { return font_description_; }
  // The DrawText format the paint uses for the current text and style.
  UINT paint_format() const;

  static constexpr UINT_PTR TIMER_BLINK = 1;

protected:
  void OnPaint();
  void OnTimer(UINT_PTR id);
  void OnLButtonDown(UINT, CPoint);
  BOOL OnSetCursor(CWnd*, UINT, UINT);
  void OnSysColorChange();
  DECLARE_MESSAGE_MAP()

private:
  void rebuild_font();
  void redraw();
  void draw_background(CDC* dc, const RECT& r);
  void draw_parent_background(CDC* dc, const RECT& r);
  void draw_gradient(CDC* dc, RECT r);
  // The framed screen of fill styles 188 and 189 (the editor's labels only;
  // elsewhere those styles are plain gradient styles).
  void draw_panel(CDC* dc, const RECT& r);
  void draw_text(CDC* dc, const RECT& r, const std::string& text);

  COLORREF text_colour_;
  HBRUSH default_brush_ = nullptr;
  HBRUSH back_brush_ = nullptr;
  COLORREF back_brush_colour_ = 0x000000;
  LOGFONTA font_description_{};
  HFONT font_ = nullptr;
  int blink_phase_ = 0;
  int blink_timer_ = 0;
  BOOL transparent_ = FALSE;
  int blink_mode_ = 0;
  int kind_3d_ = 0;
  BOOL on_3d_ = FALSE;
  BOOL link_ = FALSE;
  BOOL open_page_ = FALSE;
  HCURSOR link_cursor_ = nullptr;
  BOOL rotate_ = FALSE;
  HBITMAP background_ = nullptr;
  int background_width_ = 0, background_height_ = 0;
};
