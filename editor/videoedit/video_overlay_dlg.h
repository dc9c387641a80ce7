// The second-video overlay dialog (kind 22): a part of another FLV plays
// inside a rectangle of the unit's picture during a range of the unit's
// frames, optionally moving. Its preview shows the unit's frame with the
// second video's matching picture in the rectangle; its pages choose the
// unit's range and the second video, its part and its pictures. Reports
// go to the owner as CMD_EDIT_SECOND_VIDEO.
#pragma once

#include <string>

#include "videoedit/fx_edit_dlg.h"
#include "videoedit/video_overlay_range.h"
#include "videoedit/video_overlay_source.h"

#include "controls/skin_slider.h"

class Cvideooverlaydlg : public Cfxeditdlg {
public:
  Cvideooverlaydlg();
  ~Cvideooverlaydlg() override;  // frees the frame list

  // ---- request and hand-over ----
  int target_effect = -1;  // carried for the owner
  int param1 = 0, param2 = 0, param3 = 0, param4 = 0;
  int motion_sel = 0, loop_flag = 0, speed_value = 10;
  std::string source_path;

  int cur_motion = 0, cur_speed = 10, cur_loop = 0;
  Cvideooverlayrange range_page;
  Cvideooverlaysource source_page;
  CBaseTabCtrl pages;

  // The working record's frame list from a record of kind 22 (pictures of its part only).
  void copy_overlay_frames(const veffect_rec& from);
  void free_overlay_frames();

protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(WPARAM w, LPARAM l) override;
  void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
  void hand_over() override;
  void take_parameters() override;
  void render_effect(Crgbimage& picture) override;
  bool on_own_command(WPARAM code, LPARAM argument) override;
  void show_for_kind() override;
  void enable_for_playback(BOOL on) override;
  bool refuse(LPARAM action) override;
  DECLARE_MESSAGE_MAP()

private:
  void on_motion();
  void on_loop();
  void set_speed_text();
  void lock_pages(BOOL locked);
  Cskincombo motion_list_;
  Cskinslider speed_slider_;
  Cskinbutton loop_check_;
  Cskinlabel motion_label_, speed_label_;
};
