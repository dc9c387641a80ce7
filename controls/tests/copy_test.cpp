// What zarvviewer's and zarvaudiofx's copies draw alike, and unlike
// zarvcutter's: the list header and the scroll bars from pictures of their
// own, blue header text, the balloon in its own colour. Built into the tests
// of both copies.
#include "copy_fixture.h"

#include "controls/skin_build.h"
#include "controls/skin_colour.h"
#include "controls/skin_gradient.h"
#include "controls/window_skin.h"

#include "zarvtest/files.h"

#include <gtest/gtest.h>

#include <memory>
#include <algorithm>
#include <string>
#include <vector>

namespace {

// SKIN_BUILD_IS_VIEWER fixes at compile time which copy these tests check. The copy's pictures lie
// at a constant distance from zarvcutter's ids, so own() turns the id of a shared picture into the
// id of this copy's version of it.
constexpr UINT PICTURE_OFFSET = SKIN_BUILD_IS_VIEWER ? SKIN_VIEWER_LIST_PICTURES : SKIN_AUDIOFX_LIST_PICTURES;
UINT own(UINT cutter_id) { return cutter_id + PICTURE_OFFSET; }

class CopyDialog : public CopyDialogTest {
protected:
  // Keeps the lists a test creates alive through TearDown, which destroys the dialog and with it
  // their windows. As a member it goes only with the fixture object, after TearDown has run.
  std::vector<std::unique_ptr<Cskinlist>> more_lists;
};

TEST_F(CopyDialog, PicturesAreTheirOwnUnderIdsOfTheirOwn) {
  skin_register_pictures();
  // Walks the ids by counting, so the list pictures must keep consecutive numbers from
  // IDB_SKIN_SCROLL_LEFT to IDB_SKIN_HEADER_MIDDLE; a gap would fail as a picture not found.
  for (UINT id = IDB_SKIN_SCROLL_LEFT; id <= IDB_SKIN_HEADER_MIDDLE; ++id) {
    const std::vector<BYTE>* mine = platform_find_resource(nullptr, RT_BITMAP, own(id));
    const std::vector<BYTE>* cutter = platform_find_resource(nullptr, RT_BITMAP, id);
    ASSERT_NE(mine, nullptr) << id;
    ASSERT_NE(cutter, nullptr) << id;
    EXPECT_EQ(mine->size(), cutter->size()) << id;  // the same sizes
    EXPECT_NE(*mine, *cutter) << id;                // in colours of their own
  }
  // The other copy's ids hold nothing here.
  const UINT other = SKIN_BUILD_IS_VIEWER ? SKIN_AUDIOFX_LIST_PICTURES : SKIN_VIEWER_LIST_PICTURES;
  EXPECT_EQ(platform_find_resource(nullptr, RT_BITMAP, IDB_SKIN_HEADER_EDGE + other), nullptr);
}

TEST_F(CopyDialog, HeaderPaintsLikeSetOneFromItsOwnPicturesWithBlueText) {
  Cskinheader& header = dlg.list.header;
  ASSERT_TRUE(::IsWindow(header.m_hWnd));
  RECT first{}, second{};
  header.SendMessage(HDM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
  header.SendMessage(HDM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second));
  const UINT edge = own(IDB_SKIN_HEADER_EDGE), middle = own(IDB_SKIN_HEADER_MIDDLE);
  struct spot {
    int x, y;
    UINT picture;
    int px;
  };
  // Each spot pairs a header pixel with a column of a picture; the row is the same in both, as the
  // pictures are drawn from the header's top. The first column shows edge columns 0 and 1 before
  // its middle, while the second starts with edge column 1 alone and its middle follows one pixel
  // later.
  const spot spots[] = {
      {first.left, 5, edge, 0},       {first.left + 1, 5, edge, 1},     // the first column's edge
      {first.left + 3, 1, middle, 0}, {first.left + 3, 14, middle, 0},  // its middle
      {first.right - 2, 5, edge, 0},                                    // its right edge
      {second.left, 5, edge, 1},      {second.left + 1, 8, middle, 0},  // the separator, then the middle
  };
  for (const spot& s : spots)
    EXPECT_EQ(pixel(header, s.x, s.y), resource_pixel(s.picture, s.px, s.y)) << s.x << "," << s.y;
  // The column text in pure blue, none in zarvcutter's 0xF50505.
  int blue = 0, cutter_blue = 0;
  // Counts exact matches only, so blended letter edges add nothing. COLORREF holds blue in its
  // high byte: 0xFF0000 is pure blue.
  for (int y = 0; y < 16; ++y)
    for (int x = first.left; x < first.right; ++x) {
      blue += pixel(header, x, y) == 0xFF0000;
      cutter_blue += pixel(header, x, y) == 0xF50505;
    }
  EXPECT_GT(blue, 10);
  EXPECT_EQ(cutter_blue, 0);
}

TEST_F(CopyDialog, HeaderRowsBelowItsLookComeFromThePicturesLowerRows) {
  Cskinheader& header = dlg.list.header;
  RECT client, first{};
  header.GetClientRect(&client);
  header.SendMessage(HDM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
  ASSERT_GT(client.bottom, 16) << "the header is no taller than its look: nothing to check";
  const UINT middle = own(IDB_SKIN_HEADER_MIDDLE);
  // Row 22 is the last one looked at: a header 20 pixels high is checked in rows 16 to 19, one of
  // 30 in rows 16 to 22.
  for (int y = 16; y < std::min<int>(client.bottom, 23); ++y)
    EXPECT_EQ(pixel(header, first.left + 3, y), resource_pixel(middle, 0, y)) << "row " << y;
}

TEST_F(CopyDialog, ScrollBarsDrawTheirPartsFromTheirOwnPictures) {
  Cskinvscroll& v = dlg.list.vbar;
  Cskinhscroll& h = dlg.list.hbar;
  RECT vr, hr;
  v.GetClientRect(&vr);
  h.GetClientRect(&hr);
  const int H = vr.bottom, W = hr.right;
  ASSERT_GT(H, 98);
  ASSERT_GT(W, 76);
  struct spot {
    const CWnd* bar;
    int x, y;
    UINT picture;
    int px, py;
  };
  // Parts at the start of a bar are placed from 0, those at its end from H or W, the thumb from
  // thumb_pos. The up button starts at row 16, so bar row 21 shows picture row 5; the down button
  // starts at H - 37, so bar row H - 17 shows its row 20. At the bottom cap, bar column 5 shows
  // picture column 4.
  const spot spots[] = {
      {&v, 5, 3, IDB_SKIN_SCROLL_TOP_CAP, 5, 3},
      {&v, 3, 16 + 5, IDB_SKIN_SCROLL_UP, 3, 5},
      {&v, 5, v.thumb_pos + 26 + 2, IDB_SKIN_SCROLL_VTRACK, 5, 0},
      {&v, 4, v.thumb_pos + 12, IDB_SKIN_SCROLL_VTHUMB, 4, 12},
      {&v, 3, H - 37 + 20, IDB_SKIN_SCROLL_DOWN, 3, 20},
      {&v, 5, H - 11 + 4, IDB_SKIN_SCROLL_BOTTOM_CAP, 4, 4},
      {&h, 5, 5, IDB_SKIN_SCROLL_LEFT, 5, 5},
      {&h, h.thumb_pos + 3, 5, IDB_SKIN_SCROLL_HTHUMB, 3, 5},
      {&h, h.thumb_pos + 30, 6, IDB_SKIN_SCROLL_HTRACK, 0, 6},
      {&h, W - 26 + 20, 5, IDB_SKIN_SCROLL_RIGHT, 20, 5},
  };
  for (const spot& s : spots) {
    const COLORREF mine = resource_pixel(own(s.picture), s.px, s.py);
    EXPECT_EQ(pixel(*s.bar, s.x, s.y), mine) << s.picture;
    // The same pixel must differ in zarvcutter's picture, or the check above could not tell the
    // copies apart. A new spot has to be chosen where the two pictures differ.
    EXPECT_NE(mine, resource_pixel(s.picture, s.px, s.py)) << s.picture;
  }
  // Left of the bottom cap (drawn one pixel in) the track shows.
  EXPECT_EQ(pixel(v, 0, H - 5), resource_pixel(own(IDB_SKIN_SCROLL_VTRACK), 0, 0));
}

TEST_F(CopyDialog, BarsStandBesideTheListOrOverItsEdge) {
  // Expected bar edges as offsets: both sides of v count from the list's right edge, top and
  // bottom of h from its bottom edge. For a list at 20, 40, 200, 90 with bar_offset FALSE, v comes
  // to 200, 38, 212, 100 and h to 20, 88, 201, 100.
  struct layout {
    BOOL bar_offset;
    RECT v, h;  // from the list's left, top, right and bottom
  };
  const layout layouts[] = {
      {FALSE, {0, -2, 12, 10}, {0, -2, 1, 10}},
      {TRUE, {-3, -3, 9, 9}, {-3, -3, -2, 9}},
  };
  int id = 2000;
  for (const layout& l : layouts) {
    auto list = std::make_unique<Cskinlist>();
    // The id doubles as the row counter: 2000 gives a top of 40, 2001 one of 100. It is counted up
    // in the create call below, so the rectangle has to be built first.
    const RECT at{20, 40 + 60 * (id - 2000), 200, 90 + 60 * (id - 2000)};
    ASSERT_TRUE(list->create(LVS_REPORT, &dlg, UINT(id++), &at));
    list->bar_offset = l.bar_offset;
    list->attach_skin_scrollbars();
    const RECT L = rect_in_parent(list->m_hWnd), v = rect_in_parent(list->vbar.m_hWnd),
               h = rect_in_parent(list->hbar.m_hWnd);
    EXPECT_EQ(v.left, L.right + l.v.left);
    EXPECT_EQ(v.top, L.top + l.v.top);
    EXPECT_EQ(v.right, L.right + l.v.right);
    EXPECT_EQ(v.bottom, L.bottom + l.v.bottom);
    EXPECT_EQ(h.left, L.left + l.h.left);
    EXPECT_EQ(h.top, L.bottom + l.h.top);
    EXPECT_EQ(h.right, L.right + l.h.right);
    EXPECT_EQ(h.bottom, L.bottom + l.h.bottom);
    more_lists.push_back(std::move(list));
  }
}

// The balloon's body, frame lines and gradient, in the copy's shades of
// the colour given.
void expect_balloon_in(Ccopytestdialog& dlg, COLORREF body, bool set, const std::string& png) {
  Cballoontip tip;
  ASSERT_TRUE(tip.create(&dlg));
  // Left alone when set is false; body is then the default the balloon is expected to have by
  // itself.
  if (set) tip.body_colour = body;
  tip.delay_ms = 30;
  tip.add_tool(&dlg.tool, "帮助", nullptr);
  POINT p{4, 4};
  ClientToScreen(dlg.tool.m_hWnd, &p);
  SetCursorPos(p.x, p.y);
  MSG m{dlg.tool.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(4, 4), 0, {}};
  tip.relay_event(&m);
  // A failed ASSERT leaves only this helper; the calling test goes on with its next balloon.
  ASSERT_TRUE(pump_until([&] { return tip.IsWindowVisible() != FALSE; }, 10000));
  ui_test::pump();
  EXPECT_EQ(tip.body_colour, body);  // not replaced by the UI colour
  RECT r;
  tip.GetClientRect(&r);
  const int h = r.bottom - 20;  // the body above the pointer
  // Both frame shades take two steps, by 51 and then by 57. Light is expected on the first and
  // last row of the body, dark on the row before the last.
  const COLORREF light = colour_lighten(colour_lighten(body, 51), 57);
  const COLORREF dark = colour_darken(colour_darken(body, 51), 57);
  EXPECT_EQ(ui_test::pixel_at(tip.m_hWnd, 20, 0), light);
  EXPECT_EQ(ui_test::pixel_at(tip.m_hWnd, 20, 1), body);
  EXPECT_EQ(ui_test::pixel_at(tip.m_hWnd, 20, h - 2), dark);
  EXPECT_EQ(ui_test::pixel_at(tip.m_hWnd, 20, h - 1), light);
  // Left of the text, the gradient of the body lightened by 51 and 52.
  Cmemorysurface expected(r.right, r.bottom, 0);
  // The expected pixels come from the same gradient function over the whole client rectangle,
  // pointer rows included, so that both gradients spread over the same height. Column 8 is
  // compared from row 4 to h - 5, clear of the frame lines.
  skin_fill_gradient(expected.dc(), colour_lighten(colour_lighten(body, 51), 52), r, tip.fill_style,
                     SKIN_GRADIENT_BALLOON);
  for (int y = 4; y < h - 4; ++y) EXPECT_EQ(ui_test::pixel_at(tip.m_hWnd, 8, y), expected.at(8, y)) << y;
  ui_test::render_to_png(tip.m_hWnd, zarvtest::artefact_folder() + png);
  tip.DestroyWindow();
}

TEST_F(CopyDialog, BalloonKeepsItsOwnColourAndShadesItInLargerSteps) {
  // The names differ by copy, so pictures from both builds can lie in one folder.
  const std::string name = SKIN_BUILD_IS_VIEWER ? "controls_viewer_balloon" : "controls_audiofx_balloon";
  expect_balloon_in(dlg, 0x209820, false, name + ".png");  // its own green unless set
  expect_balloon_in(dlg, 0x604020, true, name + "_set.png");
}

TEST_F(CopyDialog, Screenshot) {
  const std::string name = SKIN_BUILD_IS_VIEWER ? "controls_viewer_screenshot.png" : "controls_audiofx_screenshot.png";
  EXPECT_TRUE(ui_test::render_to_png(dlg.m_hWnd, zarvtest::artefact_folder() + name));
}

}  // namespace
