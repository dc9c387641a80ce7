// The parameter dialog of the picture adjustments (VEFFECT 1 to 10) and the
// two fades (40, 41) of one unit, on the effect editor frame: up to three
// value sliders whose names, ranges and defaults follow the kind
// (videofx_values.h), and for the adjustments the motion list with its
// speed slider and loop check box. Reports with CMD_EDIT_EFFECT_DIALOG.
//
// The owner builds the stored record from the hand-over with
// videofx_record (values_for_record gives them).
#pragma once

#include "videoedit/fx_edit_dlg.h"
#include "videoedit/videofx_values.h"

#include "controls/skin_slider.h"

class Cvideofxdlg : public Cfxeditdlg {
public:
  Cvideofxdlg();
  ~Cvideofxdlg() override;

  // ---- request (modify: the stored record's) and hand-over ----
  int param1 = 128, param2 = 128, param3 = 128;  // the value sliders' positions
  int motion_sel = 0, loop_flag = 0, speed_value = 100;

  // ---- state ----
  int cur_motion = 0, cur_speed = 100, cur_loop = 0;

  // The hand-over as the record builder takes it.
  videofx_values values_for_record() const;
  // Frames a second of the edited unit.
  int fps_of_unit() const;

  Cskinlabel name_labels[3], value_labels[3];
  Cskinslider value_sliders[3];
  Cskinlabel motion_label, speed_text, range_caption;
  Cskincombo motion_list;
  Cskinslider speed_slider;
  Cskinbutton loop_check;

protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void hand_over() override;
  void show_for_kind() override;
  void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
  void on_motion_select();
  void on_loop();
  DECLARE_MESSAGE_MAP()

private:
  int unit_length() const;
  void show_value(int i, int value);
  void show_speed_text();
};
