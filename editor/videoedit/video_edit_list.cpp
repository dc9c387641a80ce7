/*
 * Keeps an edit unit's effects as parallel lists: row k of the working list and row k of the
 * preview list are the same effect, the first with its own copy of the effect's block, the second
 * scaled to the preview picture. Adding, modifying, moving and deleting change both lists together
 * and return the first affected row, or -1 with nothing changed. Further helpers set ranges, work
 * out scroll positions, build the record for a preview run and fill the sound chunks.
 */
#include "videoedit/video_edit_list.h"

#include "videoedit/effect_reports.h"
#include "videoedit/second_video_values.h"
#include "videoedit/timeline_axis.h"

#include <cstdlib>
#include <cstring>

bool video_edit_list_full(const video_edit_data& data) { return data.working.size() >= TIMELINE_MAX_EFFECTS; }

bool video_edit_add_kind(int kind) {
  return (kind >= VEFFECT_RGB && kind <= VEFFECT_BLUR) || kind == VEFFECT_PICTURE || kind == VEFFECT_TEXT;
}

namespace {

bool valid_row(const video_edit_data& data, int row) {
  return row >= 0 && row < data.working.size() && row < data.preview.size();
}

// A record's working copy (its block copied) and preview copy (its picture
// scaled); false when memory runs out. A picture whose block is shorter
// than its sizes say previews without it.
bool make_copies(const veffect_rec& record, int picture_w, int picture_h, veffect_rec& working, veffect_rec& scaled) {
  if (!veffect_deep_copy(record, working)) return false;
  video_edit_scale_record(record, picture_w, picture_h, scaled);
  return true;
}

// A second video's block is a frame list, so it goes through its own release function. Other kinds
// end with a null pointer and zero length, so a repeated call frees nothing.
void free_block(veffect_rec& record) {
  if (record.kind == VEFFECT_SECOND_VIDEO) {
    second_video_free_frames(record);
    return;
  }
  if (record.extra_len > 0) std::free(record.extra);
  record.extra = nullptr;
  record.extra_len = 0;
}

std::int32_t* range_copies(veffect_rec& record) { return reinterpret_cast<std::int32_t*>(record.reserved_76); }

}  // namespace

// The reserved bytes hold the start in the first four and the end in the next four, as
// video_edit_set_range writes them.
int video_edit_range_start_copy(const veffect_rec& record) {
  std::int32_t v;
  std::memcpy(&v, record.reserved_76, sizeof v);
  return v;
}

int video_edit_range_end_copy(const veffect_rec& record) {
  std::int32_t v;
  std::memcpy(&v, record.reserved_76 + 4, sizeof v);
  return v;
}

int video_edit_add(video_edit_data& data, const veffect_rec& record, int picture_w, int picture_h) {
  if (video_edit_list_full(data)) return -1;
  veffect_rec working{}, scaled{};
  // Both copies exist before either list grows, so a failure here leaves the rows matched.
  if (!make_copies(record, picture_w, picture_h, working, scaled)) return -1;
  data.working.append(working);
  data.preview.append(scaled);
  const int row = data.working.size() - 1;
  // An old strip in the slot (a deleted effect's) would show stale pictures.
  while (data.strips.strip_count() > row + 1) data.strips.erase(row);
  data.strips.insert(row);
  return row;
}

int video_edit_modify(video_edit_data& data, int t, int code, const veffect_rec& reported, int picture_w,
                      int picture_h) {
  if (!valid_row(data, t)) return -1;
  veffect_rec& old = data.working[t];
  veffect_rec next = effect_record_to_store(code, reported, &old);
  // The range is the timeline's: the dialog's own is not taken.
  next.start_frame = old.start_frame;
  next.end_frame = old.end_frame;
  veffect_rec working{}, scaled{};
  // Copy before freeing: next may still point at old's block, and a failed copy must leave the row
  // as it was.
  if (!make_copies(next, picture_w, picture_h, working, scaled)) return -1;
  free_block(old);
  old = working;
  free_block(data.preview[t]);
  data.preview[t] = scaled;
  return t;
}

