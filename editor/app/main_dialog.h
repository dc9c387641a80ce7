// zarvcutter's main window (template 102): the source tabs with the slots'
// source windows, the unit tabs (unit list, unit video and audio effects),
// the output area with the output control bar, the thumbnail label and the
// buttons of the project; the owner of the modeless windows (file manager,
// analysis window, progress dialog, colour dialog, preview window) and the
// dispatcher of the editor's command protocol (WM_EDITCMD, CMD_MAIN_TABLE).
//
// The work is split by what it does: this file's .cpp has the window
// (initialisation, layout, frame, buttons, exit); main_commands.cpp the
// dispatcher; job_startup.cpp the codes that start the worker jobs;
// main_dialog_units.cpp the unit list, selection and modify-mode codes;
// main_dialog_files.cpp the file list, slot and window codes.
#pragma once

#include "shared/job_thread.h"
#include "audioedit/unit_audio_panel.h"
#include "engine/output_writer.h"
#include "views/audio_tab_page.h"
#include "views/timeline_model.h"
#include "views/unit_list_panel.h"
#include "views/video_tab_page.h"
#include "videoedit/unit_video_panel.h"

#include "controls/skin_button.h"
#include "controls/skin_dialog.h"
#include "controls/skin_label.h"
#include "controls/tab_control.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <string>

class Cfilemanagerdlg;
class Ccolordlg;
class Coutputbar;
class myscrollview;
struct unit_rec;

// The main window's title while no project file is open.
inline constexpr const char* MAIN_TITLE_EMPTY = "QuvelFLV编辑器 2.20 [空工程]";
inline constexpr const char* MAIN_CAPTION = "QuvelFLV编辑器";
// The maker's endpoints of the web and mail buttons and of the shortcuts.
inline constexpr const char* MAKER_WEB_URL = "https://zarvcutter.example/";
inline constexpr const char* MAKER_MAIL_URL = "mailto:support@zarvcutter.example";
inline constexpr const char* MAKER_FORUM_URL = "https://zarvcutter.example/forum/";

class Cmaindialog : public Cskindialog {
public:
  explicit Cmaindialog(CWnd* parent = nullptr);
  ~Cmaindialog() override;

  // ---- operations that other windows call ----------------------------------------------
  // Rebuilds the output timeline's items and scroll size from the unit table.
  void timeline_rebuild();
  // Places the slots' windows one row of 160 pixels under the other.
  void layout_slots();
  // Recolours every window of the main window (CMD_MAIN_COLOR_CHANGED).
  void apply_ui_color();
  // Closes the effect and overlay editors of the unit panels.
  void close_unit_editors();
  // The one way out: asks about unsaved changes, stops and joins the job,
  // frees the project, cleans the index files, writes the settings, ends
  // the dialog. Every close path of the window comes here.
  void exit();
  // The two placements of the right-hand controls (large: maximised).
  void layout(bool scroll_home, bool large);
  // The output control bar over the output area (main_dialog_output.cpp).
  void create_output_bar();
  void place_output_bar(const RECT& area);
  void destroy_output_bar();

  // ---- the dispatcher (main_commands.cpp) ------------------------------------------------
  LRESULT on_command(WPARAM code, LPARAM argument);
  // A preview, render or conversion (g_playing or the job) or an analysis
  // runs: the codes that change the tables are refused.
  bool job_running() const;
  // The dispatcher's answer to a code refused while a job runs.
  void refuse_while_running();
  // Hides the colour settings window when it is shown (first step of most codes).
  void hide_colour_window();

  // ---- job start-up (job_startup.cpp) -------------------------------------------------------
  void on_play_effect(LPARAM which);
  void on_preview_output();
  void on_render();
  void on_file_convert();
  void on_file_play();
  void on_file_pause();
  void on_file_stop();
  // The checked file of the file manager's list, or -1.
  int checked_file() const;
  // Names the output of the current output type, opens it (source -1 for
  // the project, else the file index) and starts `thread`; false when
  // nothing was started.
  bool open_output_and_start(int source, LPTHREAD_START_ROUTINE thread, const char* thread_name);
  // Starts a job's worker; a worker the program was linked without (the
  // engine absent, as in some tests) is told to the user instead.
  bool start_job(LPTHREAD_START_ROUTINE thread, const char* thread_name);

  // ---- unit list operations (main_dialog_units.cpp) ------------------------------------------
  void on_unit_add_range(int slot);
  void on_unit_add_range_copy(int slot);
  void on_unit_update_range(int slot);
  void on_unit_update_audio_range(int slot);
  void on_unit_delete(int slot);
  void on_unit_move_forward(int slot);
  void on_unit_move_back(int slot);
  void on_unit_play(int slot);
  void on_unit_clipboard(LPARAM action);
  void on_unit_menu(LPARAM command);
  // Rewrites the unit list, checking the row of select_slot (none when negative).
  void refresh_unit_list(int select_slot);
  // ---- unit selection and modify mode (main_dialog_units.cpp) --------------------------------
  void set_context_unit(int unit);
  void bind_current_unit(LPARAM argument);
  void on_unit_pick(int slot);
  void on_slot_select(int slot);
  void on_unit_select(int slot);
  void on_unit_modify(int slot);
  void on_slot_cancel();

