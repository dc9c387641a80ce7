// The picture overlay dialog: a still picture (kind 20), an animated GIF
// (23) or a picture background around the shrunk video (21), placed over
// the unit's frames. The user chooses a BMP, JPEG or GIF file, a fit mode
// that cuts or stretches it into the rectangle, a key colour (a click on
// the picture page) and its tolerance or, for a background, a fill colour,
// and a motion with its speed and loop. The overlay picture is built in
// work_effect's extra block and handed over with the report
// (CMD_EDIT_PICTURE_OVERLAY). Choosing an animated GIF in a picture dialog
// makes it an animated-GIF dialog, a still picture turns it back.
#pragma once

#include <string>

#include "videoedit/fx_edit_dlg.h"
#include "videoedit/picture_page.h"

#include "controls/skin_slider.h"

// The caption of the dialog's message boxes about a picture that does not open.
inline constexpr const char* PICTURE_OPEN_CAPTION = "QuvelFLV编辑器";

class Cpictureoverlaydlg : public Cfxeditdlg {
public:
  Cpictureoverlaydlg();
  ~Cpictureoverlaydlg() override;  // frees work_effect's block

  // ---- request and hand-over ----
  int param1 = 0;         // fit mode
  int param2 = 0;         // key flag
  int param3 = 1;         // key tolerance
  int param4 = 0x00FF00;  // key or fill colour, 0xRRGGBB
  int motion_sel = 0;     // kind 23: the number of animation frames
  int loop_flag = 0;
  int speed_value = 10;
  std::string picture_path;

  // ---- state ----
  int cur_fit_mode = 0, cur_key_enabled = 0, cur_key_tolerance = 1;
  int cur_motion = 0, cur_speed = 10, cur_loop = 0;
  COLORREF key_colour = 0x00FF00;
  COLORREF fill_start_colour = 0x00FF00;
  Cpicturepage picture_page;

  bool has_picture() const { return picture_page.loaded.picture != nullptr; }
  void on_choose_picture();
  // Loads path as if it had been chosen in the file dialog.
  void choose_picture(const char* path);
  void on_fit_mode();
  void on_motion();
  void on_key_check();
  void on_loop_check();
  void on_fill_colour();
  // The overlay picture for the current kind from what is loaded.
  void build_overlay();

protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(WPARAM w, LPARAM l) override;
  void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
  void hand_over() override;
  void take_parameters() override;
  bool refuse(LPARAM action) override;
  bool on_own_command(WPARAM code, LPARAM argument) override;
  void show_for_kind() override;
  void enable_for_playback(BOOL on) override;
  DECLARE_MESSAGE_MAP()

private:
  void fill_lists();
  void switch_kind();
  void apply_speed_range();
  void set_speed_text(const char* fixed);
  void redraw();

  Cskinbutton choose_button_, fill_button_, key_check_, loop_check_;
  Cskincombo fit_list_, motion_list_;
  Cskinslider tolerance_slider_, speed_slider_;
  Cskinlabel path_label_, caption_label_, fit_label_, key_label_, motion_label_, speed_label_, range_label_;
  bool shown_once_ = false;
};
