/*
 * Maps frames to pixel positions in the range strip, either 3 pixels a frame or in proportion to
 * elapsed time, and derives scroll positions from those pixels. The time scales measure from the
 * first entry, so times[0] must be the strip's origin.
 */
#include "videoedit/range_positions.h"

#include <algorithm>

namespace {

std::uint32_t elapsed_ms(const std::int32_t* times, int i) {
  // Unsigned subtraction gives the right distance even when the times wrap past 32 bits in
  // between.
  return static_cast<std::uint32_t>(times[i]) - static_cast<std::uint32_t>(times[0]);
}

int pixels_for(int scale, std::uint32_t ms) {
  // 400 ms are 20 pixels at the 5 second scale and 100 at any other scale that gets here;
  // fractions are dropped.
  const std::uint32_t per_second = scale == RANGE_SCALE_5S ? 50u : 250u;
  return static_cast<int>(ms * per_second / 1000u);
}

}  // namespace

int range_frame_x(int scale, const std::int32_t* times, int count, int i) {
  if (scale == RANGE_SCALE_FRAMES || times == nullptr || count <= 0 || i < 0 || i >= count) return 3 * i;
  return pixels_for(scale, elapsed_ms(times, i));
}

int range_content_width(int scale, const std::int32_t* times, int count) {
  if (scale == RANGE_SCALE_FRAMES || times == nullptr || count <= 0) return 3 * (count + 64);
  std::uint32_t longest = 0;
  // The largest time is searched for, so the width does not rely on the last frame being the
  // latest.
  for (int i = 0; i < count; ++i) longest = std::max(longest, static_cast<std::uint32_t>(times[i]));
  return pixels_for(scale, longest - static_cast<std::uint32_t>(times[0])) + 192;
}

int range_scroll_to_start(int x) { return x <= 60 ? 0 : x - 60; }

int range_scroll_to_end(int x, int client_width) { return x > client_width ? x - client_width + 60 : 0; }

int range_scroll_after_pick_start(int x, int scroll, int client_width, int content_width) {
  // -1 stands apart from 0, which is a real scroll position.
  if (content_width <= client_width || x - scroll <= client_width) return -1;
  return x <= 10 ? 0 : x - 10;
}

int range_scroll_after_pick_end(int x, int scroll, int client_width, int content_width) {
  if (content_width <= client_width || x - scroll <= client_width) return -1;
  return x - client_width <= 10 ? 0 : x - client_width + 10;
}

int range_picker_frame_count(int first_frame, int end_frame, int source_frame_count) {
  // This check also keeps the clamp's upper bound at 1 or more. Range 10 to 20 counts 11 frames in
  // a source of 100, but 10 in a source of 20.
  if (first_frame < 0 || first_frame >= source_frame_count) return 0;
  const int count = end_frame - first_frame + (end_frame < source_frame_count ? 1 : 0);
  // A unit whose range outlasts its source (a replaced file) copies only the
  // frames that are there.
  return std::clamp(count, 0, source_frame_count - first_frame);
}
