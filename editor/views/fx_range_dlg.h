// The effect range strip: the small control strip beside one row of an
// effect timeline. Its caption names the row; its buttons start changing,
// deleting and re-ranging the row's effect, and its slider scrolls the
// timeline. It decides nothing itself: every button and the slider report
// to the owner window with WM_EDITCMD and the row index, and the owner
// switches the strip's enabled state with set_mode (fx_range_model.h).
#pragma once

#include "views/fx_range_model.h"

#include "controls/skin_button.h"
#include "controls/skin_dialog.h"
#include "controls/skin_label.h"
#include "controls/skin_slider.h"

// The kinds of row a strip serves.
enum FXRANGE_ROW : int {
  FXRANGE_ROW_VIDEO = 0,  // the unit's video range row
  FXRANGE_ROW_SOUND = 1,  // the unprocessed sound row
  FXRANGE_ROW_EFFECT = 2,
};

class Cfxrangedlg : public Cskindialog {
public:
  explicit Cfxrangedlg(CWnd* parent = nullptr);
  ~Cfxrangedlg() override;

  // Set by the owner before the window is created.
  COLORREF row_colour = 0;  // darkened on opening
  int row_kind = FXRANGE_ROW_EFFECT;
  int row_index = 0;  // sent with every report
  HWND owner = nullptr;
  int video_texts = 0;  // 1: the video editor's tooltips

  // Enables, disables and checks the controls (FXRANGE_MODE).
  void set_mode(int mode);
  // The strip's controls as they stand.
  fx_range_controls controls() const { return state_; }

  Cskinslider slider;          // 1008
  Cskinbutton confirm_button;  // 1004
  Cskinbutton delete_button;   // 1003
  Cskinbutton change_button;   // 1002
  Cskinlabel info_label;       // 1020
  Cskinbutton end_button;      // 1011, check-box mode
  Cskinbutton start_button;    // 1010, check-box mode
  Cskinbutton edit_button;     // 1009, check-box mode
  Cskinlabel caption_label;    // 1007

protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
  void on_delete();
  void on_change();
  void on_confirm();
  void on_edit();
  void on_start();
  void on_end();
  DECLARE_MESSAGE_MAP()

private:
  void report(UINT code, LPARAM argument);
  void click_check(FXRANGE_BUTTON button);
  void show_state();
  fx_range_controls state_;
};
