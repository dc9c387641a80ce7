// A push button whose face is a pre-computed, slightly noisy bevelled
// picture: a normal face, and a lighter one under the mouse (shifted one
// pixel while pressed). The equaliser page's 10- and 15-band buttons.
#pragma once

#include "gradient_face.h"
#include "index_dib.h"

#include "controls/skin_button.h"

class Cgradientbutton : public Cskinbutton {
public:
  // Builds both faces for the button's current size.
  void build_faces(const face_style& style);
  const Cindexdib& normal_face() const { return normal_; }
  const Cindexdib& lighter_face() const { return lighter_; }

  void DrawItem(LPDRAWITEMSTRUCT item) override;

protected:
  int draw_background(CDC* dc, RECT* rect) override;
  int draw_border(CDC* dc, RECT* rect) override;

private:
  Cindexdib normal_, lighter_;
  bool pressed_now_ = false;  // the last drawing was of a pressed button
};
