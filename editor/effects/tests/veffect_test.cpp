/*
 * Runs effect records through veffect_apply, and some drawing functions directly, on small
 * pictures, and compares the pixels with values computed from the untouched original, worked out
 * by hand or recorded as CRCs. A typical test builds a record with effect(), sets parameters,
 * motion or the extra block, applies it at a position and reads pixels back with px. The extra
 * pointer refers to buffers that the test owns, so these have to outlive the record. The
 * second-video tests pack thumbnails with zlib and register its unpacking function before they
 * draw.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "effects/picture_overlay.h"
#include "effects/shape_overlay.h"
#include "effects/veffect_render.h"
#include "picture_test_support.h"

using test_support::gradient;
using test_support::px;
using test_support::set_px;

namespace {

// Value initialisation zeroes the fields not set here, so a test starts with no motion, no extra
// block and parameters of 0. The coordinates are cut to 16 bits; a negative argument would wrap to
// a large value.
veffect_rec effect(int kind, int x, int y, int w, int h) {
  veffect_rec e{};
  e.kind = kind;
  e.x = static_cast<std::uint16_t>(x);
  e.y = static_cast<std::uint16_t>(y);
  e.w = static_cast<std::uint16_t>(w);
  e.h = static_cast<std::uint16_t>(h);
  return e;
}

// Channel 0 is the low byte, which px takes from the pixel's first byte: 0 is blue, 1 green, 2
// red.
int channel(std::uint32_t v, int c) { return (v >> (8 * c)) & 0xFF; }
std::uint32_t pack(int b, int g, int r) { return static_cast<std::uint32_t>(b | (g << 8) | (r << 16)); }
// f gets the channel value and its index. Its result must already lie in 0 to 255, because pack
// does not mask: a blue of 256 would turn up as a green of 1.
std::uint32_t map_channels(std::uint32_t v, const std::function<int(int, int)>& f) {
  return pack(f(channel(v, 0), 0), f(channel(v, 1), 1), f(channel(v, 2), 2));
}

// The right and bottom edges are exclusive: for rx = 2 and rw = 4 the columns are 2 to 5.
bool inside(int x, int y, int rx, int ry, int rw, int rh) { return x >= rx && x < rx + rw && y >= ry && y < ry + rh; }

// The frame's pixels outside (rx, ry, rw, rh) equal the original's.
void expect_outside_unchanged(const Crgbimage& got, const Crgbimage& orig, int rx, int ry, int rw, int rh) {
  // The assertion ends only this helper at the first differing pixel, which keeps a broken effect
  // from printing one message per pixel. The calling test still runs on after it.
  for (int y = 0; y < got.height; ++y)
    for (int x = 0; x < got.width; ++x)
      if (!inside(x, y, rx, ry, rw, rh)) { ASSERT_EQ(px(got, x, y), px(orig, x, y)) << x << "," << y; }
}

// A picture block for extra: w x h of one pixel value each.
std::vector<BYTE> solid_block(int w, int h, std::uint32_t v) {
  // The returned bytes are the picture's own rows, padding included: a width of 2 has 6 bytes of
  // pixels in a row of 8. Black is written explicitly and so does not rest on how the constructor
  // treats a value of 0.
  Crgbimage p(w, h, v);
  if (v == 0) std::fill(p.data.begin(), p.data.end(), 0);
  return p.data;
}

}  // namespace

// ---- adjustments: exact pixels from the formulas ------------------------------------------

struct adjustment_case {
  // Becomes the last part of the test name once its spaces are replaced, so it must differ from
  // row to row.
  const char* name;
  // p1 to p3 go unchanged into param1 to param3 of the record.
  int kind, p1, p2, p3;
  // Expected value of the frame pixel (x, y) from the original frame.
  std::function<std::uint32_t(const Crgbimage& orig, int x, int y)> expected;
};

// Effect rectangle of the table: (2, 1) 4 x 3 on an 8 x 6 frame.
constexpr int RX = 2, RY = 1, RW = 4, RH = 3;

class AdjustmentKinds : public ::testing::TestWithParam<adjustment_case> {};

// expected reads from orig and never from the processed frame. Formulas that use neighbouring
// pixels therefore see the values from before the effect, even where the effect has already
// overwritten them.
TEST_P(AdjustmentKinds, ChangesExactlyTheRectangle) {
  const adjustment_case& c = GetParam();
  const Crgbimage orig = gradient(8, 6);
  Crgbimage frame = orig;
  veffect_rec e = effect(c.kind, RX, RY, RW, RH);
  e.param1 = c.p1, e.param2 = c.p2, e.param3 = c.p3;
  ASSERT_EQ(veffect_apply(e, 0, frame, 0, 10), 0);
  expect_outside_unchanged(frame, orig, RX, RY, RW, RH);
  for (int y = RY; y < RY + RH; ++y)
    for (int x = RX; x < RX + RW; ++x)
      EXPECT_EQ(px(frame, x, y), c.expected(orig, x, y)) << c.name << " " << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(
    Table, AdjustmentKinds,
    ::testing::Values(
        adjustment_case{"rgb", VEFFECT_RGB, 255, 128, 0,
                        [](const Crgbimage& o, int x, int y) {
                          // A parameter of 128 is neutral, and the channel moves by the parameter
                          // minus 128. Pixel (2, 1) has blue 33, green 32 and red 197: red 197 +
                          // 127 is capped at 255, green stays 32, blue 33 - 128 stops at 0.
                          return map_channels(px(o, x, y), [](int v, int c) {
                            return c == 2 ? std::min(v + 127, 255) : c == 0 ? std::max(v - 128, 0) : v;
                          });
                        }},
        adjustment_case{"rgb unchanged", VEFFECT_RGB, 128, 128, 128,
                        [](const Crgbimage& o, int x, int y) { return px(o, x, y); }},
        adjustment_case{"brightness 200", VEFFECT_CONTRAST_BRIGHTNESS, 200, 100, 0,
                        [](const Crgbimage& o, int x, int y) {
                          // 200 means twice the value: 33 becomes 66, and 197 is capped at 255.
                          return map_channels(px(o, x, y), [](int v, int) { return std::min(2 * v, 255); });
                        }},
        adjustment_case{"contrast 50", VEFFECT_CONTRAST_BRIGHTNESS, 100, 50, 0,
                        [](const Crgbimage& o, int x, int y) {
                          // Half contrast scales the distance from 128 by 64 / 128. The integer
                          // division truncates towards zero, so results lean towards 128: 33 gives
                          // -6080 / 128 = -47 and thus 81, 197 gives 34 and thus 162.
                          return map_channels(px(o, x, y), [](int v, int) { return 64 * (v - 128) / 128 + 128; });
                        }},
        adjustment_case{"saturation 0", VEFFECT_HUE_SATURATION, 100, 0, 0,
                        [](const Crgbimage& o, int x, int y) {
                          const std::uint32_t v = px(o, x, y);
                          const int mx = std::max({channel(v, 0), channel(v, 1), channel(v, 2)});
                          const int mn = std::min({channel(v, 0), channel(v, 1), channel(v, 2)});
                          // Lightness is the mean of the largest and smallest channel. The
                          // constant lies slightly below 1/255, so where long double is wider than
                          // double a whole result falls just short and truncates to one less: at
                          // pixel (3, 1), 196 and 40 average to 118 but yield 117. Changing the
                          // literal or the type can shift such pixels.
                          const long double L = (mx * 0.00392156862745098L + mn * 0.00392156862745098L) / 2;
                          const int g = static_cast<int>(L * 255);
                          return pack(g, g, g);
                        }},
        adjustment_case{"flip", VEFFECT_FLIP, 0, 0, 0,
                        [](const Crgbimage& o, int x, int y) { return px(o, x, RY + RH - 1 - (y - RY)); }},
        adjustment_case{"mirror", VEFFECT_MIRROR, 0, 0, 0,
                        [](const Crgbimage& o, int x, int y) { return px(o, RX + RW - 1 - (x - RX), y); }},
        adjustment_case{"invert", VEFFECT_INVERT, 0, 0, 0,
                        [](const Crgbimage& o, int x, int y) { return px(o, x, y) ^ 0xFFFFFFu; }},
        // Mosaic 2 on 3 rows: the full block is anchored at the region's
        // bottom edge (rows 2, 3); row 1 is a partial block of its own.
        adjustment_case{"mosaic", VEFFECT_MOSAIC, 2, 0, 0,
                        [](const Crgbimage& o, int x, int y) {
                          // Columns pair up from the left edge of the rectangle: 2 and 3, then 4
                          // and 5.
                          const int bx = RX + (x - RX) / 2 * 2;
                          const int y0 = y == 1 ? 1 : 2, rows = y == 1 ? 1 : 2;
                          int sum[3] = {0, 0, 0};
                          for (int yy = y0; yy < y0 + rows; ++yy)
                            for (int xx = bx; xx < bx + 2; ++xx)
                              for (int c = 0; c < 3; ++c) sum[c] += channel(px(o, xx, yy), c);
                          // The divisor is the number of pixels in the block, 2 for the partial
                          // row and 4 for the full block, and the mean is truncated: the reds 197
                          // and 196 of row 1 give 196.
                          return pack(sum[0] / (2 * rows), sum[1] / (2 * rows), sum[2] / (2 * rows));
                        }},
        adjustment_case{"sharpen", VEFFECT_SHARPEN, 1, 0, 0,
                        [](const Crgbimage& o, int x, int y) {
                          // The last column has no right neighbour inside the rectangle and stays
                          // as it was; the pixel beyond the edge must not be used.
                          if (x == RX + RW - 1) return px(o, x, y);
                          return map_channels(px(o, x, y), [&](int v, int c) {
                            const int n = channel(px(o, x + 1, y), c);
                            // The difference to the right neighbour is added once more. Blue 33
                            // beside 49 becomes 33 - 16 = 17, red 197 beside 196 becomes 198.
                            return std::clamp(v + (v - n), 0, 255);
                          });
                        }},
        adjustment_case{"weathering", VEFFECT_WEATHERING, 1, 0, 0,
                        [](const Crgbimage& o, int x, int y) {
                          // Width 4, g = 2, from the right: p3 = (p3 + p2) / 2,
                          // S = p3 + p2 + p(x-1) - written(x+1).
                          int out[4][3];
                          for (int c = 0; c < 3; ++c) {
                            int p[4];
                            for (int i = 0; i < 4; ++i) p[i] = channel(px(o, RX + i, y), c);
                            // S is a running sum fed with values already written, so the columns
                            // have to be computed from right to left. For the blues 33, 49, 65, 81
                            // of row 1: S = 146 writes 73, S = 146 + 49 - 73 = 122 writes 61, S =
                            // 122 + 33 - 61 = 94 writes 47.
                            int S = p[3] + p[2];
                            out[3][c] = S / 2;
                            for (int i = 2; i >= 1; --i) {
                              S = S + p[i - 1] - out[i + 1][c];
                              out[i][c] = std::clamp(S / 2, 0, 255);
                            }
                            // The leftmost column has no left neighbour in the rectangle to bring
                            // into the sum and keeps its value, 33 in the same row.
                            out[0][c] = p[0];
                          }
                          // out is indexed from the left edge of the rectangle, hence the shift by
                          // RX.
                          const int i = x - RX;
                          return pack(out[i][0], out[i][1], out[i][2]);
                        }}),
    [](const ::testing::TestParamInfo<adjustment_case>& info) {
      std::string n = info.param.name;
      // GoogleTest does not accept spaces in the names of parameterised tests, so "rgb unchanged"
      // turns into rgb_unchanged.
      std::replace(n.begin(), n.end(), ' ', '_');
      return n;
    });

TEST(VeffectApply, BlurAveragesInsideTheRectangleOnly) {
  Crgbimage frame(8, 6);
  // One pixel of 90 on black, far enough inside the rectangle that the 3 x 3 windows around (3, 2)
  // and (4, 3) do not touch its border. Both windows contain the bright pixel and average to 90 /
  // 9 = 10. The window around (5, 2) begins at column 4 and misses it.
  set_px(frame, 3, 2, 0x5A5A5A);
  const Crgbimage orig = frame;
  veffect_rec e = effect(VEFFECT_BLUR, 2, 1, 5, 4);
  e.param1 = 3;
  ASSERT_EQ(veffect_apply(e, 0, frame, 0, 1), 0);
  expect_outside_unchanged(frame, orig, 2, 1, 5, 4);
  EXPECT_EQ(px(frame, 3, 2), 0x0A0A0Au) << "90 / 9";
  EXPECT_EQ(px(frame, 4, 3), 0x0A0A0Au);
  EXPECT_EQ(px(frame, 5, 2), 0u);
}

TEST(VeffectApply, RectangleFitAtFullAndPreviewScale) {
  Crgbimage frame = gradient(8, 6);
  const Crgbimage orig = frame;
  // 2 + 7 = 9 exceeds the 8 columns. At full scale such a rectangle is refused as a whole: the
  // result is -1 and no pixel changes.
  veffect_rec e = effect(VEFFECT_INVERT, 2, 1, 7, 3);  // one pixel too wide
  EXPECT_EQ(veffect_apply(e, 0, frame, 0, 1), -1);
  EXPECT_EQ(frame.data, orig.data);
  // At preview scale the same rectangle is drawn, clipped to the picture.
  Crgbimage preview = gradient(192, 128);
  // With the preview flag set the pv_ fields place the rectangle, so the ordinary ones can stay 0.
  // The right edge 180 + 50 = 230 is cut at 192 and the bottom edge 170 at 128; column 179 lies
  // just outside on the left.
  veffect_rec p = effect(VEFFECT_INVERT, 0, 0, 0, 0);
  p.pv_x = 180, p.pv_y = 120, p.pv_w = 50, p.pv_h = 50;
  EXPECT_EQ(veffect_apply(p, 1, preview, 0, 1), 0);
  EXPECT_EQ(px(preview, 191, 127), px(gradient(192, 128), 191, 127) ^ 0xFFFFFFu);
  EXPECT_EQ(px(preview, 179, 127), px(gradient(192, 128), 179, 127));
}

TEST(VeffectApply, UnknownKindsDrawNothing) {
  // Kinds without an effect count as success: the result is 0, unlike the -1 for a rectangle that
  // does not fit.
  for (int kind : {0, 16, 42, 49, 99}) {
    Crgbimage frame = gradient(8, 6);
    const Crgbimage orig = frame;
    EXPECT_EQ(veffect_apply(effect(kind, 0, 0, 8, 6), 0, frame, 0, 1), 0);
    EXPECT_EQ(frame.data, orig.data) << kind;
  }
  EXPECT_STREQ(veffect_kind_name(VEFFECT_GIF), "动画GIF");
  EXPECT_STREQ(veffect_kind_name(16), "未知");
}

// ---- fades ---------------------------------------------------------------------------------

struct fade_case {
  // pos and len are the last two arguments of veffect_apply: the position within the effect and
  // the effect's length.
  int kind, param1, pos, len;
  int white_after;  // what a 255 channel becomes
};

class Fades : public ::testing::TestWithParam<fade_case> {};

TEST_P(Fades, DarkenTheWholeFrame) {
  const fade_case& c = GetParam();
  Crgbimage frame(4, 2, 0xFFFFFF);
  // A black pixel among white ones shows that fading scales the channels and does not add to them.
  set_px(frame, 0, 0, 0);
  veffect_rec e = effect(c.kind, 1, 1, 1, 1);  // the rectangle does not matter
  e.param1 = c.param1;
  ASSERT_EQ(veffect_apply(e, 0, frame, c.pos, c.len), 0);
  EXPECT_EQ(px(frame, 3, 1), pack(c.white_after, c.white_after, c.white_after));
  EXPECT_EQ(px(frame, 0, 0), 0u) << "black stays black";
}

// White starts at half, 127.5, and gains 127.5 / 25 = 5.1 per position: position 24 gives 249.9,
// cut to 249, and position 25 gives full white. The fade-out mirrors this after position 75:
// position 99 gives 255 - 24 * 5.1 = 132.6, cut to 132. A fade-in parameter of 1 leaves even
// position 0 at full white.
INSTANTIATE_TEST_SUITE_P(
    Table, Fades,
    ::testing::Values(fade_case{VEFFECT_FADE_IN, 25, 0, 100, 127}, fade_case{VEFFECT_FADE_IN, 25, 24, 100, 249},
                      fade_case{VEFFECT_FADE_IN, 25, 25, 100, 255}, fade_case{VEFFECT_FADE_IN, 1, 0, 100, 255},
                      fade_case{VEFFECT_FADE_OUT, 75, 75, 100, 255}, fade_case{VEFFECT_FADE_OUT, 75, 76, 100, 249},
                      fade_case{VEFFECT_FADE_OUT, 75, 99, 100, 132}));

// ---- adjustment motions --------------------------------------------------------------------

TEST(VeffectMotion, BandTable) {
  int x, y, w, h;
  // The last four arguments are motion, repeat, period and position. A period of 0 returns -1; a
  // position that has reached the period without repeat returns -2, the sign of an ended motion.
  EXPECT_EQ(veffect_motion_rect(10, 20, 100, 50, &x, &y, &w, &h, 1, 0, 0, 0), -1);
  EXPECT_EQ(veffect_motion_rect(10, 20, 100, 50, &x, &y, &w, &h, 1, 0, 10, 10), -2);
  // The bands of the rectangle (10, 20) 100 x 50 at half way. Motions growing from the centre take
  // half the size to both sides, rounded down: a height of 50 * 5 / 10 = 25 gives 12 up and 12
  // down from row 45, so the band starts at 33 and is 24 high, not 25. Motion 13 yields the whole
  // rectangle.
  struct {
    int motion, bx, by, bw, bh;
  } table[] = {{1, 60, 20, 50, 50},  {2, 10, 45, 100, 25}, {3, 60, 45, 50, 25},  {12, 60, 45, 50, 25},
               {4, 10, 20, 50, 50},  {5, 10, 20, 100, 25}, {6, 10, 20, 50, 25},  {11, 10, 20, 50, 25},
               {7, 35, 20, 50, 50},  {9, 35, 20, 50, 50},  {8, 10, 33, 100, 24}, {10, 10, 33, 100, 24},
               {13, 10, 20, 100, 50}};
  for (const auto& t : table) {
    // With repeat on, position 15 of a period of 10 counts as position 5.
    ASSERT_EQ(veffect_motion_rect(10, 20, 100, 50, &x, &y, &w, &h, t.motion, 1, 10, 15), 0);
    EXPECT_EQ(x, t.bx) << t.motion;
    EXPECT_EQ(y, t.by) << t.motion;
    EXPECT_EQ(w, t.bw) << t.motion;
    EXPECT_EQ(h, t.bh) << t.motion;
  }
}

// Columns of row 0 that were inverted.
static std::vector<int> inverted_columns(const Crgbimage& got, const Crgbimage& orig) {
  // Looking at row 0 alone is enough here, as the callers invert flat pictures with bands of full
  // height. An inverted channel always differs from the original, so no processed column is
  // missed.
  std::vector<int> cols;
  for (int x = 0; x < got.width; ++x)
    if (px(got, x, 0) != px(orig, x, 0)) cols.push_back(x);
  return cols;
}

TEST(VeffectMotion, WipeInFromTheLeft) {
  const Crgbimage orig(100, 2, 0x102030);
  auto run = [&](int pos, int repeat) {
    Crgbimage f = orig;
    veffect_rec e = effect(VEFFECT_INVERT, 0, 0, 100, 2);
    // Motion 4 grows the band from the left edge: 100 * 5 / 10 = 50 columns at position 5. With a
    // width of 100 and a period of 10, one position is 10 columns.
    e.motion = 4, e.motion_period = 10, e.motion_repeat = static_cast<std::uint8_t>(repeat);
    veffect_apply(e, 0, f, pos, 100);
    return inverted_columns(f, orig).size();
  };
  EXPECT_EQ(run(0, 0), 0u);
  EXPECT_EQ(run(5, 0), 50u);
  EXPECT_EQ(run(9, 0), 90u);
  EXPECT_EQ(run(10, 1), 0u) << "the motion starts again";
  EXPECT_EQ(run(10, 0), 100u) << "an ended motion covers the rectangle";
}

TEST(VeffectMotion, WipeAwayFromTheCentreProcessesBothSides) {
  const Crgbimage orig(8, 2, 0x102030);
  Crgbimage f = orig;
  veffect_rec e = effect(VEFFECT_INVERT, 0, 0, 8, 2);
  // Motion 9 processes what lies outside its band. At position 5 the band is 4 wide around the
  // centre, columns 2 to 5, which leaves 0, 1, 6 and 7.
  e.motion = 9, e.motion_period = 10;
  veffect_apply(e, 0, f, 5, 100);
  EXPECT_EQ(inverted_columns(f, orig), (std::vector<int>{0, 1, 6, 7}));
  // At p = 0 the band is empty: both halves, each on its own (mosaic
  // blocks do not cross the centre line).
  Crgbimage m(8, 4);
  // Black on the left of the centre line and 0x080808 on the right. Blocks of 3 laid over the full
  // width would join columns 3 to 5 and mix the two colours, so clean colours at columns 3 and 4
  // prove that the halves are processed separately.
  for (int x = 0; x < 8; ++x)
    for (int y = 0; y < 4; ++y) set_px(m, x, y, x < 4 ? 0 : 0x080808);
  veffect_rec mos = effect(VEFFECT_MOSAIC, 0, 0, 8, 4);
  mos.param1 = 3, mos.motion = 9, mos.motion_period = 10;
  veffect_apply(mos, 0, m, 0, 100);
  EXPECT_EQ(px(m, 3, 0), 0u);
  EXPECT_EQ(px(m, 4, 0), 0x080808u);
  // An ended motion of 9 to 12 leaves nothing to process.
  Crgbimage done = orig;
  veffect_apply(e, 0, done, 10, 100);
  EXPECT_EQ(done.data, orig.data);
}

TEST(VeffectMotion, WipeAwayMotionsInvertEveryPixelOutsideTheBandOnce) {
  // An invert on a 20 x 12 rectangle of a 26 x 16 gradient, at several
  // points of each motion: every pixel of the rectangle outside the band is
  // inverted once (a part processed twice would flip back), the band and
  // the frame around the rectangle stay.
  const Crgbimage orig = gradient(26, 16);
  const int rx = 3, ry = 2, rw = 20, rh = 12;
  // These positions also give sizes that do not divide evenly, such as 12 * 3 / 10, where the
  // parts around the band could overlap or leave a gap.
  for (int motion = 9; motion <= 12; ++motion)
    for (int pos : {2, 3, 5, 7}) {
      Crgbimage f = orig;
      veffect_rec e = effect(VEFFECT_INVERT, rx, ry, rw, rh);
      e.motion = static_cast<std::uint8_t>(motion), e.motion_period = 10;
      veffect_apply(e, 0, f, pos, 100);
      int bx = 0, by = 0, bw = 0, bh = 0;
      // The expected band comes from the function that BandTable checks, so an error in it shows
      // up there and not here. The positions stay below the period, and the call therefore never
      // reports an ended motion.
      ASSERT_EQ(veffect_motion_rect(rx, ry, rw, rh, &bx, &by, &bw, &bh, motion, 0, 10, pos), 0);
      // Wrong pixels are counted and reported once per motion and position, which keeps a failure
      // readable.
      int wrong = 0;
      for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) {
          // Inverting twice restores a pixel, so a part processed twice looks the same as one left
          // out; either way the count rises.
          const bool processed = inside(x, y, rx, ry, rw, rh) && !inside(x, y, bx, by, bw, bh);
          const std::uint32_t want = processed ? (~px(orig, x, y) & 0xFFFFFFu) : px(orig, x, y);
          if (px(f, x, y) != want) ++wrong;
        }
      EXPECT_EQ(wrong, 0) << "motion " << motion << " at " << pos;
    }
}

// ---- shapes -------------------------------------------------------------------------------------

TEST(Shapes, RectangleOutlineThroughTheRenderer) {
  Crgbimage frame(8, 6);
  veffect_rec e = effect(VEFFECT_RECTANGLE, 1, 1, 3, 2);
  e.param1 = 1, e.param4 = 0xFF0000;  // the record's colour order: red in the high byte
  veffect_apply(e, 0, frame, 0, 10);
  // (left, top, right, bottom) = (1, 1, 4, 3); red is the third byte.
  EXPECT_EQ(px(frame, 1, 1), 0xFF0000u);
  // The far corner x + w, y + h is itself drawn, so a 3 x 2 rectangle gives an outline of 4 x 3
  // pixels with (2, 2) left black inside.
  EXPECT_EQ(px(frame, 4, 3), 0xFF0000u);
  EXPECT_EQ(px(frame, 2, 2), 0u);
  EXPECT_EQ(px(frame, 5, 1), 0u);
}

TEST(Shapes, RectangleWidthThreeIsThreeOutlines) {
  Crgbimage f(20, 20);
  shape_rectangle(5, 5, 10, 10, 3, 0xFFFFFF, f);
  // The three outlines are offset by -1, 0 and 1: the left edge takes columns 4 to 6 and the
  // bottom edge rows 9 to 11. Column 3 and the interior at (7, 7) must stay black.
  for (int d : {-1, 0, 1}) {
    EXPECT_NE(px(f, 5 + d, 7), 0u) << d;
    EXPECT_NE(px(f, 7, 10 + d), 0u) << d;
  }
  EXPECT_EQ(px(f, 7, 7), 0u);
  EXPECT_EQ(px(f, 3, 7), 0u);
}

TEST(Shapes, ThickLineHasRoundEnds) {
  Crgbimage f(40, 30);
  shape_line(10, 10, 30, 20, 3, 0xFFFFFF, f);
  // The ends are the filled 3 x 3 ellipses: the centre and its four
  // neighbours.
  for (auto [dx, dy] : {std::pair{0, 0}, std::pair{-1, 0}, std::pair{1, 0}, std::pair{0, -1}, std::pair{0, 1}}) {
    EXPECT_NE(px(f, 10 + dx, 10 + dy), 0u) << dx << "," << dy;
    EXPECT_NE(px(f, 30 + dx, 20 + dy), 0u) << dx << "," << dy;
  }
  // A point well off the line, which runs down to the right, shows that the area below it is not
  // filled.
  EXPECT_EQ(px(f, 10, 20), 0u);
}

TEST(Shapes, WideCodesStayInsideThePicture) {
  // These draws have no expectations; what they test is that writing outside the 12 x 10 picture
  // does not occur, which a memory checker or a crash would reveal. The coordinates begin above
  // and left of the picture, lie near its right edge, or coincide.
  for (int code : {3, 5, 7, 9})
    for (int kind = 11; kind <= 15; ++kind) {
      Crgbimage f(12, 10);
      shape_draw(kind, 0xFFFFFF, code, code, 0, -5, -5, 30, 30, f, 0, 1);
      shape_draw(kind, 0xFFFFFF, code, code, 0, 11, 2, 0, 9, f, 0, 1);
      shape_draw(kind, 0xFFFFFF, code, code, 0, 3, 3, 3, 8, f, 0, 1);
    }
  Crgbimage f(30, 30);
  shape_line(5, 5, 20, 15, 9, 0xFFFFFF, f);
  EXPECT_NE(px(f, 12, 10), 0u) << "a wide descending line is drawn";
}

TEST(Shapes, ColourModes) {
  const COLORREF colour = RGB(200, 100, 50);
  Crgbimage f(4, 4);
  // Style 0 edges the rectangle in the shadow colour; (1, 1) is inside.
  shape_draw(15, colour, 1, 0, 2, 0, 0, 3, 3, f, 0, 10);
  EXPECT_EQ(px(f, 1, 1), 0u) << "rising from black";
  shape_draw(15, colour, 1, 0, 2, 0, 0, 3, 3, f, 9, 10);
  // COLORREF channels x 9 / 10: red 180, green 90, blue 45.
  EXPECT_EQ(px(f, 1, 1), pack(45, 90, 180));
  std::srand(7);
  // The same seed gives the same rand sequence, so the test draws six numbers, seeds again and
  // knows what the drawing will get. They are separate initialisers because these run in order,
  // whereas the order of evaluating function arguments is not fixed.
  const int r0 = std::rand() % 256, r1 = std::rand() % 256, r2 = std::rand() % 256;
  const int n0 = std::rand() % 256, n1 = std::rand() % 256, n2 = std::rand() % 256;
  std::srand(7);
  // Mode 1 takes the first three numbers as red, green and blue at position 0 and must hold that
  // colour up to position 3 without drawing more, or the next three would not be n0 to n2 at
  // position 4.
  for (int pos = 0; pos < 4; ++pos) {
    shape_draw(15, colour, 1, 0, 1, 0, 0, 3, 3, f, pos, 10);
    EXPECT_EQ(px(f, 1, 1), pack(r2, r1, r0)) << pos;
  }
  shape_draw(15, colour, 1, 0, 1, 0, 0, 3, 3, f, 4, 10);
  EXPECT_EQ(px(f, 1, 1), pack(n2, n1, n0));
}

TEST(Shapes, FilledStyles) {
  Crgbimage f(30, 50);
  const COLORREF c = RGB(100, 100, 100);
  shape_filled_rectangle(2, 2, 20, 20, 0, c, f);
  EXPECT_EQ(px(f, 10, 10), pack(100, 100, 100));
  const COLORREF o = shadow_mid_colour();
  // A COLORREF has red in its low byte while pack puts blue there, so the channels are taken apart
  // and put back in the other order.
  EXPECT_EQ(px(f, 2, 10), pack(GetBValue(o), GetGValue(o), GetRValue(o)));
  Crgbimage bar(30, 20);
  shape_filled_rectangle(0, 0, 19, 11, 1, c, bar);
  EXPECT_EQ(px(bar, 10, 6), pack(202, 202, 202)) << "the lightest colour where no relief passes";
  Crgbimage tube(10, 50);
  shape_filled_rectangle(0, 0, 9, 40, 6, RGB(200, 200, 200), tube);
  EXPECT_EQ(px(tube, 5, 19), pack(200, 200, 200)) << "the middle band keeps the colour";
  // Rows 1, 2 belong to the band at i = 2: m = 229, darkened by 152.
  EXPECT_EQ(px(tube, 5, 1), pack(48, 48, 48));
}

// ---- picture overlay ----------------------------------------------------------------------------

TEST(PictureOverlay, CopiesKeysAndRefuses) {
  Crgbimage pic = gradient(3, 2);
  set_px(pic, 1, 0, TRANSPARENT_GREEN);
  Crgbimage frame(8, 6, 0x111111);
  veffect_rec e = effect(VEFFECT_PICTURE, 2, 3, 0, 0);
  // The record only points at the picture's bytes, and the copies made of it further down point at
  // the same ones, so pic must stay alive and must not be resized. Its rows are padded from 9 to
  // 12 bytes, 24 in all.
  e.pic_w = 3, e.pic_h = 2, e.extra = pic.data.data(), e.extra_len = static_cast<int>(pic.data.size());
  veffect_apply(e, 0, frame, 0, 10);
  // The picture lies at (2, 3), so frame pixel (4, 4) shows its pixel (2, 1).
  EXPECT_EQ(px(frame, 2, 3), px(pic, 0, 0));
  EXPECT_EQ(px(frame, 3, 3), TRANSPARENT_GREEN) << "unkeyed copies every pixel";
  EXPECT_EQ(px(frame, 4, 4), px(pic, 2, 1));
  Crgbimage keyed(8, 6, 0x111111);
  // param2 switches the key on, param3 is the tolerance and param4 the key colour. With a
  // tolerance of 0 only exact green is left out, and the frame shows through at (3, 3).
  e.param2 = 1, e.param3 = 0, e.param4 = 0x00FF00;
  veffect_apply(e, 0, keyed, 0, 10);
  EXPECT_EQ(px(keyed, 3, 3), 0x111111u);
  EXPECT_EQ(px(keyed, 2, 3), px(pic, 0, 0));
  Crgbimage all(8, 6, 0x111111);
  // No two channel values differ by more than 255, so with this tolerance the whole picture counts
  // as key colour.
  e.param3 = 255;
  veffect_apply(e, 0, all, 0, 10);
  EXPECT_EQ(all.data, Crgbimage(8, 6, 0x111111).data) << "tolerance 255 keys everything";
  Crgbimage wide(8, 6, 0x111111);
  veffect_rec w = e;
  // The key is switched off again, because with tolerance 255 an empty result would say nothing
  // about the position. 6 + 3 = 9 exceeds 8 columns, and the columns that would fit are not drawn
  // either.
  w.param2 = 0, w.x = 6;  // 3 wide at 6 of 8: not drawn at all
  veffect_apply(w, 0, wide, 0, 10);
  EXPECT_EQ(wide.data, Crgbimage(8, 6, 0x111111).data);
  veffect_rec short_block = e;
  // 16 bytes hold the first row of 12, yet that row is not drawn: the length is checked for the
  // whole picture before the frame is touched.
  short_block.param2 = 0, short_block.extra_len = 16;  // two rows need 24 bytes
  Crgbimage refused(8, 6, 0x111111);
  veffect_apply(short_block, 0, refused, 0, 10);
  EXPECT_EQ(refused.data, Crgbimage(8, 6, 0x111111).data);
}

TEST(PictureOverlay, MotionsShowPartsOfThePicture) {
  const Crgbimage pic(4, 4, 0x334455);
  // Draws into a fresh frame and returns, column by column, how many rows show the picture. {4, 4,
  // 0, 0} thus means two full columns on the left, and {2, 2, 2, 2} means half of the rows.
  auto shown = [&](int motion, int pos, int period, int repeat) {
    Crgbimage frame(4, 4, 0x010101);
    veffect_rec e = effect(VEFFECT_PICTURE, 0, 0, 0, 0);
    // extra takes no const pointer, hence the cast. pic itself is const, so the renderer may read
    // through this pointer but must not write; a motion has to work on a copy of the pixels.
    e.pic_w = 4, e.pic_h = 4, e.extra = const_cast<BYTE*>(pic.data.data()), e.extra_len = 48;
    e.motion = static_cast<std::uint8_t>(motion), e.motion_period = static_cast<std::uint8_t>(period);
    e.motion_repeat = static_cast<std::uint8_t>(repeat);
    veffect_apply(e, 0, frame, pos, 100);
    std::vector<int> cols;  // per column, how many rows show the picture
    for (int x = 0; x < 4; ++x) {
      int n = 0;
      for (int y = 0; y < 4; ++y) n += px(frame, x, y) == 0x334455u;
      cols.push_back(n);
    }
    return cols;
  };
  // Picture motions have their own numbering: 7 wipes from the left here, while an adjustment uses
  // 4 for that.
  EXPECT_EQ(shown(7, 5, 10, 0), (std::vector<int>{4, 4, 0, 0})) << "wipe from the left, half way";
  EXPECT_EQ(shown(4, 5, 10, 0), (std::vector<int>{0, 0, 4, 4})) << "slides in from the right";
  EXPECT_EQ(shown(8, 5, 10, 0), (std::vector<int>{2, 2, 2, 2}));
  EXPECT_EQ(shown(7, 10, 10, 0), (std::vector<int>{4, 4, 4, 4})) << "ended: the whole picture";
  EXPECT_EQ(shown(7, 15, 10, 1), (std::vector<int>{4, 4, 0, 0})) << "repeats";
  // Blinds advance one step every four frames and end at pos 40.
  // Blinds advance one step every four frames: two strips of two rows.
  EXPECT_EQ(shown(1, 3, 2, 0), (std::vector<int>{0, 0, 0, 0}));
  // The step is the position divided by 4 and the period is 2. Position 3 is still step 0;
  // position 4 is step 1, where each of the two strips shows one of its two rows; position 8 is
  // step 2, the end of the cycle.
  EXPECT_EQ(shown(1, 4, 2, 0), (std::vector<int>{2, 2, 2, 2}));
  EXPECT_EQ(shown(1, 8, 2, 0), (std::vector<int>{4, 4, 4, 4}));
  EXPECT_EQ(shown(99, 1, 4, 0), (std::vector<int>{0, 0, 0, 0})) << "unknown motion shows nothing";
}

TEST(PictureOverlay, BlindsOfTenPeriodsEndAtPositionForty) {
  Crgbimage pic(4, 20, 0x334455);
  const Crgbimage before = pic;
  // picture_motion changes the pixels in place. Position 39 is step 9 of 10, where a part of the
  // picture is still hidden; at step 10 the buffer must come back unchanged.
  picture_motion(1, 39, 10, 0, 4, 20, pic.data.data());
  EXPECT_NE(pic.data, before.data);
  Crgbimage at40 = before;
  picture_motion(1, 40, 10, 0, 4, 20, at40.data.data());
  EXPECT_EQ(at40.data, before.data);
}

// ---- animated GIF -------------------------------------------------------------------------------

TEST(GifOverlay, OneGifFramePerThreeVideoFrames) {
  std::vector<BYTE> frames;
  const std::uint32_t colours[4] = {0x0000AA, 0x00BB00, 0xCC0000, 0x333333};
  for (std::uint32_t c : colours) {
    const std::vector<BYTE> f = solid_block(2, 2, c);
    frames.insert(frames.end(), f.begin(), f.end());
  }
  veffect_rec e = effect(VEFFECT_GIF, 1, 1, 3, 2);
  // For this kind motion holds the number of GIF frames, not a motion. The frames follow one
  // another in the extra block, 2 rows of 8 bytes each, 64 bytes for the four.
  e.motion = 4, e.pic_w = 2, e.pic_h = 2, e.extra = frames.data(), e.extra_len = static_cast<int>(frames.size());
  // The GIF frame is position / 3, starting over after the last: position 9 gives frame 3,
  // position 12 gives 4 % 4 = 0. Pixel (3, 2) is the lower right corner of the rectangle, and the
  // frames are flat, so resizing cannot alter the colour.
  auto colour_at = [&](int pos) {
    Crgbimage frame(6, 4);
    veffect_apply(e, 0, frame, pos, 100);
    return px(frame, 3, 2);  // inside the 3 x 2 rectangle (resized)
  };
  EXPECT_EQ(colour_at(0), colours[0]);
  EXPECT_EQ(colour_at(2), colours[0]);
  EXPECT_EQ(colour_at(3), colours[1]);
  EXPECT_EQ(colour_at(5), colours[1]);
  EXPECT_EQ(colour_at(9), colours[3]);
  EXPECT_EQ(colour_at(12), colours[0]);
  veffect_rec short_block = e;
  // One byte is missing from the fourth frame, which is the one that position 9 asks for.
  short_block.extra_len = static_cast<int>(frames.size()) - 1;
  Crgbimage frame(6, 4);
  veffect_apply(short_block, 0, frame, 9, 100);
  EXPECT_EQ(px(frame, 3, 2), 0u) << "a block too short for its frames is refused";
  veffect_rec keyed = e;
  // The key equals the colour of the first GIF frame, so nothing of that frame is drawn and the
  // background stays.
  keyed.param2 = 1, keyed.param3 = 0, keyed.param4 = 0x0000AA;
  Crgbimage k(6, 4, 0x010101);
  veffect_apply(keyed, 0, k, 0, 100);
  EXPECT_EQ(px(k, 3, 2), 0x010101u);
}

// ---- text ---------------------------------------------------------------------------------------

namespace {
// A text picture whose column c has the pixel value c + 1 (never green).
Crgbimage text_picture(int w, int h) {
  // The value tells which text column landed on a frame pixel, and it is never 0, so it also
  // differs from black.
  Crgbimage t(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) set_px(t, x, y, static_cast<std::uint32_t>(x + 1));
  return t;
}
}  // namespace

TEST(TextOverlay, ScrollEntersRightAndLeavesLeft) {
  Crgbimage text = text_picture(100, 2);
  // Text 100 wide in a rectangle 200 wide over 100 positions: the offsets noted below agree with
  // (200 + 100) / 100 = 3 columns per position.
  auto draw = [&](int pos) {
    Crgbimage frame(220, 4, 0xABCDEF);
    overlay_text(1, 1, pos, 100, 10, 1, 200, 2, frame, text.data.data(), static_cast<int>(text.data.size()), 100, 2);
    return frame;
  };
  const Crgbimage untouched(220, 4, 0xABCDEF);
  EXPECT_EQ(draw(0).data, untouched.data);
  const Crgbimage at20 = draw(20);  // offset 60
  // The text's left edge starts at column 100 of the window and moves left by the offset, to 100 -
  // 60 = 40. Columns before it keep the background, column 40 shows text column 0.
  for (int k = 0; k < 100; ++k)
    EXPECT_EQ(px(at20, 10 + k, 1), k < 40 ? 0xABCDEFu : static_cast<std::uint32_t>(k - 40 + 1)) << k;
  const Crgbimage at50 = draw(50);  // offset 150
  // At offset 150 the left edge is 50 columns beyond the window, so it begins with text column 50
  // and runs out of text after 50 columns.
  for (int k = 0; k < 100; ++k)
    EXPECT_EQ(px(at50, 10 + k, 2), k < 50 ? static_cast<std::uint32_t>(50 + k + 1) : 0xABCDEFu) << k;
  EXPECT_EQ(px(at50, 10, 0), 0xABCDEFu) << "top alignment from y";
}

TEST(TextOverlay, StaticPagesAndAlignment) {
  Crgbimage text = text_picture(10, 2);
  // The text is 10 x 2 and the rectangle 6 wide at (1, 1). Alignment 0 centres it vertically, 1
  // puts it at the top, 2 at the bottom.
  auto draw = [&](int align, int scroll, int pos, int h) {
    Crgbimage frame(12, 8, 0xABCDEF);
    overlay_text(align, scroll, pos, 10, 1, 1, 6, h, frame, text.data.data(), static_cast<int>(text.data.size()), 10,
                 2);
    return frame;
  };
  const Crgbimage centred = draw(0, 0, 0, 6);  // shorter text: y + (6 - 2) / 2 = 3
  EXPECT_EQ(px(centred, 1, 3), 1u);
  EXPECT_EQ(px(centred, 6, 4), 6u);
  EXPECT_EQ(px(centred, 7, 3), 0xABCDEFu) << "min(w, pic_w) columns";
  EXPECT_EQ(px(centred, 1, 2), 0xABCDEFu);
  const Crgbimage bottom = draw(2, 0, 0, 6);
  // The last text row ends with the rectangle: 1 + 6 - 2 = 5, so rows 5 and 6 are used.
  EXPECT_EQ(px(bottom, 1, 5), 1u);
  EXPECT_EQ(px(bottom, 1, 6), 1u);
  EXPECT_EQ(px(bottom, 1, 4), 0xABCDEFu);
  // Pages: m = (6 + 10) / 10 = 1; pos 8: page 1, r = 2: columns 6, 7 typed.
  const Crgbimage pages = draw(1, 2, 8, 2);
  // The page starts at text column 6, whose value is 7, and is drawn from the left edge of the
  // rectangle. Its third column is not typed yet and keeps the background.
  EXPECT_EQ(px(pages, 1, 1), 7u);
  EXPECT_EQ(px(pages, 2, 1), 8u);
  EXPECT_EQ(px(pages, 3, 1), 0xABCDEFu);
  const Crgbimage other = draw(3, 0, 0, 2);
  EXPECT_EQ(other.data, Crgbimage(12, 8, 0xABCDEF).data) << "unknown alignment draws nothing";
}

// ---- placements: picture background and second video ------------------------------------------

TEST(PictureBackground, FrameShrunkOntoTheBackground) {
  const std::vector<BYTE> bg = solid_block(4, 4, 0x0000FF);
  // One off pure green 0x00FF00, so an exact green key would not match the frame's colour.
  Crgbimage frame(8, 6, 0x00FF00 + 1);
  veffect_rec e = effect(VEFFECT_PICTURE_BACKGROUND, 2, 1, 4, 3);
  e.pic_w = 4, e.pic_h = 4, e.extra = const_cast<BYTE*>(bg.data()), e.extra_len = static_cast<int>(bg.size());
  veffect_apply(e, 0, frame, 0, 100);
  EXPECT_EQ(px(frame, 0, 0), 0x0000FFu);
  EXPECT_EQ(px(frame, 2, 1), 0x00FF01u);
  // The shrunk frame takes columns 2 to 5 and rows 1 to 3. Column 6 lies beyond the 4 columns of
  // the background picture and still shows it, so the background spreads over the whole frame.
  EXPECT_EQ(px(frame, 5, 3), 0x00FF01u);
  EXPECT_EQ(px(frame, 6, 3), 0x0000FFu);
  // Motion 1 ended without repeat: the whole frame.
  Crgbimage whole(8, 6, 0x00FF01);
  e.motion = 1, e.motion_period = 10;
  veffect_apply(e, 0, whole, 20, 100);
  EXPECT_EQ(px(whole, 0, 0), 0x00FF01u);
  // A block shorter than its picture is refused: the frame stays.
  Crgbimage partial(8, 6, 0x00FF01);
  // The picture needs 4 rows of 12 bytes, 48 in all. The motion goes back to 0, as an ended motion
  // would also leave the plain frame and hide whether the block was refused.
  e.motion = 0, e.extra_len = 10;
  veffect_apply(e, 0, partial, 0, 100);
  EXPECT_EQ(partial.data, Crgbimage(8, 6, 0x00FF01).data);
}

namespace {
// Owns the compressed thumbnails and the entries that point into them. A record from effect_rec
// points at the entries in turn, so the fixture must outlive the record, and a copy of the fixture
// would still point at the thumbnails of the first one.
struct second_video_fixture {
  std::vector<std::vector<BYTE>> thumbs;
  std::vector<vidx_entry_rec> entries;

  // Entries every 40 ms; key frames (with a thumbnail of colour i) at the
  // even entries.
  second_video_fixture() {
    // The overlay unpacks thumbnails through this registered function, so it has to be set before
    // a second video is drawn.
    overlay_set_uncompress(&::uncompress);
    for (int i = 0; i < 8; ++i) {
      vidx_entry_rec v{};
      v.frame_type = i % 2 == 0 ? 1 : 2;
      // The times start at 1000 and not at 0, which shows that positions count from the first
      // entry of the range: entry 2 at 1080 ms is position 0.
      v.time_ms = 1000 + 40 * i;
      if (i % 2 == 0) {
        // The red channel names the entry: 0x300000 for entry 2, 0x500000 for entry 4, 0x700000
        // for entry 6.
        const Crgbimage t(192, 128, static_cast<std::uint32_t>(0x100000 * (i + 1)));
        std::vector<BYTE> z(compressBound(t.data.size()));
        // compress needs the buffer's capacity in n and replaces it with the packed length, to
        // which the buffer is then cut.
        uLongf n = z.size();
        compress(z.data(), &n, t.data.data(), t.data.size());
        z.resize(n);
        thumbs.push_back(z);
      }
      entries.push_back(v);
    }
    // t counts thumbnails while i counts entries, as only the even entries have one. The pointers
    // are set after the last push_back, when the vectors no longer change.
    for (int i = 0, t = 0; i < 8; i += 2, ++t) {
      entries[i].thumb = thumbs[t].data();
      entries[i].thumb_len = static_cast<std::int32_t>(thumbs[t].size());
    }
  }
  veffect_rec effect_rec() {
    veffect_rec e = effect(VEFFECT_SECOND_VIDEO, 10, 10, 40, 30);
    // param1 is the first entry of the range and param2 the one after its last. extra_len counts
    // entries here, not bytes.
    e.param1 = 2, e.param2 = 8, e.extra = entries.data(), e.extra_len = static_cast<int>(entries.size());
    return e;
  }
};
}  // namespace

TEST(SecondVideo, ThumbnailForTheTimeAndPlacement) {
  second_video_fixture fx;
  veffect_rec e = fx.effect_rec();
  Crgbimage frame(200, 150);
  veffect_apply(e, 0, frame, 0, 0);
  EXPECT_EQ(px(frame, 10, 10), 0x300000u) << "the first thumbnail of the range (entry 2)";
  EXPECT_EQ(px(frame, 49, 39), 0x300000u);
  EXPECT_EQ(px(frame, 50, 40), 0u);
  Crgbimage later(200, 150);
  // Positions are milliseconds from the start of the range, and the next key frame at or after the
  // position is shown. At 41 ms the one at 0 is past, so the one at 80 ms is taken.
  veffect_apply(e, 0, later, 41, 0);
  EXPECT_EQ(px(later, 10, 10), 0x500000u) << "entry 4 is 80 ms after entry 2";
  // Placement motion 5: from the left edge (q = 0) to the right (q = P).
  e.motion = 5, e.motion_period = 10;
  Crgbimage left(200, 150);
  veffect_apply(e, 0, left, 0, 0);
  EXPECT_EQ(px(left, 0, 10), 0x300000u);
  Crgbimage right(200, 150);
  e.param1 = 2;
  veffect_apply(e, 0, right, 120, 0);  // q = 120 / 60 = 2; entry 6 at 160 ms
  // The frame leaves 200 - 40 = 160 columns to travel; 160 * 2 / 10 puts the left edge at column
  // 32, and column 31 is still black.
  EXPECT_EQ(px(right, (200 - 40) * 2 / 10, 10), 0x700000u);
  EXPECT_EQ(px(right, (200 - 40) * 2 / 10 - 1, 10), 0u);
  Crgbimage none(200, 150);
  veffect_apply(e, 0, none, 200, 0);
  EXPECT_EQ(none.data, Crgbimage(200, 150).data) << "no key frame at or after 200 ms";
}

TEST(SecondVideo, RefusesRangesOutsideItsEntries) {
  second_video_fixture fx;
  // With 8 entries these ranges start behind the last one, start below 0, are empty, or lie wholly
  // outside. None of them may draw, although position 0 has a key frame in a valid range.
  for (auto [p1, p2] : {std::pair{8, 12}, std::pair{-1, 3}, std::pair{5, 5}, std::pair{100, 200}}) {
    veffect_rec e = fx.effect_rec();
    e.param1 = p1, e.param2 = p2;
    Crgbimage frame(200, 150);
    veffect_apply(e, 0, frame, 0, 0);
    EXPECT_EQ(frame.data, Crgbimage(200, 150).data) << p1 << " " << p2;
  }
  // Growing from the left past its period holds at the full width.
  veffect_rec e = fx.effect_rec();
  e.motion = 1, e.motion_period = 2;
  Crgbimage frame(200, 150);
  veffect_apply(e, 0, frame, 0, 0);
  veffect_apply(e, 0, frame, 600, 0);
  EXPECT_EQ(px(frame, 51, 10), 0u);
}

// ---- robustness: any record on any frame stays inside its buffers --------------------------

TEST(VeffectApply, RandomRecordsStayInsideTheirBuffers) {
  overlay_set_uncompress(&::uncompress);
  std::uint32_t seed = 12345;
  auto rnd = [&](int lo, int hi) {
    // A generator of its own with a fixed seed makes a failing round repeatable. The unsigned
    // arithmetic wraps by definition, and the low 8 bits are dropped because they repeat with a
    // short cycle.
    seed = seed * 1664525u + 1013904223u;
    // Both bounds are included, and hi must not be below lo.
    return lo + static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(hi - lo + 1));
  };
  const int kinds[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 20, 21, 22, 23, 30, 40, 41, 16, 0};
  for (int round = 0; round < 4000; ++round) {
    veffect_rec e{};
    e.kind = kinds[rnd(0, static_cast<int>(std::size(kinds)) - 1)];
    e.motion = static_cast<std::uint8_t>(rnd(0, 15));
    e.motion_repeat = static_cast<std::uint8_t>(rnd(0, 1));
    e.motion_period = static_cast<std::uint8_t>(rnd(0, 20));
    e.text_align = static_cast<std::uint8_t>(rnd(0, 3));
    e.text_scroll = static_cast<std::uint8_t>(rnd(0, 4));
    e.param1 = rnd(-10, 300), e.param2 = rnd(-10, 12), e.param3 = rnd(-10, 300), e.param4 = rnd(0, 0xFFFFFF);
    e.x = static_cast<std::uint16_t>(rnd(0, 30)), e.y = static_cast<std::uint16_t>(rnd(0, 30));
    e.w = static_cast<std::uint16_t>(rnd(0, 30)), e.h = static_cast<std::uint16_t>(rnd(0, 30));
    e.pv_x = static_cast<std::uint16_t>(rnd(0, 250)), e.pv_y = static_cast<std::uint16_t>(rnd(0, 250));
    e.pv_w = static_cast<std::uint16_t>(rnd(0, 250)), e.pv_h = static_cast<std::uint16_t>(rnd(0, 250));
    e.pic_w = rnd(-2, 12), e.pic_h = rnd(-2, 12);
    // The extra block is exactly extra_len long, so that any read past it
    // is caught by the sanitizer build.
    std::vector<BYTE> block;
    std::vector<vidx_entry_rec> entries;
    std::vector<std::vector<BYTE>> thumbs;
    if (e.kind == VEFFECT_SECOND_VIDEO) {
      const int n = rnd(0, 6);
      for (int i = 0; i < n; ++i) {
        // Runs of one repeated byte are not valid zlib streams, so any that reaches uncompress has
        // to fail there.
        thumbs.emplace_back(static_cast<std::size_t>(rnd(0, 40)), static_cast<BYTE>(rnd(0, 255)));
        vidx_entry_rec v{};
        v.time_ms = 40 * i;
        // This pointer survives later growth of thumbs: the inner vectors are moved then, and a
        // moved vector keeps its buffer.
        v.thumb = thumbs.back().data();
        v.thumb_len = static_cast<std::int32_t>(thumbs.back().size());
        entries.push_back(v);
      }
      // The range can start below 0, end past the entries or run backwards.
      e.param1 = rnd(-2, 7), e.param2 = rnd(-2, 8);
      e.extra = entries.empty() ? nullptr : entries.data();
      e.extra_len = static_cast<int>(entries.size());
    } else {
      // motion is a factor because a GIF record keeps its frame count there, with 0 counted as 1.
      // Negative picture sizes count as 0, so need cannot be negative.
      const int need = std::max(e.pic_w, 0) * 3 * std::max(e.pic_h, 0) * std::max<int>(e.motion, 1);
      // The length falls within 20 bytes of the need, so blocks slightly too short and slightly
      // too long both occur, and small needs can give an empty block.
      block.assign(static_cast<std::size_t>(std::max(rnd(need - 20, need + 20), 0)), static_cast<BYTE>(rnd(0, 255)));
      e.extra = block.empty() ? nullptr : block.data();
      e.extra_len = static_cast<int>(block.size());
    }
    const int preview = rnd(0, 1);
    // Full-scale frames are at most 24 x 20 while the rectangles can reach 60, so many of them do
    // not fit.
    Crgbimage frame = preview ? gradient(192, 128) : gradient(rnd(1, 24), rnd(1, 20));
    // The result is ignored, since refusing a record is as good as drawing it. Position and length
    // may be negative or 0.
    veffect_apply(e, preview, frame, rnd(-5, 300), rnd(-2, 100));
    // The drawing must not resize the frame; stray writes are left to the sanitizer.
    ASSERT_EQ(frame.data.size(), static_cast<std::size_t>(frame.stride) * frame.height);
  }
}

// Picture motions at the first, a middle and the last position of a cycle
// of 10 on an 8 x 8 picture: how many of its pixels are shown.
struct picture_motion_case {
  int motion;
  int first, middle, last;  // p = 0, 5, 9
};

class PictureMotions : public ::testing::TestWithParam<picture_motion_case> {};

TEST_P(PictureMotions, ShownPixels) {
  const picture_motion_case& c = GetParam();
  const Crgbimage pic(8, 8, 0x334455);
  auto shown = [&](int p) {
    // Motions 1 and 2 advance once every four frames.
    const int pos = (c.motion == 1 || c.motion == 2) ? 4 * p : p;
    Crgbimage frame(8, 8);
    overlay_picture(0, 0, 0, 8, 8, 0, 0, 8, 8, frame, pic.data.data(), static_cast<int>(pic.data.size()), c.motion, pos,
                    10, 0);
    int n = 0;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) n += px(frame, x, y) == 0x334455u;
    return n;
  };
  EXPECT_EQ(shown(0), c.first);
  EXPECT_EQ(shown(5), c.middle);
  EXPECT_EQ(shown(9), c.last);
  EXPECT_EQ(shown(10), 64) << "the cycle is over: the whole picture";
}

// At p = 5 a moving edge has covered 8 * 5 / 10 = 4 lines, at p = 9 it is 7, so one direction
// gives 4 * 8 = 32 and 7 * 8 = 56. Motions 6 and 9 move in both directions: 16 and 49. Motions 10
// and 11 open from the centre by half of that, rounded down: 7 / 2 = 3 on both sides is 6 lines,
// 48 pixels.
INSTANTIATE_TEST_SUITE_P(Table, PictureMotions,
                         ::testing::Values(
                             // Blinds: 8 strips of one row; a row shows once e * p / 8 reaches 1.
                             picture_motion_case{1, 0, 0, 64}, picture_motion_case{2, 0, 0, 64},
                             picture_motion_case{4, 0, 32, 56}, picture_motion_case{5, 0, 32, 56},
                             picture_motion_case{6, 0, 16, 49}, picture_motion_case{7, 0, 32, 56},
                             picture_motion_case{8, 0, 32, 56}, picture_motion_case{9, 0, 16, 49},
                             picture_motion_case{10, 0, 32, 48}, picture_motion_case{11, 0, 32, 48}));

TEST(PictureMotions, RotationTurnsAndKeepsTheSize) {
  Crgbimage pic(8, 8, 0x334455);
  for (int x = 0; x < 8; ++x) set_px(pic, x, 0, 0x0000FF);  // a marked top row
  // One step of the cycle of 10 turns the picture by 18 degrees. The rotation works in place, so
  // it gets a copy.
  auto turned = [&](int p) {
    Crgbimage copy = pic;
    picture_motion(3, p, 10, 0, 8, 8, copy.data.data());
    return copy;
  };
  EXPECT_EQ(turned(0).data, pic.data) << "0 degrees";
  const Crgbimage quarter = turned(5);  // 90 degrees counter-clockwise
  for (int y = 0; y < 8; ++y) EXPECT_EQ(px(quarter, 0, y), 0x0000FFu) << "the top row is now the left column";
  const Crgbimage late = turned(9);  // 162 degrees: green corners
  EXPECT_EQ(px(late, 0, 0), TRANSPARENT_GREEN);
}

// Each width code of the outlined ellipse and rectangle draws its own set of
// offset outlines; the codes without one (even, 0, past 9) draw nothing.
// The figures are the CRC-32 of the picture's rows after one drawing.
TEST(Shapes, OutlineSetsByWidthCode) {
  struct row {
    int code;
    uLong ellipse, rectangle;
  };
  // 0: the picture stays blank.
  static const row rows[] = {
      {0, 0u, 0u}, {1, 3953115904u, 1208165896u}, {2, 0u, 0u},  {3, 3673728928u, 2706479148u},
      {4, 0u, 0u}, {5, 1106171863u, 4046769082u}, {6, 0u, 0u},  {7, 4089198695u, 3223875397u},
      {8, 0u, 0u}, {9, 3975391551u, 1729493100u}, {10, 0u, 0u}, {11, 0u, 0u},
  };
  auto crc_of = [](const Crgbimage& f) {
    uLong crc = crc32(0, nullptr, 0);
    // Only the pixel bytes of a row enter the sum, so row padding can never affect the figures.
    for (int y = 0; y < f.height; ++y) crc = crc32(crc, f.row(y), static_cast<uInt>(f.width * 3));
    return crc;
  };
  // The CRC of a blank picture is not 0, so the comparison below turns it into the 0 that the
  // table uses for "nothing drawn".
  const uLong blank = crc_of(Crgbimage(40, 30));
  for (const row& r : rows) {
    // New pictures for each code, so that outlines of an earlier code cannot enter the sum.
    Crgbimage e(40, 30), q(40, 30);
    shape_ellipse(8, 6, 30, 22, r.code, 0xFFFFFF, e);
    shape_rectangle(8, 6, 30, 22, r.code, 0xFFFFFF, q);
    EXPECT_EQ(crc_of(e) == blank ? 0 : crc_of(e), r.ellipse) << "ellipse, code " << r.code;
    EXPECT_EQ(crc_of(q) == blank ? 0 : crc_of(q), r.rectangle) << "rectangle, code " << r.code;
  }
}
