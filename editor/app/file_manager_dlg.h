// The file manager "FLV及MP3文件管理": the input files of the project as a
// list with add, delete, edit, play and convert buttons, which it turns into
// CMD_MAIN_FILE and CMD_MAIN_FILE_ACTION commands to the main dialog. The
// main dialog creates it at start-up (no parent), shows and hides it with
// its button 1002 and destroys it at exit; it fills the list's rows (the
// window itself never changes the file table). One row is checked: the
// file the main dialog's file commands act on.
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
  // Buttons, label and the list's bands take the UI colour (the main
  // dialog colours the list's columns).
  void apply_ui_color();
  // The shown flag goes down and the window hides (its caption's close button).
  void hide();

  BYTE shown = 0;  // kept by the main dialog and cleared when the window hides itself
  int window_width = 0, window_height = 0;
  Cskinbutton play_button;     // 1010, with the play menu
  Cskinbutton convert_button;  // 1006
  Cskinbutton delete_button;   // 1003
  Cskinbutton edit_button;     // 1008
  Cskinbutton add_button;      // 1002
  Cskinlabel label;            // 1007
  Cskinlist file_list;         // 1004: column 0 the file number, column 1 the path; at most one row checked

protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  skin_button_set* skin_buttons() override { return &caption_buttons_; }
  void OnShowWindow(BOOL show, UINT status);
  void on_add();
  void on_delete();
  void on_edit();
  void on_convert();
  void on_play();
  void on_pause();
  void on_stop();
  void on_save();
  void on_list_click(NMHDR* header, LRESULT* result);
  void on_list_double_click(NMHDR* header, LRESULT* result);
  void on_list_right_click(NMHDR* header, LRESULT* result);
  DECLARE_MESSAGE_MAP()

private:
  // The last selected row becomes the checked one.
  void check_selected_row();
  // Sends the command unless a job runs (`always`: also while one runs).
  void send(UINT code, LPARAM argument, bool always = false);

  skin_button_set caption_buttons_;
};
