// The unit video-effect page of the main dialog's unit tabs: the bound
// unit's video effects as a list in the order they are applied, with
// buttons and menus to add an effect of each kind, modify, delete and move
// the checked one and to open the video editing window. The parameter
// dialogs it opens report back here (on_editcmd), and a preview they ask
// for plays in the panel's own playback thread.
//
// The panel never binds itself: before most commands it asks the main
// dialog (CMD_MAIN_BIND_CURRENT_UNIT), which writes the context members.
#pragma once

#include "videoedit/effect_editor_link.h"
#include "videoedit/panel_playback.h"

#include "picture/rgbimage.h"

#include "controls/skin_button.h"
#include "controls/skin_dialog.h"
#include "controls/skin_label.h"
#include "controls/skin_list.h"
#include "views/list_rows.h"

#include <array>
#include <memory>

struct mpa_handle;

class Cunitvideopanel : public Cskindialog {
public:
  explicit Cunitvideopanel(CWnd* parent = nullptr);
  ~Cunitvideopanel() override;

  // Refills the list from the bound unit; select_row (>= 0) is checked and
  // selected, else row 0.
  void fill_list(int select_row);
  // A new project: dialogs closed, preview stopped, list emptied, unbound.
  void clear();
  void apply_ui_color();
  // Opens the video editing window for the bound unit.
  void on_edit_video();
  // Frees the previewed effect's extra block; its old length.
  int free_overlay_frames();
  // Closes every open parameter dialog (a running preview ends first).
  void close_editors();
  // The number (column 0) of the checked row, -1 when none.
  int checked_effect_number() const;
  bool bound() const;

  // The dialog that edits each kind of effect (EFFECT_DIALOG_*); an empty
  // row tells the user the dialog is missing.
  static std::array<effect_editor_opener, 6> editor_openers;

  // The context the main dialog writes when it binds.
  int unit_index = -1, video_file = -1, sound_file = -1, slot_index = -1, checked_effect = -1;
  // The open parameter dialog of each kind (EFFECT_DIALOG_*; at most one at a time).
  std::array<std::unique_ptr<effect_editor_link>, 6> editors;
  // The effect being previewed or just reported, with its own extra block.
  veffect_rec preview_effect{};
  HWND preview_window = nullptr, position_window = nullptr, state_target = nullptr;
  int unit_frame_count = 0;
  mpa_handle* mp3_decoder = nullptr;
  // The preview's thread, kept until it has been joined.
  panel_playback playback;

  Cskinlist effect_list;          // 1004
  Cskinlabel list_group;          // 1019
  Cskinlabel add_group;           // 1020
  Cskinbutton up_button;          // 1007
  Cskinbutton down_button;        // 1008
  Cskinbutton delete_button;      // 1005
  Cskinbutton modify_button;      // 1010
  Cskinbutton edit_button;        // 1006
  Cskinbutton overlay_button;     // 1002: menu 274
  Cskinbutton shape_button;       // 1003: menu 275
  Cskinbutton adjustment_button;  // 1009: menu 211

  void on_add_adjustment(UINT id);
  void on_add_fade(UINT id);
  void on_add_shape(UINT id);
  void on_add_picture();
  void on_add_picture_background();
  void on_add_text();
  void on_add_second_video();
  void on_modify();
  void on_delete();
  void on_move_up();
  void on_move_down();
  void on_preview_effect();
  void on_stop_preview();
  LRESULT on_editcmd(WPARAM code, LPARAM action);

protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnSize(UINT type, int cx, int cy);
  void on_list_click(NMHDR* header, LRESULT* result);
  void on_list_rclick(NMHDR* header, LRESULT* result);
  DECLARE_MESSAGE_MAP()

private:
  void bind_first();
  // Opens dialog `which` for the request; false when it is not there.
  bool open_editor(int which, effect_editor_request& request);
  effect_editor_request request_for(int kind, int x, int y, int w, int h) const;
  void add_with_rect(int kind, int x, int y, int w, int h);
  void close_editor(int which);
  // The checked row (found from the last row up), -1 when none.
  int checked_row() const;
  void store_report(int which, int code, LPARAM action);
  void start_preview(int which, int code);
  // Ends a running preview and waits for its thread.
  void stop_and_join();
  void draw_frame(const Crgbimage* frame);
  int source_width() const;
  int source_height() const;

  list_page_layout layout_;
};
