// The video editing window's effect list commands without a window: adding
// a dialog's effect to the working and preview lists (with a fresh result
// strip), changing one from a dialog's report, moving and deleting effects
// (the result strips shift with them), storing an edited range, and the
// small rules the commands share: which row to render again and how far the
// timeline scrolls to show a range marker.
//
// Every change returns the first effect row whose result strips must be
// rendered again, or -1 when nothing changed. The caller holds the worker's
// list lock around these calls (video_edit_worker::hold_lists).
#pragma once

#include "videoedit/video_edit_data.h"

// The refusal of an add beyond the strip table.
inline constexpr const char* VIDEO_EDIT_FULL_TEXT = "一个编辑单元最多可有31个视频效果，不能再增加";
inline constexpr const char* VIDEO_EDIT_FULL_CAPTION = "QuvelFLV编辑器 视频效果调整";
bool video_edit_list_full(const video_edit_data& data);

// Whether CMD_EDIT_ADD_EFFECT opens a dialog for a kind: the ten
// adjustments, a picture and a text overlay.
bool video_edit_add_kind(int kind);

// Appends a copy of `record` (its extra block copied) to the working list
// and its picture scaled by 192 / picture_w and 128 / picture_h to the
// preview list, and gives it an empty result strip. Refused (-1) when the
// list is full or memory runs out; otherwise the new row.
int video_edit_add(video_edit_data& data, const veffect_rec& record, int picture_w, int picture_h);

// Effect t takes what dialog `code` reported in `reported` (the previewed
// record filled from the hand-over), except its range, which only range
// editing changes; fields the dialog does not carry keep their values, the
// extra block is replaced by a copy of the report's. -1 when t names no
// effect or memory runs out (the record is then unchanged); else t.
int video_edit_modify(video_edit_data& data, int t, int code, const veffect_rec& reported, int picture_w,
                      int picture_h);

// Exchanges effects row and row + by (by = -1 up, +1 down) in both lists;
// the upper of the two rows, or -1 when either lies outside the list.
int video_edit_move(video_edit_data& data, int row, int by);

// Removes effect row from both lists with its extra blocks; its result strip
// goes and the later ones move down a slot. row, or -1 outside the list.
int video_edit_delete(video_edit_data& data, int row);

// Stores the range [start, end) (absolute frame numbers) of effect r in both
// lists, with the copies kept beside it. Refused (-1) for a range of fewer
// than two frames or a row outside the list; else r.
int video_edit_set_range(video_edit_data& data, int r, int start, int end);

// The range copies kept in a record (+76 start, +80 end).
int video_edit_range_start_copy(const veffect_rec& record);
int video_edit_range_end_copy(const veffect_rec& record);

// Where the timeline scrolls to show a range marker of row r at content x,
// when the view (width x height, scrolled to sx, sy) does not show it: a
// start marker 60 px right of the left edge, an end marker 60 px left of the
// right edge, the row's band at the bottom. False when no scroll is needed.
struct video_edit_scroll {
  int x = 0, y = 0;
};
bool video_edit_marker_scroll(int marker_x, int r, bool end_marker, int view_w, int view_h, int sx, int sy,
                              video_edit_scroll& to);

// The record a timeline preview plays: a copy of working record `from` with
// its own extra block (a second video gets its frame entries from its
// source, pictures only for its chosen part). The old block of `preview` is
// freed first (effect_preview_free frees the new one). False when memory
// runs out (the preview then has no block).
bool video_edit_preview_copy(const veffect_rec& from, veffect_rec& preview);

// The sound the source's audio window has cached since the window opened:
// every unit packet whose entry now holds a payload gives the chunk a copy
// of it. The number of chunks that took one.
int video_edit_take_payloads(video_edit_data& data, const aidx_entry_rec* entries, int count);
