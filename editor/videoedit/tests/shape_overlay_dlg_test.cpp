// The shape overlay dialog as a user drives it on a unit of an ffmpeg-made
// FLV: colours picked on the colour bar and in the colour dialog, the line
// width or fill style and the colour effect chosen, the rectangle dragged,
// confirm pressed; the owner's record is built from the hand-over during
// the report and drawn onto ffmpeg's picture of a frame of the unit.
#include "effect_dialog_fixture.h"

#include "shared/resource.h"
#include "effects/veffect_render.h"
#include "project/project_tables.h"
#include "videoedit/shape_overlay_dlg.h"

#include "zarvtest/ui_test.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace effect_dialog_test;

namespace {

// Drives a Cshapeoverlaydlg against an owner window that records its reports. A test opens the
// dialog, works its controls, and reads the record the owner took when confirm was pressed.
class ShapeDialog : public dialog_test {
protected:
  // A null stored record means a new shape. Otherwise the stored values go into the dialog's
  // fields after request() and before the window opens, so that the controls show them; the colour
  // is turned from RGB order into a COLORREF on the way.
  void open(int kind, const veffect_rec* stored = nullptr) {
    dlg = std::make_unique<Cshapeoverlaydlg>();
    request(*dlg, kind, stored, owner.hwnd());
    if (stored != nullptr) {
      dlg->colour = shape_colorref_of(stored->param4);
      dlg->line_width = stored->param1;
      dlg->fill_style = stored->param2;
      dlg->colour_effect = stored->param3;
    }
    // The owner calls this while it handles a report. It reads dlg at that moment, so it works on
    // the dialog opened last.
    owner.take = [this] { return dlg->record_for_owner(); };
    ASSERT_TRUE(open_window(*dlg, IDD_SHAPE_OVERLAY));
  }
  // The window is destroyed before its object, and both before the fixture cleans up. The pointer
  // is null if a test ended before creating a dialog.
  void TearDown() override {
    if (dlg) dlg->DestroyWindow();
    dlg.reset();
    dialog_test::TearDown();
  }
  // A click on a button of the colour bar.
  void click_colour(UINT command) {
    RECT r{};
    // The button is looked up by command, not by position, so its place on the bar may change.
    ASSERT_TRUE(::SendMessageA(dlg->colour_bar.m_hWnd, TB_GETRECT, command, reinterpret_cast<LPARAM>(&r)));
    ui_test::click(dlg->colour_bar.m_hWnd, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  bool pressed(UINT command) const { return dlg->colour_bar.GetToolBarCtrl().IsButtonChecked(int(command)) != 0; }
  void choose(UINT combo, int index) { effect_dialog_test::choose(dlg->m_hWnd, combo, index); }
  int selection(UINT combo) const { return int(ui_test::send_to_control(dlg->m_hWnd, int(combo), CB_GETCURSEL, 0, 0)); }
  std::string text(UINT id) const { return platform_window_text(::GetDlgItem(dlg->m_hWnd, int(id))); }
  const veffect_rec& confirmed_record() {
    ui_test::click_control(dlg->m_hWnd, IDC_FX_EDIT_CONFIRM);
    // Exactly one report is expected, so a test that confirms twice has to clear owner.reports in
    // between. The returned reference points into that list and ends with the clearing.
    EXPECT_EQ(owner.reports.size(), 1u);
    EXPECT_EQ(owner.reports.back().code, UINT(CMD_EDIT_SHAPE_DIALOG));
    return owner.reports.back().record;
  }

  owner_window owner;
  std::unique_ptr<Cshapeoverlaydlg> dlg;
};

// Pixels of exactly `colour` (COLORREF) in a picture.
int pixels_of(const Crgbimage& p, COLORREF colour, RECT* bounds = nullptr) {
  int n = 0;
  // The bounds start reversed, so the first match sets all four sides. Without a match, right and
  // bottom stay -1.
  RECT b{p.width, p.height, -1, -1};
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      // Pixels are three bytes in the order blue, green, red, hence the reversed indexes in RGB().
      const BYTE* q = p.row(y) + 3 * x;
      if (RGB(q[2], q[1], q[0]) != colour) continue;
      ++n;
      // Unlike a usual RECT, right and bottom here are the last matching pixel, not one past it.
      b = RECT{std::min<LONG>(b.left, x), std::min<LONG>(b.top, y), std::max<LONG>(b.right, x),
               std::max<LONG>(b.bottom, y)};
    }
  if (bounds != nullptr) *bounds = b;
  return n;
}

}  // namespace

TEST_F(ShapeDialog, AnUnchangedNewLineIsRedOneFineAndDrawnInItsRectangle) {
  // A failed assertion inside open() leaves only open(); this wrapper ends the test too, before it
  // uses a dialog without a window.
  ASSERT_NO_FATAL_FAILURE(open(VEFFECT_RECTANGLE));
  EXPECT_EQ(platform_window_text(dlg->m_hWnd), "增加图形矩形");
  EXPECT_EQ(selection(IDC_SHAPE_WIDTH), 0);
  EXPECT_TRUE(pressed(ID_SHAPE_COLOUR_FIRST));
  EXPECT_FALSE(pressed(ID_SHAPE_COLOUR_FIRST + 1));
  EXPECT_EQ(dlg->cur_frame, 5) << "the first frame is loaded when the dialog shows";
  // The rectangle moved to (60, 40): press inside and drop it there.
  drag(dlg->preview_view->m_hWnd, POINT{20, 15}, POINT{79, 54});
  // rfind with position 0 can match only at the start, so this checks the prefix and leaves the
  // coordinates open.
  EXPECT_EQ(text(IDC_SHAPE_COLOUR).rfind("区域拖动 [", 0), 0u) << "the drag status goes to the swatch";
  EXPECT_EQ(std::string(dlg->status_bar.GetText(1)), text(IDC_SHAPE_COLOUR));
  ui_test::render_to_png(dlg->m_hWnd, "shape_overlay_dlg.png");
  const veffect_rec e = confirmed_record();
  EXPECT_EQ(owner.reports.back().action, EDITACT_ADD);
  EXPECT_EQ(e.kind, VEFFECT_RECTANGLE);
  EXPECT_EQ(e.param1, 1);
  EXPECT_EQ(e.param2, 0);
  EXPECT_EQ(e.param3, 0);
  // Records hold red in the high byte; the same red as a COLORREF is 0x0000FF.
  EXPECT_EQ(e.param4, 0xFF0000);
  EXPECT_EQ(e.x, 60);
  EXPECT_EQ(e.y, 40);
  EXPECT_EQ(e.w, 40);
  EXPECT_EQ(e.h, 30);
  EXPECT_EQ(e.motion, 0);
  EXPECT_EQ(e.start_frame, 5);
  EXPECT_EQ(e.end_frame, 45);
  // Drawn onto a frame: a red outline exactly around the rectangle, nothing outside.
  const Crgbimage before = source_frame(12);
  Crgbimage after = before;
  veffect_apply(e, 0, after, 0, 40);
  // The box ends at 101 and 71, one more than x + w = 100 and y + h = 70.
  EXPECT_EQ(compare(before, after, RECT{60, 40, 101, 71}).outside, 0);
  // Every changed pixel is red, and the outline reaches the four sides.
  Crgbimage changed(after.width, after.height, 0);
  // Only pixels that differ from the source frame are marked, so red already in the picture cannot
  // pass for the outline.
  for (int y = 0; y < after.height; ++y)
    for (int x = 0; x < after.width; ++x)
      if (std::memcmp(before.row(y) + 3 * x, after.row(y) + 3 * x, 3) != 0) {
        const BYTE* q = after.row(y) + 3 * x;
        EXPECT_EQ(RGB(q[2], q[1], q[0]), RGB(255, 0, 0)) << x << "," << y;
        img_set_pixel(changed, RGB(255, 0, 0), x, y);
      }
  RECT red{};
  // The outline is about 2 * (40 + 30) = 140 pixels long, so 100 leaves room for pixels that did
  // not change.
  EXPECT_GT(pixels_of(changed, RGB(255, 0, 0), &red), 100);
  EXPECT_LE(red.left, 61);
  // One pixel of tolerance on each side: the right line is due at 100, the bottom one at 70.
  EXPECT_GE(red.right, 99);
  EXPECT_LE(red.top, 41);
  EXPECT_GE(red.bottom, 69);
}

TEST_F(ShapeDialog, AColourFromTheBarIsStoredAsRgbAndPressesItsButtonWhenModified) {
  ASSERT_NO_FATAL_FAILURE(open(VEFFECT_FILLED_ELLIPSE));
  // A filled ellipse has no width list; its width stays the new shape's.
  EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(dlg->m_hWnd, IDC_SHAPE_WIDTH)));
  click_colour(ID_SHAPE_COLOUR_FIRST + 8);  // 0, 0, 128
  EXPECT_TRUE(pressed(ID_SHAPE_COLOUR_FIRST + 8));
  EXPECT_FALSE(pressed(ID_SHAPE_COLOUR_FIRST));
  choose(IDC_SHAPE_COLOUR_EFFECT, 2);
  ui_test::render_to_png(dlg->m_hWnd, "shape_overlay_dlg_filled.png");
  // Taken as a copy, because the reports are cleared below while e is still needed.
  veffect_rec e = confirmed_record();
  EXPECT_EQ(e.param4, 0x000080);
  EXPECT_EQ(e.param1, 1);
  EXPECT_EQ(e.param3, 2);
  dlg->DestroyWindow();

  // Opened again to modify it: the stored colour's button is pressed.
  e.param3 = 0;
  g_unit_table[unit].veffects = static_cast<veffect_rec*>(std::calloc(1, sizeof(veffect_rec)));
  // The unit's list gets the same record that open() passes as the stored one, so table and dialog
  // agree.
  g_unit_table[unit].veffects[0] = e;
  g_unit_table[unit].veffect_count = 1;
  owner.reports.clear();
  ASSERT_NO_FATAL_FAILURE(open(VEFFECT_FILLED_ELLIPSE, &e));
  EXPECT_EQ(platform_window_text(dlg->m_hWnd), "编辑图形填充椭圆");
  EXPECT_TRUE(pressed(ID_SHAPE_COLOUR_FIRST + 8));
  EXPECT_FALSE(pressed(ID_SHAPE_COLOUR_FIRST));
  EXPECT_EQ(confirmed_record().param4, 0x000080);
  EXPECT_EQ(owner.reports.back().action, EDITACT_MODIFY);
}

