// A modeless skinned dialog holding the controls whose looks differ between
// the library's copies (buttons, labels, combo box, tab control), for the
// tests of the player's and the effects library's copies.
#pragma once

#include "controls/skin_button.h"
#include "controls/skin_combo.h"
#include "controls/skin_dialog.h"
#include "controls/skin_label.h"
#include "controls/tab_control.h"

#include "zarvtest/ui_test.h"

#include <gtest/gtest.h>

#include <functional>

enum : UINT {
  IDD_FACE_TEST = 9701,
  IDD_FACE_PAGE_ONE = 9702,
  IDD_FACE_PAGE_TWO = 9703,
  IDC_FACE_OUTLINE = 1101,  // plain face, no border: its caption effects show alone
  IDC_FACE_GRADIENT,        // gradient face without a caption
  IDC_FACE_PLAY,
  IDC_FACE_STOP,
  IDC_FACE_TITLE,
  IDC_FACE_LABEL_STYLE,  // fill style 188
  IDC_FACE_LABEL_LINK,
  IDC_FACE_COMBO,
  IDC_FACE_TABS,
};

class Cfacetestdialog : public Cskindialog {
public:
  Cfacetestdialog();
  ~Cfacetestdialog() override;
  Cskinbutton outline, gradient, play, stop;
  Cskinlabel title, label_style, label_link;
  Cskincombo combo;
  CBaseTabCtrl tabs;
  CDialog page_one{IDD_FACE_PAGE_ONE, nullptr}, page_two{IDD_FACE_PAGE_TWO, nullptr};
  int closes = 0;
  HIMAGELIST tab_images = nullptr;

protected:
#if ZARV_SKIN_BUILD != ZARV_SKIN_VIEWER
  skin_button_set* skin_buttons() override { return &buttons_; }
  skin_button_set buttons_;
#endif
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
};

void register_face_dialog();
// The dialog, created, placed and shown; torn down with the fixture.
class FaceDialog : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;
  // The composed window's pixels over one control's client area.
  ui_test::picture control_picture(HWND control);
  Cfacetestdialog dlg;
};

// Moves the mouse over a window at its client point: the cursor and a WM_MOUSEMOVE.
void face_move_mouse(HWND window, int x, int y);