int video_edit_move(video_edit_data& data, int row, int by) {
  const int other = row + by;
  if (by == 0 || !valid_row(data, row) || !valid_row(data, other)) return -1;
  data.working.swap(row, other);
  data.preview.swap(row, other);
  // Effects build on the rows before them, so results change from the upper of the two rows on:
  // row 3 moved by -1 returns 2.
  return row < other ? row : other;
}

int video_edit_delete(video_edit_data& data, int row) {
  if (!valid_row(data, row)) return -1;
  data.working.erase(row);
  data.preview.erase(row);
  data.strips.erase(row);
  // The next effect now has this number; after deleting the last row it equals the new list size.
  return row;
}

int video_edit_set_range(video_edit_data& data, int r, int start, int end) {
  // The end must lie at least two past the start: 10 to 11 is refused, 10 to 12 accepted.
  if (!valid_row(data, r) || start + 1 >= end) return -1;
  for (effect_list* list : {&data.working, &data.preview}) {
    veffect_rec& e = (*list)[r];
    e.start_frame = start;
    e.end_frame = end;
    std::int32_t copies[2] = {start, end};
    std::memcpy(range_copies(e), copies, sizeof copies);
  }
  return r;
}

bool video_edit_marker_scroll(int marker_x, int r, bool end_marker, int view_w, int view_h, int sx, int sy,
                              video_edit_scroll& to) {
  const int bottom = TIMELINE_ROW_HEIGHT * r + 286;
  const bool below = bottom > view_h + sy;
  const bool outside = end_marker ? marker_x > view_w + sx : marker_x < sx;
  if (!below && !outside) return false;
  // Leaves the marker 60 inside the edge it was tested against: an end marker at 500 in a view 400
  // wide gives 160, a start marker at 500 gives 440. Both coordinates are set even if only one was
  // out of view, and nothing is clamped, so a start marker at 30 gives -30.
  to.x = end_marker ? marker_x - view_w + 60 : marker_x - 60;
  to.y = bottom - 192;
  return true;
}

bool video_edit_preview_copy(const veffect_rec& from, veffect_rec& preview) {
  effect_preview_free(preview);
  preview = from;
  // The assignment also copied from's block pointer; dropping it keeps the two records from owning
  // one block, also when a later step fails.
  preview.extra = nullptr;
  preview.extra_len = 0;
  if (from.kind == VEFFECT_SECOND_VIDEO) {
    // The working record keeps no frame list: it is read from the second
    // video's source for the run.
    veffect_rec source = from;
    source.extra = nullptr;
    source.extra_len = 0;
    if (video_edit_copy_overlay_frames(source) < 0) return false;
    const bool ok =
        effect_preview_copy_frames(preview, static_cast<const vidx_entry_rec*>(source.extra), source.extra_len);
    // The list read for this run is temporary and is released whether or not the copy succeeded.
    second_video_free_frames(source);
    return ok;
  }
  return veffect_deep_copy(from, preview);
}

int video_edit_take_payloads(video_edit_data& data, const aidx_entry_rec* entries, int count) {
  int taken = 0;
  for (std::size_t i = 0; i < data.chunks.size(); ++i) {
    // Chunk i belongs to packet first_packet + i: with first_packet 40, chunk 2 takes entry 42.
    // Chunks without a usable entry keep their payload and are not counted.
    const int k = data.first_packet + static_cast<int>(i);
    if (entries == nullptr || k < 0 || k >= count) continue;
    const aidx_entry_rec& from = entries[k];
    if (from.data_len <= 0 || from.data == nullptr) continue;
    data.chunks[i].payload.assign(from.data, from.data + from.data_len);
    ++taken;
  }
  return taken;
}
