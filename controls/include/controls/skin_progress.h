// The progress bar of the progress dialog and the analysis window: a
// button-face background and a bevelled bar in shades of one colour.
#pragma once

#include "controls/raised_panel.h"

#include "platform/afxwin.h"

class Cskinprogress : public CProgressCtrl {
public:
  Cskinprogress();
  // Stores the colour, remakes the shades and redraws at once.
  void set_bar_colour(COLORREF colour);
  COLORREF bar_colour() const { return bar_colour_; }
  const raised_shades& shades() const { return shades_; }
  COLORREF top_shade() const { return light3_; }

protected:
  void OnPaint();
  BOOL OnEraseBkgnd(CDC*);
  DECLARE_MESSAGE_MAP()

private:
  void make_shades();
  COLORREF bar_colour_;
  raised_shades shades_{};
  COLORREF light3_ = 0;
};
