// The output timeline: the strip at the bottom of the main window that
// shows the whole project as it will be written, the units one after the
// other as coloured bars over a time ruler, with small pictures of the
// output frames (video display) or the sound levels with a level meter
// (audio display). The output bar creates it and sets its display and
// scale; the main window fills its data (timeline_build); the project
// preview moves a red play-position bar over it with WM_EDITCMD.
//
// Clicks pick a unit, a right click opens the unit menu, hovering over a
// picture asks the main window to show that frame large: all as CMD_MAIN
// commands to g_main_hwnd.
#pragma once

#include "views/timeline_model.h"

#include "platform/afxwin.h"

class myeditoutview : public CScrollView {
public:
  myeditoutview();
  ~myeditoutview() override;

  void OnDraw(CDC* dc) override;
  void OnInitialUpdate() override;
  BOOL OnScroll(UINT code, UINT pos, BOOL do_scroll = TRUE) override;

  // Installs new data (the old records go) and repaints.
  void set_data(timeline_data data);
  const timeline_data& data() const { return data_; }

  int display = TIMELINE_VIDEO;
  int scale = TIMELINE_KEYFRAMES;
  int content_width = 0;  // written by each paint
  int half_height = 0, row_height = 0;
  int picked_unit = -1;
  std::vector<timeline_hit_rec> hits;  // the pictures of the last video paint
  HDC drawing_dc = nullptr;            // the view's own DC, kept for the play-position bar
  CFont small_font, large_font;

protected:
  void OnLButtonUp(UINT flags, CPoint point);
  void OnMouseMove(UINT flags, CPoint point);
  void OnRButtonUp(UINT flags, CPoint point);
  void on_unit_menu_command(UINT id);
  LRESULT on_editcmd(WPARAM code, LPARAM argument);
  DECLARE_MESSAGE_MAP()

private:
  void paint_video(HDC dc, int sx, int cw, int ch, int sy);
  void paint_audio(HDC dc, int sx, int cw, int ch, int sy);
  void label(HDC dc, const char* text, RECT r);
  void play_position(int u, int p);
  // Picks the unit under client x; true (and CMD_MAIN_UNIT_PICK sent) on a hit.
  bool pick(int client_x);

  timeline_data data_;
};

// The view's own gradient fill, clamped to the visible columns: styles 7,
// 9, 21 and 22 of the skin's fills.
void timeline_fill_band(HDC dc, COLORREF colour, int left, int top, int right, int bottom, int style, int visible_left,
                        int visible_right);
