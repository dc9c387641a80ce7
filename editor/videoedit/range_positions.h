// Where the range picker of the effect dialogs draws a frame and where it
// scrolls to while the user edits an effect's range. Frame times are the
// picker's own frame copies' times in ms (unsigned arithmetic).
#pragma once

#include "views/range_view_model.h"

#include <cstdint>

// The scales are the clip range view's (views/range_view_model.h), whose
// strip the effect dialogs' pickers are.
inline constexpr int RANGE_SCALE_HALF_SECOND = RANGE_SCALE_HALF_S;  // 250 pixels a second

// Content x of frame i; times holds count entries (i must be below count).
int range_frame_x(int scale, const std::int32_t* times, int count, int i);
// Content width of the whole strip at a scale.
int range_content_width(int scale, const std::int32_t* times, int count);
// Scroll position that shows a selection start at x (editing starts, a
// start toggle, a scale change): 60 pixels of margin, never below 0.
int range_scroll_to_start(int x);
// Scroll position that shows a selection end at x in a picker client_width wide.
int range_scroll_to_end(int x, int client_width);
// Scroll position after the picker reported a new start or end at x; -1 when
// the picker need not scroll (the strip fits, or x is still visible).
int range_scroll_after_pick_start(int x, int scroll, int client_width, int content_width);
int range_scroll_after_pick_end(int x, int scroll, int client_width, int content_width);

// Frames counted by the picker of a unit: its range plus one frame past its
// end when the source has one there, never more than the source holds from
// the unit's first frame on.
int range_picker_frame_count(int first_frame, int end_frame, int source_frame_count);
