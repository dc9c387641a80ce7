// The output timeline's data and geometry as plain code: one record per
// output video frame and per output audio block of the whole project, the
// content width of each display and scale, the unit under a position, and
// where the play position of a unit lies. The view (myeditoutview) paints
// and hit-tests through these.
#pragma once

#include <cstdint>
#include <vector>

// What the timeline shows.
enum TIMELINE_DISPLAY : int { TIMELINE_VIDEO = 0, TIMELINE_AUDIO = 1 };
// How the video display is scaled: 3 pixels a frame, 50 or 250 pixels a second.
enum TIMELINE_SCALE : int { TIMELINE_KEYFRAMES = 0, TIMELINE_FIVE_SECONDS = 1, TIMELINE_HALF_SECONDS = 2 };

struct timeline_frame_rec {
  std::uint8_t key_flag = 0;
  std::uint8_t unit_index = 0;
  std::uint8_t unit_number = 0;  // the unit's slot
  std::int32_t output_time = 0;  // ms on the output
  std::int32_t source_time = 0;
  std::int32_t source_frame = 0;
  std::vector<std::uint8_t> picture;  // 192 x 128 24-bit, compressed; empty: none
};

struct timeline_block_rec {
  std::int32_t output_time = 0;
  std::int32_t source_time = 0;
  std::int32_t source_block = 0;
  std::int32_t level_count = 0;
  std::vector<std::uint16_t> left, right;  // level_count values each
};

struct timeline_hit_rec {
  std::uint8_t unit_number = 0;
  std::int32_t frame = 0;
  std::int32_t x = 0;
};

struct timeline_data {
  std::vector<timeline_frame_rec> frames;
  std::vector<timeline_block_rec> blocks;
  bool empty() const { return frames.empty() && blocks.empty(); }
  // The largest output time of the frames (0 without frames).
  int last_time() const;
};

// The records of the project in g_unit_table, read through the slots'
// views (g_slot_views); a unit without views gives nothing.
timeline_data timeline_build();

// Pixels per second of a time scale (scales 1 and 2).
constexpr int timeline_pixels_per_second(int scale) { return scale == TIMELINE_HALF_SECONDS ? 250 : 50; }

// The width the view paints: frames x 3 + 192 (scale 0), whole seconds x
// 50 or 250 + 192 (scales 1, 2), blocks + 192 (audio).
int timeline_content_width(const timeline_data& data, int display, int scale);
// The scroll width the output bar sets for a scale (video) and for the
// audio display (the units' blocks + 50).
int timeline_scale_scroll_width(const timeline_data& data, int scale);
int timeline_audio_scroll_width();

// The extent of unit u in the units of a display and scale: frames,
// milliseconds, or audio blocks.
long long timeline_unit_extent(int u, int display, int scale);
// The unit index under content position x (strictly inside), or -1.
int timeline_unit_at(int x, int display, int scale);
// The x of the play position p (source frame or audio block) of unit u;
// time_of_frame: the time (ms) of source frame p of unit u's source.
int timeline_position_x(int u, int p, int display, int scale, int time_of_frame);
