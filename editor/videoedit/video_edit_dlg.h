// The video editing window: the modal window in which the user lays one
// edit unit's video effects out on a timeline. Left, one range strip
// (Cfxrangedlg) per timeline row: the source picture, the source sound and
// one per working effect; right, the timeline view (videoeditoutview) with
// the frames, the sound levels and the frames after each effect. A toolbar
// adds effects, overlays and shapes, shows the display child (one frame at
// source size with the effects), zooms, confirms and cancels.
//
// The window never edits the unit in place: it works on copies
// (video_edit_data) and writes the video effects back only on confirm.
// Cancel, and the caption's close box, leave the unit as it was.
//
// The window: video_edit_dlg.cpp; its threads (background strip worker and
// effect preview playback): video_edit_threads.cpp; its WM_EDITCMD handler
// and effect list commands: video_edit_commands.cpp and the files beside it.
#pragma once

#include "views/fx_range_dlg.h"
#include "videoedit/effect_editor_link.h"
#include "videoedit/panel_playback.h"
#include "videoedit/video_edit_data.h"
#include "videoedit/video_edit_worker.h"

#include "controls/skin_button.h"
#include "controls/skin_dialog.h"
#include "controls/skin_label.h"

#include "platform/afxwin.h"

#include <array>
#include <memory>
#include <string>

class myscrollview;
class videoeditoutview;
class Cvideoeditdisplay;
struct mpa_handle;

// One row of the left column.
struct range_row {
  int index = 0;        // row number handed to its strip (the effect's number for effect rows)
  COLORREF colour = 0;  // COLORREF
  int mode = 0;         // 0 source picture, 1 source sound, 2 effect
  int x = 0, y = 0;     // place in the left column before scrolling
  BYTE in_use = 0;
  std::unique_ptr<Cfxrangedlg> dialog;
};

// Row table: row 0 the source picture, row 1 the source sound, row 2 + k working effect k.
constexpr int VIDEO_EDIT_ROWS = 34;
constexpr int VIDEO_EDIT_FIXED_ROW_HEIGHT = 64;
constexpr int VIDEO_EDIT_EFFECT_ROW_HEIGHT = 88;
// Where effect k's strip stands in the left column: y = 194 + 98 k.
constexpr int VIDEO_EDIT_FIRST_EFFECT_Y = 194;
constexpr int VIDEO_EDIT_EFFECT_ROW_STEP = 98;
// From this many frames on, the strips are rendered by the background worker.
constexpr int VIDEO_EDIT_WORKER_FRAMES = 400;

class Cvideoeditdlg : public Cskindialog {
public:
  explicit Cvideoeditdlg(CWnd* parent = nullptr);
  ~Cvideoeditdlg() override;

  // ---- set by the opener before DoModal ----
  int unit_index = -1;
  int video_file = -1;      // the file list's record of the unit's video source
  int sound_file = -1;      // the record whose sound the unit plays; -99 for a silent unit
  int slot_index = -1;      // the edit slot whose source windows hold the unit's source
  int checked_effect = -1;  // the effect checked in the panel, handed on to every parameter dialog
  int picture_width = 0, picture_height = 0;
  int sound_rate = 0, sound_channels = 0;

  // ---- read by the opener ----
  BYTE confirmed = 0;  // 1 after confirm, 0 after cancel

  // ---- working data ----
  // The unit's copies: frames, thumbnails, sound chunks, both effect lists, result strips.
  video_edit_data data;
  // The compression library's entry points, bound when the window opens.
  zirezo_compress_fn compress = nullptr;
  zirezo_uncompress_fn uncompress = nullptr;
  // 0 when the unit opened; else the refusal (VIDEO_EDIT_*), the window then ends at once.
  int open_result = VIDEO_EDIT_OPEN_OK;

  // ---- controls and children ----
  videoeditoutview* timeline = nullptr;  // child 20161; deletes itself with its window
  myscrollview* row_panel = nullptr;     // child 2004, the left column
  std::array<range_row, VIDEO_EDIT_ROWS> rows;
  Cvideoeditdisplay* display = nullptr;

