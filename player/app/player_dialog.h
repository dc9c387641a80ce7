// The player's main window (template 102): the skinned button row, the seek
// and volume sliders, the status line, the file combo box and the LED time
// display. It takes every request of its controls, of the file manager and
// of the playback threads (WM_PLAYERCMD), and starts one playback thread at
// a time. In four files by concern: start-up and exit
// (player_dialog.cpp), the dispatcher (player_commands.cpp), the controls,
// menus, timer and tray (player_controls.cpp) and the file list
// (player_file_list.cpp).
#pragma once

#include "shared/engine_select.h"
#include "shared/player_file.h"
#include "video/led_display.h"

#include "skin/player_skin_frame.h"

#include "controls/balloon_tip.h"
#include "controls/skin_button.h"
#include "controls/skin_combo.h"
#include "controls/skin_dialog.h"
#include "controls/skin_label.h"
#include "controls/skin_slider.h"

#include "platform/afx_thread.h"

#include <string>

class Crgbimage;
class Cplayermidi;  // the MIDI player of the main window (app/player_midi.h)

// For tests: the thread procedure that plays the files of an engine in its
// place (null: the engine's own again).
void player_replace_engine(player_engine engine, AFX_THREADPROC proc);
// The folder of frame grabs: "picture" in the program folder, or the one
// set here (tests keep theirs in their own folder; empty: the program's).
void player_set_picture_folder(const std::string& path);

class Cplayerdialog : public Cskindialog {
public:
  explicit Cplayerdialog(CWnd* parent = nullptr);
  ~Cplayerdialog() override;

  char picture_folder[255] = {};  // where frame grabs are saved
  int grab_counter = 0;           // running number of the numbered frame grabs
  Cballoontip tooltip;
  Cleddisplay led_display;
  Cskinlabel right_volume_label;
  Cskinlabel left_volume_label;
  Cskinlabel link_label;
  Cskinlabel button_bar;
  Cskinbutton refresh_button;
  Cskincombo file_combo;
  Cskinbutton settings_button;
  Cskinbutton tray_button;
  Cskinbutton help_button;
  Cskinlabel status_line;
  Cskinslider right_volume;
  Cskinslider left_volume;
  Cskinslider seek_slider;
  Cskinbutton exit_button;
  Cskinbutton stop_button;
  Cskinbutton pause_button;
  Cskinbutton play_button;
  Cskinbutton file_manager_button;
  HICON icon = nullptr;
  Cplayermidi* midi_player = nullptr;

  // ---- the dispatcher --------------------------------------------------------------------------
  LRESULT on_player_cmd(WPARAM code, LPARAM argument);
  void on_play();
  void on_pause();
  void on_stop();
  // Ends the program: stops playback, waits for its thread, releases what
  // the start-up took and closes the window.
  void on_exit();
  // The playback thread that runs, or null. Waited for (with the messages
  // pumped) before another starts and before the window closes.
  CWinThread* engine_thread() const { return engine_thread_; }
  // False when `timeout` ms passed first (the thread then still runs).
  bool join_engine(DWORD timeout = INFINITE);

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;

protected:
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;
  void OnCancel() override;

  // ---- start-up and exit (player_dialog.cpp) ---------------------------------------------------
  void OnSysCommand(UINT id, LPARAM l);
  HCURSOR OnQueryDragIcon();
  void OnShowWindow(BOOL show, UINT status);
  bool bind_start_libraries();
  void create_windows();
  void make_picture_folder();
  void register_hot_keys();

  // ---- the dispatcher (player_commands.cpp) ----------------------------------------------------
  void play_item(int index);
  void play_cmdline_file();
  void start_by_type_code(int type_code);
  void start_by_stream_probe();
  void start_engine(player_engine engine);
  void start_thread(AFX_THREADPROC proc, LPVOID owner, int priority);
  void play_midi_file(const char* path);
  // Stops and deletes the MIDI player, when there is one.
  void end_midi();
  void set_midi_volume();
  LRESULT on_position_changed(WPARAM position, LPARAM);
  LRESULT on_played_off(WPARAM, LPARAM);
  void show_position(int seconds);

  // ---- controls, menus, timer and tray (player_controls.cpp) ------------------------------------
  void set_up_controls();
  void on_file_manager();
  void on_tray();
  void on_files_selchange();
  void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
  void on_seek_released(NMHDR* header, LRESULT* result);
  void on_volume_released(NMHDR* header, LRESULT* result);
  void OnTimer(UINT_PTR id);
  void OnHotKey(UINT id, UINT modifiers, UINT key);
  void on_channel(UINT id);
  void on_mute();
  void on_video_size(UINT id);
  void on_video_style(UINT id);
  void on_play_mode(UINT id);
  void on_sound_only();
  void set_play_mode(int mode, bool sound_only);
  void on_about_keys();
  void on_media_properties();
  void on_help();
  void on_home_page();
  void on_support();
  void on_next_skin();
  void on_sound_effects();
  void on_picture_command(UINT id);
  void on_grab(UINT id);

  // ---- frame grabs (player_grab.cpp) -------------------------------------------------------------
  void grab_to_file(int format);   // a GRAB_FORMAT, named after the date and time
  void grab_numbered(int format);  // GRAB_BMP or GRAB_JPEG, named after the file and grab_counter
  void finish_grab(Crgbimage& picture, int format, const std::string& path);
  LRESULT on_tray_notify(WPARAM id, LPARAM mouse);
  void set_volume_sliders(int left, int right);
  void timer_tick();
  void show_midi_progress();
  void show_midi_position();

  // ---- the file list (player_file_list.cpp) -----------------------------------------------------
  void build_file_list();
  void on_refresh();
  void add_file();
  void save_file_list();
  void delete_item(int list_row);
  void delete_cmdline_file();
  void add_list_entry(int index);
  void add_combo_entry(const player_file_rec& rec);
  bool append_item(const player_file_rec& rec);
  void rebuild_combo();
  void set_list_colours();

  // The skin's close button ends the program as the exit button does; its
  // minimise button minimises the window.
  skin_button_set* skin_buttons() override { return skin_frame_.buttons(m_hWnd); }

  DECLARE_MESSAGE_MAP()

private:
  player_skin_frame skin_frame_{player_skin_window::main, [this] { on_exit(); }};
  bool engine_alive() const;
  bool playing() const;
  bool engine_busy() const;

  // The engine's own procedure and argument, run by run_engine.
  static UINT run_engine(LPVOID dialog);
  AFX_THREADPROC engine_proc_ = nullptr;
  LPVOID engine_owner_ = nullptr;
  CWinThread* engine_thread_ = nullptr;
  // The engine started last (the properties window shows only MPEG streams).
  player_engine engine_ = player_engine::none;
  bool joining_ = false;     // waiting for the playback thread: no new one starts
  int start_play_mode_ = 0;  // the picture filter of the next MPEG playback
  bool exiting_ = false;
  HICON kind_icons_[4] = {};  // the combo box's pictures of the file kinds
  CImageList file_images_;    // and the file manager list's
};
