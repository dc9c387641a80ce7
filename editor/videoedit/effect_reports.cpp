/*
 * Turns a dialog's hand-over into a preview record, and that preview into a record for the unit.
 * effect_preview_fill releases the previous preview and copies in the fields the report code
 * gives; effect_record_to_store then lays them over the old effect or an empty one, and
 * effect_record_differs tells whether the result is a change. The preview owns its extra block,
 * while the record to store merely borrows it, so it has to be copied into the unit before the
 * preview is filled again or freed.
 */
#include "videoedit/effect_reports.h"

#include "videoedit/effect_list_ops.h"

#include "effects/veffect_render.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int effect_report_dialog(int code) {
  switch (code) {
    case EFFECT_REPORT_SECOND_VIDEO: return EFFECT_DIALOG_SECOND_VIDEO;
    case EFFECT_REPORT_PICTURE: return EFFECT_DIALOG_PICTURE;
    case EFFECT_REPORT_TEXT: return EFFECT_DIALOG_TEXT;
    case EFFECT_REPORT_VIDEO_FX: return EFFECT_DIALOG_VIDEO_FX;
    case EFFECT_REPORT_SHAPE: return EFFECT_DIALOG_SHAPE;
    default: return EFFECT_DIALOG_NONE;
  }
}

namespace {

// The eight byte parameters lie together from the motion byte on.
std::uint8_t* byte_params(veffect_rec& e) { return &e.motion; }
const std::uint8_t* byte_params(const veffect_rec& e) { return &e.motion; }
// The 8 byte copies through byte_params run from motion up to param1; a field added between them
// would break that layout, and this stops the build.
static_assert(offsetof(veffect_rec, param1) - offsetof(veffect_rec, motion) == 8);

// Longer text is cut to size - 1 bytes, so a terminating zero remains. Clearing the whole field
// also keeps leftovers of an older text out of the byte comparison in effect_record_differs.
void copy_text(char* to, std::size_t size, const std::string& from) {
  std::memset(to, 0, size);
  std::memcpy(to, from.data(), std::min(size - 1, from.size()));
}

// Expects a preview without a block, since the pointer is overwritten. The length is set after the
// copy succeeds, so a failure leaves the record with no block.
bool copy_block(veffect_rec& preview, const void* block, int len) {
  if (block == nullptr || len <= 0) return true;
  preview.extra = std::malloc(static_cast<std::size_t>(len));
  if (preview.extra == nullptr) return false;
  std::memcpy(preview.extra, block, static_cast<std::size_t>(len));
  preview.extra_len = len;
  return true;
}

// The second video's frame list for the playback: only the chosen part
// keeps its cached pictures, each a private copy.
bool copy_frames(veffect_rec& preview, const vidx_entry_rec* from, int count) {
  if (from == nullptr || count <= 0) return true;
  auto* entries = static_cast<vidx_entry_rec*>(std::calloc(static_cast<std::size_t>(count), sizeof(vidx_entry_rec)));
  if (entries == nullptr) return false;
  // The block is attached before the pictures are copied, so that effect_preview_free can clean up
  // if a later malloc fails. calloc has left the thumb pointers of entries not yet reached null,
  // which free accepts.
  preview.extra = entries;
  preview.extra_len = count;
  for (int i = 0; i < count; ++i) {
    entries[i] = from[i];
    // The entry copy brought along the source's picture pointer; it is dropped here because
    // freeing the preview would otherwise free the source's picture.
    entries[i].thumb = nullptr;
    entries[i].thumb_len = 0;
    // The end is exclusive: param1 10 and param2 20 keep the pictures of entries 10 to 19.
    const bool chosen = i >= preview.param1 && i < preview.param2;
    if (!chosen || from[i].thumb_len <= 0 || from[i].thumb == nullptr) continue;
    auto* copy = static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(from[i].thumb_len)));
    if (copy == nullptr) return false;
    std::memcpy(copy, from[i].thumb, static_cast<std::size_t>(from[i].thumb_len));
    entries[i].thumb = copy;
    entries[i].thumb_len = from[i].thumb_len;
  }
  return true;
}

}  // namespace

// The preview's kind must already be VEFFECT_SECOND_VIDEO, because the cleanup frees the entries'
// pictures for that kind alone.
bool effect_preview_copy_frames(veffect_rec& preview, const vidx_entry_rec* from, int count) {
  if (copy_frames(preview, from, count)) return true;
  effect_preview_free(preview);
  return false;
}

int effect_preview_free(veffect_rec& preview) {
  const int old = preview.extra_len;
  if (preview.extra_len > 0 && preview.extra != nullptr) {
    // For a second video extra_len counts frame entries, for other kinds bytes. The kind must
    // therefore still be the one the block was made for.
    if (preview.kind == VEFFECT_SECOND_VIDEO) {
      auto* entries = static_cast<vidx_entry_rec*>(preview.extra);
      for (int i = 0; i < preview.extra_len; ++i) std::free(entries[i].thumb);
    }
    std::free(preview.extra);
  }
  preview.extra = nullptr;
  preview.extra_len = 0;
  return old;
}

