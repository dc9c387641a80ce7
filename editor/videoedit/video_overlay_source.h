// The second-video dialog's page "  叠加视频  ": the second video chosen
// among the project's video files, the part of it to use in a range picker
// of all its frames, and "叠加提取", which prepares that part's pictures on
// a worker (overlay_extract.h) and hands the new entries to the file's open
// clip window, to the picker and to the page's record.
#pragma once

#include <string>

#include "videoedit/overlay_extract.h"
#include "videoedit/overlay_picker_page.h"

#include "controls/skin_label.h"

class Cvideooverlaysource : public Coverlaypickerpage {
public:
  Cvideooverlaysource();
  ~Cvideooverlaysource() override;  // joins a running extraction

  // ---- written by the dialog before the page is created ----
  int slot_index = -1, unit_index = -1, file_index = -1;  // the unit's source, not the second video
  BYTE edit_mode = 0;
  std::string source_path;
  int prev_first = 0, prev_end = 0, prev_first_ms = 0;  // the stored part

  // kind 22: param1, param2 the part, param3 the time of its first frame;
  // its frame list the second video's entries with their pictures.
  veffect_rec source_effect{};
  int sel_first = 0, sel_end = 0;
  int unit_duration_ms = 0;
  overlay_extractor extractor;

  // -1 when the second video's index cannot be read (nothing changes).
  int load_source_frames(bool keep_selection);
  void on_file_change();
  void on_extract();
  void lock(BOOL locked) override;

protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM w, LPARAM l) override;
  LRESULT on_page_command(WPARAM code, LPARAM argument);
  LRESULT on_extract_progress(WPARAM, LPARAM step);
  void stored_selection(int& start, int& end) const override;
  void take_selection(int start, int end) override;
  DECLARE_MESSAGE_MAP()

private:
  void take_extracted();
  void hide_progress();
  bool progress_shown_ = false;  // the running extraction brought the progress window up
  void set_part(int first, int end);
  Cskincombo file_list_;
  Cskinbutton extract_button_;
  Cskinlabel file_label_, range_label_;
};
