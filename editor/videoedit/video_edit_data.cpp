/*
 * Builds and renders the editor's own copy of one unit: opening copies its frames, sound packets
 * and effects from the source, rendering runs the thumbnails through the effects, and write-back
 * replaces the unit's effect array. Strip 0 holds the compressed source thumbnails and strip e + 1
 * the picture after effect e, so rendering can start from an earlier effect's result. The effects
 * stand in two lists, working with the full-size pictures and preview with thumbnail-sized ones,
 * and index e must mean the same effect in both. The strips lock themselves on each call; the
 * lists have no lock here, so callers must keep list changes and rendering apart.
 */
#include "videoedit/video_edit_data.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "effects/veffect_render.h"
#include "picture/rgbimage.h"
#include "project/edit_slots.h"
#include "videoedit/overlay_source.h"
#include "videoedit/second_video_values.h"
#include "views/source_jobs.h"

// ---- effect lists ----------------------------------------------------------------

bool veffect_deep_copy(const veffect_rec& from, veffect_rec& to) {
  // The target must own no block on entry, since its old pointer is overwritten without being
  // freed. The pointer copied from the source is cleared before any return, otherwise both records
  // would free the same block.
  to = from;
  to.extra = nullptr;
  to.extra_len = 0;
  // A second video's frames are left out and this still counts as success: the copy keeps its
  // path, from which video_edit_copy_overlay_frames loads them when needed.
  if (from.kind == VEFFECT_SECOND_VIDEO || from.extra_len <= 0 || from.extra == nullptr) return true;
  to.extra = std::malloc(static_cast<std::size_t>(from.extra_len));
  if (to.extra == nullptr) return false;
  std::memcpy(to.extra, from.extra, static_cast<std::size_t>(from.extra_len));
  to.extra_len = from.extra_len;
  return true;
}

// For a second video extra_len counts frame entries, not bytes, so a plain free would lose the
// pictures those entries own. Other kinds end with a null block and length 0, which makes a second
// release harmless.
static void release_extra(veffect_rec& record) {
  // A second video's block is a frame list whose entries own their pictures.
  if (record.kind == VEFFECT_SECOND_VIDEO) return second_video_free_frames(record);
  if (record.extra_len > 0) std::free(record.extra);
  record.extra = nullptr;
  record.extra_len = 0;
}

effect_list::effect_list(const effect_list& other) { *this = other; }

// The self-assignment test is needed because clear() would free the very records about to be
// copied. Each copied record gets its own block, as both lists release theirs; second videos
// arrive without frames.
effect_list& effect_list::operator=(const effect_list& other) {
  if (this == &other) return *this;
  clear();
  for (const veffect_rec& record : other.records_) {
    veffect_rec copy;
    veffect_deep_copy(record, copy);
    records_.push_back(copy);
  }
  return *this;
}

effect_list::~effect_list() { clear(); }

// The list takes over the record's extra block: the pointer is stored as it is and released by
// erase or clear, so the caller must not free it afterwards.
void effect_list::append(const veffect_rec& record) { records_.push_back(record); }

// Ownership passes as in append. A negative position inserts at the front, one past the end
// appends.
void effect_list::insert(int at, const veffect_rec& record) {
  at = std::clamp(at, 0, size());
  records_.insert(records_.begin() + at, record);
}

// The block has to be released first, because the vector just drops the record and its raw
// pointer.
void effect_list::erase(int i) {
  if (i < 0 || i >= size()) return;
  release_extra(records_[static_cast<std::size_t>(i)]);
  records_.erase(records_.begin() + i);
}

// Blocks travel with their records by pointer, so nothing is copied or released.
void effect_list::swap(int i, int j) {
  if (i < 0 || j < 0 || i >= size() || j >= size()) return;
  std::swap(records_[static_cast<std::size_t>(i)], records_[static_cast<std::size_t>(j)]);
}

void effect_list::clear() {
  for (veffect_rec& record : records_) release_extra(record);
  records_.clear();
}

// ---- result strips -----------------------------------------------------------------