  // The open parameter dialog of each family; at most one is open.
  std::unique_ptr<effect_editor_link> effect_dlg;        // Cvideofxdlg (adjustments, fades)
  std::unique_ptr<effect_editor_link> picture_dlg;       // Cpictureoverlaydlg
  std::unique_ptr<effect_editor_link> text_dlg;          // Ctextoverlaydlg
  std::unique_ptr<effect_editor_link> shape_dlg;         // Cshapeoverlaydlg
  std::unique_ptr<effect_editor_link> second_video_dlg;  // Cvideooverlaydlg
  // The member of an EFFECT_DIALOG_* family (effect_dlg for an unknown one).
  std::unique_ptr<effect_editor_link>& editor_of(int which);
  // How each family's dialog is opened (EFFECT_DIALOG_*); tests stand in for them.
  static std::array<effect_editor_opener, 6> editor_openers;

  // The record the playback thread plays, with its own extra block.
  veffect_rec preview_effect{};
  // Where the playback draws, whom it tells the positions, whom its start and end.
  HWND preview_surface = nullptr, position_target = nullptr, state_target = nullptr;
  int modify_row = -1;  // row of the effect under modification
  BYTE maximised = 0;
  // The normal layout: timeline area size, its client y and x (the left column spans 6 .. panel_width).
  int area_width = 0, area_height = 0, area_top = 0, panel_width = 0;
  // The confirm button's client place as the template lays it out.
  int button_left = 0, button_top = 0, button_width = 0, button_height = 0;
  mpa_handle* mp3_decoder = nullptr;
  int unit_frame_count = 0;

  Cskinlabel frame_label;          // 1016
  Cskinlabel status_label;         // 1013
  Cskinlabel progress_label;       // 1040
  Cskinbutton add_effect_button;   // 1002, menu 211
  Cskinbutton add_overlay_button;  // 1003, menu 274
  Cskinbutton add_shape_button;    // 1010, menu 275
  Cskinbutton display_button;      // 1005
  Cskinbutton zoom_in_button;      // 1006
  Cskinbutton zoom_out_button;     // 1009
  Cskinbutton confirm_button;      // 1008
  Cskinbutton cancel_button;       // 1007

  // ---- operations of the window (video_edit_dlg.cpp) ----
  // Closes whichever parameter dialog is open, then frees the preview record's block.
  void close_editors();
  // The effect, picture and text dialogs only (zoom out keeps a shape or second-video dialog).
  void close_picture_editors();
  void free_preview_extra();
  // The preview record's frame copies of a second video (other kinds: nothing).
  void copy_preview_frames(veffect_rec record);
  // Lays the left column out after the working list changed.
  void rebuild_rows(int unused = 0);
  // Moves every row to follow the timeline's vertical scroll position.
  void move_rows();
  // Frame b of the unit with working effects 0 .. a applied, on the display child.
  void show_frame(int a, int b);
  std::string effect_name(int row) const;
  void layout();
  // The caption and status text of the current zoom.
  std::string zoom_text() const;
  void set_status(const std::string& text);
  void set_progress(const std::string& text);
  // The level columns again at the timeline's zoom, then its scroll sizes.
  void rebuild_levels();
  // Opens the parameter dialog of `which` (EFFECT_DIALOG_*) for an add of kind with the rectangle.
  bool open_add_dialog(int which, int kind, int width, int height);

  void on_add_effect(UINT id);
  void on_add_picture(UINT id);
  void on_add_text();
  void on_add_second_video();
  void on_add_shape(UINT id);
  void on_zoom_in();
  void on_zoom_out();
  void on_display();
  void on_confirm();
  void on_cancel();

