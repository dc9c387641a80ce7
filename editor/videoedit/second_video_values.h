// The second-video overlay dialog's values without a window: its motion
// list, the frame list a working record keeps (a copy of the second video's
// entries owning only the pictures of the chosen part), the drag status
// text, and the record the owner stores (without a frame list).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "project/effect_records.h"

std::vector<const char*> second_video_motion_names();

// The frame list of a kind-22 record: extra_len entries at extra (malloc'ed
// array; each picture new[]'ed). copy replaces dst's list with a copy of
// src's, pictures duplicated only for the entries src.param1 <= i <
// src.param2; a src of another kind changes nothing. False when memory
// runs out (dst is then left without a list).
bool second_video_copy_frames(veffect_rec& dst, const veffect_rec& src);
void second_video_free_frames(veffect_rec& e);
// Replaces e's list with copies of entries (all pictures kept).
bool second_video_set_frames(veffect_rec& e, const std::vector<vidx_entry_rec>& entries);

// The status text while the pointer moves over the placement view: the
// dragged handle's name (or "坐标 ") and the packed point.
std::string second_video_drag_status(bool dragging, int handle, std::intptr_t packed);

struct second_video_values {
  int x = 0, y = 0, w = 0, h = 0;
  int start_frame = 0, end_frame = 0;
  int param1 = 0, param2 = 0, param3 = 0;  // the second video's part and its first time
  int motion = 0, loop = 0, speed = 10;
  std::string source_path;
  int source_width = 0, source_height = 0;
};

veffect_rec second_video_record(const second_video_values& v);
second_video_values second_video_values_of(const veffect_rec& e, int source_width, int source_height);
