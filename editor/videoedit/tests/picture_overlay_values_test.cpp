/*
 * Checks the calculations behind the picture overlay without opening a window: cutting or
 * stretching a picture to a rectangle, packing the result into a record's block, placing it on a
 * background canvas, and the speed, kind and record rules. Most picture checks use an image whose
 * pixels name their own coordinates, so one byte read from the output tells which source pixel
 * landed there. The block built by picover_build belongs to the record until picover_free_extra
 * releases it.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "videoedit/picture_overlay_values.h"

namespace {

// A picture whose pixel (x, y) reads blue x, green y, red 7: any cut shows
// where it came from.
Crgbimage coordinates(int w, int h) {
  // The coordinates are stored in single bytes, so sides up to 256 stay unambiguous; the largest
  // here is 100.
  Crgbimage p(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      BYTE* q = p.pixel(x, y);
      q[0] = static_cast<BYTE>(x), q[1] = static_cast<BYTE>(y), q[2] = 7;
    }
  return p;
}

struct origin {
  int x, y;
};
// Reads back the source coordinates a pixel of coordinates() carries; it means nothing after
// scaling or on a fill colour.
origin origin_of(const Crgbimage& p, int x, int y) {
  const BYTE* q = p.row(y) + 3 * x;
  return {q[0], q[1]};
}

}  // namespace

// The cut is as large as the smaller of picture and rectangle on each axis, and the named corner
// is the one kept. With a 100 x 50 picture, a rectangle 80 wide and the top right corner, columns
// start at 100 - 80 = 20. Where the rectangle is larger, the start is 0 and nothing is padded.
TEST(PictureOverlayValues, TheFitModeCutsTheRectanglesPartFromItsCorner) {
  const Crgbimage p = coordinates(100, 50);
  struct {
    int fit, W, H;
    int w, h;    // the overlay's size
    int sx, sy;  // the picture pixel at its top-left corner
  } cases[] = {
      {PICFIT_TOP_LEFT, 80, 80, 80, 50, 0, 0},       {PICFIT_SMALLER, 80, 80, 80, 50, 0, 0},
      {PICFIT_TOP_RIGHT, 80, 80, 80, 50, 20, 0},     {PICFIT_TOP_RIGHT, 120, 30, 100, 30, 0, 0},
      {PICFIT_BOTTOM_LEFT, 80, 30, 80, 30, 0, 20},   {PICFIT_BOTTOM_LEFT, 80, 80, 80, 50, 0, 0},
      {PICFIT_BOTTOM_RIGHT, 60, 20, 60, 20, 40, 30},
  };
  for (const auto& c : cases) {
    const Crgbimage out = picover_cut(p, c.W, c.H, c.fit);
    EXPECT_EQ(out.width, c.w) << c.fit << " " << c.W;
    EXPECT_EQ(out.height, c.h) << c.fit << " " << c.W;
    // Checking the last pixel as well as the first shows that the cut neither scales nor skips.
    const origin o = origin_of(out, 0, 0), last = origin_of(out, out.width - 1, out.height - 1);
    EXPECT_EQ(o.x, c.sx) << c.fit << " " << c.W;
    EXPECT_EQ(o.y, c.sy) << c.fit << " " << c.W;
    EXPECT_EQ(last.x, c.sx + c.w - 1) << "columns are taken in order";
    EXPECT_EQ(last.y, c.sy + c.h - 1);
  }
}

TEST(PictureOverlayValues, StretchingMakesTheRectanglesSizeAndTheBlockHoldsItsRows) {
  loaded_picture loaded;
  loaded.picture = std::make_unique<Crgbimage>(coordinates(100, 50));
  loaded.anim_count = 1;
  // Zeroed, so the record holds no block before the first build.
  veffect_rec e{};
  e.kind = VEFFECT_PICTURE;
  ASSERT_TRUE(picover_build(e, loaded, 30, 20, 320, 240, PICFIT_STRETCH, 0x00FF00));
  EXPECT_EQ(e.pic_w, 30);
  EXPECT_EQ(e.pic_h, 20);
  // 30 pixels take 90 bytes, padded to 92 so that rows stay a multiple of four.
  EXPECT_EQ(e.extra_len, 92 * 20);
  const auto* rows = static_cast<const BYTE*>(e.extra);
  // Row 19, pixel 29 is the last one. Its blue byte is the source column: 29 * 100 / 30 = 96 in
  // whole numbers.
  EXPECT_EQ(rows[92 * 19 + 3 * 29], 96) << "the bottom-right pixel comes from the picture's right part";
  // A rebuild replaces the block.
  ASSERT_TRUE(picover_build(e, loaded, 10, 10, 320, 240, PICFIT_TOP_LEFT, 0x00FF00));
  EXPECT_EQ(e.extra_len, 32 * 10);
  picover_free_extra(e);
  EXPECT_EQ(e.extra, nullptr);
  // Without a picture a picture overlay builds nothing.
  loaded_picture none;
  // The record was freed just before, and the failed build leaves it without a block.
  EXPECT_FALSE(picover_build(e, none, 10, 10, 320, 240, PICFIT_TOP_LEFT, 0x00FF00));
  EXPECT_EQ(e.extra_len, 0);
}

TEST(PictureOverlayValues, AnAnimationCutsEveryFrameIntoOneBlock) {
  loaded_picture loaded;
  for (int i = 0; i < 3; ++i) {
    Crgbimage f = coordinates(40, 30);
    // Red is 7 in every other pixel. A top left cut keeps pixel 0, 0, so the mark survives into
    // the block.
    f.pixel(0, 0)[2] = static_cast<BYTE>(100 + i);  // frame mark
    loaded.anim_frames.push_back(std::make_unique<Crgbimage>(f));
  }
  // The picture is a copy of the last frame, as the loader leaves it. A block made from it alone
  // would read 102 three times.
  loaded.picture = std::make_unique<Crgbimage>(*loaded.anim_frames.back());
  loaded.anim_count = 3;
  veffect_rec e{};
  e.kind = VEFFECT_GIF;
  ASSERT_TRUE(picover_build(e, loaded, 20, 10, 320, 240, PICFIT_TOP_LEFT, 0));
  // 20 pixels take 60 bytes with no padding, so frame i starts at i * 600, and the + 2 below reads
  // the red byte of its first pixel.
  const int frame_bytes = Crgbimage::stride_for(20) * 10;
  ASSERT_EQ(e.extra_len, 3 * frame_bytes);
  const auto* block = static_cast<const BYTE*>(e.extra);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(block[i * frame_bytes + 2], 100 + i) << "frame " << i;
  picover_free_extra(e);
}

// On a 60 x 50 canvas the small picture leaves some fill colour and the big one is cut. Top right
// puts the small one at column 60 - 40 = 20, so column 19 is fill and column 20 its first; the big
// one starts from its own column 100 - 60 = 40. Bottom rows work alike: 50 - 30 = 20 down for the
// small one, 80 - 50 = 30 into the big one.
TEST(PictureOverlayValues, TheBackgroundPlacesThePictureOnAVideoSizeCanvas) {
  const Crgbimage small = coordinates(40, 30), big = coordinates(100, 80);
  struct {
    const Crgbimage* p;
    int fit;
    int px, py;   // canvas point to look at
    bool filled;  // the fill colour there
    int sx, sy;   // else the picture pixel it shows
  } cases[] = {
      {&small, PICFIT_TOP_LEFT, 0, 0, false, 0, 0},     {&small, PICFIT_TOP_LEFT, 40, 0, true, 0, 0},
      {&small, PICFIT_TOP_RIGHT, 20, 0, false, 0, 0},   {&small, PICFIT_TOP_RIGHT, 19, 0, true, 0, 0},
      {&small, PICFIT_BOTTOM_LEFT, 0, 20, false, 0, 0}, {&small, PICFIT_BOTTOM_RIGHT, 59, 49, false, 39, 29},
      {&big, PICFIT_TOP_RIGHT, 0, 0, false, 40, 0},     {&big, PICFIT_BOTTOM_RIGHT, 0, 0, false, 40, 30},
      {&big, PICFIT_SMALLER, 59, 49, false, 59, 49},
  };
  for (const auto& c : cases) {
    const Crgbimage canvas = picover_background(c.p, 60, 50, c.fit, 0x336699);
    ASSERT_EQ(canvas.width, 60);
    ASSERT_EQ(canvas.height, 50);
    const BYTE* q = canvas.row(c.py) + 3 * c.px;
    if (c.filled) {
      EXPECT_EQ(q[2], 0x33) << c.fit << " at " << c.px;
      EXPECT_EQ(q[0], 0x99);
    } else {
      // Red 7 marks a picture pixel, as the fill colour has 0x33 there.
      EXPECT_EQ(q[2], 7) << c.fit << " at " << c.px;
      EXPECT_EQ(q[0], c.sx) << c.fit << " at " << c.px;
      EXPECT_EQ(q[1], c.sy) << c.fit << " at " << c.px;
    }
  }
  // Without a picture the canvas is the background; stretched, the picture covers it.
  const Crgbimage plain = picover_background(nullptr, 8, 6, PICFIT_TOP_LEFT, 0x00FF00);
  // Byte 21 is pixel 7, the last of the bottom row.
  EXPECT_TRUE(is_transparent_green(plain.row(5) + 21));
  const Crgbimage stretched = picover_background(&small, 80, 60, PICFIT_STRETCH, 0x00FF00);
  EXPECT_EQ(stretched.width, 80);
  // Red is 7 all over the picture, so it stays 7 through scaling and shows that the picture
  // reaches the far corner.
  EXPECT_EQ(stretched.row(59)[3 * 79 + 2], 7);
}

// For a picture, motions 1 and 2 narrow the range to 4 to 20, and a speed outside it, 100 or 3,
// becomes 10 while 15 stays. Motion 5 keeps the limit of 255, and so does a background even with
// motion 1.
TEST(PictureOverlayValues, SpeedRangeAndKindFollowTheMotionAndTheLoadedFrames) {
  struct {
    int kind, motion, speed;
    picover_speed want;
  } speeds[] = {
      {VEFFECT_PICTURE, 5, 100, {4, 255, 100}},
      {VEFFECT_PICTURE, 1, 100, {4, 20, 10}},
      {VEFFECT_PICTURE, 1, 15, {4, 20, 15}},
      {VEFFECT_PICTURE, 2, 3, {4, 20, 10}},
      {VEFFECT_PICTURE_BACKGROUND, 1, 100, {4, 255, 100}},
  };
  for (const auto& c : speeds) {
    const picover_speed s = picover_speed_range(c.kind, c.motion, c.speed);
    EXPECT_EQ(s.max, c.want.max) << c.motion << " " << c.speed;
    EXPECT_EQ(s.speed, c.want.speed) << c.motion << " " << c.speed;
  }
  // More than one frame makes a picture an animation, a single frame turns it back, and a
  // background keeps its kind whatever was loaded.
  EXPECT_EQ(picover_kind_after_load(VEFFECT_PICTURE, 3), VEFFECT_GIF);
  EXPECT_EQ(picover_kind_after_load(VEFFECT_PICTURE, 1), VEFFECT_PICTURE);
  EXPECT_EQ(picover_kind_after_load(VEFFECT_GIF, 1), VEFFECT_PICTURE);
  EXPECT_EQ(picover_kind_after_load(VEFFECT_PICTURE_BACKGROUND, 9), VEFFECT_PICTURE_BACKGROUND);
  EXPECT_EQ(picover_fit_names(VEFFECT_PICTURE_BACKGROUND).size(), 6u);
  EXPECT_EQ(picover_motion_names(VEFFECT_PICTURE_BACKGROUND).size(), 14u);
  EXPECT_EQ(picover_motion_names(VEFFECT_GIF).size(), 12u);
}

TEST(PictureOverlayValues, TheStoredRecordRoundTripsTheHandOver) {
  picover_values v;
  v.kind = VEFFECT_GIF;
  v.x = 32, v.y = 24, v.w = 160, v.h = 120;
  v.start_frame = 5, v.end_frame = 80;
  v.fit = PICFIT_BOTTOM_RIGHT, v.key_on = 1, v.tolerance = 30, v.colour_rgb = 0x102030;
  v.motion = 7, v.loop = 1, v.speed = 40;
  v.source_width = 320, v.source_height = 240;
  veffect_rec work{};
  // Seven frames of 16 x 8 pixels: 16 * 3 = 48 bytes a row, 8 rows, 7 frames. The 7 matches
  // v.motion, which is the frame count for an animation.
  work.pic_w = 16, work.pic_h = 8, work.extra_len = 48 * 8 * 7;
  std::uint8_t block[4];
  // The record takes the pointer and does not read through it, so four bytes are enough here
  // although extra_len says 2688.
  work.extra = block;
  const veffect_rec e = picover_record(v, "/tmp/a.gif", work);
  EXPECT_EQ(e.kind, VEFFECT_GIF);
  EXPECT_EQ(e.motion, 7);
  EXPECT_EQ(e.motion_period, 40);
  EXPECT_EQ(e.param4, 0x102030);
  // The preview rectangle is scaled from the source to 192 x 128 in whole numbers: 32 * 192 / 320
  // gives 19, and the height 120 * 128 / 240 gives 64.
  EXPECT_EQ(e.pv_x, 32 * 192 / 320);
  EXPECT_EQ(e.pv_h, 120 * 128 / 240);
  EXPECT_STREQ(e.second_video_path, "/tmp/a.gif");
  EXPECT_EQ(e.extra, block);
  EXPECT_EQ(e.pic_w, 16);
  EXPECT_EQ(e.reserved_39, 0);
  const picover_values back = picover_values_of(e, 320, 240);
  // The comparison covers every byte, so a field added to picover_values has to be carried by both
  // picover_record and picover_values_of, and padding in the struct would be compared too.
  EXPECT_EQ(std::memcmp(&back, &v, sizeof v), 0);
  // Red and blue change places and green stays, which converts between COLORREF and 0xRRGGBB in
  // either direction.
  EXPECT_EQ(colour_swap_rb(0x00112233), 0x00332211u);
}
