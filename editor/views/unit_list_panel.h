// The edit-unit list page of the main dialog's unit tabs: the project's
// units as rows in project order, with play, stop, delete, move up, move
// down and modify buttons and the unit menu on a right click. The panel
// never changes the project itself: every action is a CMD_MAIN command to
// the main dialog carrying the unit number of the row (its column 0, the
// unit's slot); the main dialog does the work and refills the list.
#pragma once

#include "views/list_rows.h"

#include "controls/skin_button.h"
#include "controls/skin_dialog.h"
#include "controls/skin_label.h"
#include "controls/skin_list.h"
#include "views/list_rows.h"

#include <array>

class Cunitlistpanel : public Cskindialog {
public:
  explicit Cunitlistpanel(CWnd* parent = nullptr);
  ~Cunitlistpanel() override;

  // Labels and buttons take the UI colour, the list the UI colour lightened by 32.
  void apply_ui_color();
  // The unit number (column 0) of the checked row, found from the last row
  // upward; -1 when nothing is checked or selected, or a job runs.
  int get_checked_unit();
  // The play, stop, delete and move buttons on or off (modify mode keeps
  // only the modify button).
  void enable_unit_buttons(BOOL on);

  // The unit bound by the main dialog (-1 = none).
  int cur_unit = -1, cur_file = -1, cur_slot = -1, cur_sound_file = -1;

  Cskinlabel move_group;      // 1019
  Cskinlabel play_group;      // 1020
  Cskinbutton modify_button;  // 1009, check-box mode: the modify mode is on
  Cskinbutton up_button;      // 1007
  Cskinbutton down_button;    // 1008
  Cskinbutton delete_button;  // 1005
  Cskinbutton stop_button;    // 1003
  Cskinbutton play_button;    // 1002
  Cskinlist unit_list;        // 1004: column 0 = the unit's slot

protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnSize(UINT type, int cx, int cy);
  void on_play();
  void on_stop();
  void on_delete();
  void on_modify();
  void on_up();
  void on_down();
  void on_list_click(NMHDR* header, LRESULT* result);
  void on_list_right_click(NMHDR* header, LRESULT* result);
  void on_unit_menu_command(UINT id);
  DECLARE_MESSAGE_MAP()

private:
  // The unit number of the row: the leading number of its column 0.
  int unit_number(int row) const;
  // The last checked row (rows scanned from the bottom), -1 when none.
  int checked_row() const;
  // Makes the last selected row the only checked one; its number, or -1
  // when no row is selected.
  int check_selected_row();
  void send(UINT code, int argument);

  list_page_layout layout_;
};
