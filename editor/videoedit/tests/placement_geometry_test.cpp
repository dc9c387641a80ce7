/*
 * Checks the arithmetic that places a rectangle on a video frame: which handle a point hits, how a
 * dragged band follows the pointer, where a release or a preset leaves the rectangle, and what the
 * handles are called. The cases are tables of inputs and expected numbers run through one loop.
 * The functions change the rectangle or band they are given, so the loops build a new one for each
 * row. Results go through a helper that checks origin, size and corner points together, because
 * the rectangle holds its position in both forms.
 */
#include <gtest/gtest.h>

#include <string>

#include "videoedit/placement_geometry.h"

namespace {

placement_rect rect(int x, int y, int w, int h) {
  placement_rect r;
  r.set(x, y, w, h);
  return r;
}

// Rectangle (100, 50) .. (200, 150) on a 320 x 240 frame.
TEST(PlacementHitTest, EveryHandleAndTheTwoPixelReach) {
  // The left line is x = 100, so 98 and 102 still hit it and 97 does not. A corner needs both
  // lines in reach: (103, 53) is three pixels inside both and so falls to the move handle.
  const placement_rect r = rect(100, 50, 100, 100);
  struct {
    int px, py, handle;
  } cases[] = {
      {100, 50, DRAG_HANDLE_TOP_LEFT},  {98, 52, DRAG_HANDLE_TOP_LEFT}, {101, 150, DRAG_HANDLE_BOTTOM_LEFT},
      {98, 100, DRAG_HANDLE_LEFT},      {102, 100, DRAG_HANDLE_LEFT},   {97, 100, DRAG_HANDLE_NONE},
      {200, 50, DRAG_HANDLE_TOP_RIGHT}, {150, 48, DRAG_HANDLE_TOP},     {202, 152, DRAG_HANDLE_BOTTOM_RIGHT},
      {199, 100, DRAG_HANDLE_RIGHT},    {150, 152, DRAG_HANDLE_BOTTOM}, {150, 100, DRAG_HANDLE_MOVE},
      {103, 53, DRAG_HANDLE_MOVE},      {100, 40, DRAG_HANDLE_NONE},  // on the left line, above the rectangle
      {210, 100, DRAG_HANDLE_NONE},     {150, 160, DRAG_HANDLE_NONE},   {203, 100, DRAG_HANDLE_NONE},
  };
  for (const auto& c : cases) EXPECT_EQ(place_hit_test(r, c.px, c.py), c.handle) << "at " << c.px << "," << c.py;
}

TEST(PlacementHitTest, ANarrowRectangleFavoursTheLeftEdge) {
  // Both vertical lines are within reach: the left edge's rules come first.
  const placement_rect r = rect(10, 10, 3, 40);
  // The lines stand at x = 10 and x = 13. At 12 the right line is nearer, one pixel against two,
  // yet the left one wins.
  EXPECT_EQ(place_hit_test(r, 12, 30), DRAG_HANDLE_LEFT);
  // Here the left line is five pixels away, out of reach, and the right one two.
  EXPECT_EQ(place_hit_test(r, 15, 30), DRAG_HANDLE_RIGHT);
}

TEST(PlacementDrag, BandFollowsThePointerAndReportsTheMovedCorner) {
  const placement_rect r = rect(100, 50, 100, 100);
  // The band is in client coordinates, the frame position less the scroll: corner (100, 50) starts
  // at (90, 45) and (200, 150) at (190, 145).
  const place_point scroll{10, 5};
  struct {
    int handle;
    place_point first, second, report;  // band after moving to client (60, 70)
  } cases[] = {
      {DRAG_HANDLE_LEFT, {60, 45}, {190, 145}, {70, 50}},     {DRAG_HANDLE_TOP, {90, 70}, {190, 145}, {100, 75}},
      {DRAG_HANDLE_RIGHT, {90, 45}, {60, 145}, {70, 150}},    {DRAG_HANDLE_BOTTOM, {90, 45}, {190, 70}, {200, 75}},
      {DRAG_HANDLE_TOP_LEFT, {60, 70}, {190, 145}, {70, 75}}, {DRAG_HANDLE_BOTTOM_LEFT, {60, 45}, {190, 70}, {70, 75}},
      {DRAG_HANDLE_TOP_RIGHT, {90, 70}, {60, 145}, {70, 75}}, {DRAG_HANDLE_BOTTOM_RIGHT, {90, 45}, {60, 70}, {70, 75}},
      {DRAG_HANDLE_MOVE, {55, 67}, {155, 167}, {65, 72}},
  };
  for (const auto& c : cases) {
    place_band band{{90, 45}, {190, 145}};
    // A move subtracts the grab offset (5, 3) from the pointer: (60, 70) gives (55, 67), and the
    // second corner follows 100 further on. The other handles ignore the offset and set just their
    // own coordinates, so the band may be crossed during the drag, as with the right edge at 60
    // and the left at 90.
    place_band_follow(band, r, c.handle, 60, 70, 5, 3, scroll);
    EXPECT_EQ(band.first.x, c.first.x) << c.handle;
    EXPECT_EQ(band.first.y, c.first.y) << c.handle;
    EXPECT_EQ(band.second.x, c.second.x) << c.handle;
    EXPECT_EQ(band.second.y, c.second.y) << c.handle;
    // The report adds the scroll back to the moved corner: for the left handle (60, 45) becomes
    // (70, 50).
    const place_point p = place_band_report(band, c.handle, scroll);
    EXPECT_EQ(p.x, c.report.x) << c.handle;
    EXPECT_EQ(p.y, c.report.y) << c.handle;
    // x travels in the upper half of the packed report.
    EXPECT_EQ(place_pack(p.x, p.y) / 65536, p.x);
    // The remainder gives y back only while y is between 0 and 65535.
    EXPECT_EQ(place_pack(p.x, p.y) % 65536, p.y);
  }
}

// The corner br is exclusive, x + w and y + h, and must agree with the size after every change.
void expect_rect(const placement_rect& r, int x, int y, int w, int h) {
  EXPECT_EQ(r.x, x);
  EXPECT_EQ(r.y, y);
  EXPECT_EQ(r.w, w);
  EXPECT_EQ(r.h, h);
  EXPECT_EQ(r.tl.x, x);
  EXPECT_EQ(r.tl.y, y);
  EXPECT_EQ(r.br.x, x + w);
  EXPECT_EQ(r.br.y, y + h);
}

TEST(PlacementRelease, EdgesAndCornersClampToTheFrameAndNormalise) {
  constexpr int W = 320, H = 240;
  struct {
    int handle, px, py;
    int x, y, w, h;
  } cases[] = {
      {DRAG_HANDLE_LEFT, 80, 0, 80, 50, 120, 100},
      {DRAG_HANDLE_LEFT, 260, 0, 200, 50, 60, 100},  // past the right edge: normalised
      {DRAG_HANDLE_TOP, 0, 30, 100, 30, 100, 120},
      {DRAG_HANDLE_RIGHT, 400, 0, 100, 50, 220, 100},  // beyond the frame: flush with it
      {DRAG_HANDLE_BOTTOM, 0, 300, 100, 50, 100, 190},
      {DRAG_HANDLE_TOP_LEFT, 90, 40, 90, 40, 110, 110},
      {DRAG_HANDLE_BOTTOM_LEFT, 90, 500, 90, 50, 110, 190},
      {DRAG_HANDLE_TOP_RIGHT, 999, 20, 100, 20, 220, 130},
      {DRAG_HANDLE_BOTTOM_RIGHT, 999, 999, 100, 50, 220, 190},
      {DRAG_HANDLE_BOTTOM_RIGHT, 60, 20, 60, 20, 40, 30},  // dragged over the top-left corner
  };
  for (const auto& c : cases) {
    placement_rect r = rect(100, 50, 100, 100);
    // Dragging the left edge to 260 crosses the right edge at 200, so the result starts at 200 and
    // is 60 wide. The right edge dropped at 400 stops at 320, which gives a width of 220.
    place_release(r, c.handle, c.px, c.py, 0, 0, W, H);
    SCOPED_TRACE(c.handle);
    expect_rect(r, c.x, c.y, c.w, c.h);
  }
}

TEST(PlacementRelease, MovesStayInsideTheFrame) {
  constexpr int W = 320, H = 240;
  placement_rect r = rect(100, 50, 100, 100);
  // Less the grab offset the origin would be (300, 227); it is pulled back to 320 - 100 = 220 and
  // 240 - 100 = 140, with the size kept.
  place_release(r, DRAG_HANDLE_MOVE, 305, 230, 5, 3, W, H);  // past right and bottom
  expect_rect(r, 220, 140, 100, 100);
  place_release(r, DRAG_HANDLE_MOVE, 2, 1, 5, 3, W, H);  // past left and top
  expect_rect(r, 0, 0, 100, 100);
  placement_rect wide = rect(10, 10, 400, 20);  // wider than the frame
  // Keeping the right side inside would need x = 320 - 400 = -80; the lower limit 0 wins and the
  // rectangle keeps its width.
  place_release(wide, DRAG_HANDLE_MOVE, 50, 50, 0, 0, W, H);
  expect_rect(wide, 0, 50, 400, 20);
}

TEST(PlacementPresets, SizesKeepOnePixelFreeAndPositionsFollowTheTable) {
  constexpr int W = 320, H = 240;
  struct {
    int command;
    int x, y, w, h;
  } cases[] = {
      {PLACE_PRESET_QUARTER_W_QUARTER_H, 239, 50, 80, 60},  // x 250 would stick out
      {PLACE_PRESET_QUARTER_W_HALF_H, 239, 50, 80, 120},
      {PLACE_PRESET_QUARTER_W_FULL_H, 239, 0, 80, 239},
      {PLACE_PRESET_HALF_W_QUARTER_H, 159, 50, 160, 60},
      {PLACE_PRESET_HALF_W_HALF_H, 159, 50, 160, 120},
      {PLACE_PRESET_HALF_W_FULL_H, 159, 0, 160, 239},
      {PLACE_PRESET_FULL_W_QUARTER_H, 0, 50, 319, 60},
      {PLACE_PRESET_FULL_W_HALF_H, 0, 50, 319, 120},
      {PLACE_PRESET_FULL, 0, 0, 319, 239},
      {PLACE_PRESET_TOP_LEFT, 0, 0, 30, 40},
      {PLACE_PRESET_BOTTOM_LEFT, 0, 199, 30, 40},
      {PLACE_PRESET_TOP_RIGHT, 289, 0, 30, 40},
      {PLACE_PRESET_BOTTOM_RIGHT, 289, 199, 30, 40},
      {PLACE_PRESET_CENTRE_H, 144, 50, 30, 40},
      {PLACE_PRESET_CENTRE_V, 250, 99, 30, 40},
      {PLACE_PRESET_NONE, 250, 50, 30, 40},
  };
  for (const auto& c : cases) {
    placement_rect r = rect(250, 50, 30, 40);
    // Positions are limited to W - w - 1 and H - h - 1: a quarter width of 80 moves x from 250 to
    // 239. Centring also takes one off, (320 - 30) / 2 - 1 = 144. PLACE_PRESET_NONE counts as
    // handled although it changes nothing.
    EXPECT_TRUE(place_preset(r, c.command, W, H));
    SCOPED_TRACE(c.command);
    expect_rect(r, c.x, c.y, c.w, c.h);
  }
  placement_rect full = rect(5, 5, 320, 240);
  place_preset(full, PLACE_PRESET_CENTRE_H, W, H);
  EXPECT_EQ(full.x, 0) << "the -1 of centring is floored at 0";
  EXPECT_FALSE(place_preset(full, 32917, W, H));
}

TEST(PlacementKinds, FadesAreFixedAndHandlesHaveNames) {
  EXPECT_TRUE(place_kind_fixed(40));
  EXPECT_TRUE(place_kind_fixed(41));
  EXPECT_FALSE(place_kind_fixed(30));
  EXPECT_EQ(std::string(place_handle_name(DRAG_HANDLE_BOTTOM_LEFT)), "左下角位置修改");
  EXPECT_EQ(std::string(place_handle_name(DRAG_HANDLE_MOVE)), "区域拖动");
  EXPECT_EQ(std::string(place_handle_name(DRAG_HANDLE_NONE)), "坐标 ");
  // An unknown handle number falls back to the text of DRAG_HANDLE_NONE, so the result can go into
  // a status line unchecked.
  EXPECT_EQ(std::string(place_handle_name(42)), "坐标 ");
}

}  // namespace
