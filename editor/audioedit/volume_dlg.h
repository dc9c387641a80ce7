// The volume and channel effect dialog "音量调整": the modeless parameter
// dialog of the audio effect kinds 1 volume, 2 invert, 3 fade in, 4 fade
// out, 5 channel swap, 6 channel mix, 7 balance and 10 voice filter. Its
// opener (the unit audio-effect panel or the audio editing window) creates
// it topmost without parent, fills its fields and shows it; each show
// arranges the two sliders for the kind and shows the unit's waveform with
// the effect applied. It never changes the unit: play, stop, confirm and
// cancel go to the opener as WM_EDITCMD CMD_EDIT_SHAPE_DIALOG (99) with an
// EDITACT action, and the opener reads the fields.
#pragma once

#include "audioedit/effect_waveform.h"

#include "controls/skin_button.h"
#include "controls/skin_dialog.h"
#include "controls/skin_label.h"
#include "controls/skin_slider.h"
#include "controls/window_skin.h"

class Cvolumedlg : public Cskindialog {
public:
  explicit Cvolumedlg(CWnd* parent = nullptr);
  ~Cvolumedlg() override;

  // Creates the window (template 201) without parent, hidden.
  BOOL create();
  BOOL DestroyWindow() override;

  // ---- set by the opener ----
  effect_waveform waveform;
  HWND owner_window = nullptr;
  BYTE change_mode = 0;  // 1 changes an existing effect, 0 adds one
  int range_length = 0;  // the effect's bytes of 16-bit PCM (the whole unit on add)
  int preview_row = -1;
  int kind = 0;                            // AEFFECT
  int param1 = 0, param2 = 0, param3 = 0;  // 1 and 2 follow the sliders; 3 passes through
  int row = -1, unit = -1, slot = -1, sample_rate = 0, channels = 0;
  BYTE ready = 0;  // 1 after confirm, 0 after cancel

  Cskinlabel frame_label;  // 1016
  Cskinbutton cancel_button, confirm_button, stop_button, play_button;
  Cskinslider second_slider, first_slider;  // 1009, 1008
  Cskinlabel second_value, second_caption, first_value, first_caption;

  // Reads both sliders into parameters 1 and 2 and recomputes the waveform.
  void refresh_waveform();

protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  skin_button_set* skin_buttons() override { return &caption_buttons_; }
  void OnShowWindow(BOOL show, UINT status);
  void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
  void on_released_capture(NMHDR* header, LRESULT* result);
  void on_play();
  void on_stop();
  void on_confirm();
  void on_cancel();
  LRESULT on_editcmd(WPARAM code, LPARAM argument);
  DECLARE_MESSAGE_MAP()

private:
  void report(LPARAM action);
  void enable_controls(BOOL on);
  void show_fade_value(int position);
  double bytes_per_second() const;

  skin_button_set caption_buttons_;
};