TEST_F(ShapeDialog, TheColourDialogsColourIsTakenOnlyWhenItEndsWithOk) {
  ASSERT_NO_FATAL_FAILURE(open(VEFFECT_LINE));
  click_colour(ID_SHAPE_COLOUR_CUSTOM);  // no answer: the dialog is cancelled
  // The starting colour, red as a COLORREF, is still there after the cancel.
  EXPECT_EQ(dlg->colour, COLORREF(0x0000FF));
  // The answer has to be queued before the click that opens the colour dialog.
  ui_test::queue_colour_answer(RGB(10, 200, 30));
  click_colour(ID_SHAPE_COLOUR_CUSTOM);
  EXPECT_TRUE(pressed(ID_SHAPE_COLOUR_CUSTOM));
  choose(IDC_SHAPE_WIDTH, 2);
  const veffect_rec& e = confirmed_record();
  // 10, 200 and 30 are 0A, C8 and 1E, in RGB order. Stored as a COLORREF it would read 0x1EC80A.
  EXPECT_EQ(e.param4, 0x0AC81E);
  // The width is stored in pixels, not as the list index: entry 2 stands for 5.
  EXPECT_EQ(e.param1, 5);
}

TEST_F(ShapeDialog, WidthsAndFillStylesFollowTheListsAndAStoredOddWidthSurvives) {
  veffect_rec stored{};
  stored.kind = VEFFECT_ELLIPSE;
  // A width of 2 has no entry in the list, so the selection shown differs from the value kept.
  stored.param1 = 2;
  stored.param4 = 0x00FF00;
  stored.x = 5, stored.y = 5, stored.w = 50, stored.h = 40;
  stored.start_frame = 10, stored.end_frame = 20;
  ASSERT_NO_FATAL_FAILURE(open(VEFFECT_ELLIPSE, &stored));
  EXPECT_EQ(selection(IDC_SHAPE_WIDTH), 2) << "\"5像数\" shown for a width of 2";
  EXPECT_TRUE(pressed(ID_SHAPE_COLOUR_FIRST + 5));
  EXPECT_EQ(confirmed_record().param1, 2) << "kept until the list changes";
  dlg->DestroyWindow();

  owner.reports.clear();
  ASSERT_NO_FATAL_FAILURE(open(VEFFECT_FILLED_RECTANGLE));
  // For a filled rectangle the same combo box holds the fill styles, and here the index itself is
  // stored, in param2.
  EXPECT_EQ(int(ui_test::send_to_control(dlg->m_hWnd, IDC_SHAPE_WIDTH, CB_GETCOUNT, 0, 0)), 10);
  choose(IDC_SHAPE_WIDTH, 3);
  EXPECT_EQ(confirmed_record().param2, 3);
}

