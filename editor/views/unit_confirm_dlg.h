// The unit confirmation dialog: every add or change of an edit unit made in
// a source window is confirmed here. It shows the file and the range, lets
// the user choose the unit's sound (the clip's own, none, or an MP3 file of
// the file list) and, for a change, what becomes of the unit's effects. The
// caller fills the input members, runs DoModal and reads the results.
#pragma once

#include "project/project_tables.h"
#include "project/unit_list_ops.h"  // RANGEFX, the change-mode list's order

#include "controls/skin_button.h"
#include "controls/skin_combo.h"
#include "controls/skin_dialog.h"
#include "controls/skin_label.h"

#include <string>
#include <vector>

// Which texts the change-mode list shows.
enum CONFIRMKIND : int {
  CONFIRM_VIDEO_RANGE = 0,
  CONFIRM_AUDIO_RANGE = 1,  // (any other value)
  CONFIRM_SOUND = 99,
};

// The message of a confirmation of MP3 sound without an MP3 file.
inline constexpr const char* CONFIRM_NO_MP3_TEXT =
    "选择MP3作为FLV单元音频，但没有选择MP3文件\n如无MP3文件请在文件管理中添加";
inline constexpr const char* CONFIRM_NO_MP3_CAPTION = "FLV单元增加及修改";

// The look of the dialogs' choice lists: emptied, yellow text with a black
// shadow on a gradient of `back`, the selection in red.
void style_choice_combo(Cskincombo& combo, COLORREF back);
// A button of the confirmation dialogs: its icon (0 none) and tooltip on a
// gradient face of the UI colour with outlined text.
void style_face_button(Cskinbutton& button, UINT icon, const char* tooltip);

// The MP3 files of the file list (media kind below 10), in list order.
std::vector<std::string> confirm_mp3_files();

class Cunitconfirmdlg : public Cskindialog {
public:
  explicit Cunitconfirmdlg(CWnd* parent = nullptr);
  ~Cunitconfirmdlg() override;

  // ---- in ----
  std::string caption_text;
  std::string file_text;
  std::string range_text;
  int kind = CONFIRM_VIDEO_RANGE;
  int show_mode = 0;  // 1: the change-mode list is shown (a change)
  // ---- in and out ----
  char mp3_path[ZARV_TEXT_LEN] = {};
  int audio_source = AUDIOSRC_SOURCE;
  // ---- out ----
  BYTE confirmed = 0;
  int range_mode = RANGEFX_CUT;

  Cskinlabel mp3_label;          // 1039
  Cskinlabel sound_label;        // 1038
  Cskinlabel range_label;        // 1035
  Cskinlabel file_label;         // 1020
  Cskinlabel change_mode_label;  // 1037
  Cskincombo change_mode_list;   // 1017
  Cskincombo mp3_list;           // 1016
  Cskinbutton give_up_button;    // 1003
  Cskinbutton confirm_button;    // 1002
  Cskinlabel range_text_label;   // 1008
  Cskinlabel file_text_label;    // 1007
  Cskincombo sound_list;         // 1015

protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  skin_button_set* skin_buttons() override { return &buttons_; }
  void on_give_up();
  void on_confirm();
  void on_sound();
  void on_mp3_file();
  void on_range_mode();
  void OnShowWindow(BOOL show, UINT status);
  DECLARE_MESSAGE_MAP()

private:
  void show_mp3_list(bool on);
  skin_button_set buttons_;
  std::vector<std::string> mp3_files_;
};
