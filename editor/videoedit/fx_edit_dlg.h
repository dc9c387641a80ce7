// The frame of the effect and overlay dialogs (video effect, picture,
// text, shape): a modeless, top-most skinned dialog that an owner (the unit
// video-effect panel or the video editing window) opens for one effect in
// add or modify mode. It shows one frame of the unit with the effect in a
// placement preview, a range picker with its editing controls, play, stop,
// previous, next, confirm and cancel, and a two-part status bar; it reports
// to its owner with WM_EDITCMD (wparam the dialog's report code, lparam an
// EDITACT) and never closes itself: after EDITACT_ADD, EDITACT_MODIFY or
// EDITACT_CLOSE the owner closes, destroys and deletes it.
//
// Opening, the owner's side: construct the dialog, write the request
// members, Create() without a parent, SetForegroundWindow, SetWindowPos
// (&wndTopMost, SWP_NOMOVE | SWP_NOSIZE), ShowWindow(SW_SHOWNORMAL). On a
// report the owner reads the hand-over members during the SendMessage.
//
// The four dialogs differ only where their fxedit_table says; each derives
// from Cfxeditdlg, runs the frame's initialisation steps in its own
// OnInitDialog around its parameter controls, and overrides the hooks.
// Report codes, EDITACT and the CMD_OVERLAY codes are app/command_codes.h's.
#pragma once

#include "shared/command_codes.h"
#include "project/effect_records.h"
#include "project/edit_slots.h"
#include "videoedit/fx_preview_page.h"
#include "views/my_edit_view.h"

#include "controls/skin_button.h"
#include "controls/skin_combo.h"
#include "controls/skin_dialog.h"
#include "controls/skin_label.h"
#include "controls/tab_control.h"

#include "picture/rgbimage.h"

#include "platform/afxext.h"

#include <string>

// What one dialog's copy of the frame uses: template, report code, page,
// control ids and texts, and the points where its behaviour differs.
struct fxedit_table {
  UINT template_id;
  UINT report_code;    // wparam of every report (CMD_EDIT_EFFECT_DIALOG ...)
  UINT page_template;  // the preview page
  bool page_skinned;
  const char* page_title;
  UINT view_id;  // the placement preview's control id
  // The range picker's frame static and the range controls.
  UINT range_frame, range_edit, range_start, range_end, range_confirm, range_scale;
  const char* first_hint;    // status part 0 at start
  const char* caption_hint;  // status part 0 when the dialog is activated
  const char* tip_play;
  const char* tip_confirm;
  const char* tip_previous;
  const char* tip_next;
  // Range texts: selection start and end, editing begun and cancelled, confirmed.
  const char* sel_start_text;
  const char* sel_end_text;
  const char* edit_begin_text;
  const char* edit_cancel_text;
  const char* range_confirm_text;
  bool status_of_client;     // status part 0 ends at 2/3 of the client width (else of the tab control)
  bool stop_clears_playing;  // stop reports, then clears the play flag
  bool render_in_range;      // the renderer is told the frame's place in the range (else 0 of 0)
};

// The range picker's control id in every effect dialog.
inline constexpr UINT IDC_FX_EDIT_RANGE_VIEW = 2006;
// The status bar's part 1 at start.
inline constexpr const char* FXEDIT_STATUS_READY = "鼠标拖动黄色方框调整位置";

class Cfxeditdlg : public Cskindialog {
public:
  explicit Cfxeditdlg(const fxedit_table& table);
  ~Cfxeditdlg() override;
  const fxedit_table& table() const { return table_; }

  // ---- request (written by the opener before Create) ----
  BYTE edit_mode = 0;  // 0 add a new effect, 1 modify the effect at effect_index
  int effect_kind = 0;
  int effect_index = -1;
  int range_source_index = -1;  // modify: the stored effect whose range is searched first for a frame
  int slot_index = -1;          // the edit-window slot whose video view holds the source's frames
  int unit_index = -1;
  int file_index = -1;
  HWND owner_hwnd = nullptr;
  int source_width = 0, source_height = 0;

  // ---- request and hand-over ----
  int place_x = 0, place_y = 0, place_w = 0, place_h = 0;  // the rectangle in source pixels
  int start_frame = 0, end_frame = 0;                      // absolute frame indexes, end exclusive

