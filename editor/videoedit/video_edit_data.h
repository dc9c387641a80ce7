// What the video editing window works on: copies of one unit's frames (with
// their thumbnails), its sound packets (with their levels), its effect list
// and the result strips rendered from them. The window copies everything
// once when it opens, so that it never touches the source windows' data
// while it runs, and writes the unit's video effects back only on confirm.
//
// Two effect lists travel together in the same order: the working list
// (what confirm writes back) and the preview list (the same records with
// their pictures scaled to the 192 x 128 thumbnails, what the strips are
// rendered with).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "codecs/codec_api.h"
#include "project/effect_records.h"
#include "project/index_files.h"
#include "project/project_tables.h"
#include "videoedit/timeline_levels.h"

// Thumbnails are 192 x 128 pictures of 24-bit pixels.
constexpr int TIMELINE_THUMB_SRC_W = 192;
constexpr int TIMELINE_THUMB_SRC_H = 128;
constexpr unsigned long TIMELINE_THUMB_BYTES = 192UL * 128UL * 3UL;
// One strip per effect and the source's: a unit holds at most this many
// effects in the window.
constexpr int TIMELINE_MAX_EFFECTS = 31;

// An effect list owning each record's extra block (malloc'ed, as a unit's).
class effect_list {
public:
  effect_list() = default;
  effect_list(const effect_list& other);
  effect_list& operator=(const effect_list& other);
  ~effect_list();

  int size() const { return static_cast<int>(records_.size()); }
  veffect_rec& operator[](int i) { return records_[static_cast<std::size_t>(i)]; }
  const veffect_rec& operator[](int i) const { return records_[static_cast<std::size_t>(i)]; }
  // Takes the record and its extra block.
  void append(const veffect_rec& record);
  void insert(int at, const veffect_rec& record);
  void erase(int i);  // frees its extra block
  void swap(int i, int j);
  void clear();

private:
  std::vector<veffect_rec> records_;
};

// A record whose extra block is a copy of the original's; a second video's
// frame list, a run-time cache, is not copied. False when memory runs out.
bool veffect_deep_copy(const veffect_rec& from, veffect_rec& to);

// The result strips: strip 0 the source thumbnails compressed, strip e + 1
// the frames after working effects 0 .. e. The background pass replaces
// entries while the painter reads them: every access goes through the lock.
class timeline_strips {
public:
  void reset(int strips, int frames);
  int strip_count() const;
  bool has(int strip, int frame) const;
  std::vector<std::uint8_t> get(int strip, int frame) const;
  void set(int strip, int frame, std::vector<std::uint8_t> data);
  void copy_entry(int from_strip, int to_strip, int frame);
  // A strip for a new effect at place `at` (strip at + 1), empty.
  void insert(int at);
  // Removes effect at's strip (strip at + 1); those after it move down.
  void erase(int at);
  void swap(int a, int b);  // effects a and b

private:
  mutable std::mutex lock_;
  int frames_ = 0;
  std::vector<std::vector<std::vector<std::uint8_t>>> strips_;
};

// The source entries the window copies from (the slot's clip views).
struct video_edit_source {
  const vidx_entry_rec* frames = nullptr;
  int frame_count = 0;
  const aidx_entry_rec* packets = nullptr;
  int packet_count = 0;
};

struct video_edit_data {
  int frame_count = 0;
  int first_frame = 0;
  int first_time = 0;
  std::vector<vidx_entry_rec> frames;             // entry copies, thumb pointers null
  std::vector<std::vector<std::uint8_t>> thumbs;  // raw 192 x 128 pixels; empty = none
  std::unique_ptr<std::atomic<std::uint8_t>[]> frame_done;
  timeline_strips strips;

  std::vector<timeline_chunk> chunks;
  int first_packet = 0;
  int sound_start_ms = 0;
  int total_columns = 0;
  timeline_level_max level_max;
  bool sound_requested = false;  // no PCM yet: the audio source window is asked for it

  unit_rec unit{};  // the unit's record as it was (its effect pointers not owned)
  effect_list working;
  effect_list preview;

  bool done(int f) const { return frame_done[static_cast<std::size_t>(f)].load(std::memory_order_acquire) != 0; }
  void set_done(int f, bool v) { frame_done[static_cast<std::size_t>(f)].store(v ? 1 : 0, std::memory_order_release); }
  void clear_done();
};

// Refusals of video_edit_open, with their messages.
constexpr int VIDEO_EDIT_OPEN_OK = 0;
constexpr int VIDEO_EDIT_BAD_RANGE = -1;  // the unit's range lies outside the source's entries
constexpr int VIDEO_EDIT_TOO_MANY = -2;   // more effects than the window holds
constexpr int VIDEO_EDIT_NO_MEMORY = -3;
const char* video_edit_open_message(int result);

// Copies unit `unit` (with sound when has_sound) from its source entries into
// data, its pictures scaled from picture_w x picture_h to the thumbnails.
// progress (may be empty-handed) gets (stage 1..4, position, range).
using video_edit_progress = void (*)(void* context, int stage, int position, int range);
int video_edit_open(video_edit_data& data, const unit_rec& unit, const video_edit_source& source, bool has_sound,
                    int picture_w, int picture_h, zirezo_uncompress_fn uncompress,
                    video_edit_progress progress = nullptr, void* progress_context = nullptr);

// Confirm: the unit's video effects become copies of the working list (its
// other fields stay as they are now). False when memory runs out (the unit
// then keeps its effects).
bool video_edit_write_back(const video_edit_data& data, unit_rec& unit);

// The preview record of a working record: pictures scaled by 192 / W and
// 128 / H. False when the record's picture block is shorter than its sizes
// say (the preview record then has no picture).
bool video_edit_scale_record(const veffect_rec& record, int picture_w, int picture_h, veffect_rec& scaled);

// A second video's record (kind 22) takes the second video's frame entries
// for rendering, pictures kept only for its part [param1, param2): from the
// clip window of a slot that shows that file, else from the file's video
// index. 0 (also for other kinds, and for a second video found nowhere: it
// renders without frames), -1 when the index cannot be read.
int video_edit_copy_overlay_frames(veffect_rec& record);
// The same for every record of a list, and the release of those copies.
void video_edit_copy_all_overlay_frames(effect_list& list);
void video_edit_free_all_overlay_frames(effect_list& list);

// Renders frames [first, end) of every result strip from strip from_row on
// (from_row < 1: from the raw thumbnails). Without force, effects below
// from_row whose strip already holds the frame are not applied again.
// keep_going (may be null) is polled between frames and effects; returns the
// frames visited.
struct timeline_render_options {
  int first = 0;
  int end = 0;
  int from_row = 0;
  bool force = false;
  bool key_frames_only = false;
  bool skip_done = false;  // the background pass leaves finished frames alone
  // The preview list's second videos get their frames for the call (the
  // worker, rendering a frame per call, copies them once per pass instead).
  bool copy_overlay_frames = true;
  zirezo_compress_fn compress = nullptr;
  zirezo_uncompress_fn uncompress = nullptr;
  bool (*keep_going)(void* context) = nullptr;
  void* context = nullptr;
};
int timeline_render(video_edit_data& data, const timeline_render_options& options);