void timeline_strips::reset(int strips, int frames) {
  // Drops all stored pictures and leaves empty entries, which stand for "not rendered yet".
  // Callers pass the number of effects plus one, for the source strip.
  const std::lock_guard<std::mutex> guard(lock_);
  frames_ = std::max(frames, 0);
  strips_.assign(static_cast<std::size_t>(std::max(strips, 0)),
                 std::vector<std::vector<std::uint8_t>>(static_cast<std::size_t>(frames_)));
}

int timeline_strips::strip_count() const {
  const std::lock_guard<std::mutex> guard(lock_);
  return static_cast<int>(strips_.size());
}

// The caller must already hold the lock; this helper reads the table without taking it.
static bool inside(const std::vector<std::vector<std::vector<std::uint8_t>>>& strips, int strip, int frame,
                   int frames) {
  return strip >= 0 && strip < static_cast<int>(strips.size()) && frame >= 0 && frame < frames;
}

bool timeline_strips::has(int strip, int frame) const {
  const std::lock_guard<std::mutex> guard(lock_);
  return inside(strips_, strip, frame, frames_) &&
         !strips_[static_cast<std::size_t>(strip)][static_cast<std::size_t>(frame)].empty();
}

// Returns a copy, so the caller can decompress it after the lock is gone even if another thread
// replaces the entry meanwhile.
std::vector<std::uint8_t> timeline_strips::get(int strip, int frame) const {
  const std::lock_guard<std::mutex> guard(lock_);
  if (!inside(strips_, strip, frame, frames_)) return {};
  return strips_[static_cast<std::size_t>(strip)][static_cast<std::size_t>(frame)];
}

// Data for a place outside the table is dropped silently. Storing an empty vector makes has()
// report the entry as missing again.
void timeline_strips::set(int strip, int frame, std::vector<std::uint8_t> data) {
  const std::lock_guard<std::mutex> guard(lock_);
  if (inside(strips_, strip, frame, frames_))
    strips_[static_cast<std::size_t>(strip)][static_cast<std::size_t>(frame)] = std::move(data);
}

// An empty source entry is copied too, so a missing picture also becomes missing in the target
// strip.
void timeline_strips::copy_entry(int from_strip, int to_strip, int frame) {
  const std::lock_guard<std::mutex> guard(lock_);
  if (inside(strips_, from_strip, frame, frames_) && inside(strips_, to_strip, frame, frames_))
    strips_[static_cast<std::size_t>(to_strip)][static_cast<std::size_t>(frame)] =
        strips_[static_cast<std::size_t>(from_strip)][static_cast<std::size_t>(frame)];
}

// Takes an effect index, not a strip index: effect 0 owns strip 1, and the lower bound 1 keeps the
// source strip in front. With 3 strips, insert(2) adds a fourth at the end. The table must have
// been reset with at least one strip, or the clamp's bounds would cross.
void timeline_strips::insert(int at) {
  const std::lock_guard<std::mutex> guard(lock_);
  const int strip = std::clamp(at + 1, 1, static_cast<int>(strips_.size()));
  strips_.insert(strips_.begin() + strip, std::vector<std::vector<std::uint8_t>>(static_cast<std::size_t>(frames_)));
}

// Also counted by effect, so strip 0 cannot be erased: with 3 strips, erase(1) removes strip 2 and
// erase(2) does nothing.
void timeline_strips::erase(int at) {
  const std::lock_guard<std::mutex> guard(lock_);
  if (at < 0 || at + 1 >= static_cast<int>(strips_.size())) return;
  strips_.erase(strips_.begin() + at + 1);
}

// Exchanges the stored pictures of two effects without recomputing them. They still show the old
// order of effects, so the caller must render again from the earlier of the two.
void timeline_strips::swap(int a, int b) {
  const std::lock_guard<std::mutex> guard(lock_);
  const int n = static_cast<int>(strips_.size());
  if (a < 0 || b < 0 || a + 1 >= n || b + 1 >= n) return;
  std::swap(strips_[static_cast<std::size_t>(a) + 1], strips_[static_cast<std::size_t>(b) + 1]);
}

