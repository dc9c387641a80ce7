#include "videoedit/timeline_axis.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A unit of `frames` frames every frame_ms and `chunks` sound chunks every
// chunk_ms, both starting at a source time of 5000 ms.
timeline_axis make_axis(int frames, int frame_ms, int chunks, int chunk_ms, int zoom) {
  timeline_axis axis;
  for (int i = 0; i < frames; ++i) axis.frame_times.push_back(5000 + i * frame_ms);
  for (int j = 0; j < chunks; ++j) axis.chunk_times.push_back(5000 + j * chunk_ms);
  axis.chunk_columns.assign(static_cast<std::size_t>(chunks), zoom);
  axis.first_time = 5000;
  axis.audio_start_ms = 5000;
  axis.zoom = zoom;
  return axis;
}

TEST(TimelineAxis, FramesAndPixelsAgreeAtEveryZoom) {
  for (int zoom = 1; zoom <= 8; ++zoom) {
    SCOPED_TRACE(zoom);
    // One chunk per frame: every frame has its own column block.
    const timeline_axis aligned = make_axis(50, 40, 51, 40, zoom);
    for (int f = 0; f < 49; ++f) {
      const int x = timeline_frame_to_x(aligned, f);
      EXPECT_EQ(x, TIMELINE_LEFT + f * zoom);
      EXPECT_EQ(timeline_x_to_frame(aligned, x), f);
    }
    // 26 ms sound chunks under 40 ms frames: a frame's pixel leads back to it
    // or to the next frame (the chunk can start after the frame), never
    // elsewhere, and pixels grow with the frames. (The last two frames are
    // left out: the search back never names the last frame.)
    const timeline_axis mixed = make_axis(60, 40, 100, 26, zoom);
    int previous = -1;
    for (int f = 0; f < 58; ++f) {
      const int x = timeline_frame_to_x(mixed, f);
      EXPECT_GT(x, previous);
      previous = x;
      const int back = timeline_x_to_frame(mixed, x);
      EXPECT_GE(back, f);
      EXPECT_LE(back, f + 1);
      // The pixel scales with the zoom.
      EXPECT_EQ(x - TIMELINE_LEFT, zoom * (timeline_frame_to_x(make_axis(60, 40, 100, 26, 1), f) - TIMELINE_LEFT));
    }
  }
}

TEST(TimelineAxis, FramesOutsideTheUnitAreClampedAndEmptyAxesAreSafe) {
  const timeline_axis axis = make_axis(10, 40, 11, 40, 2);
  EXPECT_EQ(timeline_frame_to_x(axis, -5), timeline_frame_to_x(axis, 0));
  EXPECT_EQ(timeline_frame_to_x(axis, 99), timeline_frame_to_x(axis, 9));
  EXPECT_EQ(timeline_x_to_frame(axis, 100000), 10);  // past the last frame's chunk

  timeline_axis empty;
  EXPECT_EQ(timeline_frame_to_x(empty, 3), TIMELINE_LEFT);
  EXPECT_EQ(timeline_x_to_frame(empty, 50), 0);
  timeline_axis no_sound = make_axis(10, 40, 0, 40, 1);
  EXPECT_EQ(timeline_x_to_frame(no_sound, 50), 10);
}

TEST(TimelineAxis, ScrollSizesRowsAndColours) {
  const timeline_axis axis = make_axis(10, 40, 100, 26, 3);
  EXPECT_EQ(axis.strip_width(), 300);
  EXPECT_EQ(timeline_scroll_extent(3, 100, 2).width, 352);
  EXPECT_EQ(timeline_scroll_extent(3, 100, 2).height, 480);
  const timeline_row_layout row2 = timeline_row_bands(2, 300);
  EXPECT_EQ(row2.band.top, 290);
  EXPECT_EQ(row2.band.bottom, 380);
  EXPECT_EQ(row2.band.right, 306);
  EXPECT_EQ(timeline_row_colour(2).band, 0xFFFF20u);
  EXPECT_EQ(timeline_row_colour(2).bar, 0x3737E8u);
  EXPECT_EQ(timeline_row_colour(4).band, 0x20FFFFu);
  EXPECT_EQ(timeline_row_colour(5).band, timeline_row_colour(1).band);

  struct hit {
    int y, effects, row;
  } hits[] = {{188, 2, -1}, {189, 2, 0}, {277, 2, 0}, {278, 2, 1}, {278, 1, -1}, {100, 3, -1}, {189, 0, -1}};
  for (const hit& h : hits) EXPECT_EQ(timeline_row_at(h.y, h.effects), h.row) << h.y << " " << h.effects;
}

