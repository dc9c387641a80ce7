// The output timeline's geometry: content widths by display and scale, the
// unit under a click (strictly inside, boundaries hit nothing), and the
// play position of a unit's frame or block.
#include "views/timeline_model.h"

#include "project/project_tables.h"

#include <gtest/gtest.h>

namespace {

class TimelineModel : public ::testing::Test {
protected:
  void SetUp() override {
    project_tables_init();
    // Two units: 1.5 s of 37 frames, then 2 s of 50 frames; 60 and 80 audio blocks.
    add(10, 47, 1000, 2500, 5, 65, 3);
    add(0, 50, 0, 2000, 100, 180, 7);
  }
  void TearDown() override { project_tables_init(); }
  static void add(int v0, int v1, int ms0, int ms1, int a0, int a1, int slot) {
    unit_rec& u = g_unit_table[g_unit_count++];
    u = unit_rec{};
    u.video_start = v0;
    u.video_end = v1;
    u.video_start_ms = ms0;
    u.video_end_ms = ms1;
    u.audio_start = a0;
    u.audio_end = a1;
    u.slot = slot;
  }
};

timeline_data frames_until(int last_ms, int n) {
  timeline_data d;
  d.frames.resize(n);
  d.frames.back().output_time = last_ms;
  return d;
}

}  // namespace

TEST_F(TimelineModel, ClicksHitTheUnitStrictlyInsideAtEveryScale) {
  // Scale 2: the first unit is 1.5 s = 375 pixels; x 400 is 1600 ms, in the second.
  EXPECT_EQ(timeline_unit_at(400, TIMELINE_VIDEO, TIMELINE_HALF_SECONDS), 1);
  EXPECT_EQ(timeline_unit_at(374, TIMELINE_VIDEO, TIMELINE_HALF_SECONDS), 0);
  EXPECT_EQ(timeline_unit_at(375, TIMELINE_VIDEO, TIMELINE_HALF_SECONDS), -1) << "the boundary hits no unit";
  EXPECT_EQ(timeline_unit_at(0, TIMELINE_VIDEO, TIMELINE_HALF_SECONDS), -1);
  // Scale 0: 3 pixels a frame; frame 37 is the boundary.
  EXPECT_EQ(timeline_unit_at(3 * 36, TIMELINE_VIDEO, TIMELINE_KEYFRAMES), 0);
  EXPECT_EQ(timeline_unit_at(3 * 37, TIMELINE_VIDEO, TIMELINE_KEYFRAMES), -1);
  EXPECT_EQ(timeline_unit_at(3 * 38, TIMELINE_VIDEO, TIMELINE_KEYFRAMES), 1);
  EXPECT_EQ(timeline_unit_at(3 * 90, TIMELINE_VIDEO, TIMELINE_KEYFRAMES), -1) << "past the last unit";
  // Audio: one pixel a block.
  EXPECT_EQ(timeline_unit_at(59, TIMELINE_AUDIO, 0), 0);
  EXPECT_EQ(timeline_unit_at(60, TIMELINE_AUDIO, 0), -1);
  EXPECT_EQ(timeline_unit_at(61, TIMELINE_AUDIO, 2), 1);
}

TEST_F(TimelineModel, WidthsFollowTheDisplayAndTheScale) {
  const timeline_data none;
  EXPECT_EQ(timeline_scale_scroll_width(none, 1), 242);
  EXPECT_EQ(timeline_scale_scroll_width(none, 2), 442);
  EXPECT_EQ(timeline_content_width(none, TIMELINE_VIDEO, 1), 242) << "S = 1 with every time below a second";
  const timeline_data d = frames_until(3400, 87);
  EXPECT_EQ(timeline_content_width(d, TIMELINE_VIDEO, 0), 87 * 3 + 192);
  EXPECT_EQ(timeline_content_width(d, TIMELINE_VIDEO, 1), 4 * 50 + 192);
  EXPECT_EQ(timeline_content_width(d, TIMELINE_VIDEO, 2), 4 * 250 + 192);
  EXPECT_EQ(timeline_scale_scroll_width(d, 1), 3 * 50 + 242) << "as wide as the view paints";
  EXPECT_EQ(timeline_audio_scroll_width(), 60 + 80 + 50);
}

TEST_F(TimelineModel, ThePlayPositionCountsTheUnitsBefore) {
  // Frame 20 of the second unit: 37 frames before it.
  EXPECT_EQ(timeline_position_x(1, 20, TIMELINE_VIDEO, TIMELINE_KEYFRAMES, 0), 3 * (37 + 20));
  // At 800 ms into the second unit's source, 1500 ms before it, 50 pixels a second.
  EXPECT_EQ(timeline_position_x(1, 20, TIMELINE_VIDEO, TIMELINE_FIVE_SECONDS, 800), (1500 + 800) * 50 / 1000);
  // Block 110 of the second unit: 60 blocks before, its first block 100.
  EXPECT_EQ(timeline_position_x(1, 110, TIMELINE_AUDIO, 0, 0), 60 + 10);
  EXPECT_EQ(timeline_position_x(0, 15, TIMELINE_VIDEO, TIMELINE_KEYFRAMES, 0), 15);
}
