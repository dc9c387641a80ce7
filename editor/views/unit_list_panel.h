// The edit-unit list page of the main dialog's unit tabs: the project's
// units as rows, with play, stop, delete, move and modify buttons that send
// their commands to the main dialog.
#pragma once

#include "controls/skin_button.h"
#include "controls/skin_dialog.h"
#include "controls/skin_list.h"

class Cunitlistpanel : public Cskindialog {
public:
  explicit Cunitlistpanel(CWnd* parent = nullptr);
  ~Cunitlistpanel() override;

  // Labels and buttons take the UI colour, the list the UI colour lightened by 32.
  void apply_ui_color();
  // The unit number (column 0) of the checked row, found from the last row
  // upward; -1 when the list is empty, nothing is checked or selected, or a
  // job runs.
  int get_checked_unit();

  // The unit bound by the main dialog (-1 = none).
  int cur_unit = -1, cur_file = -1, cur_slot = -1, cur_sound_file = -1;

  Cskinbutton play_button;
  Cskinbutton stop_button;
  Cskinbutton delete_button;
  Cskinbutton up_button;
  Cskinbutton down_button;
  Cskinbutton modify_button;  // check-box mode: the modify mode is on
  Cskinlist unit_list;        // column 0 = the unit's slot

protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  DECLARE_MESSAGE_MAP()
};
