/*
 * Flattens the units of g_unit_table into a run of output frames and sound blocks stamped in
 * milliseconds, and converts between content x positions and units. timeline_build walks the units
 * in table order and reads each one's index entries through unit_views. The content and scale
 * widths are computed from the records it returned. The unit extent, hit test, play position and
 * audio scroll width read g_unit_table at the moment of the call, so the records must be rebuilt
 * after the table changes for the two to agree.
 */
#include "views/timeline_model.h"

#include "engine/playback_source.h"
#include "project/project_tables.h"

#include <algorithm>

int timeline_data::last_time() const {
  int t = 0;
  for (const timeline_frame_rec& f : frames) t = std::max(t, static_cast<int>(f.output_time));
  return t;
}

namespace {

// The silent unit's one block: its whole video time, level 3.
timeline_block_rec silent_block(const unit_rec& unit, int output_time) {
  // One level in each vector matches level_count, the rule every block follows; source_block stays
  // 0.
  timeline_block_rec b;
  b.output_time = output_time;
  b.source_time = unit.video_end_ms - unit.video_start_ms;
  b.level_count = 1;
  b.left.assign(1, 3);
  b.right.assign(1, 3);
  return b;
}

}  // namespace

timeline_data timeline_build() {
  timeline_data data;
  // Output time at which the next unit starts. Both grow by the same duration, so picture and
  // sound of a unit start together even when its blocks cover less time than its frames.
  long long video_ms = 0, sound_ms = 0;
  for (int u = 0; u < g_unit_count; ++u) {
    const unit_rec& unit = g_unit_table[u];
    slot_views views;
    unit_index_store store;
    const bool have = unit_views(u, views, store);
    const auto number = static_cast<std::uint8_t>(std::clamp(unit.slot, 0, 255));
    if (have) {
      const playback_view& v = views.video;
      // The range is cut to the entries the index has. The first frame's time becomes the base,
      // read only when the range is not empty: with video_ms 2000, frames at 5000 and 5040 land at
      // 2000 and 2040.
      const int first = std::max(0, unit.video_start), end = std::min(unit.video_end, v.video_count);
      const int base = first < end ? v.video[first].time_ms : 0;
      for (int f = first; f < end; ++f) {
        const vidx_entry_rec& e = v.video[f];
        timeline_frame_rec r;
        r.key_flag = e.frame_type == 1 ? 1 : 0;
        // Saturates to fit the byte: unit 255 and every later one carry 255.
        r.unit_index = static_cast<std::uint8_t>(std::min(u, 255));
        r.unit_number = number;
        r.output_time = static_cast<std::int32_t>(e.time_ms - base + video_ms);
        r.source_time = e.time_ms;
        r.source_frame = f;
        if (e.thumb && e.thumb_len > 0) r.picture.assign(e.thumb, e.thumb + e.thumb_len);
        data.frames.push_back(std::move(r));
      }
    }
    const int duration = std::max(0, unit.video_end_ms - unit.video_start_ms);
    // A unit without views adds no frames but still gets this one block.
    if (unit.sound_kind == AUDIOSRC_SILENCE || !have || views.audio.audio_count == 0) {
      data.blocks.push_back(silent_block(unit, static_cast<int>(sound_ms)));
    } else {
      const playback_view& a = views.audio;
      const int first = std::max(0, unit.audio_start);
      // An audio_end not beyond the start means up to the end of the index: start 0, end 0 and 500
      // entries give blocks 0 to 499.
      const int end = unit.audio_end > first ? std::min(unit.audio_end, a.audio_count) : a.audio_count;
      const int base = first < end ? a.audio[first].time_ms : 0;
      for (int k = first; k < end; ++k) {
        const aidx_entry_rec& e = a.audio[k];
        timeline_block_rec b;
        b.output_time = static_cast<std::int32_t>(e.time_ms - base + sound_ms);
        b.source_time = e.time_ms;
        b.source_block = k;
        // Without levels on both sides the block stays, with level_count 0 and empty vectors.
        if (e.level_count > 0 && e.levels_left && e.levels_right) {
          b.level_count = e.level_count;
          for (int i = 0; i < e.level_count; ++i) {
            b.left.push_back(static_cast<std::uint16_t>(e.levels_left[i]));
            b.right.push_back(static_cast<std::uint16_t>(e.levels_right[i]));
          }
        }
        data.blocks.push_back(std::move(b));
      }
    }
    video_ms += duration;
    sound_ms += duration;
  }
  return data;
}

