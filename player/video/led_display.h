// The seven-segment time display of the main window (a static control): its
// text of digits, colons, minus signs and points drawn as lit segments over
// dimmed unlit ones.
#pragma once

#include "video/led_segments.h"

#include "platform/afxwin.h"

#include <string>

class Cleddisplay : public CStatic {
public:
  Cleddisplay();
  ~Cleddisplay() override;

  // -1 stands for the system's button face (background) and button text (digits).
  void set_back_colour(COLORREF colour);
  void set_digit_colour(COLORREF colour);
  // The owner's way to show a text: stores it and repaints without erasing.
  void set_text(const std::string& shown);
  void redraw();

  BYTE show_unlit = 1;        // the unlit segments drawn under the lit ones
  BYTE metrics_done = 0;      // the segment sizes were taken from the first paint
  BYTE own_unlit_colour = 0;  // unlit_colour instead of a third of the digit colour
  std::string text = "0";
  RECT client{};
  int pen_width = 1;
  int seg_length = 1;
  int thickness = 1;
  COLORREF back_colour = RGB(0, 0, 0);
  COLORREF digit_colour = RGB(0, 255, 0);
  COLORREF unlit_colour = RGB(0, 85, 0);

protected:
  HBRUSH CtlColor(CDC* dc, UINT kind);
  void OnPaint();
  DECLARE_MESSAGE_MAP()

private:
  COLORREF unlit() const;
  void draw_mask(CDC& dc, unsigned mask, int x, COLORREF colour);

  CBrush back_brush_;
  CBrush digit_brush_;
};