  // ---- threads (video_edit_threads.cpp) ----
  // The background worker: started for units of VIDEO_EDIT_WORKER_FRAMES frames or more.
  bool start_worker();
  // Asks the worker for the strips from effect row `row` on again (REFRESH_ALL_ROWS: all).
  void request_refresh(int row);
  // Ends the worker and waits for it.
  void stop_worker();
  bool worker_running() const { return worker.running(); }
  // Held while the working lists or the strips change under a running worker.
  std::unique_lock<std::mutex> hold_lists() { return worker.hold_lists(); }
  // Plays the unit with preview_effect into preview_surface; false while one runs.
  bool start_playback();
  // Ends a running playback and waits for it (pumping messages).
  void stop_playback();
  bool playback_running() const { return playback.alive(); }

  // ---- the WM_EDITCMD handler and the effect list commands (video_edit_commands.cpp) ----
  LRESULT on_editcmd(WPARAM code, LPARAM argument);
  void add_effect_of_kind(int kind);
  void delete_effect(int row);
  void modify_effect(int row);
  void move_effect(int row, int by);
  void on_scrolled();
  void slot_data_done();
  void on_render_progress(int frame);
  // The result strips again from effect row `row` on: at once for short
  // units, by the background worker for long ones.
  void refresh_results(int row);
  // Every row's strip to `mode` (FXRANGE_MODE), row `except` to except_mode.
  void set_rows_mode(int mode, int except = -1, int except_mode = 0);
  // What every parameter dialog is opened with: this window, the unit, its
  // slot and file, the source picture size and the kind (add mode).
  effect_editor_request editor_request(int kind) const;
  // A status text of a pattern with the row number and its kind's name.
  void set_row_status(const char* pattern, int row);

  // ---- range editing, previews, the result view (video_edit_range.cpp) ----
  void range_edit_on(int row);
  void range_edit_off(int row);
  void range_start(int row);
  void range_end(int row);
  void range_confirm(int row);
  // A range edge placed at content x of the strip (end: the end edge).
  void select_edge(bool end, int x);
  // Scrolls the timeline to show a range marker of row at content x.
  void show_marker(int row, int x, bool end_marker);
  void preview_row(int row);
  void show_result_view(int argument);
  void hover_row(int row, int frame);

  // ---- the parameter dialogs' reports (video_edit_reports.cpp) ----
  // One row per EDITACT action, run with the report code of the dialog.
  void on_dialog_report(int code, int action);
  // Closes the reporting dialog of `which` and forgets its preview targets.
  void close_reporting_dialog(int which);
  void play_report(int code);
  void add_report(int code);
  void modify_report(int code);
  // Ends the report's dialog: its rows can be edited again.
  void end_report(int code);

  video_edit_worker worker;
  panel_playback playback;

protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  skin_button_set* skin_buttons() override { return &caption_buttons_; }
  void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  void finish(bool confirm);
  void create_fixed_row(int r, const char* title, const std::string& range_text);
  void place_effect_row(int k, int scroll_y, bool final_mode);
  void destroy_rows();
  void close_editor(int which);
  void destroy_display();
  // Every WM_EDITCMD arrives here: the playback's frames (CMD_EDIT_SHOW_FRAME)
  // are drawn on the preview surface, everything else goes to on_editcmd.
  LRESULT on_window_editcmd(WPARAM code, LPARAM argument);

  skin_button_set caption_buttons_;
  bool ending_ = false;
  // The template's places of the controls the full-screen layout moves, for the way back.
  RECT status_place_{}, progress_place_{}, frame_place_{}, column_place_{},
      cancel_place_{};  // confirm or cancel ran: a click queued behind it finds nothing to end
};

// The window's texts.
inline constexpr const char* VIDEO_EDIT_WELCOME = "欢迎使用QuvelFLV编辑器";
inline constexpr const char* VIDEO_EDIT_PROGRESS_TEXT = "后台进度";
inline constexpr const char* VIDEO_EDIT_CONFIRM_TEXT = "确认采用视频编辑的效果(Y/N";
inline constexpr const char* VIDEO_EDIT_CONFIRM_CAPTION = "视频效果编辑";