void video_edit_data::clear_done() {
  for (int f = 0; f < frame_count; ++f) set_done(f, false);
}

// ---- opening ------------------------------------------------------------------------

const char* video_edit_open_message(int result) {
  switch (result) {
    case VIDEO_EDIT_BAD_RANGE: return "单元的视频范围与源文件数据不一致，不能进行视频编辑";
    case VIDEO_EDIT_TOO_MANY: return "单元的视频效果太多，不能进行视频编辑";
    case VIDEO_EDIT_NO_MEMORY: return "内存不足，不能进行视频编辑";
    default: return "";
  }
}

static void report(video_edit_progress progress, void* context, int stage, int position, int range) {
  if (progress != nullptr) progress(context, stage, position, range);
}

// Stages 1 and 2: the frame entries, strip 0 with the compressed thumbnails,
// and the thumbnails decompressed.
static void copy_frames(video_edit_data& data, const unit_rec& unit, const video_edit_source& source,
                        zirezo_uncompress_fn uncompress, video_edit_progress progress, void* context) {
  // Relies on frame_count having been set by the caller; the per-frame tables below are sized from
  // it.
  const int frames = data.frame_count;
  data.frame_done = std::make_unique<std::atomic<std::uint8_t>[]>(static_cast<std::size_t>(frames));
  data.clear_done();
  data.strips.reset(unit.veffect_count + 1, frames);
  data.frames.resize(static_cast<std::size_t>(frames));
  data.thumbs.assign(static_cast<std::size_t>(frames), {});
  for (int i = 0; i < frames; ++i) {
    const vidx_entry_rec& entry = source.frames[unit.video_start + i];
    vidx_entry_rec& copy = data.frames[static_cast<std::size_t>(i)];
    copy = entry;
    // The thumbnail memory belongs to the source, so the copied entry must not keep pointing at
    // it; the bytes go to strip 0 and the pixels to thumbs.
    copy.thumb = nullptr;
    copy.thumb_len = 0;
    if (entry.thumb_len > 0 && entry.thumb != nullptr) {
      data.strips.set(0, i, std::vector<std::uint8_t>(entry.thumb, entry.thumb + entry.thumb_len));
      std::vector<std::uint8_t> pixels(TIMELINE_THUMB_BYTES);
      // Goes in as the room available and comes back as the number of bytes written. If
      // decompression fails or yields under 4 bytes, thumbs keeps an empty entry and rendering
      // from the source skips that frame.
      unsigned long length = TIMELINE_THUMB_BYTES;
      if (uncompress != nullptr &&
          uncompress(pixels.data(), &length, entry.thumb, static_cast<unsigned long>(entry.thumb_len)) >= 0 &&
          length >= 4) {
        pixels.resize(length);
        data.thumbs[static_cast<std::size_t>(i)] = std::move(pixels);
        // From here on thumb_len is the decompressed size while thumb stays null, so a positive
        // length means that thumbs holds the picture, not that the pointer can be read.
        copy.thumb_len = static_cast<std::int32_t>(length);
      }
    }
    report(progress, context, 1, i, frames);
  }
  data.first_frame = unit.video_start;
  data.first_time = frames > 0 ? data.frames[0].time_ms : 0;
}

