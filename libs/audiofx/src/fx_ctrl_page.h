// The effect control page, the first tab of the effects window: the
// sixteen effects' check boxes, the effect list that shows the processing
// order (the engine's) with two buttons that move its rows, and the four
// command buttons through which a host takes the configuration over.
#pragma once

#include "controls/skin_button.h"
#include "controls/skin_dialog.h"
#include "controls/skin_label.h"
#include "controls/skin_list.h"

#include "platform/afxwin.h"

#include <array>

class Cfxctrlpage : public Cskindialog {
public:
  explicit Cfxctrlpage(CWnd* parent = nullptr);
  ~Cfxctrlpage() override;

  // After a new stream: every row back in effect order, every effect off.
  void reset_list();
  // After a stored configuration was loaded: the rows in its order.
  void rebuild_list();
  // Check boxes from the engine's enables; the equaliser's box is usable
  // only at the rates the equaliser works at.
  void show_checks();
  void set_check(int effect, BOOL on);
  // The command buttons for the display mode.
  void lay_out_commands(int mode);

  int selected_row = -1;  // the row last clicked; -1 until the first click

  Cskinlabel move_frame, check_band, title, check_frame;
  Cskinbutton stop_button, play_button, second_command, first_command;
  std::array<Cskinbutton, 16> checks;  // by effect number - 1
  Cskinbutton move_up, move_down;
  Cskinlist list;

protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnShowWindow(BOOL show, UINT status);
  HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT kind);
  BOOL OnEraseBkgnd(CDC* dc);
  void OnPaint();
  void on_check(UINT id);
  void on_move_up();
  void on_move_down();
  void on_list_click(NMHDR* header, LRESULT* result);
  void on_first_command();
  void on_second_command();
  void on_play();
  void on_stop();
  DECLARE_MESSAGE_MAP()

private:
  void style_controls();
  void make_list();
  void insert_row(int row, int effect, bool on, bool with_image);
  void colour_row(int row, bool on);
  void show_row_state(int row, int effect, bool on);
  void move_selected(bool up);

  CImageList images_;  // the list's small pictures
  CBrush background_;
};
