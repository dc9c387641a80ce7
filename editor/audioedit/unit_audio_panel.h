// The unit audio-effect panel: a tab page of the main window listing the
// audio effects of the unit checked in the unit list. The user adds one
// effect of each kind (the volume dialog for kinds 1-10, the filter dialog
// for 20-23, the sound effects library's window for 30), changes, deletes
// and moves them, previews the effect being tuned, and opens the audio
// editing window for the whole list.
//
// The main window binds the panel to its current unit (bind_unit, on its
// CMD_MAIN_BIND_CURRENT_UNIT, which the panel also sends before an add and
// before its context menu), refills it, clears it on a project reset and
// recolours it. The preview thread reads the panel's context, its pending
// effect and its taps; the panel joins it before it frees them.
#pragma once

#include "audioedit/fir_design.h"
#include "project/effect_records.h"
#include "engine/unit_playback.h"
#include "views/list_rows.h"

#include "controls/skin_button.h"
#include "controls/skin_dialog.h"
#include "controls/skin_label.h"
#include "controls/skin_list.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

class Caudiofilterdlg;
class Cvolumedlg;

// The row word of a pending sound-effects entry not yet in the list.
inline constexpr int PENDING_NEW_SOUND_FX = 99999;
// The caption of the panel's refusals.
inline constexpr const char* UNIT_AUDIO_CAPTION = "QuvelFLV编辑器 音频单元效果调整";

class Cunitaudiopanel : public Cskindialog {
public:
  explicit Cunitaudiopanel(CWnd* parent = nullptr);
  ~Cunitaudiopanel() override;

  // ---- what the main window calls ----
  // Refills the list from the bound unit, checking row select_row (row 0
  // when negative). 0.
  int fill_list(int select_row);
  // Project reset: dialogs closed, list refilled, context forgotten.
  void clear();
  void apply_ui_color();
  // Opens the audio editing window for the bound unit.
  void on_edit_audio();
  // The main window's binding: the context the panel then works in (all -1
  // when no unit is checked). With all four indices valid the rate and
  // channels become the sound file's. A binding that the panel did not ask
  // for itself refills the list first.
  void bind_unit(int unit, int file, int sound_file, int slot);

  // The design of the pending filter into the panel's taps (see design_fir).
  int design_fir(int nominal, double fl, double fh, int kind);

  // ---- context and working state ----
  int range_length = 0;       // the unit's sound in bytes, when a row is checked
  int nominal_taps = 0;
  std::vector<double> taps, history_left, history_right;
  int designed_taps = 0;
  int unit = -1, file = -1, sound_file = -1, slot = -1;
  int checked_effect = -1;
  Caudiofilterdlg* filter_dlg = nullptr;
  Cvolumedlg* volume_dlg = nullptr;
  int sample_rate = 0, channels = 0;
  aeffect_rec pending{};  // the effect previewed, or the sound-effects entry being added or changed

  // The preview thread and its flags.
  HANDLE preview_thread = nullptr;
  std::atomic<std::uint8_t> busy{0}, paused{0};
  pending_aeffect preview_effect;

  // ---- controls ----
  Cskinlist effect_list;  // 1004
  Cskinbutton add_volume_button, add_voice_button, add_sound_fx_button, add_filter_button;
  Cskinbutton edit_button, delete_button, modify_button, up_button, down_button;
  Cskinlabel list_group, add_group;  // 1019, 1020

  // Whether the four indices bind a unit that can be edited.
  bool bound() const { return unit >= 0 && file >= 0 && slot >= 0 && sound_file >= 0; }

  // The one-job rule: a running preview is asked to end and joined.
  void stop_preview();

protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnSize(UINT type, int cx, int cy);
  void on_add_volume() { add_effect(AEFFECT_VOLUME); }
  void on_add_fade_in() { add_effect(AEFFECT_FADE_IN); }
  void on_add_fade_out() { add_effect(AEFFECT_FADE_OUT); }
  void on_add_swap() { add_effect(AEFFECT_SWAP); }
  void on_add_mix() { add_effect(AEFFECT_MIX); }
  void on_add_balance() { add_effect(AEFFECT_BALANCE); }
  void on_add_voice() { add_effect(AEFFECT_VOICE_FILTER); }
  void on_add_band_pass() { add_effect(AEFFECT_BAND_PASS); }
  void on_add_low_pass() { add_effect(AEFFECT_LOW_PASS); }
  void on_add_high_pass() { add_effect(AEFFECT_HIGH_PASS); }
  void on_add_band_stop() { add_effect(AEFFECT_BAND_STOP); }
  void on_add_sound_fx();
  void on_modify();
  void on_delete();
  void on_up();
  void on_down();
  void on_preview();
  void on_stop();
  void on_list_click(NMHDR* header, LRESULT* result);
  void on_list_right_click(NMHDR* header, LRESULT* result);
  LRESULT on_editcmd(WPARAM code, LPARAM argument);
  LRESULT on_zarvmix_notify(WPARAM code, LPARAM argument);
  DECLARE_MESSAGE_MAP()

private:
  void add_effect(int kind);
  // A parameter dialog's report: play and stop, add and change (the record
  // written by `store`, which gives the row or a negative value), close.
  void dialog_report(LPARAM action, bool open, bool ready, const std::function<void()>& take,
                     const std::function<int(bool add)>& store);
  void on_volume_report(LPARAM action);
  void on_filter_report(LPARAM action);
  // The dialog's edit is over: preview joined, dialogs closed, taps and pending block freed.
  void end_edit();
  void after_store();
  // Asks the main window for a binding; true when the panel is then bound.
  bool request_binding();
  int checked_row() const;
  std::vector<int> listed_kinds() const;
  void close_dialogs();
  void free_taps();
  void free_pending_block();
  // The filter of the pending record designed into the taps.
  void design_pending();
  void start_preview();
  void enable_dialog_controls(BOOL on);
  void take_sound_file_format();
  template <typename Dialog>
  Dialog* open_dialog(int kind, BYTE change, int row);
  // Appends the pending record over the unit's whole sound; the new row or -1.
  int append_pending(int fx_index, const std::vector<double>* with_taps);
  bool refused(int kind);
  static DWORD WINAPI preview_thread_proc(LPVOID panel);

  // The buttons keep their distance from the right edge, the list takes the rest.
  list_page_layout layout_;
  bool binding_for_self_ = false;
  HWND status_label_ = nullptr;
};