  // ---- file list and window commands (main_dialog_files.cpp) --------------------------------
  void on_file_list(LPARAM action);
  void on_file_analyse(int file);
  void on_file_open();
  void on_slot_close(int slot);
  void on_show_thumb(int slot, int frame);
  void on_timeline_refresh();
  // ---- edit-window slots (main_dialog_files.cpp) -----------------------------------------------
  int slot_clone(int source_slot);
  int slot_open_for_unit(int mode, int unit, int file, int unused);
  int slot_copy_index_data(int target_slot, int source_slot);
  int slot_import_video(int slot, int file, int unit);
  int slot_import_audio(int file, int slot);
  int unit_sound_silence(int unit, int slot);
  int unit_sound_update(int mode, int unit, int file, int slot);

  // ---- project commands (main_dialog.cpp) --------------------------------------------------------
  void on_new();
  void on_open();
  void on_save();
  void on_save_as();

  // ---- members, in construction order -------------------------------------------------------------
  CImageList source_images;  // 32 x 32 pictures of the source tabs
  Cvideotabpage video_page;
  Caudiotabpage audio_page;
  Cunitlistpanel unit_list_panel;
  Cunitvideopanel unit_video_panel;
  Cunitaudiopanel unit_audio_panel;
  Cskinbutton output_settings_button;  // 1007: its caption is the output description
  Cskinbutton file_manager_button;     // 1002
  Cskinbutton exit_button;             // 1008
  Cskinbutton save_button;             // 1011, with the save menu
  Cskinbutton open_button;             // 1010
  Cskinbutton new_button;              // 1009
  Cskinbutton move_forward_button;     // 1017
  Cskinbutton move_back_button;        // 1019
  Cskinbutton copy_button;             // 1003
  Cskinbutton paste_button;            // 1004
  Cskinbutton web_button;              // 1015
  Cskinbutton mail_button;             // 1014
  Cskinbutton help_button;             // 1005
  Cskinbutton about_button;            // 1006
  Cskinlabel thumb_label;              // 1012: 192 x 128 frames of the slots
  Cskinlabel status_label;             // 1013: the hint and status line
  Cskinlabel panel_back_label;         // 1016
  Cskinlabel panel_back2_label;        // 1036
  CBaseTabCtrl source_tabs;            // 1000
  CBaseTabCtrl unit_tabs;              // 1018
  HICON program_icon = nullptr;

  myscrollview* output_panel = nullptr;  // over static 1001 (a view: it deletes itself)
  Coutputbar* output_bar = nullptr;      // the output control bar with the timeline
  Cfilemanagerdlg* file_manager = nullptr;
  Ccolordlg* colour_dlg = nullptr;

  BYTE large_layout = 0;
  int source_tab_selection = 0;  // the remembered selection of tab 1000
  SIZE source_area{0, 0};        // the source tab's display area (area_width x height)
  // The template positions of the controls that move between the layouts.
  RECT source_tabs_origin{}, output_area_origin{};
  std::map<UINT, RECT> template_rects;  // the other moving controls
  SIZE template_client{0, 0};           // the client area of the normal layout

  // ---- the dispatcher's state -------------------------------------------------------------
  int context_unit = -1;  // the unit the unit menu acts on
  int cur_unit = -1, cur_file = -1, cur_sound_file = -1, cur_slot = -1;
  int cur_veffect = -1, cur_aeffect = -1;
  int clip_slot = -1;  // slot of the copied unit

  // ---- the jobs' state (read by the worker threads) -------------------------------------
  std::atomic<std::uint8_t> busy{0};    // one of the jobs runs
  std::atomic<std::uint8_t> paused{0};  // the running job holds its frame loop
  char out_name[512] = {};              // the final output name
  Coutputwriter output;                 // the open output (out_file, work_name, temporary streams)
  int conv_file = -1;
  int conv_key_pos = 0, conv_end_pos = 0, conv_start_pos = 0, conv_start_ms = 0;
  struct config_block {
    std::int32_t len = 0;
    std::uint8_t bytes[1024] = {};
  };
  config_block conv_avc_config, conv_aac_config;
  int play_file = -1;
  int play_slot = -1;       // the slot whose unit plays without its windows
  std::string output_desc;  // the output settings, shown on button 1007
  void* audio_work_buf = nullptr;
  void* video_work_buf = nullptr;
  Cjobthread job;

protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  // The skinned frame: the caption buttons run exit, minimise, the layout
  // toggle and the colour dialog.
  skin_button_set* skin_buttons() override { return &caption_buttons_; }
  void OnOK() override;
  void OnCancel() override;

  void OnSysCommand(UINT id, LPARAM l);
  void OnPaint();
  HCURSOR OnQueryDragIcon();
  void OnClose();
  void on_file_manager_button();
  void on_about_button();
  void on_copy_button();
  void on_paste_button();
  void on_output_settings_button();
  void on_move_forward_button();
  void on_move_back_button();
  void on_help_button();
  void on_unit_tab_change(NMHDR* header, LRESULT* result);
  void on_source_tab_click(NMHDR* header, LRESULT* result);
  LRESULT on_edit_command(WPARAM code, LPARAM argument);
  DECLARE_MESSAGE_MAP()

private:
  void create_child_windows();
  void style_controls();
  void set_output_caption();
  void move_checked_unit(UINT code);
  void set_title_for_path();
  void show_colour_dialog();
  void release_at_exit();
  // Asks before the current project is given up; true to go on.
  bool may_discard_changes(const char* caption);
  // The path a save dialog returns, or "" when it was cancelled.
  std::string ask_save_path(const char* default_name);
  void save_to(const std::string& path);
  void views_after_reset();
  void layout_slot_windows(bool scroll_home);

  skin_button_set caption_buttons_;
  bool ending_ = false;  // exit is running: the dialog's own end follows
};

// The main dialog whose window is g_main_hwnd, or none.
Cmaindialog* main_dialog();