  // ---- hand-over ----
  BYTE confirmed = 0;
  HWND page_hwnd = nullptr;        // the owner's playback draws its frames on it
  HWND range_view_hwnd = nullptr;  // the owner's playback sends it CMD_EDIT_POSITION

  // ---- state ----
  veffect_rec work_effect{};  // what the preview is rendered with
  int cur_frame = -1;         // absolute index of the frame in the preview, -1 none
  Cfxpreviewpage preview_page;
  mypicscrollview* preview_view = nullptr;
  myeditview* range_view = nullptr;  // a child window (deletes itself)
  range_view_data range_frames;      // the picker's copies of the unit's frames

  // ---- the frame's controls ----
  Cskinbutton confirm_button, cancel_button, play_button, stop_button, previous_button, next_button;
  Cskinbutton range_edit_button, range_start_button, range_end_button, range_confirm_button;
  Cskincombo range_scale_list;
  CBaseTabCtrl tabs;
  CStatusBarCtrl status_bar;

  // ---- the reports ----
  void on_play();
  void on_stop();
  void on_confirm();
  void on_close();
  // ---- frame stepping and the preview ----
  void on_prev_frame();
  void on_next_frame();
  // Loads cur_frame's cached picture (when load and cur_frame >= 0), renders
  // work_effect onto the view's picture and repaints the view.
  void render_preview(bool load);
  // The first frame in [a, b) with picture data becomes cur_frame; whether one was found.
  bool find_first_frame(int a, int b);
  // ---- range editing ----
  void create_range_view();
  void on_range_edit();
  void on_range_start();
  void on_range_end();
  void on_range_confirm();
  void on_range_scale();
  void reset_range_edit();

  // The source's frame entries (the slot's video view), or null.
  const std::vector<vidx_entry_rec>* source_frames() const;
  const unit_rec* unit() const;
  bool frame_has_picture(int i) const;
  // Time in ms of source frame i (0 outside the entries).
  std::uint32_t frame_time(int i) const;

protected:
  // The frame's steps of initialisation, run by each dialog's OnInitDialog in order.
  void init_frame();                             // base initialisation, no client drag, background
  void init_status_bar(const char* first_hint);  // two parts, colour, texts
  void init_work_effect();                       // kind, rectangle, no extra block
  void init_buttons();                           // icons, tool tips, range controls off
  void init_scale_list();
  void init_preview_page();  // the tab's page and the preview view
  void init_first_frame();   // cur_frame searched and loaded

  // ---- what a dialog adds ----
  // Its parameters into the hand-over members (play and confirm).
  virtual void hand_over() {}
  // Its parameters into work_effect after a rectangle change.
  virtual void take_parameters() {}
  // Draws work_effect onto the preview picture.
  virtual void render_effect(Crgbimage& picture);
  // Play (EDITACT_PLAY) or confirm refused, with the dialog's own message.
  virtual bool refuse(LPARAM action) { return false; }
  // Its controls and caption for effect_kind and edit_mode when shown.
  virtual void show_for_kind() {}
  // Its own controls that a playback disables besides the frame's six.
  virtual void enable_for_playback(BOOL on) {}
  virtual void show_frame_status(const std::string& text);
  virtual void show_drag_status(const std::string& text);
  // WM_EDITCMD codes of its own; true when handled.
  virtual bool on_own_command(WPARAM code, LPARAM argument) { return false; }

  void set_status(int part, const std::string& text);
  // work_effect's rectangle from the preview view's.
  void take_rect_from_view();
  // The frame's six controls that a playback disables.
  void enable_playback_controls(BOOL on);

  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(WPARAM w, LPARAM l) override;
  // Enter and Escape do nothing: only the four reports tell the owner.
  void OnOK() override {}
  void OnCancel() override {}
  skin_button_set* skin_buttons() override { return &caption_buttons_; }
  LRESULT on_edit_command(WPARAM code, LPARAM argument);
  void OnShowWindow(BOOL show, UINT status);
  BOOL OnNcActivate(BOOL active);
  void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  void report(LPARAM action);
  void take_hand_over();
  void show_selection_status(const char* pattern, int s, int e);
  void scroll_picker_to_start();
  int picker_x(int i) const;
  bool search_first_frame();
  void show_step_status();
  void end_range_edit();
  void copy_unit_frames();
  double picker_seconds(int i) const;

  const fxedit_table& table_;
  skin_button_set caption_buttons_;
};