bool effect_preview_fill(int code, bool playing, const effect_handover& h, veffect_rec& preview) {
  // This has to come before the reset and the new kind, as it needs the old pointer, length and
  // kind to release the block.
  effect_preview_free(preview);
  preview = veffect_rec{};
  preview.kind = h.kind;
  if (code == EFFECT_REPORT_TEXT) {
    copy_text(reinterpret_cast<char*>(preview.reserved_4), sizeof preview.reserved_4, h.font_face);
    std::memcpy(byte_params(preview), h.bytes, 8);
  } else if (code != EFFECT_REPORT_SHAPE) {
    std::memcpy(byte_params(preview), h.bytes, 3);
  }
  // With three given parameters param4 stays 0 from the reset above.
  const int given = code == EFFECT_REPORT_VIDEO_FX ? 3 : 4;
  std::int32_t* params[] = {&preview.param1, &preview.param2, &preview.param3, &preview.param4};
  for (int p = 0; p < given; ++p) *params[p] = h.params[p];
  preview.x = static_cast<std::uint16_t>(h.x);
  preview.y = static_cast<std::uint16_t>(h.y);
  preview.w = static_cast<std::uint16_t>(h.width);
  preview.h = static_cast<std::uint16_t>(h.height);
  // Reads the rectangle just stored in preview, so it must follow those four assignments.
  effect_set_preview_rect(preview, h.source_width, h.source_height);
  preview.start_frame = h.start_frame;
  preview.end_frame = h.end_frame;
  const bool picture = code == EFFECT_REPORT_PICTURE, text = code == EFFECT_REPORT_TEXT;
  // A picture preview filled with playing set has an empty path, so a picture to be stored needs a
  // fill without it.
  if ((picture && !playing) || text || code == EFFECT_REPORT_SECOND_VIDEO)
    copy_text(preview.second_video_path, sizeof preview.second_video_path, h.path);
  if (picture || text) {
    preview.pic_w = h.bitmap_width;
    preview.pic_h = h.bitmap_height;
    preview.reserved_620 = h.bitmap_mode;
    if (!copy_block(preview, h.block, h.block_len)) return false;
  }
  // The chosen part is read from param1 and param2, which must be set by now. Without playing, a
  // second video gets no frame entries.
  if (code == EFFECT_REPORT_SECOND_VIDEO && playing)
    return effect_preview_copy_frames(preview, static_cast<const vidx_entry_rec*>(h.block), h.block_len);
  return true;
}

veffect_rec effect_record_to_store(int code, const veffect_rec& preview, const veffect_rec* old) {
  veffect_rec r = old ? *old : veffect_rec{};
  r.kind = preview.kind;
  std::memcpy(r.reserved_4, preview.reserved_4, sizeof r.reserved_4);
  std::memcpy(byte_params(r), byte_params(preview), 8);
  r.param1 = preview.param1;
  r.param2 = preview.param2;
  r.param3 = preview.param3;
  // The video effect dialog gives no fourth parameter: a changed effect keeps its own.
  if (code != EFFECT_REPORT_VIDEO_FX) r.param4 = preview.param4;
  r.x = preview.x, r.y = preview.y, r.w = preview.w, r.h = preview.h;
  r.pv_x = preview.pv_x, r.pv_y = preview.pv_y, r.pv_w = preview.pv_w, r.pv_h = preview.pv_h;
  r.start_frame = preview.start_frame;
  r.end_frame = preview.end_frame;
  // A changed effect starts as a copy of old, pointer included; clearing it keeps the result from
  // sharing the block the unit still owns.
  r.extra = nullptr;
  r.extra_len = 0;
  if (code == EFFECT_REPORT_SECOND_VIDEO || code == EFFECT_REPORT_PICTURE || code == EFFECT_REPORT_TEXT)
    std::memcpy(r.second_video_path, preview.second_video_path, sizeof r.second_video_path);
  if (code == EFFECT_REPORT_PICTURE || code == EFFECT_REPORT_TEXT) {
    r.pic_w = preview.pic_w;
    r.pic_h = preview.pic_h;
    r.reserved_620 = preview.reserved_620;
    // Borrowed from the preview, not copied: whoever receives this record must not free it.
    r.extra = preview.extra;
    r.extra_len = preview.extra != nullptr ? preview.extra_len : 0;
  }
  return r;
}

bool effect_record_differs(const veffect_rec& old, const veffect_rec& next) {
  // Everything before the block pointer, then the block's bytes.
  if (std::memcmp(&old, &next, offsetof(veffect_rec, extra)) != 0) return true;
  // A null pointer counts as length 0, whatever extra_len says.
  const int a = old.extra ? old.extra_len : 0, b = next.extra ? next.extra_len : 0;
  if (a != b) return true;
  // A second video's length is an entry count, not a byte size, so its block contents are left out
  // of the comparison.
  return a > 0 && old.kind != VEFFECT_SECOND_VIDEO &&
         std::memcmp(old.extra, next.extra, static_cast<std::size_t>(a)) != 0;
}

namespace {

std::string frame_seconds(const vidx_entry_rec* frames, int count, int f) {
  // A time_ms of 2500 shows as "2.50"; a missing frame list or an index outside it shows as
  // "0.00".
  const double s = frames != nullptr && f >= 0 && f < count ? frames[f].time_ms * 0.001 : 0.0;
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", s);
  return text;
}

}  // namespace

// The number is written as plain decimal, the form effect_number_from_text reads back. The place
// text uses the rectangle in the source picture, not the scaled preview one.
effect_row effect_row_texts(const veffect_rec& e, int i, const vidx_entry_rec* frames, int frame_count) {
  effect_row row;
  row.number = std::to_string(i);
  row.kind = std::to_string(e.kind);
  row.name = veffect_kind_name(e.kind);
  row.start = frame_seconds(frames, frame_count, e.start_frame);
  row.end = frame_seconds(frames, frame_count, e.end_frame);
  char place[96];
  std::snprintf(place, sizeof place, "位置 起点[%d %d] 宽%d 高%d", e.x, e.y, e.w, e.h);
  row.place = place;
  return row;
}