TEST_F(ShapeDialog, StepStatusGoesToItsLabelAndStopEndsThePlayback) {
  ASSERT_NO_FATAL_FAILURE(open(VEFFECT_LINE));
  ui_test::click_control(dlg->m_hWnd, IDC_FX_EDIT_NEXT);
  EXPECT_EQ(dlg->cur_frame, 6);
  EXPECT_EQ(text(IDC_SHAPE_STATUS).rfind("0006 视频", 0), 0u) << text(IDC_SHAPE_STATUS);
  // Set by hand, as no playback runs in this test; the stop button has to report to the owner and
  // leave the flag at 0.
  g_playing = 1;
  ui_test::click_control(dlg->m_hWnd, IDC_FX_EDIT_STOP);
  EXPECT_EQ(owner.reports.back().action, EDITACT_STOP);
  EXPECT_EQ(g_playing, 0);
}

TEST(ShapeValues, ColoursTravelBetweenButtonsAndBothByteOrders) {
  struct row {
    unsigned command;
    COLORREF colour;
    std::int32_t rgb;
  };
  // Rows such as RGB(0, 0, 128) show a mix-up of the byte orders; black and grey read the same
  // both ways and could not.
  const row rows[] = {{32858, RGB(255, 0, 0), 0xFF0000},   {32866, RGB(0, 0, 128), 0x000080},
                      {32868, RGB(255, 255, 0), 0xFFFF00}, {32870, RGB(192, 192, 192), 0xC0C0C0},
                      {32873, RGB(0, 0, 0), 0x000000},     {32864, RGB(0, 128, 128), 0x008080}};
  for (const row& r : rows) {
    EXPECT_EQ(shape_button_colour(r.command), r.colour) << r.command;
    EXPECT_EQ(shape_colour_button(r.colour), r.command) << r.command;
    EXPECT_EQ(shape_rgb_of(r.colour), r.rgb) << r.command;
    EXPECT_EQ(shape_colorref_of(r.rgb), r.colour) << r.command;
  }
  // A colour that matches no button maps to the custom colour's command.
  EXPECT_EQ(shape_colour_button(RGB(10, 200, 30)), 32874u);
  EXPECT_EQ(shape_rgb_of(RGB(10, 200, 30)), 0x0AC81E);
}

