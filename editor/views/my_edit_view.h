// The clip range editor view: the horizontal strip on which the user picks
// a range of one source clip. It shows the frames of a video index (a row
// of thumbnails over a time ruler) or the chunks of an audio index (one
// level column per chunk), the selection and the previous selection with
// their time labels, and during playback a position cursor or bar. The
// user moves the start and end with the mouse, scrolls by dragging, places
// them by double click, and opens the range menus (to the owner) and the
// unit menu (to the main window).
//
// The view shows a range_view_data that its owner keeps (a source window's
// is the slot's, project/edit_slots.h); the rules without the window are
// range_view_model.h's. Transient marks (markers, cursor, bar) go to a DC
// of the view's own window that the owner obtained once (drawing_dc).
#pragma once

#include "views/range_view_model.h"

#include "platform/afxwin.h"

#include <string>
#include <vector>

// The raised bar of the view (selection progress, the output timeline's
// bars), clipped to [clip_left, clip_right].
void view_draw_bevel_bar(HDC dc, COLORREF colour, int left, int top, int right, int bottom, int clip_left,
                         int clip_right);
// A gradient fill (styles 21, 22) clipped to [clip_left, clip_right].
void view_fill_gradient(HDC dc, COLORREF colour, int left, int top, int right, int bottom, int style, int clip_left,
                        int clip_right);
// The range marker figure between x1 and x2, in R2_NOTXORPEN (drawing it
// twice at one place removes it); the DC is left in that mode.
void view_draw_range_marker(HDC dc, int x1, int top, int x2, int bottom);

// The note the view shows instead of the sound when a unit is silent.
inline constexpr const char* SILENCE_NOTE = "\n\n\n该FLV编辑单元选择静音作为声音模式 无声音";

class myeditview : public CScrollView {
public:
  myeditview();
  ~myeditview() override;

  void OnDraw(CDC* dc) override;
  void OnInitialUpdate() override;
  BOOL OnScroll(UINT code, UINT pos, BOOL do_scroll = TRUE) override;

  // The cursor back to line mode at the start, range edit and drags off.
  void reset_edit_state();
  // The levels of chunks first .. last - 1 (last exclusive) through the
  // effect under edit. The computation reads the chunks only; the new
  // levels are put in afterwards on this (the painting) thread.
  void apply_audio_effect(int first, int last);

  // The strip geometry of the view's current content and scale.
  range_geometry geometry() const { return {data, content_kind, scale_mode}; }
  // Scrolls so that content x lies `margin` pixels from the left edge (0 when nearer).
  void scroll_to_content_x(int x, int margin);

  // ---- set by the owner ----
  range_view_data* data = nullptr;  // not owned
  int content_kind = RANGE_CONTENT_VIDEO;
  int owner_index = -1;  // the owner's slot: argument of CMD_MAIN_SLOT_SELECT, base of CMD_MAIN_SHOW_THUMB
  int scale_mode = RANGE_SCALE_FRAMES;
  BYTE dbl_sets_start = 0, dbl_sets_end = 0;
  BYTE range_edit = 0;  // 1: start and end move with the mouse
  BYTE embedded = 0;    // serves an effect or conversion editor: no menus, no slot selection, no hover
  BYTE hide_previous_audio = 0;
  HDC drawing_dc = nullptr;  // a DC of the view's window, got by the owner
  HWND owner_window = nullptr;
  CFont label_font;
  cursor_state cursor;
  aeffect_rec effect{};  // the audio effect whose levels apply_audio_effect shows
  effect_filter_state filter;

  // ---- the last paint's layout ----
  int half = 0, centre = 0, origin = 0, strip = 0, client_width = 0, content_width = 0;
  struct thumb_spot {
    int frame, x;
    std::string label;  // the time drawn under it (frame scale), or empty
  };
  std::vector<thumb_spot> thumbs;  // the pictures drawn by the last video paint

  // ---- the mouse ----
  BYTE over_marker = 0;
  int drag_edge = 0;  // 0 none, 1 the start, 2 the end
  int drag_x = 0;
  BYTE panning = 0;
  CPoint press_scroll{0, 0}, press{0, 0};

protected:
  void OnLButtonDown(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  void OnMouseMove(UINT flags, CPoint point);
  void OnRButtonUp(UINT flags, CPoint point);
  void OnLButtonDblClk(UINT flags, CPoint point);
  void on_range_add();
  void on_range_cancel_add();
  void on_range_cancel_modify();
  void on_range_delete();
  void on_unit_menu_command(UINT id);
  LRESULT on_edit_command(WPARAM code, LPARAM argument);
  DECLARE_MESSAGE_MAP()

private:
  bool holds_enough() const;  // at least 3 frames or 3 chunks
  int left() const { return GetScrollPosition().x; }
  void draw_marker(int x);
  // Places the start (edge 1) or the end (edge 2) at client x mx; whether it was accepted.
  bool place_edge(int edge, int mx);
  void set_drag_cursor(int my);
  void send_owner(UINT code, LPARAM argument);
  void paint_silence(CDC* dc, const RECT& client);
  void paint_video(CDC* dc, const RECT& client);
  void paint_audio(CDC* dc, const RECT& client);
  void paint_labels(HDC dc, bool audio);
  void shadowed_text(HDC dc, const char* text, RECT r, UINT format);
  void show_position(int position);
};
