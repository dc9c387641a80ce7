/*
 * Pins down the numbers and texts behind the video effect dialog with fixed inputs and literal
 * results. The tests share no state and open no window. The frame rate feeds the fade defaults,
 * and the last test takes one set of values into an effect record and back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "videoedit/videofx_values.h"

namespace {

// 29.97 gives 30 while 23.89 gives 23, so the conversion is neither plain rounding (24) nor plain
// truncation (29).
TEST(VideofxValues, FramesASecondOfAUnit) {
  EXPECT_EQ(videofx_fps_of_unit(25.0), 25);
  EXPECT_EQ(videofx_fps_of_unit(29.97), 30);
  EXPECT_EQ(videofx_fps_of_unit(23.89), 23);
  EXPECT_EQ(videofx_fps_of_unit(1.85), 15) << "below 2 counts as 15";
  EXPECT_EQ(videofx_fps_of_unit(0.0), 15);
}

TEST(VideofxValues, AddModeValuesOfEachKind) {
  struct {
    int kind, shown, v1, v2, v3;
  } cases[] = {
      {1, 3, 128, 128, 128}, {2, 2, 100, 100, 128}, {3, 2, 100, 100, 128}, {4, 0, 128, 128, 128},
      {7, 1, 5, 128, 128},   {8, 1, 1, 128, 128},   {10, 1, 1, 128, 128},
  };
  for (const auto& c : cases) {
    const videofx_kind_info k = videofx_kind(c.kind, 250, 25);
    ASSERT_NE(k.name, nullptr) << c.kind;
    // Checks how many values are shown, not which; in each row the slots past that count hold 128.
    EXPECT_EQ(int(k.value[0].shown) + k.value[1].shown + k.value[2].shown, c.shown) << c.kind;
    EXPECT_EQ(k.value[0].add_value, c.v1) << c.kind;
    EXPECT_EQ(k.value[1].add_value, c.v2) << c.kind;
    EXPECT_EQ(k.value[2].add_value, c.v3) << c.kind;
    EXPECT_TRUE(k.motion);
  }
  const videofx_kind_info mosaic = videofx_kind(7, 250, 25);
  EXPECT_EQ(mosaic.value[0].min, 0);
  EXPECT_EQ(mosaic.value[0].max, 30);
  EXPECT_STREQ(mosaic.value[0].name, "调整步长");
  EXPECT_EQ(videofx_kind(10, 250, 25).value[0].max, 50);
  EXPECT_EQ(videofx_kind(24, 250, 25).name, nullptr);
}

// The default fade is three seconds: 3 * 25 = 75 frames in, and 250 - 75 = 175 as the fade-out
// value. Short units clamp it: 50 frames give 49, and 75 - 75 = 0 is raised to 1.
TEST(VideofxValues, FadeDefaultsFollowTheUnitLength) {
  const videofx_kind_info in = videofx_kind(40, 250, 25), out = videofx_kind(41, 250, 25);
  EXPECT_EQ(in.value[0].add_value, 75);
  EXPECT_EQ(in.value[0].max, 250);
  EXPECT_EQ(out.value[0].add_value, 175);
  EXPECT_EQ(out.value[0].min, 1);
  EXPECT_FALSE(in.motion);
  EXPECT_EQ(videofx_value_text(40, 75, 25), "3.00秒");
  EXPECT_EQ(videofx_kind(40, 50, 25).value[0].add_value, 49);
  EXPECT_EQ(videofx_kind(41, 75, 25).value[0].add_value, 1) << "a unit of at most 3 seconds";
  EXPECT_EQ(videofx_kind(40, 60, videofx_fps_of_unit(1.5)).value[0].add_value, 45);
}

TEST(VideofxValues, CaptionsAndTexts) {
  EXPECT_EQ(videofx_caption(1, false), "增加RGB颜色调整");
  EXPECT_EQ(videofx_caption(41, true), "视频淡出效果调整修改");
  // A kind without a name leaves just the verb.
  EXPECT_EQ(videofx_caption(99, false), "增加");
  EXPECT_EQ(videofx_caption(99, true), "修改");
  EXPECT_EQ(videofx_value_text(3, 140, 25), "140");
  EXPECT_EQ(videofx_value_text(41, 10, 4), "2.50秒");
}

TEST(VideofxValues, RecordsRoundTripAndKeepWhatTheDialogDoesNotGive) {
  videofx_values v;
  v.kind = 7;
  v.x = 160, v.y = 120, v.w = 320, v.h = 240;
  v.start_frame = 10, v.end_frame = 90;
  v.param1 = 5, v.param2 = 100, v.param3 = 128;
  v.motion = 4, v.loop = 1, v.speed = 30;
  v.source_width = 640, v.source_height = 480;
  const veffect_rec fresh = videofx_record(v, nullptr);
  // The position is rescaled from the source size: 160 of 640 gives 48 and 240 of 480 gives 64, as
  // on an area of 192 by 128.
  EXPECT_EQ(fresh.pv_x, 48);
  EXPECT_EQ(fresh.pv_h, 64);
  EXPECT_EQ(fresh.param4, 0);
  EXPECT_EQ(fresh.motion, 4);
  EXPECT_EQ(fresh.motion_repeat, 1);
  EXPECT_EQ(fresh.motion_period, 30);
  EXPECT_EQ(fresh.extra, nullptr);
  const videofx_values back = videofx_values_of(fresh, 640, 480);
  EXPECT_EQ(std::memcmp(&back, &v, sizeof v), 0) << "every value comes back";

  // With an old record passed in, param4 and the second path survive, while the text style bytes
  // are reset.
  veffect_rec old{};
  old.param4 = 0x123456;
  old.text_align = 3;  // a style byte the dialog clears
  std::strcpy(old.second_video_path, "kept");
  std::strcpy(reinterpret_cast<char*>(old.reserved_4), "face");
  const veffect_rec changed = videofx_record(v, &old);
  EXPECT_EQ(changed.param4, 0x123456);
  EXPECT_EQ(changed.text_align, 0);
  EXPECT_EQ(changed.reserved_4[0], 0);
  EXPECT_STREQ(changed.second_video_path, "kept");
}

}  // namespace
