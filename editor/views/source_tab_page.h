// What the two source tab pages share: a child dialog covered by a display
// panel view (the backdrop on which the slots' source windows are stacked,
// one 160-pixel band per slot) with the page's caption line across it.
#pragma once

#include "views/my_scroll_view.h"

#include "controls/skin_dialog.h"

class Csourcetabpage : public Cskindialog {
public:
  // caption_colour and frame_colour are the backdrop's caption text and frame colours.
  Csourcetabpage(UINT template_id, COLORREF caption_colour, COLORREF frame_colour, CWnd* parent);
  ~Csourcetabpage() override;

  // Moves the page to (0, 36) with width - 2 by height - 38, the backdrop
  // to (0, 0) with width - 8 by height - 40, and scrolls it home.
  void layout(int width, int height);
  // The backdrop's scroll sizes back to 20 x 20 (a new project).
  void reset_scroll();
  // The backdrop takes the UI colour.
  void apply_ui_color();

  myscrollview* view = nullptr;  // the backdrop (a view: it deletes itself with its window)

protected:
  BOOL OnInitDialog() override;
  void OnSize(UINT type, int cx, int cy);
  DECLARE_MESSAGE_MAP()

private:
  COLORREF caption_colour_;
  COLORREF frame_colour_;
};
