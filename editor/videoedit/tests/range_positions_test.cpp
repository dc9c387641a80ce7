#include <gtest/gtest.h>

#include <vector>

#include "videoedit/range_positions.h"

namespace {

// Frame times of a clip at 25 frames a second starting at start_ms.
std::vector<std::int32_t> times_25fps(int frames, std::int32_t start_ms = 0) {
  std::vector<std::int32_t> t;
  for (int i = 0; i < frames; ++i) t.push_back(start_ms + i * 40);
  return t;
}

TEST(RangePositions, FramePositionsAtEachScale) {
  const auto t = times_25fps(251, 5000);
  EXPECT_EQ(range_frame_x(RANGE_SCALE_FRAMES, t.data(), 251, 10), 30);
  EXPECT_EQ(range_frame_x(RANGE_SCALE_5S, t.data(), 251, 25), 50) << "one second is 50 pixels";
  EXPECT_EQ(range_frame_x(RANGE_SCALE_5S, t.data(), 251, 1), 2);
  EXPECT_EQ(range_frame_x(RANGE_SCALE_HALF_SECOND, t.data(), 251, 25), 250);
  EXPECT_EQ(range_frame_x(RANGE_SCALE_HALF_SECOND, t.data(), 251, 1), 10);
}

TEST(RangePositions, ContentWidths) {
  const auto ten_seconds = times_25fps(251);  // last frame at 10000 ms
  EXPECT_EQ(range_content_width(RANGE_SCALE_5S, ten_seconds.data(), 251), 500 + 192);
  EXPECT_EQ(range_content_width(RANGE_SCALE_HALF_SECOND, ten_seconds.data(), 251), 2500 + 192);
  const auto hundred = times_25fps(100);
  EXPECT_EQ(range_content_width(RANGE_SCALE_FRAMES, hundred.data(), 100), 492);
  // A clip whose first frame is at 5 s: its ten seconds, not fifteen.
  const auto later = times_25fps(251, 5000);
  EXPECT_EQ(range_content_width(RANGE_SCALE_5S, later.data(), 251), 500 + 192);
  EXPECT_EQ(range_content_width(RANGE_SCALE_HALF_SECOND, later.data(), 251), 2500 + 192);
  // The widest time counts, not the last entry's.
  std::vector<std::int32_t> jumbled{1000, 3000, 2000};
  EXPECT_EQ(range_content_width(RANGE_SCALE_5S, jumbled.data(), 3), 100 + 192);
}

TEST(RangePositions, TimesPastTheSignedRangeStayPositive) {
  // Stamps near the top of 32 bits are counted as unsigned milliseconds.
  std::vector<std::int32_t> t{0x7FFFFF00, static_cast<std::int32_t>(0x80000F00u)};
  EXPECT_EQ(range_frame_x(RANGE_SCALE_5S, t.data(), 2, 1), (0xF00 + 0x100) * 50 / 1000);
}

TEST(RangeScrolls, EditingStartEndAndPicks) {
  EXPECT_EQ(range_scroll_to_start(30), 0);
  EXPECT_EQ(range_scroll_to_start(60), 0);
  EXPECT_EQ(range_scroll_to_start(300), 240);
  EXPECT_EQ(range_scroll_to_end(800, 500), 360);
  EXPECT_EQ(range_scroll_to_end(400, 500), 0);
  // A pick still inside the visible part does not scroll.
  EXPECT_EQ(range_scroll_after_pick_start(450, 0, 500, 2000), -1);
  EXPECT_EQ(range_scroll_after_pick_start(700, 100, 500, 2000), 690);
  EXPECT_EQ(range_scroll_after_pick_end(700, 100, 500, 2000), 210);
  EXPECT_EQ(range_scroll_after_pick_end(700, 0, 500, 400), -1) << "a strip that fits never scrolls";
  EXPECT_EQ(range_scroll_after_pick_end(505, -10, 500, 2000), 0);
}

TEST(RangePicker, FrameCountStaysInsideTheSource) {
  EXPECT_EQ(range_picker_frame_count(10, 60, 100), 51) << "one frame past the end when there is one";
  EXPECT_EQ(range_picker_frame_count(10, 100, 100), 90);
  EXPECT_EQ(range_picker_frame_count(10, 150, 100), 90) << "a range past the source's end";
  EXPECT_EQ(range_picker_frame_count(120, 150, 100), 0);
  EXPECT_EQ(range_picker_frame_count(-1, 5, 100), 0);
}

}  // namespace
