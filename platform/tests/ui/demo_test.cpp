/*
 * Opens the demo dialog, saves it as a PNG and checks on a capture that its controls are visible,
 * have width and are not blank, and that the label contains enough black pixels to be text.
 */
#include "zarvtest/files.h"
#include "zarvtest/ui_test.h"
#include "platform/wingdi.h"

#include <gtest/gtest.h>

#include <set>

TEST(DemoDialog, RendersEveryControlWithReadableChineseText) {
  HWND demo = ui_test::create_demo_dialog();
  ASSERT_NE(demo, nullptr);
  std::string png = zarvtest::artefact_folder() + "zdemo.png";
  ASSERT_TRUE(ui_test::render_to_png(demo, png));
  RECT window;
  GetWindowRect(demo, &window);
  ui_test::picture shown = ui_test::capture(demo);
  // Walks the identifiers as a range, so they must stay consecutive from demo_button to
  // demo_report.
  for (int id = ui_test::demo_button; id <= ui_test::demo_report; ++id) {
    HWND control = GetDlgItem(demo, id);
    ASSERT_NE(control, nullptr) << id;
    EXPECT_TRUE(IsWindowVisible(control)) << id;
    RECT r;
    GetWindowRect(control, &r);
    EXPECT_GT(r.right - r.left, 0) << id;
    // Visible: the control's area shows more than one colour (its text, frame or parts).
    std::set<COLORREF> colours;
    for (int y = r.top; y < r.bottom; y += 2)
      for (int x = r.left; x < r.right; x += 2) colours.insert(shown.at(x - window.left, y - window.top));
    EXPECT_GE(colours.size(), 2u) << id;
  }
  // The label's Chinese text is drawn in ink.
  HWND label = GetDlgItem(demo, ui_test::demo_label);
  RECT lr;
  GetWindowRect(label, &lr);
  int ink = 0;
  // Control rectangles are in screen coordinates, so the window's corner is subtracted to index
  // the capture. Only pure black counts as ink.
  for (int y = lr.top; y < lr.bottom; ++y)
    for (int x = lr.left; x < lr.right; ++x) ink += shown.at(x - window.left, y - window.top) == RGB(0, 0, 0);
  EXPECT_GT(ink, 60);
  DestroyWindow(demo);
  EXPECT_FALSE(IsWindow(demo));
}
