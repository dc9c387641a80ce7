// What the three picture adjustment windows share: two or three sliders
// whose every move sends a picture request (type and the slider positions)
// to the MPEG library, "确认" that ends the window and "放弃" that first
// sends the request that undoes the adjustment. Each starts from its
// neutral positions, whatever was sent before. rgb_adjust_dialog,
// hue_saturation_dialog and contrast_brightness_dialog are the three.
#pragma once

#include "skin/player_skin_frame.h"

#include "controls/skin_button.h"
#include "controls/skin_dialog.h"
#include "controls/skin_slider.h"

#include <vector>

// Hands the request to the MPEG library while its engine has it bound;
// false (nothing sent) otherwise.
bool send_picture_request(int type, int a, int b, int c);

class Cpictureadjustdialog : public Cskindialog {
public:
  Cpictureadjustdialog(UINT template_id, int type, int range_max, int neutral);
  ~Cpictureadjustdialog() override;

  Cskinbutton confirm_button;
  Cskinbutton give_up_button;

protected:
  struct slider_rec {
    Cskinslider* slider;
    UINT id;
    COLORREF selection, channel;
  };
  // The sliders in the order of the request's a, b, c.
  virtual std::vector<slider_rec> sliders() = 0;
  // After a request: what the window shows of the positions.
  virtual void shown_positions(const int*) {}

  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
  void on_give_up();
  // Skinned caption and frame; no caption buttons of the skin.
  skin_button_set* skin_buttons() override { return skin_frame_.buttons(m_hWnd); }
  DECLARE_MESSAGE_MAP()

private:
  player_skin_frame skin_frame_{player_skin_window::adjustment};
  int type_, range_max_, neutral_;
};
