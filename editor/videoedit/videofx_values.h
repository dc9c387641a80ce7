// The video effect dialog's values without a window: which value sliders a
// kind shows with their names, ranges and add-mode values, the caption, the
// value texts, and the record the owner stores from the dialog's hand-over.
#pragma once

#include <string>

#include "project/effect_records.h"

// Frames a second of a unit as the dialog counts them: the rate plus 0.1,
// truncated; 15 when that is below 2.
int videofx_fps_of_unit(double frame_rate);

struct videofx_slider {
  bool shown = false;
  const char* name = "";
  int min = 1, max = 255;
  int add_value = 128;  // the position a new effect starts at
};

struct videofx_kind_info {
  const char* name = nullptr;  // null for a kind the dialog does not know
  videofx_slider value[3];
  bool motion = false;  // the motion list, speed and loop apply
};

// The sliders of a kind in a unit of length frames at fps; the fades' ranges
// and defaults follow the unit's length.
videofx_kind_info videofx_kind(int kind, int length, int fps);

// Caption: "增加" + name in add mode, name + "修改" in modify mode.
std::string videofx_caption(int kind, bool modify);
// A slider's value text: "%d", or for the fades the frames as "%.2f秒".
std::string videofx_value_text(int kind, int value, int fps);

// What the dialog hands over.
struct videofx_values {
  int kind = 0;
  int x = 0, y = 0, w = 0, h = 0;
  int start_frame = 0, end_frame = 0;
  int param1 = 128, param2 = 128, param3 = 128;
  int motion = 0, loop = 0, speed = 100;
  int source_width = 0, source_height = 0;
};

// The stored record for the hand-over: a new record (old null) has param4 0
// and no other bytes set; a modified one keeps old's param4 and the fields
// the dialog does not give. The extra block is none.
veffect_rec videofx_record(const videofx_values& v, const veffect_rec* old);
// The hand-over preloaded from a stored record (modify mode).
videofx_values videofx_values_of(const veffect_rec& e, int source_width, int source_height);
