/*
 * Compares what the skin draws and measures with the pixels and sizes of its own pictures. The
 * fixture loads the skin into the state that skin() returns and fills a 400 by 200 surface with
 * RGB(7, 7, 7), so a pixel still of that colour was not drawn on. That state outlives a single
 * test, so a test that releases the skin loads it again before it ends.
 */
#include "controls/window_skin.h"

#include "zarvtest/ui_test.h"

#include <gtest/gtest.h>

namespace {

using ui_test::bitmap_pixel;

// A memory surface to draw the skin's pieces on, and the bitmaps' own pixels to compare with.
class SkinSurface : public ::testing::Test {
protected:
  void SetUp() override {
    skin_load();
    dc_.CreateCompatibleDC(nullptr);
    surface_.CreateCompatibleBitmap(&dc_, 400, 200);
    old_ = SelectObject(dc_, surface_.m_hObject);
    dc_.FillSolidRect(0, 0, 400, 200, RGB(7, 7, 7));
  }
  // The surface must leave the DC here: members are destroyed in reverse order, so surface_ goes
  // while dc_ still exists.
  void TearDown() override { SelectObject(dc_, old_); }
  CDC dc_;
  CBitmap surface_;
  HGDIOBJ old_ = nullptr;
};

}  // namespace

TEST_F(SkinSurface, LoadSetsTheMeasuresFromThePictures) {
  const skin_state& s = skin();
  EXPECT_EQ(s.skin_enabled, 1);
  EXPECT_EQ(s.caption.size().cx, 179);
  EXPECT_EQ(s.skin_caption_height, 33);
  EXPECT_EQ(s.skin_left_width, 10);
  EXPECT_EQ(s.skin_right_width, 12);
  EXPECT_EQ(s.skin_bottom_height, 13);
  EXPECT_EQ(s.caption_tiles.start, 76);
  EXPECT_EQ(s.caption_tiles.end, 95);
  EXPECT_EQ(s.left_tiles.end, 45);
  EXPECT_EQ(s.right_tiles.end, 43);
  EXPECT_EQ(s.bottom_tiles.end, 57);
  EXPECT_EQ(s.anchors[SKIN_BUTTON_COLOUR][0], 116);
  EXPECT_EQ(s.anchors[SKIN_BUTTON_CLOSE][2], 25);
  skin_load();  // a reload gives the same skin
  EXPECT_EQ(skin().skin_caption_height, 33);
}

TEST_F(SkinSurface, TopEdgeTilesHeadMiddleAndTail) {
  const Cskinbitmap& caption = skin().caption;
  skin_draw_top_edge(&dc_, 0, 0, 100);
  // Head 0..75, then one middle piece cut at the end, and the tail (source
  // 95..177) ending at 100 over both.
  EXPECT_EQ(dc_.GetPixel(10, 5), bitmap_pixel(caption, 10, 5));
  EXPECT_EQ(dc_.GetPixel(99, 5), bitmap_pixel(caption, 177, 5));
  // The tail's 83 columns start at 100 - 83 = 17 and cover the head there, so column 17 shows
  // source column 95.
  EXPECT_EQ(dc_.GetPixel(17, 20), bitmap_pixel(caption, 95, 20));
  EXPECT_EQ(dc_.GetPixel(100, 5), RGB(7, 7, 7));
  EXPECT_EQ(dc_.GetPixel(5, 33), RGB(7, 7, 7));  // only the active strip
}

TEST_F(SkinSurface, FrameDrawsTheThreeEdgesOfTheActiveVersion) {
  const skin_state& s = skin();
  skin_draw_frame(&dc_, 0, 0, 200, 150);
  // The left middle piece is rows 33 to 44, repeated every 12: (100 - 33) % 12 = 7, so row 100
  // shows source row 40.
  EXPECT_EQ(dc_.GetPixel(3, 100), bitmap_pixel(s.left, 3, 33 + (100 - 33) % 12));
  EXPECT_EQ(dc_.GetPixel(3, 140), bitmap_pixel(s.left, 3, 47));  // the tail ends at the bottom
  // The right edge starts at 200 - 12 = 188, which makes column 195 its column 7.
  EXPECT_EQ(dc_.GetPixel(195, 100), bitmap_pixel(s.right, 7, 33 + (100 - 33) % 10));
  // The bottom edge starts at 150 - 13 = 137, so row 140 is its row 3.
  EXPECT_EQ(dc_.GetPixel(100, 140), bitmap_pixel(s.bottom, (100 - 10) % 57, 3));
  EXPECT_EQ(dc_.GetPixel(100, 100), RGB(7, 7, 7));  // the client area stays
  EXPECT_EQ(dc_.GetPixel(3, 150), RGB(7, 7, 7));
}

TEST_F(SkinSurface, CaptionButtonsSitAtTheirAnchors) {
  CWnd w;
  ASSERT_TRUE(w.CreateEx(0, "Static", "", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr));
  RECT r;
  skin_caption_button_rect(&r, w, SKIN_BUTTON_CLOSE);
  EXPECT_EQ(r.left, 277);
  EXPECT_EQ(r.right, 298);
  EXPECT_EQ(r.top, 4);
  EXPECT_EQ(r.bottom, 25);
  RECT restore, maximise;
  skin_caption_button_rect(&restore, w, SKIN_BUTTON_RESTORE);
  skin_caption_button_rect(&maximise, w, SKIN_BUTTON_MAXIMISE);
  EXPECT_TRUE(EqualRect(&restore, &maximise));
  EXPECT_EQ(restore.left, 255);
  // The rectangle still holds the close button's values, so this also shows that an index without
  // a button empties it.
  skin_caption_button_rect(&r, w, 5);
  EXPECT_TRUE(IsRectEmpty(&r));
  skin_release();
  skin_caption_button_rect(&r, w, SKIN_BUTTON_CLOSE);
  EXPECT_TRUE(IsRectEmpty(&r));  // no picture, no button
  skin_load();
  w.DestroyWindow();
}

// Needs no surface, so it runs without the fixture; scheme 9 stays set when it ends.
TEST(SkinScheme, KindsChooseTheRowColours) {
  skin_set_colour_scheme(1);
  EXPECT_EQ(skin().skin_scheme_colours[0], 0xC66020u);
  EXPECT_EQ(skin().skin_scheme_colours[1], 0x20E1E1u);
  skin_set_colour_scheme(4);
  EXPECT_EQ(skin().skin_scheme_colours[0], 0xC928B1u);
  skin_set_colour_scheme(9);
  EXPECT_EQ(skin().skin_scheme_colours[0], 0x606060u);
  EXPECT_EQ(skin().skin_scheme_colours[1], 0xFFFFFFu);
}
