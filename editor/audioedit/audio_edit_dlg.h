// The audio editing window: the modal window in which the user edits the
// audio effects of one edit unit over its waveform. Top to bottom it shows
// a row for the unit's video range, one for its unprocessed sound and one
// per audio effect, in list order; the waveforms are the timeline view's
// (audioeditoutview), and beside every row sits a range strip
// (Cfxrangedlg) whose buttons report here.
//
// The window works on a private copy of the unit's effect list, kept by
// the view; only confirm writes it back into the unit (changed flag 1).
// Cancel, and the caption's close box, leave the unit as it was.
//
// The window: audio_edit_dlg.cpp; its effect list commands:
// audio_edit_commands.cpp; its preview thread: audio_edit_threads.cpp.
#pragma once

#include "audioedit/audio_edit_out_view.h"
#include "views/fx_range_dlg.h"

#include "controls/skin_button.h"
#include "controls/skin_dialog.h"
#include "controls/skin_label.h"

#include "platform/kernel.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class myscrollview;
class Caudiofilterdlg;
class Cvolumedlg;
struct audio_edit_preview;
// Frees a preview's state (defined beside the thread).
struct audio_edit_preview_free {
  void operator()(audio_edit_preview* p) const;
};

// What a parameter dialog hands back with its report (the fields its
// opener reads from it).
struct parameter_values {
  int kind = 0;
  int p1 = 0, p2 = 0, p3 = 0;
  int row = -1;  // the row to change (change mode), or the row number on add
  int sample_rate = 0, channels = 0;
  int range_len = 0;
  bool ready = false;  // the dialog's values are complete (add, change)
};

// One row beside the timeline.
struct audio_row_record {
  int row_index = 0;
  COLORREF colour = 0;
  int kind = FXRANGE_ROW_EFFECT;
  int x = 0, y = 0;
  std::unique_ptr<Cfxrangedlg> strip;
};

class Caudioeditdlg : public Cskindialog {
public:
  explicit Caudioeditdlg(CWnd* parent = nullptr);
  ~Caudioeditdlg() override;

  // ---- set by the opener ----
  int slot_index = -1;
  int unit_index = -1;
  int row_number = -1;  // the panel's checked row, -1 none
  int video_file_index = -1;
  int sound_file_index = -1;
  int sample_rate = 0;
  int channels = 0;

  // ---- read by the opener ----
  BYTE changed = 0;  // 1 after confirm, 0 after cancel

  // The kind name of effect row r ("" for none).
  std::string kind_name(int r) const;
  void layout_rows(int row);
  void layout_window();
  LRESULT on_editcmd(WPARAM code, LPARAM argument);
  LRESULT on_zarvmix_notify(WPARAM w, LPARAM l);

  // The timeline and the strips (the tests and the commands read them).
  audioeditoutview* view = nullptr;
  myscrollview* panel = nullptr;
  std::vector<audio_row_record> rows;  // 0 video, 1 sound, 2 + r effect row r

  // The open parameter dialog (at most one of them), modeless and topmost.
  Caudiofilterdlg* filter_dlg = nullptr;
  Cvolumedlg* volume_dlg = nullptr;

  // The effect being previewed or added.
  aeffect_rec current{};
  int current_row = -1;
  int current_range_len = 0;
  std::vector<double> taps;  // the filter being previewed (nominal count)

  // The parameter dialogs' reports as the commands take them.
  void on_volume_report(LPARAM action, const parameter_values& values);
  void on_filter_report(LPARAM action, const parameter_values& values, const std::vector<double>& designed);
  // Appends (EDITACT_ADD) or changes (row v.row) the effect of a dialog's values.
  void store_effect(LPARAM action, const parameter_values& v, int word5, const void* extra, int bytes);
  // The reports as the dialogs send them: their values read from the open dialog.
  void on_volume_dialog(LPARAM action);
  void on_filter_dialog(LPARAM action);

  // The preview: started for the current record, stopped through
  // g_playing, and always waited for before what it reads goes.
  bool start_preview();
  void join_preview();
  bool preview_running() const;

  Cskinlabel status_label;  // 1013
  Cskinlabel frame_label;   // 1016
  Cskinbutton cancel_button, confirm_button, zoom_out_button, zoom_in_button;
  Cskinbutton add_filter_button, add_voice_button, add_sound_effect_button, add_volume_button;

protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnCancel() override;
  void OnOK() override;
  skin_button_set* skin_buttons() override { return &buttons_; }
  void OnDestroy();
  void on_confirm();
  void on_cancel_button();
  void on_zoom_in();
  void on_zoom_out();
  void on_add_sound_effect();
  void on_add_voice_filter();
  void on_add_command(UINT id);
  DECLARE_MESSAGE_MAP()

public:
  // ---- the commands (audio_edit_commands.cpp) ----
  void add_effect(int kind);
  void modify_effect(int r);
  void preview_effect(int r);
  void delete_effect(int r);
  void move_effect(int r, int by);
  void range_edit_on(int r);
  void range_edit_off(int r);
  void range_start(int r);
  void range_end(int r);
  void range_confirm(int r);
  void zoom(int by);
  void scroll_to_frame(int frame);
  void slot_data_done();
  void set_status(const std::string& text);
  // A status text of row r's pattern (row number and kind name).
  void set_status_kind(const char* pattern, int r);
  // Opens the parameter dialog of `kind` for an add (r < 0) or for a
  // change of row r; false when the window has none for that kind.
  bool open_parameter_dialog(int kind, int r);
  void close_parameter_dialogs();
  // Every strip to mode `mode` (row `except` to `except_mode`).
  void strips_mode(int mode, int except = -1, int except_mode = 0);
  // Rebuilds from row r on, then scroll sizes and a repaint.
  void rebuild_from(int r, bool force = false);
  // The source entries of the unit's sound.
  audio_range_source range_source() const;
  std::string title_text() const;
  // Every strip to its row's place under the view's scroll position.
  void move_strips();

private:
  void finish(bool confirmed);
  void create_row_strip(audio_row_record& rec, const char* caption, const std::string& info, int height);
  void free_taps() { taps.clear(); }

  skin_button_set buttons_;
  BYTE maximised_ = 0;
  RECT timeline_rect_{}, confirm_rect_{}, panel_rect_{};
  HANDLE preview_thread_ = nullptr;
  std::unique_ptr<audio_edit_preview, audio_edit_preview_free> preview_;
};

// The window's status texts and questions.
inline constexpr const char* AUDIO_EDIT_CAPTION = "QuvelFLV编辑器音频编辑";
inline constexpr const char* AUDIO_EDIT_WELCOME = "欢迎使用QuvelFLV编辑器";
inline constexpr const char* AUDIO_EDIT_CONFIRM_TEXT = "确认采用音频编辑的效果(Y/N";
inline constexpr const char* AUDIO_EDIT_CONFIRM_CAPTION = "音频效果编辑";
