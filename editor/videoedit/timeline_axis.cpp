/*
 * Maps between video frames, audio chunks and pixel columns of the timeline, and works out what is
 * drawn there. A chunk's left edge is TIMELINE_LEFT plus the widths of the chunks before it, so
 * positions are found by walking the chunks from the start. Frame times count from first_time and
 * chunk times from audio_start_ms, and they can be compared only after those are subtracted. The
 * searches rely on both lists of times rising.
 */
#include "videoedit/timeline_axis.h"

#include <algorithm>

// A j past the last chunk gives the right end of the strip, and a negative one gives
// TIMELINE_LEFT.
int timeline_axis::chunk_left(int j) const {
  int x = TIMELINE_LEFT;
  const int end = std::min(j, chunk_count());
  for (int i = 0; i < end; ++i) x += chunk_columns[static_cast<std::size_t>(i)];
  return x;
}

int timeline_frame_to_x(const timeline_axis& axis, int frame) {
  const int frames = axis.frame_count();
  const int chunks = axis.chunk_count();
  if (frames == 0 || chunks == 0) return TIMELINE_LEFT;
  frame = std::clamp(frame, 0, frames - 1);
  const int t = axis.frame_times[static_cast<std::size_t>(frame)] - axis.first_time;
  int x = TIMELINE_LEFT;
  for (int j = 0; j + 1 < chunks; ++j) {
    const int c = axis.chunk_times[static_cast<std::size_t>(j)] - axis.audio_start_ms;
    const int c_next = axis.chunk_times[static_cast<std::size_t>(j) + 1] - axis.audio_start_ms;
    // Picks the first chunk that starts at or after the frame. With chunks at 0, 23, 46 and 69 ms,
    // each 2 columns wide, a frame at 40 ms lands on the chunk at 46, so x is TIMELINE_LEFT + 4.
    if (c >= t && c_next > t) return x;
    x += axis.chunk_columns[static_cast<std::size_t>(j)];
  }
  // No earlier chunk matched; x is now the left edge of the last one.
  return x;
}

// The chunk whose left edge first reaches x; past the last edge, x divided
// by the zoom, kept inside the chunks.
static int chunk_at(const timeline_axis& axis, int x) {
  int left = TIMELINE_LEFT;
  for (int j = 0; j < axis.chunk_count(); ++j) {
    if (left >= x) return j;
    left += axis.chunk_columns[static_cast<std::size_t>(j)];
  }
  // Needs at least one chunk, or the clamp's upper bound would fall below its lower one;
  // timeline_x_to_frame checks that first. The max keeps a zoom of 0 from dividing by zero.
  return std::clamp(x / std::max(axis.zoom, 1), 0, axis.chunk_count() - 1);
}

// The frame count, one past the last index, means that no frame matched, so callers must test for
// it before indexing. With frames at 0, 40 and 80 ms, a chunk at 23 ms gives frame 1.
int timeline_x_to_frame(const timeline_axis& axis, int x) {
  const int frames = axis.frame_count();
  if (axis.chunk_count() == 0 || frames == 0) return frames;
  const int c = axis.chunk_times[static_cast<std::size_t>(chunk_at(axis, x))] - axis.audio_start_ms;
  for (int i = 0; i + 1 < frames; ++i) {
    const int t = axis.frame_times[static_cast<std::size_t>(i)] - axis.first_time;
    const int t_next = axis.frame_times[static_cast<std::size_t>(i) + 1] - axis.first_time;
    if (t >= c && t_next > c) return i;
  }
  return frames;
}

timeline_extent timeline_scroll_extent(int zoom, int total_columns, int effect_count) {
  return {zoom * total_columns + 52, effect_count * TIMELINE_ROW_HEIGHT + 284};
}

// Gives -1 above the rows and below the last effect's row.
int timeline_row_at(int y, int effect_count) {
  if (y <= TIMELINE_ROWS_TOP) return -1;
  const int row = (y - 180) / TIMELINE_ROW_HEIGHT;
  return row < effect_count ? row : -1;
}

// The three bands are nested, the second 2 pixels and the third 10 pixels inside the first
// vertically. Only the first takes strip_width; the others have 0 in that place.
timeline_row_layout timeline_row_bands(int r, int strip_width) {
  const int top = TIMELINE_ROW_HEIGHT * r;
  return {{0, top + 94, strip_width + 6, top + 184}, {0, top + 96, 0, top + 182}, {0, top + 104, 0, top + 176}};
}

