// The file manager "FLV及MP3文件管理": the input files of the project as a
// list with add, delete, edit, play and convert buttons, which it turns into
// CMD_MAIN_FILE and CMD_MAIN_FILE_ACTION commands to the main dialog. The
// main dialog creates it at start-up (no parent), shows and hides it with
// its button 1002 and destroys it at exit.
#pragma once

#include "controls/skin_button.h"
#include "controls/skin_dialog.h"
#include "controls/skin_label.h"
#include "controls/skin_list.h"

class Cfilemanagerdlg : public Cskindialog {
public:
  explicit Cfilemanagerdlg(CWnd* parent = nullptr);
  ~Cfilemanagerdlg() override;

  // Creates the modeless window (template 164); FALSE when it cannot.
  BOOL create();
  // Buttons and label take the UI colour (the main dialog colours the list's columns).
  void apply_ui_color();

  BYTE shown = 0;  // kept by the main dialog and cleared when the window hides itself
  int window_width = 0, window_height = 0;
  Cskinbutton play_button;
  Cskinbutton convert_button;
  Cskinbutton delete_button;
  Cskinbutton edit_button;
  Cskinbutton add_button;
  Cskinlabel label;
  Cskinlist file_list;  // column 1 = the file's path; at most one row checked

protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  DECLARE_MESSAGE_MAP()
};
