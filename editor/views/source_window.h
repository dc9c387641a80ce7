// What the two source windows of an edit-window slot share: the clip range
// editor view over the slot's data, the playback and range-edit buttons,
// the start and end toggles, the status line and the slider, their looks,
// the range-edit and selection rules, and the one worker job a window runs
// at a time with the carrying of its reports to the UI thread.
//
// The window's data is the slot's (g_slot_windows[slot], project/edit_slots.h):
// the window shows it and writes the user's choices into it before it sends
// its commands to the main window.
#pragma once

#include "project/edit_slots.h"
#include "views/my_edit_view.h"
#include "views/source_jobs.h"
#include "views/unit_confirm_dlg.h"

#include "controls/skin_button.h"
#include "controls/skin_combo.h"
#include "controls/skin_dialog.h"
#include "controls/skin_label.h"
#include "controls/skin_slider.h"

#include "platform/kernel.h"

#include <atomic>
#include <functional>
#include <memory>

struct mpa_handle;

// The message that carries a job's report to its window (SOURCE_JOB codes).
inline constexpr UINT WM_SOURCE_JOB = WM_USER + 34;

class Csourcewindow : public Cskindialog {
public:
  Csourcewindow(UINT template_id, int slot, bool audio, CWnd* parent);
  ~Csourcewindow() override;

  // Creates the window as a child of the backdrop; FALSE when it cannot.
  BOOL create(CWnd* backdrop);
  // Ends the running job (a stop request, then a join that handles the
  // messages the job sends meanwhile) and destroys the window.
  void close_window();

  // The window at its origin, width - 8 x height; the view beside the buttons.
  void layout(int width, int height);
  // The playback and edit buttons on or off; the add (save) button and the
  // start and end toggles off; the view out of range edit.
  void enable_buttons(bool on);
  void apply_ui_color();
  // The window shows its slot's data again: title, selection, modify mode.
  // Entering modify mode brings the selection's start 60 pixels into the
  // view and shows the position there.
  void refresh();
  // The view scrolled so that the selection's start lies `margin` pixels
  // from its left edge (or at the start).
  void scroll_to_selection(int margin);

  source_window_data& data() const;
  range_view_data& view_data() const { return data().view; }

  const int slot;
  mpa_handle* mpa_decoder = nullptr;
  myeditview* view = nullptr;  // a view deletes itself with its window
  int band_width = 0, band_height = 0;
  int view_left = 0, view_height = 0;
  std::atomic<std::uint8_t> busy{0};  // a job of this window runs
  source_job_flags flags;             // its stop request and pause
  BYTE unit_marked = 0;
  std::string status_text;  // what the status line shows

  Cskinlabel strip_label;    // 1016
  Cskinbutton edit_button;   // 1013, check-box mode
  Cskinlabel status_label;   // 1011
  Cskinbutton end_button;    // 1010, check-box mode
  Cskinbutton start_button;  // 1009, check-box mode
  Cskinbutton add_button;    // 1005 (the audio window's save button)
  Cskinbutton stop_button;   // 1004
  Cskinbutton pause_button;  // 1003
  Cskinbutton play_button;   // 1002
  Cskinslider slider;        // 1008

  // Starts `work` on a thread of its own unless a job of the window runs
  // (an atomic test-and-set of busy); the previous job is joined first.
  // `ended` runs on the UI thread when the job is done. Whether it started.
  bool start_job(std::function<int(source_job_report&)> work, std::function<void(int)> ended);
  // Waits for the running job (handling messages meanwhile); nothing when none.
  void join_job();
  // Starts the playback thread for this window (views/source_playback.h),
  // after the last one has been joined.
  void start_playback(LPTHREAD_START_ROUTINE thread, const char* what);

protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  skin_button_set* skin_buttons() override { return &buttons_; }
  void OnMove(int x, int y);
  void OnDestroy();
  void on_pause();
  void on_stop();
  void on_edit();
  void on_start();
  void on_end();
  LRESULT on_editcmd(WPARAM code, LPARAM argument);
  LRESULT on_job_report(WPARAM code, LPARAM argument);
  DECLARE_MESSAGE_MAP()

protected:
  // The edit-mode toggles, the add (save) button's place.
  virtual void on_add() = 0;
  virtual void on_range_delete() {}
  virtual void on_change_sound() {}
  // The window's tooltips and the first status text.
  virtual const char* edit_tip() const = 0;
  virtual const char* start_tip() const = 0;
  virtual const char* end_tip() const = 0;

  // Shows `text` in the status line.
  void show_status(const std::string& text);
  // The status after a selection notice: "起点%.2f秒 终点%.2f".
  void show_selection_status();
  // The start (or end) the user picked in the view: taken, scrolled into sight, shown.
  void take_pick(bool start, int frame);
  // The range-edit state off: the view out of range edit, the toggles off.
  void leave_range_edit();
  // Normal mode again: edit off, play/stop/pause on, save off, toggles off
  // and disabled, the view's and the window's modify modes cleared.
  void show_normal();
  // The give-up of a change: the previous selection back, the main window
  // told (CMD_MAIN_SLOT_CANCEL), the unit's range shown again.
  void cancel_steps();
  // The confirmation dialog, answered by the user; whether it was confirmed.
  bool confirm(Cunitconfirmdlg& dialog);
  // Whether a job or a playback is running (every action is refused then).
  bool running() const;
  // The range of the unit of this slot into the view (selection and, for
  // the audio view, the previous selection), the window in normal mode.
  virtual void restore_unit_range() = 0;

  skin_button_set buttons_;
  bool modify_shown_ = false;

private:
  void style_controls();
  HANDLE thread_ = nullptr;
  HANDLE play_thread_ = nullptr;
  HWND job_window_ = nullptr;
  std::function<int(source_job_report&)> work_;
  std::function<void(int)> ended_;
  int result_ = 0;
  static DWORD WINAPI job_main(LPVOID self);
  bool audio_;
};

// A report whose every call is carried to the thread of `window` (a source
// window), as the window's jobs report: what its playback threads report
// their thumbnails and their index rewrite through.
std::unique_ptr<source_job_report> source_window_report(HWND window);

// A time of the window's texts: an entry's time in seconds.
double source_entry_seconds(const range_view_data& d, bool audio, int i);