TEST_F(ShapeDialog, AFrameWiderAndTallerThanThePlacementViewScrollsSoTheRectangleReachesItsFarCorner) {
  // The steps of open() are repeated here because the source size must be set after request() and
  // before the window is created.
  dlg = std::make_unique<Cshapeoverlaydlg>();
  request(*dlg, VEFFECT_RECTANGLE, nullptr, owner.hwnd());
  dlg->source_width = 640, dlg->source_height = 480;
  owner.take = [this] { return dlg->record_for_owner(); };
  ASSERT_TRUE(open_window(*dlg, IDD_SHAPE_OVERLAY));
  mypicscrollview* view = dlg->preview_view;
  ASSERT_NE(view, nullptr);
  // Both bars: the view's client is the page less the bars.
  RECT client{}, window{};
  view->GetClientRect(&client);
  view->GetWindowRect(&window);
  ASSERT_LT(client.right, 640);
  EXPECT_EQ((window.right - window.left) - client.right, 2 + 16) << "border and vertical bar";
  EXPECT_EQ((window.bottom - window.top) - client.bottom, 2 + 16) << "border and horizontal bar";
  // The rectangle dragged to the view's far corner, the view scrolled to
  // its end with the bars, and dragged there again: it reaches the frame's corner.
  const auto drag_to_corner = [&] {
    // The rectangle is kept in frame coordinates while the mouse works in client ones, so the
    // scroll position is subtracted. It is read anew on each call, which lets the second drag
    // start correctly after scrolling.
    const CPoint at = view->GetScrollPosition();
    const POINT from{view->rect_x + view->rect_w / 2 - at.x, view->rect_y + view->rect_h / 2 - at.y};
    // The target lies a whole rectangle beyond the client's far corner, so the limits and not the
    // pointer decide where the rectangle stops.
    drag(view->m_hWnd, from, POINT{client.right - 1 + view->rect_w, client.bottom - 1 + view->rect_h});
  };
  drag_to_corner();
  EXPECT_LT(view->rect_x + view->rect_w, 640) << "not yet: the view shows only part of the frame";
  view->SendMessage(WM_HSCROLL, SB_RIGHT, 0);
  view->SendMessage(WM_VSCROLL, SB_BOTTOM, 0);
  // The far end of the scroll range is the frame size less the visible part.
  EXPECT_EQ(view->GetScrollPosition(), CPoint(640 - client.right, 480 - client.bottom));
  drag_to_corner();
  EXPECT_EQ(view->rect_x + view->rect_w, 640);
  EXPECT_EQ(view->rect_y + view->rect_h, 480);
  ASSERT_TRUE(ui_test::render_to_png(dlg->m_hWnd, "shape_overlay_dlg_wide_frame.png"));
}
