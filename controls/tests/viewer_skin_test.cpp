// The player's copy: the skin state with the edge tilers, the frame
// routine and the caption buttons, which the player fills with its own
// pictures; no active-page operation of the tab control.
#include "controls/resources.h"
#include "controls/tab_control.h"
#include "controls/window_skin.h"

#include "zarvtest/ui_test.h"

#include <gtest/gtest.h>

namespace {

template <class T>
concept has_set_active_page = requires(T t) {
  t.set_active_page(0);
};
template <class T>
concept has_buttons = requires(T t) {
  t.buttons;
};
static_assert(!has_set_active_page<CBaseTabCtrl>);
static_assert(has_buttons<skin_state>);

using ui_test::bitmap_pixel;

}  // namespace

TEST(ViewerSkin, FrameRoutineDrawsThePicturesTheProgramLoaded) {
  // As the player does: its pictures into the state, then the measures.
  skin_register_pictures();
  skin_state& s = skin();
  skin_release();
  ASSERT_TRUE(s.caption.load_resource_picture(IDB_SKIN_CAPTION, RT_BITMAP, nullptr, 0x0C0C01));
  ASSERT_TRUE(s.left.load_resource_picture(IDB_SKIN_LEFT_EDGE, RT_BITMAP, nullptr, 0x0C0C01));
  ASSERT_TRUE(s.right.load_resource_picture(IDB_SKIN_RIGHT_EDGE, RT_BITMAP, nullptr, 0x0C0C01));
  ASSERT_TRUE(s.bottom.load_resource_picture(IDB_SKIN_BOTTOM_EDGE, RT_BITMAP, nullptr, 0x0C0C01));
  skin_measure();
  EXPECT_EQ(s.skin_caption_height, s.caption.size().cy / 2);
  EXPECT_EQ(s.skin_left_width, s.left.size().cx / 2);
  EXPECT_EQ(s.left_tiles.start, 33);
  EXPECT_EQ(s.left_tiles.end, s.left.size().cy - 13);
  EXPECT_EQ(s.bottom_tiles.end, s.bottom.size().cx);

  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  CBitmap surface;
  surface.CreateCompatibleBitmap(&dc, 300, 200);
  HGDIOBJ old = SelectObject(dc, surface.m_hObject);
  dc.FillSolidRect(0, 0, 300, 200, RGB(7, 7, 7));
  EXPECT_EQ(skin_draw_frame(&dc, 0, 0, 300, 200), 1);
  // Left edge: head rows as they are, the middle repeated; the tail ends at the bottom.
  EXPECT_EQ(dc.GetPixel(1, 10), bitmap_pixel(s.left, 1, 10));
  EXPECT_EQ(dc.GetPixel(3, 100), bitmap_pixel(s.left, 3, 33 + (100 - 33) % (s.left_tiles.end - 33)));
  const int tail = s.left.size().cy - 1 - s.left_tiles.end;
  EXPECT_EQ(dc.GetPixel(2, 199), bitmap_pixel(s.left, 2, s.left_tiles.end + tail - 1));
  EXPECT_EQ(dc.GetPixel(300 - s.skin_right_width + 1, 100),
            bitmap_pixel(s.right, 1, 33 + (100 - 33) % (s.right_tiles.end - 33)));
  EXPECT_EQ(dc.GetPixel(150, 200 - 1),
            bitmap_pixel(s.bottom, (150 - s.skin_left_width) % s.bottom.size().cx, s.skin_bottom_height - 1));
  EXPECT_EQ(dc.GetPixel(150, 100), RGB(7, 7, 7));  // inside the frame nothing
  SelectObject(dc, old);
  skin_release();
}
