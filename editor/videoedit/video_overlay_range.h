// The second-video dialog's page "  原始视频  ": the unit's own frames in
// a range picker, on which the user chooses the frames of the unit that
// show the second video. A confirmed range goes to the dialog with
// CMD_EDIT_POSITION.
#pragma once

#include "videoedit/overlay_picker_page.h"

#include "controls/skin_label.h"

class Cvideooverlayrange : public Coverlaypickerpage {
public:
  Cvideooverlayrange();
  ~Cvideooverlayrange() override;

  // ---- written by the dialog before the page is created ----
  int slot_index = -1, unit_index = -1, file_index = -1;
  BYTE edit_mode = 0;
  int start_frame = 0, end_frame = 0;  // absolute frames of the unit's source, end exclusive
  int cur_frame = -1;                  // the first frame of the range with a picture, -1 none

protected:
  BOOL OnInitDialog() override;
  void stored_selection(int& start, int& end) const override;
  void take_selection(int start, int end) override;

private:
  void fill_range_view();
  bool find_first_frame(int a, int b);
  int unit_first() const;
  Cskinlabel scale_label_, caption_label_;
};
