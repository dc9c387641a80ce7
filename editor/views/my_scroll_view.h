// The display panel view: the decorative, scrollable backdrop of the main
// window's output area, of the two source tab pages (on which the source
// clip windows are stacked) and of the video and audio editing windows. It
// draws no project data: a plain or gradient fill, or a bevelled bezel with
// two caption lines, chosen by its owner through its public fields; the
// owner scrolls the child windows placed on it.
#pragma once

#include "platform/afxwin.h"

// The raised, bevelled box of the panel (and of the range views' bars):
// five shades of `colour`, nothing when left equals right.
void draw_bevel_box(HDC dc, COLORREF colour, int left, int top, int right, int bottom);

// The colour of the bevelled box that modes 1 and 2 draw without a picture.
inline constexpr COLORREF PANEL_BOX_COLOUR = 0x808400;
// The bezel flag's value while the bezel is drawn (wider gradient bands).
inline constexpr int PANEL_BEZEL_FLAG = 188;

class myscrollview : public CScrollView {
public:
  myscrollview();
  ~myscrollview() override;

  // Bitmap resource id as the panel picture; FALSE when it cannot be read.
  BOOL load_bitmap(UINT id);
  // A picture (taken over) or none; FALSE when its size cannot be read.
  BOOL set_bitmap(HBITMAP bitmap);
  void free_bitmap();

  void OnDraw(CDC* dc) override;
  void OnInitialUpdate() override;

  // The panel's fills: a style below 10 is a plain fill (7 and 8 then add
  // row bands), 19 to 22 are the column and row gradients, 10 draws nothing.
  void fill_gradient(HDC dc, COLORREF colour, int left, int top, int right, int bottom, int style) const;
  void draw_bezel(HDC dc, COLORREF colour, int x0, int y0, int x1, int y1);

  // ---- written by the owners ----
  CFont first_font;   // a copy of the default GUI font; not used by the drawing
  CFont second_font;  // the caption lines' font
  char caption_line[255] = {};
  char second_line[257] = {};
  // Recorded at every paint.
  int client_width = 0, client_height = 0;
  int scroll_x = 0, scroll_y = 0;
  int display_mode = 0;  // 1 and 2 the bezel (with a picture), any other value a fill of that style
  int bezel_flag = 0;
  COLORREF side_colour = 0x00FFFF;
  COLORREF background_colour = 0xC0A420;
  COLORREF caption_colour = 0x00FFFF;
  HBITMAP panel_picture = nullptr;  // its presence switches modes 1 and 2 to the bezel; not drawn
  int picture_width = 0, picture_height = 0;

protected:
  LRESULT on_edit_command(WPARAM w, LPARAM l);
  DECLARE_MESSAGE_MAP()

private:
  void draw_captions(CDC* dc);
};
