// The rules of the clip range editor view (myeditview) without its window:
// where a frame or chunk lies on the strip under each display scale, which
// entry a strip position picks, when a start or end may be placed, where the
// selection labels go and what they say, the levels of a chunk range run
// through an audio effect, and where the playback cursor goes. The view and
// its owners (the source windows, the effect and conversion editors) share
// them; the data is the range_view_data of the view (project/edit_slots.h).
#pragma once

#include "engine/index_cache.h"
#include "project/edit_slots.h"

#include <string>
#include <vector>

// What a view shows (its content kind).
enum RANGE_CONTENT : int {
  RANGE_CONTENT_VIDEO = 0,  // the frames of a video index
  RANGE_CONTENT_AUDIO = 1,  // the chunks of an audio index, one pixel column each
};

// The display scales of a video view (the video window's combo items, in order).
enum RANGE_SCALE : int {
  RANGE_SCALE_FRAMES = 0,  // 3 pixels per frame, the key-frame display
  RANGE_SCALE_5S = 1,      // 50 pixels per second
  RANGE_SCALE_HALF_S = 2,  // 250 pixels per second
};

// The strip geometry of one view: its content and scale over its data.
struct range_geometry {
  const range_view_data* data = nullptr;
  int kind = RANGE_CONTENT_VIDEO;
  int scale = RANGE_SCALE_FRAMES;

  int count() const;          // frames (video) or chunks (audio)
  int time_ms(int i) const;   // entry i's time; i clamped to the entries, 0 when there are none
  int first_time_ms() const;  // time(0) when the view holds at least 3 frames, else 0
  int last_time_ms() const;   // the largest frame time
  // x of entry i in content coordinates.
  int x(int i) const;
  // The entry a start or end placed at content position pos picks, or
  // `current` when none qualifies (scales 1 and 2: the first frame whose
  // time is not before the position's time).
  int index_at(int pos, int current) const;
  // The width a paint draws (the content width) and the scroll width the
  // owners set for the scale.
  int content_width() const;
  int scroll_width() const;
  // Entry i's time in seconds, as every text of the view and its owners prints it.
  double seconds(int i) const { return time_ms(i) * 0.001; }
};

// Whether the mouse at client x mx is within 5 pixels of a marker at client x.
bool near_marker(int marker_client_x, int mx);

// A new start at content position pos is accepted when pos + 2 < x(end);
// a new end when x(start) + 2 < pos.
bool start_allowed(const range_geometry& g, int pos);
bool end_allowed(const range_geometry& g, int pos);

// ---- the selection labels ----------------------------------------------------------------

enum LABEL_KIND : int {
  LABEL_PREVIOUS = 0,  // the range a unit had before it is modified
  LABEL_NEW = 1,       // the selection in range-edit mode
  LABEL_PLAIN = 2,     // the selection in normal mode
};
enum LABEL_PLACE : int { LABEL_NONE, LABEL_WHOLE, LABEL_START, LABEL_SPANNING, LABEL_END };
struct label_spot {
  LABEL_PLACE place = LABEL_NONE;
  int left = 0, right = 0;  // content x of the text's rectangle
};
// Where the label of the range xs..xe goes in the visible range [L, L + W).
label_spot label_place(const range_geometry& g, int which, int xs, int xe, int left, int client_width);
// The text of a label at its place, with the start and end times in seconds.
std::string label_text(const range_geometry& g, int which, LABEL_PLACE place, double start_s, double end_s);

// ---- cutting a part out of a range ---------------------------------------------------------

// The ranges that remain of PS..PE when S..E is cut out of it, in order
// (parts that would be empty are left out).
struct range_part {
  int start = 0, end = 0;
};
std::vector<range_part> range_cut_parts(int ps, int pe, int s, int e);

// ---- levels through an audio effect ------------------------------------------------------

// The filter state of an effect under edit that carries over from chunk to chunk.
struct effect_filter_state {
  std::vector<double> taps, history_left, history_right;
};
// The new level of each chunk that the effect's chunk range covers.
struct effect_levels {
  std::vector<int> chunks;
  std::vector<pcm_levels> levels;
};
// Decodes chunks first .. last - 1 (last exclusive, clamped to the chunk
// count) from their cached PCM, runs those inside the effect's chunk range
// through the effect and measures their levels. Reads the chunks only, so a
// worker may compute while the view paints; the effect's started flag and
// running position are its own copy's.
effect_levels range_effect_levels(const std::vector<aidx_entry_rec>& chunks, aeffect_rec effect,
                                  effect_filter_state& filter, int first, int last, int sample_rate, int channels);
// Puts the computed levels into the chunks (on the thread that paints them).
void range_levels_swap_in(std::vector<aidx_entry_rec>& chunks, const effect_levels& levels);

// ---- the playback position display -------------------------------------------------------

// The cursor state of a view, kept between position reports.
struct cursor_state {
  bool line_mode = true;  // a moving line; false: a progress bar
  bool drawn = false;
  int x = 0;            // client x of the line as last drawn
  int scroll_base = 0;  // the scroll position the line is drawn against
};
// What one report in line mode does: the line last drawn is drawn again
// (removing it), the view may scroll, and the line is drawn at the new
// position. Client x throughout.
struct cursor_step {
  int remove_x = -1;   // client x of the line to remove, -1 none
  int scroll_to = -1;  // horizontal scroll position to take, -1 none
  int draw_x = 0;      // client x of the new line
};
// px: the position's content x; left: the current scroll position. Near
// the end (less than half a window left) the view shows its end; elsewhere
// it pages so that the cursor comes 20 pixels from the left edge.
cursor_step cursor_line_step(cursor_state& state, int px, int content_width, int client_width, int left);
// Bar mode: the scroll to take before drawing (-1 none) for position px with scroll L.
int cursor_bar_scroll(int px, int left, int client_width);
