// The audio filter dialog: the modeless dialog in which the user chooses a
// filter's cut-offs and tap count (kinds 20 band-pass, 21 low-pass, 22
// high-pass, 23 band-stop), sees its magnitude response and the unit's sound
// through it, and asks the owner (the unit audio-effect panel or the audio
// editing window) to play, stop, add or change the effect. Reports go to
// the owner as WM_EDITCMD CMD_EDIT_EFFECT_DIALOG (88) with an EDITACT
// action; the owner reads the sliders, the combo and the fields, and
// closes the dialog.
#pragma once

#include "audioedit/effect_waveform.h"
#include "audioedit/response_graph.h"

#include "controls/skin_button.h"
#include "controls/skin_combo.h"
#include "controls/skin_dialog.h"
#include "controls/skin_label.h"
#include "controls/skin_slider.h"
#include "controls/window_skin.h"

#include <vector>

class Caudiofilterdlg : public Cskindialog {
public:
  explicit Caudiofilterdlg(CWnd* parent = nullptr);
  ~Caudiofilterdlg() override;

  // Creates the window (template 200) without parent, hidden.
  BOOL create();
  BOOL DestroyWindow() override;

  // The design of the dialog's kind into its tap buffer: the designed
  // count, or -1 (see design_fir).
  int design_fir(int nominal, double fl, double fh);
  // A new design from the controls; the graph follows.
  void redesign();
  // The waveform through the current design.
  void apply_to_view();

  // The slider positions and combo index the owner reads.
  int low_position() const;
  int high_position() const;
  int taps_index() const;

  Cresponsegraph graph;
  int kind = 0;
  BYTE mode = 0;  // 0 add, 1 change
  int unit = -1, row = -1, preview_row = -1, slot = -1;
  int range_length = 0;
  int sample_rate = 0;
  int param1 = 0, param2 = 0, param3 = 0;
  int nominal_taps = 0;
  int channels = 0;
  BYTE ready = 0;            // 1 after confirm, 0 after cancel
  std::vector<double> taps;  // the current design
  int designed_count = 0;
  HWND owner_window = nullptr;
  effect_waveform waveform;

  Cskinlabel group_label, group2_label;  // 1016, 1026
  Cskinlabel low_label, low_value, high_label, high_value, taps_label;
  Cskinslider low_slider, high_slider;
  Cskincombo taps_combo;
  Cskinbutton play_button, stop_button, confirm_button, cancel_button;

protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  skin_button_set* skin_buttons() override { return &caption_buttons_; }
  void OnShowWindow(BOOL show, UINT status);
  void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
  void on_released_capture(NMHDR* header, LRESULT* result);
  void on_taps_changed();
  void on_play();
  void on_stop();
  void on_confirm();
  void on_cancel();
  LRESULT on_editcmd(WPARAM code, LPARAM argument);
  DECLARE_MESSAGE_MAP()

private:
  void report(LPARAM action);
  void enable_controls(BOOL on);
  void show_values(int low, int high);

  skin_button_set caption_buttons_;
};
