// "图像对比度亮度调整" (template 162): contrast and brightness sliders
// 0..200 from 100; a move sends (3, contrast, brightness, 0).
#pragma once

#include "app/picture_adjust_dialog.h"

class Ccontrastbrightnessdialog : public Cpictureadjustdialog {
public:
  Ccontrastbrightnessdialog();

  Cskinslider brightness_slider;
  Cskinslider contrast_slider;

protected:
  std::vector<slider_rec> sliders() override;
};