// Stage 3: the sound packets with their payloads and levels, or placeholders
// for a silent unit.
static void copy_packets(video_edit_data& data, const unit_rec& unit, const video_edit_source& source, bool has_sound,
                         video_edit_progress progress, void* context) {
  const int packets = std::max(unit.audio_end - unit.audio_start, 0);
  data.first_packet = unit.audio_start;
  data.sound_start_ms = unit.audio_start_ms;
  data.total_columns = 0;
  data.chunks.assign(static_cast<std::size_t>(packets), {});
  data.level_max = {};
  for (int i = 0; i < packets; ++i) {
    timeline_chunk& chunk = data.chunks[static_cast<std::size_t>(i)];
    if (!has_sound) {
      // Spreads the placeholders evenly over the unit's time: a span of 1000 ms with 4 packets
      // gives 0, 250, 500 and 750 ms. The product is formed in 64 bits so long units do not
      // overflow.
      const auto span = static_cast<std::uint32_t>(unit.audio_end_ms - unit.audio_start_ms);
      chunk.time_ms = static_cast<std::int32_t>(static_cast<std::uint64_t>(i) * span / static_cast<unsigned>(packets));
      chunk.left.assign(1, 0);
      chunk.right.assign(1, 0);
      data.total_columns += 1;
      continue;
    }
    const aidx_entry_rec& packet = source.packets[unit.audio_start + i];
    chunk.time_ms = packet.time_ms;
    // The size is recorded even when the packet's data is not loaded; payload and levels then stay
    // empty.
    chunk.size = packet.length;
    if (packet.data_len > 0 && packet.data != nullptr) {
      chunk.payload.assign(packet.data, packet.data + packet.data_len);
      // Both channels are required, so left and right end up with the same number of levels.
      if (packet.level_count > 0 && packet.levels_left != nullptr && packet.levels_right != nullptr) {
        chunk.left.assign(packet.levels_left, packet.levels_left + packet.level_count);
        chunk.right.assign(packet.levels_right, packet.levels_right + packet.level_count);
      }
    }
    data.total_columns += chunk.columns();
    if (chunk.columns() > 0) {
      // Just the packet's first level enters the maximum. It is read as unsigned 16-bit, so the
      // bits 0xFFFF count as 65535 and not as -1.
      data.level_max.left = std::max(data.level_max.left, static_cast<int>(static_cast<std::uint16_t>(chunk.left[0])));
      data.level_max.right =
          std::max(data.level_max.right, static_cast<int>(static_cast<std::uint16_t>(chunk.right[0])));
    }
    report(progress, context, 3, i, packets);
  }
  // Three empty payloads at the start are taken to mean that the sound data is not loaded. The
  // packet count is tested first, which keeps chunks[0] to chunks[2] in range; a unit with 3
  // packets or fewer does not set the flag.
  data.sound_requested = has_sound && packets > 3 && data.chunks[0].payload.empty() && data.chunks[1].payload.empty() &&
                         data.chunks[2].payload.empty();
}

// The range and count checks come before the first write, so a bad range or too many effects
// leaves data untouched. Running out of memory is found later, with frames and packets already
// replaced and the effect lists cut off at the failing effect.
int video_edit_open(video_edit_data& data, const unit_rec& unit, const video_edit_source& source, bool has_sound,
                    int picture_w, int picture_h, zirezo_uncompress_fn uncompress, video_edit_progress progress,
                    void* progress_context) {
  // The end is exclusive: start 10 and end 15 give the 5 frames 10 to 14. An empty range is
  // refused.
  if (unit.video_start < 0 || unit.video_end <= unit.video_start || source.frames == nullptr ||
      unit.video_end > source.frame_count)
    return VIDEO_EDIT_BAD_RANGE;
  if (has_sound && unit.audio_end > unit.audio_start &&
      (unit.audio_start < 0 || source.packets == nullptr || unit.audio_end > source.packet_count))
    return VIDEO_EDIT_BAD_RANGE;
  if (unit.veffect_count > TIMELINE_MAX_EFFECTS) return VIDEO_EDIT_TOO_MANY;

  data.frame_count = unit.video_end - unit.video_start;
  copy_frames(data, unit, source, uncompress, progress, progress_context);
  copy_packets(data, unit, source, has_sound, progress, progress_context);

  data.unit = unit;
  data.working.clear();
  data.preview.clear();
  for (int k = 0; k < unit.veffect_count; ++k) {
    veffect_rec working;
    veffect_rec scaled;
    if (!veffect_deep_copy(unit.veffects[k], working)) return VIDEO_EDIT_NO_MEMORY;
    data.working.append(working);
    // The scaled record is appended even if scaling fails, then without its block, so preview[k]
    // stays paired with working[k].
    video_edit_scale_record(unit.veffects[k], picture_w, picture_h, scaled);
    data.preview.append(scaled);
    report(progress, progress_context, 4, k, unit.veffect_count);
  }
  return VIDEO_EDIT_OPEN_OK;
}

