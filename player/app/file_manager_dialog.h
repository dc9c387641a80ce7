// The file manager "多媒体文件管理" (template 178): the files the player
// knows, one row each in 14 columns, and the buttons add, delete, play and
// close. It changes nothing itself: every action is a command to the main
// window (WM_PLAYERCMD), which adds, deletes, selects or plays and fills the
// rows. The main window makes it at start when no file was named on the
// command line (g_file_manager) and shows and hides it with its button.
#pragma once

#include "skin/player_skin_frame.h"

#include "controls/skin_button.h"
#include "controls/skin_dialog.h"
#include "controls/skin_label.h"
#include "controls/skin_list.h"

// The 14 columns' headings and widths, left to right.
struct file_manager_column {
  const char* heading;
  int width;
};
extern const file_manager_column FILE_MANAGER_COLUMNS[14];

class Cfilemanagerdialog : public Cskindialog {
public:
  explicit Cfilemanagerdialog(CWnd* parent = nullptr);
  ~Cfilemanagerdialog() override;

  // The modeless window over the main window; FALSE when it cannot be made.
  BOOL create(CWnd* parent);

  BYTE shown = 0;             // 1 while the main window's toggle shows it; 0 after "关闭"
  int width = 0, height = 0;  // the window's outer size
  Cskinlabel frame_label;
  Cskinbutton close_button;
  Cskinbutton play_button;
  Cskinbutton delete_button;
  Cskinbutton add_button;
  Cskinlist list;

protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnShowWindow(BOOL show, UINT status);
  void on_add();
  void on_delete();
  void on_play();
  void on_close();
  void on_list_click(NMHDR* header, LRESULT* result);
  void on_list_double_click(NMHDR* header, LRESULT* result);
  // The skin's close button hides the window as "关闭" does.
  skin_button_set* skin_buttons() override { return skin_frame_.buttons(m_hWnd); }
  DECLARE_MESSAGE_MAP()

private:
  player_skin_frame skin_frame_{player_skin_window::file_manager, [this] { on_close(); }};
  // The topmost selected row, -1 when none is.
  int first_selected() const;
  void send(UINT code, LPARAM argument);
};
