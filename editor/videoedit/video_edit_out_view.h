// The video editing window's timeline: the unit along a time axis, with a
// ruler, the frames' thumbnails, the sound's level bars and one row per
// working video effect (its range as a coloured bar, the frames after that
// effect as thumbnails). The window owns the data (video_edit_data); its
// worker replaces result strips while this view paints them, which the
// strips' own lock keeps apart. Everything the user does here goes to the
// window as WM_EDITCMD: hovering over a row's thumbnail, scrolling, the
// range edges dragged or picked while one effect's range is edited.
#pragma once

#include <atomic>
#include <vector>

#include "platform/afxwin.h"
#include "videoedit/timeline_axis.h"
#include "videoedit/video_edit_data.h"

class videoeditoutview : public CScrollView {
public:
  videoeditoutview() = default;
  ~videoeditoutview() override;

  void OnDraw(CDC* dc) override;
  void OnInitialUpdate() override;
  BOOL OnScroll(UINT code, UINT pos, BOOL do_scroll = TRUE) override;

  // Shows the window's data (not owned; null shows nothing) at the current zoom.
  void set_data(const video_edit_data* data);
  // After the zoom or the sound columns changed: the axis and the scroll sizes.
  void relayout();
  int frame_to_x(int frame) const { return timeline_frame_to_x(axis_, frame); }
  int x_to_frame(int x) const { return timeline_x_to_frame(axis_, x); }
  int effect_count() const { return data_ != nullptr ? data_->working.size() : 0; }

  HWND owner_hwnd = nullptr;
  HDC draw_dc = nullptr;  // the view's own DC, for the range markers
  // The result strips' pictures are compressed: the window binds the library.
  zirezo_uncompress_fn uncompress = nullptr;
  CFont label_font;
  int zoom = 1;
  bool range_edit = false;
  int edit_row = -1;
  int sel_start = 0, sel_end = 0;  // absolute frame numbers of the edited range
  bool start_pick = false, end_pick = false;
  int menu_row = -1, menu_frame = -1;
  int hover_thumb = -1, hover_row = -1;
  // Set by the painter: the frame at the right edge of the last paint, and
  // a request to repaint once the background pass has gone past it.
  std::atomic<int> last_visible_frame{0};
  std::atomic<bool> visible_repaint{false};
  std::vector<timeline_thumb> thumb_hits;  // the thumbnails of the last paint

protected:
  void OnLButtonDown(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  void OnLButtonDblClk(UINT flags, CPoint point);
  void OnMouseMove(UINT flags, CPoint point);
  void OnRButtonUp(UINT flags, CPoint point);
  void on_menu_command(UINT id);
  DECLARE_MESSAGE_MAP()

private:
  void paint_rows(HDC dc, const RECT& v);
  void paint_levels(HDC dc, const RECT& v, int sy);
  void paint_grid(HDC dc, const RECT& v, int sy);
  void paint_thumbnails(HDC dc, const RECT& v, int sy);
  void paint_ruler_and_labels(HDC dc, const RECT& v, int sy);
  void report(LPARAM code, LPARAM value) const;
  void note_scroll(bool report_vertical);
  // Range editing: the edited row's band in content y, the edges' x.
  bool in_edit_band(int content_y, bool inclusive) const;
  int edge_x(int frame) const { return frame_to_x(frame - (data_ != nullptr ? data_->first_frame : 0)); }
  void draw_marker(int client_x) const;
  void finish_edge(int edge, int content_x);

  const video_edit_data* data_ = nullptr;
  timeline_axis axis_;
  int edge_drag = 0;  // 1 start edge, 2 end edge
  int marker_x = 0;
  int last_scroll_x = 0, last_scroll_y = 0;
};