// ---- preview scale --------------------------------------------------------------------

// Picture j of a block of pictures of w x h, scaled to w2 x h2, appended to out.
static void scale_picture(const std::uint8_t* block, int j, int w, int h, int w2, int h2, std::uint32_t fill,
                          std::vector<std::uint8_t>& out) {
  Crgbimage picture(w, h, fill);
  // Pictures lie one after another with padded rows, so picture j starts at j times stride times
  // height. The caller has checked that the block is long enough.
  const std::size_t size = static_cast<std::size_t>(picture.stride) * static_cast<std::size_t>(h);
  std::memcpy(picture.data.data(), block + size * static_cast<std::size_t>(j), size);
  img_resize(picture, w2, h2);
  out.insert(out.end(), picture.data.begin(), picture.data.end());
}

// Scales the effect's own pictures by the ratio of thumbnail to full picture; x, y, w and h stay
// in full-picture units. On false, scaled is still a valid record, without a block.
bool video_edit_scale_record(const veffect_rec& record, int picture_w, int picture_h, veffect_rec& scaled) {
  scaled = record;
  scaled.extra = nullptr;
  scaled.extra_len = 0;
  if (record.kind == VEFFECT_SECOND_VIDEO || record.extra_len <= 0 || record.extra == nullptr) return true;
  const int w = record.pic_w;
  const int h = record.pic_h;
  const int pictures = record.kind == VEFFECT_GIF ? record.motion : 1;
  // Worked out in 64 bits and compared with the real block length, so a record whose dimensions
  // claim more pixels than it carries is refused before any copying.
  const long long size = static_cast<long long>(Crgbimage::stride_for(w)) * h;
  if (w <= 0 || h <= 0 || picture_w <= 0 || picture_h <= 0 || pictures <= 0 || size * pictures > record.extra_len)
    return false;
  // A picture 300 wide in a frame 1200 wide becomes a quarter of the thumbnail width. The minimum
  // of 1 keeps tiny pictures from rounding down to nothing.
  const int w2 = std::max(w * TIMELINE_THUMB_SRC_W / picture_w, 1);
  const int h2 = std::max(h * TIMELINE_THUMB_SRC_H / picture_h, 1);
  const std::uint32_t fill = record.kind == VEFFECT_GIF ? TRANSPARENT_GREEN : 0xFFFFFF;
  std::vector<std::uint8_t> block;
  const auto* source = static_cast<const std::uint8_t*>(record.extra);
  for (int j = 0; j < pictures; ++j) scale_picture(source, j, w, h, w2, h2, fill, block);
  scaled.extra = std::malloc(block.size());
  if (scaled.extra == nullptr) return false;
  std::memcpy(scaled.extra, block.data(), block.size());
  scaled.extra_len = static_cast<std::int32_t>(block.size());
  // Changed only once the new block exists, since these dimensions describe how the block is laid
  // out.
  scaled.pic_w = w2;
  scaled.pic_h = h2;
  return true;
}

// ---- second videos ----------------------------------------------------------------------

