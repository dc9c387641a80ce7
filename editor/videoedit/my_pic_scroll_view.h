// The placement preview of the effect and overlay dialogs: one frame of the
// unit at source size with the effect's rectangle on it, which the user
// moves and resizes with the mouse or sets from a preset menu; the view
// tells its owner every step with WM_EDITCMD. The same view shows a plain
// picture, or a placeholder text when there is none, in the picture page,
// the text page and the video editing window's display.
//
// The view owns no effect record: its owner writes the rectangle into it
// before showing it and reads it back when the view reports a change. The
// rectangle rules are placement_geometry.h's.
#pragma once

#include "videoedit/placement_geometry.h"

#include "picture/rgbimage.h"

#include "platform/afxwin.h"

#include <array>

class mypicscrollview : public CScrollView {
public:
  static constexpr int ANIM_SLOTS = 255;

  mypicscrollview();
  ~mypicscrollview() override;

  void OnDraw(CDC* dc) override;
  void OnInitialUpdate() override;
  BOOL OnScroll(UINT code, UINT pos, BOOL do_scroll = TRUE) override;

  // Replaces the shown picture (taken over; null for none) and repaints.
  void set_picture(Crgbimage* picture);
  // The rectangle and both hit-test corners at once.
  void set_rect(int x, int y, int w, int h);

  // ---- written by the owner ----
  HWND owner_hwnd = nullptr;  // receives CMD_OVERLAY_DRAG, CMD_EDIT_POSITION, CMD_OVERLAY_PICK_COLOR
  HDC draw_dc = nullptr;      // a DC of the view's window, got and released by the owner (the rubber band)
  CFont title_font, label_font;
  int display_mode = PICVIEW_MODE_PLACE;
  int effect_kind = 0;
  Crgbimage* frame_picture = nullptr;                // owned
  std::array<Crgbimage*, ANIM_SLOTS> anim_frames{};  // an animated GIF's pictures, owned
  int anim_frame_count = 0;
  int frame_width = 0, frame_height = 0;  // W x H: the picture is stretched to it, the rectangle confined to it
  int out_width = 0, out_height = 0;
  int frame_bytes = 0;
  int page_width = 0, page_height = 0;
  int unit_index = -1;    // the unit whose other effects are outlined
  int effect_index = -1;  // the effect being edited (-1 while one is added)

  // ---- the rectangle (owner and view) ----
  int rect_x = 0, rect_y = 0, rect_w = 0, rect_h = 0;
  CPoint corner_tl{0, 0}, corner_br{0, 0};

  // ---- the drag (view) ----
  CPoint band_tl{0, 0}, band_br{0, 0};
  BYTE dragging = 0;
  int drag_handle = DRAG_HANDLE_NONE;
  int grab_dx = 0, grab_dy = 0;
  COLORREF bar_colour = 0x20C0C0;

protected:
  void OnLButtonDown(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  void OnMouseMove(UINT flags, CPoint point);
  BOOL OnSetCursor(CWnd* wnd, UINT hit, UINT message);
  void OnRButtonUp(UINT flags, CPoint point);
  void on_preset(UINT id);
  DECLARE_MESSAGE_MAP()

private:
  placement_rect geometry() const;
  void take(const placement_rect& r);
  CPoint frame_point(CPoint client) const;
  bool mouse_refused() const;
  void report(UINT code, LPARAM argument);
  void draw_band();
  void draw_placeholder(CDC* dc);
  void draw_other_effects(HDC dc);
  void draw_own_rect(HDC dc);
};
