/*
 * Requests to render from a row downwards merge until take() hands out the lowest and starts a
 * pass; finished() closes that pass, so a later request does not bring its rows back.
 */
#include "videoedit/timeline_refresh.h"

#include <gtest/gtest.h>

TEST(TimelineRefresh, RequestsBeforeAPassAddUpToTheLowestRow) {
  timeline_refresh refresh;
  EXPECT_FALSE(refresh.take().has_value());
  refresh.request(2);
  refresh.request(5);
  refresh.request(7);
  EXPECT_EQ(refresh.take(), 2);  // rows 2 to 7 all rendered again
  EXPECT_FALSE(refresh.take().has_value());
  refresh.finished();

  refresh.request(4);
  // Coming between 4 and 3, it must be narrowed by neither.
  refresh.request(REFRESH_ALL_ROWS);
  refresh.request(3);
  EXPECT_EQ(refresh.take(), REFRESH_ALL_ROWS);
}

TEST(TimelineRefresh, ARequestStopsThePassAndKeepsItsUnfinishedRows) {
  timeline_refresh refresh;
  refresh.request(5);
  ASSERT_EQ(refresh.take(), 5);
  EXPECT_TRUE(refresh.running());
  refresh.request(7);  // the pass from 5 is stopped half way
  EXPECT_FALSE(refresh.running());
  // Handing out 7 would leave rows 5 and 6 unfinished.
  EXPECT_EQ(refresh.take(), 5);
  EXPECT_TRUE(refresh.running());
  refresh.finished();  // that pass visited every frame
  refresh.request(7);
  EXPECT_EQ(refresh.take(), 7);
  refresh.stop();
  EXPECT_FALSE(refresh.running());
  EXPECT_FALSE(refresh.pending());
}