timeline_row_colours timeline_row_colour(int r) {
  static constexpr timeline_row_colours by_phase[4] = {
      {0x20FFFF, 0xE83737}, {0x20FF20, 0xE837E8}, {0xFFFF20, 0x3737E8}, {0xFF2020, 0x37E8E8}};
  // The second modulo keeps a negative row in range: -1 gives -1, then 3.
  return by_phase[((r % 4) + 4) % 4];
}

// Whether a frame's time reaches chunk time c and the next frame's passes it.
static bool frame_reaches(const timeline_axis& axis, int i, int c) {
  const int t = axis.frame_times[static_cast<std::size_t>(i)] - axis.first_time;
  if (t < c) return false;
  // The last frame has no successor to compare with, so reaching the chunk is enough.
  if (i + 1 >= axis.frame_count()) return true;
  return axis.frame_times[static_cast<std::size_t>(i) + 1] - axis.first_time > c;
}

std::vector<timeline_thumb> timeline_thumbnail_layout(const timeline_axis& axis, int window_left, int window_right,
                                                      const std::vector<std::uint8_t>& has_thumb) {
  std::vector<timeline_thumb> thumbs;
  int search_from = 0;
  int x = TIMELINE_LEFT;
  // x moves on in the loop header, so the continue statements below still count the skipped
  // chunk's width.
  for (int j = 0; j < axis.chunk_count(); x += axis.chunk_columns[static_cast<std::size_t>(j)], ++j) {
    if (x <= window_left || x >= window_right) continue;
    // Measured from the last thumbnail placed, so two pictures cannot overlap.
    if (!thumbs.empty() && x - thumbs.back().x <= TIMELINE_THUMB_W) continue;
    const int c = axis.chunk_times[static_cast<std::size_t>(j)] - axis.audio_start_ms;
    int frame = search_from;
    while (frame < axis.frame_count() && !frame_reaches(axis, frame, c)) ++frame;
    if (frame >= axis.frame_count()) continue;
    // A frame without a thumbnail takes up no space, and the next chunk may still place one.
    if (static_cast<std::size_t>(frame) >= has_thumb.size() || !has_thumb[static_cast<std::size_t>(frame)]) continue;
    thumbs.push_back({frame, x});
    // The search resumes at this frame and not after it, because one frame can serve several
    // chunks: a frame at 100 ms followed by one at 200 matches chunks at 20 and at 90.
    search_from = frame;
  }
  return thumbs;
}

// The left bound counts and the right one does not, so a position between two touching thumbnails
// belongs to one of them.
int timeline_thumb_at(const std::vector<timeline_thumb>& thumbs, int x) {
  for (std::size_t i = 0; i < thumbs.size(); ++i) {
    const int left = thumbs[i].x + TIMELINE_HOVER_SHIFT;
    if (left <= x && x < left + TIMELINE_THUMB_W) return static_cast<int>(i);
  }
  return -1;
}

std::vector<int> timeline_spaced_edges(const timeline_axis& axis, int gap, int window_left, int window_right) {
  std::vector<int> edges;
  int last = 0;
  int x = TIMELINE_LEFT;
  for (int j = 0; j < axis.chunk_count(); x += axis.chunk_columns[static_cast<std::size_t>(j)], ++j) {
    // Skipped edges do not move last. With a gap of 50, edges at 40, 60, 100 and 115 give 60 and
    // 115, since the first is measured from 0.
    if (x <= window_left || x >= window_right || x - last < gap) continue;
    edges.push_back(x);
    last = x;
  }
  return edges;
}

// An edge becomes a major or a minor tick, not both, and the major test comes first. The two
// spacings are counted separately: a major tick does not restart the minor count.
timeline_ruler_ticks timeline_ruler(const timeline_axis& axis, int window_left, int window_right) {
  timeline_ruler_ticks ticks;
  int last_major = 0;
  int last_minor = 0;
  int x = TIMELINE_LEFT;
  for (int j = 0; j < axis.chunk_count(); x += axis.chunk_columns[static_cast<std::size_t>(j)], ++j) {
    if (x <= window_left || x >= window_right) continue;
    if (x - last_major >= TIMELINE_LABEL_GAP) {
      ticks.major.push_back(x);
      last_major = x;
    } else if (x - last_minor >= TIMELINE_MINOR_GAP) {
      ticks.minor.push_back(x);
      last_minor = x;
    }
  }
  return ticks;
}
