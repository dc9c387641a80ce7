// "图像RGB调整" (template 160): red, green and blue sliders 0..255 from
// 128, their positions in the edit boxes beside them; a move sends (1, red,
// green, blue).
#pragma once

#include "app/picture_adjust_dialog.h"

class Crgbadjustdialog : public Cpictureadjustdialog {
public:
  Crgbadjustdialog();

  Cskinslider blue_slider;
  Cskinslider green_slider;
  Cskinslider red_slider;
  CString red_text, green_text, blue_text;

protected:
  std::vector<slider_rec> sliders() override;
  void shown_positions(const int* at) override;
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
};
