// The video editing window's display child: one frame of the unit at the
// source picture's size with the working effects up to some row applied,
// in a separate, normally hidden top-most window. The editing window fills
// its picture (Cvideoeditdlg::show_frame) and shows or hides it; its own
// close box only hides it, the editing window destroys it when it ends.
#pragma once

#include "controls/skin_dialog.h"

#include "platform/afxwin.h"

class mypicscrollview;

class Cvideoeditdisplay : public Cskindialog {
public:
  explicit Cvideoeditdisplay(CWnd* parent = nullptr);
  ~Cvideoeditdisplay() override;

  // ---- written by the editing window before the window is created ----
  HWND owner_hwnd = nullptr;
  int picture_width = 0, picture_height = 0;
  int unit_index = -1, slot_index = -1, video_file = -1, sound_file = -1;

  BYTE shown = 0;
  mypicscrollview* picture_view = nullptr;  // child 1177; deletes itself with its window

  // Hides the window (its close box).
  void hide();

protected:
  BOOL OnInitDialog() override;
  skin_button_set* skin_buttons() override { return &caption_buttons_; }
  void OnSize(UINT type, int cx, int cy);
  void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  skin_button_set caption_buttons_;
};
