// The main window's place on show and hide: its bottom edge 118 pixels above
// the screen's bottom, its left edge where it was unless that is off screen.
#include "app/player_placement.h"

#include <gtest/gtest.h>

namespace {

TEST(PlayerPlacement, BottomAboveTheScreenEdgeLeftEdgeKept) {
  const SIZE screen{1280, 800};
  const struct {
    RECT window;
    POINT expected;
  } cases[] = {
      {{0, 0, 400, 150}, {0, 800 - 150 - 118}},
      {{300, 500, 700, 650}, {300, 532}},            // kept, not moved further right
      {{-50, 10, 350, 160}, {0, 532}},               // off the left side
      {{1200, 10, 1600, 160}, {880, 532}},           // off the right side
      {{100, 10, 1500, 200}, {0, 800 - 190 - 118}},  // wider than the screen
  };
  for (const auto& c : cases) {
    const POINT p = player_show_position(c.window, screen);
    EXPECT_EQ(p.x, c.expected.x) << c.window.left;
    EXPECT_EQ(p.y, c.expected.y) << c.window.left;
  }
  // Placing twice gives the same place: repeated show and hide notices
  // never make the window wander.
  const RECT once{300, 532, 700, 682};
  const POINT again = player_show_position(once, screen);
  EXPECT_EQ(again.x, 300);
  EXPECT_EQ(again.y, 532);
}

}  // namespace
