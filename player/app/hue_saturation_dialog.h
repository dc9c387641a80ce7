// "图像色调饱和度调整" (template 161): hue and saturation sliders 0..200
// from 100; a move sends (2, hue, saturation, 0).
#pragma once

#include "app/picture_adjust_dialog.h"

class Chuesaturationdialog : public Cpictureadjustdialog {
public:
  Chuesaturationdialog();

  Cskinslider saturation_slider;
  Cskinslider hue_slider;

protected:
  std::vector<slider_rec> sliders() override;
};
