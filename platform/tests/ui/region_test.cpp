#include "platform/wingdi.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct region {
  HRGN h;
  explicit region(HRGN r) : h(r) {}
  ~region() {
    if (h != nullptr) DeleteObject(reinterpret_cast<HGDIOBJ>(h));
  }
  region(const region&) = delete;
  region& operator=(const region&) = delete;
};

// The pixels of each row from `top`, as (first, count) of one run; count 0 for an empty row.
std::vector<std::pair<int, int>> runs(HRGN r, int left, int top, int right, int bottom) {
  std::vector<std::pair<int, int>> out;
  for (int y = top; y < bottom; ++y) {
    int first = -1, count = 0;
    for (int x = left; x < right; ++x)
      if (PtInRegion(r, x, y)) {
        if (first < 0) first = x;
        ++count;
      }
    out.emplace_back(first, count);
  }
  return out;
}

TEST(PolygonRegions, TriangleTakesThePixelsWhoseCentresAreInside) {
  const POINT pts[3] = {{0, 0}, {10, 0}, {0, 10}};
  region r(CreatePolygonRgn(pts, 3, ALTERNATE));
  ASSERT_NE(r.h, nullptr);
  // Row y is cut at x = 9.5 - y by the slanted edge: 9 pixels on top, 1 in row 8, none in row 9.
  std::vector<std::pair<int, int>> expected;
  for (int y = 0; y < 9; ++y) expected.emplace_back(0, 9 - y);
  expected.emplace_back(-1, 0);
  EXPECT_EQ(runs(r.h, -2, 0, 12, 10), expected);
  RECT box;
  EXPECT_EQ(GetRgnBox(r.h, &box), COMPLEXREGION);
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.top, 0);
  EXPECT_EQ(box.right, 9);
  EXPECT_EQ(box.bottom, 9);
  // The same shape far into negative coordinates is the same pixels moved.
  const POINT moved[3] = {{-500, -300}, {-490, -300}, {-500, -290}};
  region m(CreatePolygonRgn(moved, 3, WINDING));
  OffsetRgn(r.h, -500, -300);
  EXPECT_TRUE(EqualRgn(r.h, m.h));
}

TEST(PolygonRegions, EdgesMeetLikeRectangleRegions) {
  // A rectangle's polygon, either way round, is its rectangle region (right and bottom excluded).
  const POINT clockwise[4] = {{2, 3}, {12, 3}, {12, 8}, {2, 8}};
  const POINT counter[4] = {{2, 3}, {2, 8}, {12, 8}, {12, 3}};
  region rect(CreateRectRgn(2, 3, 12, 8));
  for (int mode : {ALTERNATE, WINDING}) {
    region a(CreatePolygonRgn(clockwise, 4, mode)), b(CreatePolygonRgn(counter, 4, mode));
    EXPECT_TRUE(EqualRgn(a.h, rect.h)) << mode;
    EXPECT_TRUE(EqualRgn(b.h, rect.h)) << mode;
  }
  // Two triangles sharing a diagonal through pixel centres tile their square:
  // no pixel twice, none left out.
  const POINT lower[3] = {{0, 0}, {8, 8}, {0, 8}};
  const POINT upper[3] = {{0, 0}, {8, 0}, {8, 8}};
  region lo(CreatePolygonRgn(lower, 3, ALTERNATE)), up(CreatePolygonRgn(upper, 3, ALTERNATE));
  region both(CreateRectRgn(0, 0, 0, 0)), square(CreateRectRgn(0, 0, 8, 8));
  EXPECT_EQ(CombineRgn(both.h, lo.h, up.h, RGN_AND), NULLREGION);
  CombineRgn(both.h, lo.h, up.h, RGN_OR);
  EXPECT_TRUE(EqualRgn(both.h, square.h));
  EXPECT_TRUE(PtInRegion(up.h, 0, 0));  // the centre (0.5, 0.5) on the diagonal goes to the right-hand side
  EXPECT_FALSE(PtInRegion(lo.h, 0, 0));
}

TEST(PolygonRegions, FillModeDecidesTheMiddleOfASelfCrossingStar) {
  // A five-pointed star drawn in one line: every second corner of a pentagon.
  std::vector<POINT> star;
  for (int k = 0; k < 5; ++k) {
    const double a = -M_PI / 2 + k * 2 * (2 * M_PI / 5);
    star.push_back(POINT{LONG(std::lround(100 + 80 * std::cos(a))), LONG(std::lround(100 + 80 * std::sin(a)))});
  }
  region odd(CreatePolygonRgn(star.data(), 5, ALTERNATE)), wind(CreatePolygonRgn(star.data(), 5, WINDING));
  EXPECT_FALSE(PtInRegion(odd.h, 100, 100));  // crossed twice: out
  EXPECT_TRUE(PtInRegion(wind.h, 100, 100));  // wound twice: in
  // The points of the star are in with either rule, the outside with neither.
  for (HRGN r : {odd.h, wind.h}) {
    EXPECT_TRUE(PtInRegion(r, 100, 30));    // the top point
    EXPECT_TRUE(PtInRegion(r, 160, 85));    // the right point
    EXPECT_FALSE(PtInRegion(r, 100, 170));  // between the two lower points
    EXPECT_FALSE(PtInRegion(r, 10, 10));
  }
  // WINDING adds exactly the middle pentagon to ALTERNATE.
  region extra(CreateRectRgn(0, 0, 0, 0));
  CombineRgn(extra.h, odd.h, wind.h, RGN_DIFF);
  RECT box;
  EXPECT_EQ(GetRgnBox(extra.h, &box), NULLREGION);
  CombineRgn(extra.h, wind.h, odd.h, RGN_DIFF);
  GetRgnBox(extra.h, &box);
  EXPECT_GT(box.left, 60);
  EXPECT_LT(box.right, 140);
  EXPECT_TRUE(PtInRegion(extra.h, 100, 100));
}

TEST(PolygonRegions, DegenerateInputGivesEmptyOrNoRegion) {
  const POINT pts[4] = {{0, 0}, {10, 10}, {20, 20}, {5, 5}};
  RECT box;
  for (int count : {1, 2, 3}) {  // a point, a line, three points on one line
    region r(CreatePolygonRgn(pts, count, ALTERNATE));
    ASSERT_NE(r.h, nullptr) << count;
    EXPECT_EQ(GetRgnBox(r.h, &box), NULLREGION) << count;
  }
  EXPECT_EQ(CreatePolygonRgn(pts, 0, ALTERNATE), nullptr);
  EXPECT_EQ(CreatePolygonRgn(pts, -3, WINDING), nullptr);
  EXPECT_EQ(CreatePolygonRgn(nullptr, 3, ALTERNATE), nullptr);
  EXPECT_EQ(CreatePolygonRgn(pts, 4, 7), nullptr);  // no such fill mode
  // An empty region still combines like any other.
  region empty(CreatePolygonRgn(pts, 2, WINDING)), rect(CreateRectRgn(1, 1, 4, 4));
  EXPECT_EQ(CombineRgn(empty.h, empty.h, rect.h, RGN_OR), SIMPLEREGION);
}

}  // namespace