int video_edit_copy_overlay_frames(veffect_rec& record) {
  // Returns -1 just when the video's index cannot be read; another kind of effect or a path that
  // is not found gives 0. Old frames are freed first, so repeated calls do not pile them up.
  if (record.kind != VEFFECT_SECOND_VIDEO) return 0;
  second_video_free_frames(record);
  const char* path = record.second_video_path;
  std::vector<vidx_entry_rec> read;
  const std::vector<vidx_entry_rec>* entries = nullptr;
  // Entries already in memory in a slot window are preferred to reading the index file; the loop
  // stops at the first match.
  for (int s = 0; s < SLOT_CAPACITY && entries == nullptr; ++s)
    if (slot_usable(s) && std::strcmp(g_slot_windows[s].video.path, path) == 0 &&
        !g_slot_windows[s].video.view.video.empty())
      entries = &g_slot_windows[s].video.view.video;
  if (entries == nullptr) {
    const int f = overlay_video_file_of(path);
    if (f < 0) return 0;
    if (!overlay_read_entries(g_infile_table[f].video_index_path, read)) return -1;
    entries = &read;
  }
  // A borrowed view: it presents the entry array as a second video's block, with the length
  // counted in entries. It must not be released, because the entries belong to the slot window or
  // to read.
  veffect_rec source = record;
  source.extra = const_cast<vidx_entry_rec*>(entries->data());
  source.extra_len = static_cast<std::int32_t>(entries->size());
  second_video_copy_frames(record, source);
  // Frees what was read from the index file. With a slot's entries in use, read is empty and the
  // slot keeps its pictures.
  release_copies(read);
  return 0;
}

void video_edit_copy_all_overlay_frames(effect_list& list) {
  for (int e = 0; e < list.size(); ++e) video_edit_copy_overlay_frames(list[e]);
}

void video_edit_free_all_overlay_frames(effect_list& list) {
  for (int e = 0; e < list.size(); ++e)
    if (list[e].kind == VEFFECT_SECOND_VIDEO) second_video_free_frames(list[e]);
}

// ---- confirm -----------------------------------------------------------------------------

bool video_edit_write_back(const video_edit_data& data, unit_rec& unit) {
  // The complete new array is built before the old one is touched, so a failed allocation returns
  // false with the unit unchanged. It comes from calloc because the unit's array is released with
  // free.
  const int n = data.working.size();
  veffect_rec* array = nullptr;
  if (n > 0) {
    array = static_cast<veffect_rec*>(std::calloc(static_cast<std::size_t>(n), sizeof(veffect_rec)));
    if (array == nullptr) return false;
    for (int k = 0; k < n; ++k) {
      if (!veffect_deep_copy(data.working[k], array[k])) {
        // Record k itself needs no release, since a failed deep copy leaves it without a block.
        for (int j = 0; j < k; ++j) release_extra(array[j]);
        std::free(array);
        return false;
      }
    }
  }
  if (unit.veffect_count > 0 && unit.veffects != nullptr) {
    // The old blocks can go because working holds its own copies, made when the unit was opened.
    for (int k = 0; k < unit.veffect_count; ++k) release_extra(unit.veffects[k]);
    std::free(unit.veffects);
  }
  unit.veffects = array;
  unit.veffect_count = n;
  return true;
}

// ---- rendering ------------------------------------------------------------------------------

// The frame's input picture: the raw thumbnail, or strip from_row's entry
// decompressed. Its byte count, 0 when the frame is skipped.
static unsigned long input_picture(const video_edit_data& data, int f, const timeline_render_options& options,
                                   Crgbimage& picture) {
  const std::size_t capacity = picture.data.size();
  // Below 1 the source picture is used. A from_row of 2 takes strip 2, the result after effects 0
  // and 1, so effect 2 is the next to apply.
  if (options.from_row < 1) {
    const std::vector<std::uint8_t>& thumb = data.thumbs[static_cast<std::size_t>(f)];
    if (thumb.size() <= 1) return 0;
    const std::size_t n = std::min(thumb.size(), capacity);
    std::memcpy(picture.data.data(), thumb.data(), n);
    return static_cast<unsigned long>(n);
  }
  const std::vector<std::uint8_t> packed = data.strips.get(options.from_row, f);
  if (packed.size() <= 1 || options.uncompress == nullptr) return 0;
  unsigned long length = static_cast<unsigned long>(capacity);
  if (options.uncompress(picture.data.data(), &length, packed.data(), static_cast<unsigned long>(packed.size())) < 0)
    return 0;
  return length > 3 ? length : 0;
}