int timeline_content_width(const timeline_data& data, int display, int scale) {
  if (display == TIMELINE_AUDIO) return static_cast<int>(data.blocks.size()) + 192;
  if (scale == TIMELINE_KEYFRAMES) return static_cast<int>(data.frames.size()) * 3 + 192;
  // The second in progress counts as a full one: a last time of 4500 ms at 50 pixels gives 5 * 50
  // + 192 = 442.
  const int seconds = data.last_time() / 1000 + 1;
  return seconds * timeline_pixels_per_second(scale) + 192;
}

int timeline_scale_scroll_width(const timeline_data& data, int scale) {
  const int t = data.last_time() / 1000;
  // The constants 242 and 442 already hold the extra second (50 or 250) on top of 192, so both
  // results equal timeline_content_width for the same scale.
  if (scale == TIMELINE_FIVE_SECONDS) return t * 50 + 242;
  if (scale == TIMELINE_HALF_SECONDS) return t * 250 + 442;
  return static_cast<int>(data.frames.size()) * 3 + 192;
}

int timeline_audio_scroll_width() {
  long long blocks = 0;
  for (int u = 0; u < g_unit_count; ++u) blocks += g_unit_table[u].audio_end - g_unit_table[u].audio_start;
  return static_cast<int>(blocks + 50);
}

long long timeline_unit_extent(int u, int display, int scale) {
  const unit_rec& unit = g_unit_table[u];
  if (display == TIMELINE_AUDIO) return unit.audio_end - unit.audio_start;
  if (scale == TIMELINE_KEYFRAMES) return unit.video_end - unit.video_start;
  return unit.video_end_ms - unit.video_start_ms;
}

int timeline_unit_at(int x, int display, int scale) {
  // x is first turned into the unit that timeline_unit_extent counts in: at 50 pixels a second, x
  // 100 becomes 2000 ms.
  long long q = x;
  if (display == TIMELINE_VIDEO) {
    if (scale == TIMELINE_KEYFRAMES)
      q = x / 3;
    else
      q = static_cast<long long>(x) * 1000 / timeline_pixels_per_second(scale);
  }
  long long c = 0;
  for (int u = 0; u < g_unit_count; ++u) {
    const long long extent = timeline_unit_extent(u, display, scale);
    // Both bounds are strict, so a position on a border belongs to no unit. With extents 10 and
    // 20, q 10 gives -1 and q 11 gives unit 1.
    if (c < q && q < c + extent) return u;
    c += extent;
  }
  return -1;
}

int timeline_position_x(int u, int p, int display, int scale, int time_of_frame) {
  if (u < 0 || u >= g_unit_count) return 0;
  long long before = 0;
  for (int k = 0; k < u; ++k) before += timeline_unit_extent(k, display, scale);
  const unit_rec& unit = g_unit_table[u];
  if (display == TIMELINE_AUDIO) return static_cast<int>(before + p - unit.audio_start);
  if (scale == TIMELINE_KEYFRAMES) return static_cast<int>(3 * (before + p - unit.video_start));
  // Multiplying before dividing keeps the part seconds: 2000 ms before, frame time 5500 and unit
  // start 5000 give 2500 * 50 / 1000 = 125.
  return static_cast<int>((before + time_of_frame - unit.video_start_ms) * timeline_pixels_per_second(scale) / 1000);
}
