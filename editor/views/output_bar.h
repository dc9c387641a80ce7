// The output control bar of the main window: the output timeline with the
// two combos that choose what it shows (display and scale), and the
// project's preview, stop and render buttons. The buttons send their
// commands to the main window; stop only asks the running job to end.
#pragma once

#include "controls/skin_button.h"
#include "controls/skin_combo.h"
#include "controls/skin_dialog.h"

class myeditoutview;

class Coutputbar : public Cskindialog {
public:
  explicit Coutputbar(CWnd* parent = nullptr);
  ~Coutputbar() override;

  // Places the timeline for the bar's new size.
  void layout(int width, int height);
  void apply_ui_color();

  myeditoutview* view = nullptr;  // deletes itself with its window
  int view_x = 0, view_y = 0, view_right = 0, view_bottom = 0;
  int scale = 0;
  int display = 0;
  Cskinbutton stop_button;     // 1004
  Cskinbutton preview_button;  // 1003
  Cskinbutton render_button;   // 1002
  Cskincombo display_combo;    // 1016
  Cskincombo scale_combo;      // 1015

protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnMove(int x, int y);
  void on_scale_changed();
  void on_display_changed();
  void on_render();
  void on_preview();
  void on_stop();
  DECLARE_MESSAGE_MAP()
};
