// Where an overlay's record puts it: the rectangle in source pixels, the
// same rectangle at preview scale, and the frame range; shared by the
// records the overlay dialogs hand over.
#pragma once

#include <cstdint>

#include "project/effect_records.h"
#include "videoedit/effect_list_ops.h"

// The fields every overlay dialog hands over besides its own.
struct overlay_placement {
  int x = 0, y = 0, w = 0, h = 0;
  int start_frame = 0, end_frame = 0;
  int source_width = 0, source_height = 0;
};

inline void overlay_place(veffect_rec& e, const overlay_placement& p) {
  e.x = static_cast<std::uint16_t>(p.x);
  e.y = static_cast<std::uint16_t>(p.y);
  e.w = static_cast<std::uint16_t>(p.w);
  e.h = static_cast<std::uint16_t>(p.h);
  effect_set_preview_rect(e, p.source_width, p.source_height);
  e.start_frame = p.start_frame;
  e.end_frame = p.end_frame;
}