TEST(TimelineAxis, RangeEdgesKeepThreePixelsApart) {
  EXPECT_FALSE(timeline_accept_start_edge(98, 100));
  EXPECT_TRUE(timeline_accept_start_edge(97, 100));
  EXPECT_FALSE(timeline_accept_end_edge(52, 50));
  EXPECT_TRUE(timeline_accept_end_edge(53, 50));
}

TEST(TimelineAxis, ThumbnailsStandAThumbnailApartAndHoverRightOfTheirPicture) {
  const timeline_axis axis = make_axis(300, 40, 460, 26, 2);
  std::vector<std::uint8_t> has(300, 1);
  has[40] = 0;  // a frame without a picture takes no place
  const auto thumbs = timeline_thumbnail_layout(axis, -20, 800, has);
  ASSERT_GE(thumbs.size(), 5u);
  EXPECT_EQ(thumbs[0].x, TIMELINE_LEFT);
  EXPECT_EQ(thumbs[0].frame, 0);
  for (std::size_t i = 1; i < thumbs.size(); ++i) {
    EXPECT_GE(thumbs[i].x - thumbs[i - 1].x, TIMELINE_THUMB_W + 1);
    EXPECT_GT(thumbs[i].frame, thumbs[i - 1].frame);
    EXPECT_NE(thumbs[i].frame, 40);
    EXPECT_LT(thumbs[i].x, 800);
    // The thumbnail shows the first frame at or after its chunk's time.
    const int chunk_ms = axis.chunk_times[static_cast<std::size_t>((thumbs[i].x - TIMELINE_LEFT) / 2)];
    const int frame_ms = axis.frame_times[static_cast<std::size_t>(thumbs[i].frame)];
    EXPECT_GE(frame_ms, chunk_ms);
    EXPECT_LT(frame_ms - 40, chunk_ms);
  }
  EXPECT_EQ(timeline_thumb_at(thumbs, thumbs[0].x + 9), -1);
  EXPECT_EQ(timeline_thumb_at(thumbs, thumbs[0].x + 10), 0);
  EXPECT_EQ(timeline_thumb_at(thumbs, thumbs[0].x + 105), 0);
  EXPECT_EQ(timeline_thumb_at(thumbs, thumbs[1].x + 10), 1);
  EXPECT_EQ(timeline_thumb_at(thumbs, -100), -1);
}

TEST(TimelineAxis, GridTicksAndLabelsCountFromTheLeftEdge) {
  const timeline_axis axis = make_axis(100, 40, 200, 26, 5);  // chunk edges at 4, 9, 14, ...
  const std::vector<int> grid = timeline_spaced_edges(axis, TIMELINE_LABEL_GAP, -20, 1000);
  ASSERT_FALSE(grid.empty());
  EXPECT_EQ(grid[0], 64);  // the first edge at x 60 or beyond
  for (std::size_t i = 1; i < grid.size(); ++i) EXPECT_GE(grid[i] - grid[i - 1], 60);
  const timeline_ruler_ticks ruler = timeline_ruler(axis, -20, 1000);
  EXPECT_EQ(ruler.major, grid);
  ASSERT_FALSE(ruler.minor.empty());
  EXPECT_EQ(ruler.minor[0], 14);
  for (int x : ruler.minor) EXPECT_EQ(std::count(ruler.major.begin(), ruler.major.end(), x), 0);
}

}  // namespace
