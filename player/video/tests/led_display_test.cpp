// The LED time display: its segment geometry, and what it draws: lit
// segments in the digit colour over unlit ones in a third of it, colons
// without unlit segments, sizes kept from the first paint.
#include "video/led_display.h"
#include "video/led_segments.h"

#include "zarvtest/ui_test.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

TEST(LedSegments, SizesComeFromTheHeight) {
  EXPECT_EQ(led_metrics_for_height(20).thickness, 1);
  EXPECT_EQ(led_metrics_for_height(20).length, 7);
  EXPECT_EQ(led_metrics_for_height(17).thickness, 1);  // 1.02 cut down
  EXPECT_EQ(led_metrics_for_height(17).length, 5);
  EXPECT_EQ(led_metrics_for_height(50).thickness, 3);
  EXPECT_EQ(led_metrics_for_height(50).length, 17);
  EXPECT_EQ(led_metrics_for_height(1).thickness, 1);
  EXPECT_EQ(led_metrics_for_height(1).length, 1);
}

TEST(LedSegments, ATimeFitsTheWidth) {
  // Wide enough: the height decides.
  EXPECT_EQ(led_metrics_for_size(90, 20).length, 7);
  // 34 high but 90 wide: the segments shorten until "00:00:00" fits.
  const led_metrics m = led_metrics_for_size(90, 34);
  EXPECT_EQ(m.thickness, 2);
  EXPECT_EQ(m.length, 7);
  const std::vector<int> x = led_positions("00:00:00", m);
  EXPECT_LE(x.back() + m.length + m.thickness, 90);
}

TEST(LedSegments, ColonsAreNarrowerThanDigits) {
  const led_metrics m{1, 7};
  EXPECT_EQ(led_positions("00:01:05", m), (std::vector<int>{0, 11, 19, 27, 38, 46, 54, 65}));
  EXPECT_EQ(led_positions("0a0", m), (std::vector<int>{0, 11, 22}));
}

TEST(LedSegments, MasksLightTheirSegments) {
  EXPECT_EQ(led_mask('8'), LED_ALL_SEGMENTS);
  EXPECT_EQ(led_mask('1'), LED_UPPER_RIGHT | LED_LOWER_RIGHT);
  EXPECT_EQ(led_mask('7'), LED_TOP | LED_UPPER_RIGHT | LED_LOWER_RIGHT);
  EXPECT_EQ(led_mask('-'), LED_MIDDLE);
  EXPECT_EQ(led_mask('x'), 0u);
  EXPECT_EQ(led_lines(led_mask('8'), 0, {1, 7}).size(), 7u);
  EXPECT_EQ(led_lines(LED_COLON, 0, {1, 7}).size(), 2u);
  const std::vector<led_line> point = led_lines(LED_POINT, 10, {2, 8});
  ASSERT_EQ(point.size(), 1u);
  EXPECT_EQ(point[0].x0, 14);
  EXPECT_EQ(point[0].y0, 24);
  EXPECT_EQ(point[0].x1, 14);
}

constexpr COLORREF DIGIT = RGB(32, 255, 32);
constexpr COLORREF UNLIT = RGB(10, 85, 10);
constexpr COLORREF BACK = RGB(0, 0, 0);

class LedWindow : public testing::Test {
protected:
  void SetUp() override {
    parent = ui_test::make_window("led test parent", DefWindowProcA, WS_POPUP | WS_VISIBLE, {0, 0, 120, 60});
    ASSERT_NE(parent, nullptr);
    RECT r{5, 5, 95, 25};  // 20 pixels high
    ASSERT_TRUE(led.Create("", WS_CHILD | WS_VISIBLE, r, CWnd::FromHandle(parent), 1038));
    led.set_back_colour(BACK);
    led.set_digit_colour(DIGIT);
  }
  void TearDown() override {
    led.DestroyWindow();
    DestroyWindow(parent);
  }
  COLORREF at(int x, int y) { return ui_test::child_pixel(parent, led.m_hWnd, x, y); }

  HWND parent = nullptr;
  Cleddisplay led;
};

TEST_F(LedWindow, DrawsTheTimeInLitAndUnlitSegments) {
  led.set_text("00:01:05");
  ui_test::pump();
  EXPECT_EQ(led.thickness, 1);
  EXPECT_EQ(led.seg_length, 7);
  EXPECT_EQ(at(4, 1), DIGIT);    // the first '0': its top segment
  EXPECT_EQ(at(4, 10), UNLIT);   // and its middle, which a '0' does not light
  EXPECT_EQ(at(1, 5), DIGIT);    // its upper left
  EXPECT_EQ(at(23, 7), DIGIT);   // the first colon's upper dot
  EXPECT_EQ(at(23, 15), DIGIT);  // and its lower dot
  EXPECT_EQ(at(23, 1), BACK);    // a colon draws no unlit segments
  EXPECT_EQ(at(42, 1), UNLIT);   // the '1' leaves its top unlit
  EXPECT_EQ(at(46, 5), DIGIT);   // and lights its upper right
  EXPECT_EQ(at(69, 10), DIGIT);  // the '5' lights its middle
  EXPECT_TRUE(ui_test::render_to_png(parent, "led_display.png"));
}

TEST_F(LedWindow, ALetterLeavesTheRoomOfADigit) {
  led.set_text("0a0");
  ui_test::pump();
  EXPECT_EQ(at(15, 1), UNLIT);  // the letter: unlit segments only
  EXPECT_EQ(at(26, 1), DIGIT);  // the '0' after it where a digit would stand
  led.show_unlit = 0;
  led.redraw();
  ui_test::pump();
  EXPECT_EQ(at(15, 1), BACK);
}

TEST_F(LedWindow, KeepsTheSizesOfItsFirstPaint) {
  led.set_text("8");
  ui_test::pump();
  led.MoveWindow(5, 5, 90, 50, TRUE);
  ui_test::pump();
  EXPECT_EQ(led.thickness, 1);
  EXPECT_EQ(led.seg_length, 7);
  EXPECT_EQ(at(4, 10), DIGIT);  // the middle stays where a 20-pixel display has it
}

TEST_F(LedWindow, ItsOwnUnlitColourWhenAsked) {
  led.own_unlit_colour = 1;
  led.unlit_colour = RGB(200, 0, 0);
  led.set_text("1");
  ui_test::pump();
  EXPECT_EQ(at(4, 1), RGB(200, 0, 0));
}

}  // namespace