// The first `length` bytes of the picture compressed, empty on failure.
static std::vector<std::uint8_t> pack(const Crgbimage& picture, unsigned long length, zirezo_compress_fn compress) {
  if (compress == nullptr) return {};
  // Room for pictures that do not compress (noise) as well.
  std::vector<std::uint8_t> out(length + length / 64 + 64);
  // For 6400 bytes the room is 6400 + 100 + 64 = 6564. The compressor gets that as the limit and
  // returns the packed size in the same variable.
  unsigned long out_len = static_cast<unsigned long>(out.size());
  if (compress(out.data(), &out_len, picture.data.data(), length) < 0) return {};
  out.resize(out_len);
  return out;
}

// Where frame a stands in the effect's range: its place, or for a second
// video the ms since the range's first frame.
static int range_position(const video_edit_data& data, const veffect_rec& effect, int a) {
  // Frame numbers are those of the source file: frame 105 in a range starting at 100 stands at 5.
  if (effect.kind != VEFFECT_SECOND_VIDEO) return a - effect.start_frame;
  const int last = data.frame_count - 1;
  const int i = std::clamp(a - data.first_frame, 0, last);
  // Clamping makes a range that begins before the unit count from the unit's first frame. With
  // first_frame 100, start 110 and frame 115, entries 15 and 10 are compared; times of 600 and 400
  // ms give 200.
  const int s = std::clamp(effect.start_frame - data.first_frame, 0, last);
  return data.frames[static_cast<std::size_t>(i)].time_ms - data.frames[static_cast<std::size_t>(s)].time_ms;
}

// Without a callback the rendering runs to its end.
static bool keep_going(const timeline_render_options& options) {
  return options.keep_going == nullptr || options.keep_going(options.context);
}

// Each frame's picture is changed in place by one effect after another, and the state after effect
// e is stored in strip e + 1. A refusal from keep_going ends the loops but still reaches the
// cleanup at the bottom.
int timeline_render(video_edit_data& data, const timeline_render_options& options) {
  const int n = std::min(data.working.size(), data.preview.size());
  for (int e = 0; e < n; ++e) data.working[e].started = 0;
  // Second video frames are loaded into preview alone, since that is the list the effects are
  // drawn from, and are freed again after the loop.
  if (options.copy_overlay_frames) video_edit_copy_all_overlay_frames(data.preview);
  Crgbimage picture(TIMELINE_THUMB_SRC_W, TIMELINE_THUMB_SRC_H, 0xFFFFFF);
  const int first = std::max(options.first, 0);
  const int end = std::min(options.end, data.frame_count);
  int visited = 0;
  for (int f = first; f < end && keep_going(options); ++f, ++visited) {
    if (options.skip_done && data.done(f)) continue;
    const unsigned long length = input_picture(data, f, options, picture);
    if (length == 0) continue;
    const int a = data.first_frame + f;
    const bool key = data.frames[static_cast<std::size_t>(f)].frame_type == 1;
    for (int e = 0; e < n && keep_going(options); ++e) {
      veffect_rec& working = data.working[e];
      // The range's end is exclusive. Outside it the effect changes nothing, so its strip repeats
      // the one before and the picture goes on unchanged.
      if (a < working.start_frame || a >= working.end_frame) {
        data.strips.copy_entry(e, e + 1, f);
        continue;
      }
      working.started = 1;
      // Effects below from_row are already contained in the input picture, so they are passed over
      // if their strip has this frame; force turns this off.
      if (!options.force && options.from_row > e && data.strips.has(e + 1, f)) continue;
      if (options.key_frames_only && !key) continue;
      // The range comes from working, the pictures from preview, whose blocks fit the thumbnail
      // size.
      veffect_apply(data.preview[e], 1, picture, range_position(data, working, a),
                    working.end_frame - working.start_frame);
      data.strips.set(e + 1, f, pack(picture, length, options.compress));
    }
    data.set_done(f, true);
  }
  for (int e = 0; e < n; ++e) data.working[e].started = 0;
  if (options.copy_overlay_frames) video_edit_free_all_overlay_frames(data.preview);
  // Counts the frames the loop stepped over, skipped ones included: starting at 10 and stopped
  // before frame 14 it returns 4.
  return visited;
}
