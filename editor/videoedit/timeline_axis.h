// The video editing window's timeline along its time axis. The unit's sound
// chunks give the pixel columns (chunk j is its column count wide, equal to
// the zoom once its levels are built); a frame stands at the first chunk
// whose time reaches the frame's. The painter, the mouse handlers and the
// range edits all convert through these functions, so a frame and its
// pixel agree everywhere.
#pragma once

#include <cstdint>
#include <vector>

// Geometry of the view, in content pixels.
constexpr int TIMELINE_LEFT = 4;          // the strip starts here
constexpr int TIMELINE_ROW_HEIGHT = 98;   // one effect row
constexpr int TIMELINE_THUMB_W = 96;      // thumbnail width on screen
constexpr int TIMELINE_HOVER_SHIFT = 10;  // a thumbnail's hover zone starts this far right of it
constexpr int TIMELINE_LEVEL_BASE = 140;  // sound level baseline
constexpr int TIMELINE_ROWS_TOP = 188;    // rows begin below this y
constexpr int TIMELINE_LABEL_GAP = 60;    // grid lines, major ticks and labels
constexpr int TIMELINE_MINOR_GAP = 12;    // minor ticks

struct timeline_axis {
  std::vector<std::int32_t> frame_times;  // ms of each frame of the unit
  std::int32_t first_time = 0;            // ms of the unit's first frame
  std::vector<std::int32_t> chunk_times;  // ms of each sound chunk
  std::vector<std::int32_t> chunk_columns;
  std::int32_t audio_start_ms = 0;
  int zoom = 1;

  int frame_count() const { return static_cast<int>(frame_times.size()); }
  int chunk_count() const { return static_cast<int>(chunk_times.size()); }
  // Content x of chunk j's left edge.
  int chunk_left(int j) const;
  // Width of the strip: every chunk's columns.
  int strip_width() const { return chunk_left(chunk_count()) - TIMELINE_LEFT; }
};

// The x of a unit-relative frame; frames outside the unit are clamped to its
// first and last (an effect may begin before the unit or end after it).
int timeline_frame_to_x(const timeline_axis& axis, int frame);
// The unit-relative frame at content x; frame_count when x lies past the
// last frame's chunk.
int timeline_x_to_frame(const timeline_axis& axis, int x);

struct timeline_extent {
  int width;
  int height;
};
// The view's scroll sizes for a zoom, the axis width at zoom 1 and the
// working effect count.
timeline_extent timeline_scroll_extent(int zoom, int total_columns, int effect_count);

// The working effect whose row lies under content y, or -1.
int timeline_row_at(int y, int effect_count);

struct timeline_rect {
  int left, top, right, bottom;
};
struct timeline_row_layout {
  timeline_rect band;     // the row's background
  timeline_rect bar;      // the effect's range bar (x from the caller)
  timeline_rect results;  // the result thumbnails' band
};
// Row r (1-based: working effect r - 1) of a strip strip_width pixels wide.
timeline_row_layout timeline_row_bands(int r, int strip_width);

struct timeline_row_colours {
  std::uint32_t band;  // COLORREF 0x00BBGGRR
  std::uint32_t bar;
};
timeline_row_colours timeline_row_colour(int r);

// Whether a dragged or picked range edge at content x is taken: the start
// must stay more than 2 pixels left of the end edge, the end more than 2
// pixels right of the start edge.
inline bool timeline_accept_start_edge(int x, int end_x) { return x + 2 < end_x; }
inline bool timeline_accept_end_edge(int x, int start_x) { return x > start_x + 2; }

struct timeline_thumb {
  int frame;  // unit-relative
  int x;      // content x of the thumbnail's left edge
};
// The thumbnails a paint of content x range (window_left, window_right)
// draws: one at a chunk edge more than a thumbnail's width right of the last
// one, showing the first frame (searching on from the last one shown) whose
// time reaches the chunk's. has_thumb tells which frames have a picture;
// frames without one take no place.
std::vector<timeline_thumb> timeline_thumbnail_layout(const timeline_axis& axis, int window_left, int window_right,
                                                      const std::vector<std::uint8_t>& has_thumb);
// The thumbnail whose hover zone holds content x, or -1 (index into thumbs).
int timeline_thumb_at(const std::vector<timeline_thumb>& thumbs, int x);

// Chunk edges inside (window_left, window_right) at least gap pixels after
// the last one taken, counting from x 0: the grid lines and labels (gap 60).
std::vector<int> timeline_spaced_edges(const timeline_axis& axis, int gap, int window_left, int window_right);
struct timeline_ruler_ticks {
  std::vector<int> major;
  std::vector<int> minor;
};
timeline_ruler_ticks timeline_ruler(const timeline_axis& axis, int window_left, int window_right);
