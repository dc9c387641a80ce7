// The flat owner-drawn push button of every window: lights up under the
// mouse, paints a plain, gradient or captured-background face, an icon
// beside its centred caption with an optional outline, a check-box mode
// and a balloon tooltip.
#pragma once

#include "controls/balloon_tip.h"
#include "controls/skin_build.h"

#include "platform/afxwin.h"
#include "platform/bcmenu.h"

#include <array>

enum SKINBTN_COLOUR : BYTE {
  SKINBTN_COLOUR_HOT_BACK = 0,
  SKINBTN_COLOUR_HOT_TEXT = 1,
  SKINBTN_COLOUR_NORMAL_BACK = 2,
  SKINBTN_COLOUR_NORMAL_TEXT = 3,
  SKINBTN_COLOUR_FOCUS_BACK = 4,
  SKINBTN_COLOUR_FOCUS_TEXT = 5,
};
enum SKINBTN_TEXT : int { SKINBTN_TEXT_PLAIN = 0, SKINBTN_TEXT_DARK_OUTLINE = 1, SKINBTN_TEXT_LIGHT_OUTLINE = 2 };
inline constexpr UINT SKINBTN_GREY_ICON = 0xFFFFFFFEu;
enum SKINBTN_RESULT : int { SKINBTN_OK = 0, SKINBTN_BAD_RESOURCE = 1, SKINBTN_BAD_INDEX = 3, SKINBTN_BAD_PARAM = 5 };

class Cskinbutton : public CButton {
public:
  Cskinbutton();
  ~Cskinbutton() override;

  // Icon resources: out_id 0 = no out icon, SKINBTN_GREY_ICON = a grey copy of the in icon.
  SKINBTN_RESULT set_icon(UINT in_id, UINT out_id);
  SKINBTN_RESULT set_icon_handles(HICON in, HICON out);
  static HICON make_grey_icon(HICON icon);
  void free_resources(BOOL destroy);
  SKINBTN_RESULT set_default_colours(BOOL repaint);
  SKINBTN_RESULT set_colour(BYTE index, COLORREF colour, BOOL repaint);
  SKINBTN_RESULT offset_colour(BYTE index, short offset, BOOL repaint);
  COLORREF colour(BYTE index) const { return colours_.at(index); }
  // The cursor shown over the button: cursor resource cursor_id, 0 = the class cursor.
  SKINBTN_RESULT set_cursor(UINT cursor_id, BOOL repaint);
  HCURSOR cursor() const { return cursor_; }
  SKINBTN_RESULT set_draw_border(BOOL on, BOOL repaint);
  int set_check(int check, BOOL repaint);
  BOOL get_check() const { return checked_; }
  void create_tooltip();
  void set_tooltip_text(const char* text, BOOL activate);
  void draw_transparent(BOOL repaint);
  int set_url(const char* url);
  // The popup menu shown under the button: the first submenu of menu
  // resource menu_id; its chosen command is posted to notify. Menu id 0
  // removes it. xp_look sets both look switches of BCMenu (XP look, and
  // the selection over disabled items). With a toolbar id, its pictures of
  // icon_cx x icon_cy (toolbar_back see-through) go beside the items of
  // the same commands; a toolbar that cannot be loaded leaves no menu
  // (SKINBTN_BAD_RESOURCE).
  SKINBTN_RESULT set_menu(UINT menu_id, HWND notify, BOOL xp_look, UINT toolbar_id, int icon_cx, int icon_cy,
                          COLORREF toolbar_back, BOOL repaint);
  BOOL menu_showing() const { return menu_showing_; }
  const char* url() const { return url_; }
  BOOL hot() const { return hot_; }
  BOOL check_box_mode() const { return check_box_mode_; }
  Cballoontip& tooltip() { return tooltip_; }

  COLORREF focus_fill_colour = 0xC41010;
  COLORREF hot_fill_colour = 0x20C020;
  COLORREF normal_fill_colour = 0xC48010;
  BYTE focus_fill_style = 0;
  BYTE hot_fill_style = 0;
  BYTE normal_fill_style = 0;
  int text_effect = SKINBTN_TEXT_PLAIN;
#if ZARV_SKIN_BUILD == ZARV_SKIN_CUTTER
  // Gradient faces get a dark copy one pixel down and right (the editor's look only).
  BYTE fill_shadow = 0;
#endif

  void DrawItem(LPDRAWITEMSTRUCT item) override;
  BOOL PreTranslateMessage(MSG* msg) override;

protected:
  virtual int draw_background(CDC* dc, RECT* rect);
  virtual int draw_border(CDC* dc, RECT* rect);
  void PreSubclassWindow() override;
  LRESULT DefWindowProc(UINT msg, WPARAM w, LPARAM l) override;

  BOOL on_clicked();
  void OnMouseMove(UINT flags, CPoint point);
  BOOL OnSetCursor(CWnd* window, UINT hit, UINT message);
  void OnMouseLeave();
  void OnKillFocus(CWnd* next);
  void OnCancelMode();
  void OnActivate(UINT state, CWnd* other, BOOL minimised);
  void OnEnable(BOOL enabled);
  UINT OnGetDlgCode();
  LRESULT on_set_style(WPARAM w, LPARAM l);
  LRESULT on_set_check(WPARAM w, LPARAM l);
  LRESULT on_get_check(WPARAM w, LPARAM l);
  void OnSysColorChange();
  LRESULT OnMenuChar(UINT ch, UINT flags, CMenu* menu);
  void OnMeasureItem(int id, LPMEASUREITEMSTRUCT item);
  HBRUSH CtlColor(CDC* dc, UINT kind);
  DECLARE_MESSAGE_MAP()

private:
  void repaint_if(BOOL repaint);
  void stop_hot();
  void destroy_cursor();
  void drop_background();
  void capture_background(CDC* dc, const RECT& rect);
  void draw_face(CDC* dc, RECT rect, bool pressed);
  void draw_caption(CDC* dc, RECT caption, bool pressed);

  Cballoontip tooltip_;
  BOOL hot_ = FALSE;
  BOOL transparent_ = FALSE;
  BOOL pressed_ = FALSE, focused_ = FALSE, disabled_ = FALSE;
  BOOL default_button_ = FALSE;
  BOOL check_box_mode_ = FALSE;
  BOOL draw_border_ = TRUE;
  std::array<COLORREF, 6> colours_{};
  BOOL checked_ = FALSE;
  HWND menu_notify_ = nullptr;
  BOOL menu_showing_ = FALSE;
  BCMenu menu_;
  HCURSOR cursor_ = nullptr;
  BOOL cursor_shared_ = FALSE;  // a standard cursor: the layer's, not ours to destroy
  char url_[260] = {};
  HICON in_icon_ = nullptr, out_icon_ = nullptr;
  int in_width_ = 0, in_height_ = 0, out_width_ = 0, out_height_ = 0;
  HDC background_dc_ = nullptr;
  HBITMAP background_bitmap_ = nullptr;
  HGDIOBJ replaced_bitmap_ = nullptr;
};
