// The video source page of the main dialog's source tabs: a scroll view
// backdrop on which the slots' video source windows are stacked.
#pragma once

#include "views/my_scroll_view.h"

#include "controls/skin_dialog.h"

class Cvideotabpage : public Cskindialog {
public:
  explicit Cvideotabpage(CWnd* parent = nullptr);
  ~Cvideotabpage() override;

  // Moves the page to (0, 36) with width - 2 by height - 38, the backdrop
  // to (0, 0) with width - 8 by height - 40, and scrolls it home.
  void layout(int width, int height);
  // The backdrop's scroll sizes back to 20 x 20.
  void reset_scroll();
  // The backdrop takes the UI colour.
  void apply_ui_color();

  myscrollview* view = nullptr;  // the backdrop (a view: it deletes itself with its window)

protected:
  BOOL OnInitDialog() override;
  DECLARE_MESSAGE_MAP()
};
