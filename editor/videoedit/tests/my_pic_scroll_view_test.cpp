// The placement preview as the user handles it: presses, drags and
// releases on its handles, the preset menu, the colour pick of the picture
// page and the empty states; its owner keeps what the view reports.
#include "playback_fixture.h"

#include "shared/command_codes.h"
#include "app/editor_resources.h"
#include "shared/resource.h"
#include "project/project_tables.h"
#include "videoedit/my_pic_scroll_view.h"

#include "zarvtest/ui_test.h"

#include <gtest/gtest.h>

namespace {

constexpr int W = 160, H = 120;

class PlacementView : public ::testing::Test {
protected:
  void SetUp() override {
    editor_register_resources();
    g_playing = 0;
    host = ui_test::make_window("zplacementhost", DefWindowProcA, WS_POPUP | WS_VISIBLE, RECT{0, 0, 220, 170});
    view = new mypicscrollview;
    ASSERT_TRUE(view->Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_BORDER, RECT{0, 0, 200, 150},
                             CWnd::FromHandle(host), IDC_PLACEMENT_VIEW));
    view->SetScrollSizes(MM_TEXT, SIZE{W, H});
    view->owner_hwnd = owner.hwnd();
    view->draw_dc = ::GetDC(view->m_hWnd);
    view->frame_width = view->out_width = W;
    view->frame_height = view->out_height = H;
    view->set_rect(50, 40, 60, 30);
    view->set_picture(new Crgbimage(W, H, 0x406080));
  }
  void TearDown() override {
    g_playing = 0;
    ::ReleaseDC(view->m_hWnd, view->draw_dc);
    DestroyWindow(host);  // the view goes (and deletes itself) with it
  }
  void press(int x, int y) { SendMessageA(view->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y)); }
  void move(int x, int y) { SendMessageA(view->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y)); }
  void release(int x, int y) { SendMessageA(view->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y)); }
  RECT rect() const { return RECT{view->rect_x, view->rect_y, view->rect_w, view->rect_h}; }
  std::vector<std::pair<UINT, LPARAM>> sent(UINT code) const {
    std::vector<std::pair<UINT, LPARAM>> out;
    for (const auto& c : owner.commands())
      if (c.first == code) out.push_back(c);
    return out;
  }
  // Chooses item `sub` of submenu `menu` of the preset popup (opened by a right click).
  void preset(int menu, int sub) {
    std::vector<std::function<void()>> steps{[menu] { ui_test::click_menu_item(menu); }};
    if (sub >= 0) steps.push_back([sub] { ui_test::click_menu_item(sub); });
    ui_test::act_in_menu(steps);
    SendMessageA(view->m_hWnd, WM_RBUTTONUP, 0, MAKELPARAM(60, 50));
    ui_test::pump();
  }

  playback_test::position_window owner;
  HWND host = nullptr;
  mypicscrollview* view = nullptr;
};

bool same(RECT a, RECT b) { return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom; }

}  // namespace

// Each handle taken from where the pointer finds it and released somewhere:
// the rectangle (x, y, w, h) that results, always with positive sizes.
TEST_F(PlacementView, HandlesDraggedAndReleasedGiveTheseRectangles) {
  struct row {
    const char* what;
    POINT from, to;
    RECT result;  // x, y, w, h
  };
  const row rows[] = {
      {"left edge 2 pixels out", {48, 55}, {30, 55}, {30, 40, 80, 30}},
      {"top edge", {80, 41}, {80, 20}, {50, 20, 60, 50}},
      {"right edge past the frame", {110, 55}, {190, 55}, {50, 40, W - 50, 30}},
      {"bottom-left corner", {50, 70}, {40, 90}, {40, 40, 70, 50}},
      {"top-right corner", {110, 40}, {130, 30}, {50, 30, 80, 40}},
      {"left edge past the right edge", {50, 55}, {140, 55}, {110, 40, 30, 30}},
      {"move stuck out right and down", {70, 50}, {150, 115}, {W - 60, H - 30, 60, 30}},
      {"move past the left and top", {70, 50}, {5, 2}, {0, 0, 60, 30}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    view->set_rect(50, 40, 60, 30);
    press(r.from.x, r.from.y);
    ASSERT_EQ(view->dragging, 1);
    move((r.from.x + r.to.x) / 2, (r.from.y + r.to.y) / 2);
    move(r.to.x, r.to.y);
    release(r.to.x, r.to.y);
    EXPECT_EQ(view->dragging, 0);
    EXPECT_TRUE(same(rect(), r.result)) << rect().left << "," << rect().top << "," << rect().right << ","
                                        << rect().bottom;
    EXPECT_EQ(view->corner_br.x, view->rect_x + view->rect_w);
  }
  EXPECT_EQ(sent(CMD_EDIT_POSITION).size(), std::size(rows));
}

TEST_F(PlacementView, APressThreePixelsOffTheEdgeStartsNothing) {
  press(47, 55);
  EXPECT_EQ(view->dragging, 0);
  release(20, 55);
  EXPECT_TRUE(same(rect(), RECT{50, 40, 60, 30}));
  EXPECT_TRUE(sent(CMD_EDIT_POSITION).empty());
  // Near the left edge's line but above the rectangle: no handle either.
  press(50, 30);
  EXPECT_EQ(view->drag_handle, DRAG_HANDLE_NONE);
}

TEST_F(PlacementView, DragReportsCarryTheMovingCornerWithXInTheHighWord) {
  press(50, 70);  // bottom-left
  EXPECT_EQ(sent(CMD_OVERLAY_DRAG).back().second, LPARAM(50 * 65536 + 40)) << "the press: the top-left corner";
  move(44, 77);
  EXPECT_EQ(sent(CMD_OVERLAY_DRAG).back().second, LPARAM(44 * 65536 + 77));
  release(44, 77);
  press(110, 40 + 37);  // top-right of (44, 40, 66, 37)
  ASSERT_EQ(view->drag_handle, DRAG_HANDLE_BOTTOM_RIGHT);
  release(110, 77);
  press(110, 40);
  ASSERT_EQ(view->drag_handle, DRAG_HANDLE_TOP_RIGHT);
  move(120, 33);
  EXPECT_EQ(sent(CMD_OVERLAY_DRAG).back().second, LPARAM(120 * 65536 + 33));
  release(120, 33);
  // Hovering reports the pointer itself.
  SendMessageA(view->m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(7, 9));
  EXPECT_EQ(sent(CMD_OVERLAY_DRAG).back().second, LPARAM(7 * 65536 + 9));
}

TEST_F(PlacementView, PresetsFromTheMenuKeepAPixelFree) {
  view->set_rect(130, 10, 10, 10);
  preset(1, 0);  // 大小调整 > 大小[视频1/4宽 1/4高]
  EXPECT_TRUE(same(rect(), RECT{W - W / 4 - 1, 10, W / 4, H / 4}));
  ASSERT_EQ(sent(CMD_EDIT_POSITION).size(), 1u);
  preset(2, 3);  // 位置调整 > 右下角
  EXPECT_TRUE(same(rect(), RECT{W - W / 4 - 1, H - H / 4 - 1, W / 4, H / 4}));
  preset(1, 8);  // 大小[视频 宽 高]
  preset(2, 4);  // 水平居中 of a rectangle as wide as the frame less one
  EXPECT_EQ(view->rect_x, 0);
  EXPECT_EQ(view->rect_w, W - 1);
}

TEST_F(PlacementView, WholeFrameKindsAndPlaybackLeaveTheRectangleAlone) {
  view->effect_kind = VEFFECT_FADE_OUT;
  press(70, 50);
  move(100, 80);
  release(100, 80);
  preset(2, 0);
  EXPECT_TRUE(same(rect(), RECT{50, 40, 60, 30}));
  view->effect_kind = VEFFECT_INVERT;
  g_playing = 1;
  press(70, 50);
  release(100, 80);
  EXPECT_TRUE(same(rect(), RECT{50, 40, 60, 30}));
  EXPECT_TRUE(sent(CMD_EDIT_POSITION).empty());
}

TEST_F(PlacementView, ThePicturePagePicksAColourOnlyOverItsPicture) {
  view->display_mode = PICVIEW_MODE_PICTURE;
  press(10, 20);
  release(10, 20);
  ASSERT_EQ(sent(CMD_OVERLAY_PICK_COLOR).size(), 1u);
  EXPECT_EQ(sent(CMD_OVERLAY_PICK_COLOR).back().second, LPARAM(10 << 16 | 20));
  release(170, 20);  // outside the picture
  EXPECT_EQ(sent(CMD_OVERLAY_PICK_COLOR).size(), 1u);
  EXPECT_EQ(view->dragging, 0) << "no placement in the display uses";
  view->set_picture(nullptr);
  release(10, 20);
  EXPECT_EQ(sent(CMD_OVERLAY_PICK_COLOR).size(), 1u);
}

TEST_F(PlacementView, PlacementShowsTheOtherEffectsAndTheEmptyStatesTheirTexts) {
  // A unit with two effects: the one edited is drawn solid yellow, the other dotted.
  project_tables_init();
  unit_rec& u = g_unit_table[0];
  u = unit_rec{};
  u.veffects = static_cast<veffect_rec*>(std::calloc(2, sizeof(veffect_rec)));
  u.veffects[0].kind = VEFFECT_MOSAIC;
  u.veffects[0].x = 10, u.veffects[0].y = 10, u.veffects[0].w = 30, u.veffects[0].h = 20;
  u.veffects[1].kind = VEFFECT_INVERT;
  u.veffect_count = 2;
  g_unit_count = 1;
  view->unit_index = 0;
  view->effect_index = 1;
  ui_test::render_to_png(host, "placement_view.png");
  EXPECT_EQ(ui_test::pixel_at(host, 1 + 80, 1 + 40), RGB(255, 255, 0)) << "the own rectangle's top edge";
  int outlined = 0;  // the other effect's dotted right edge, where no label is drawn
  for (int y = 12; y < 30; ++y) outlined += ui_test::pixel_at(host, 1 + 40, 1 + y) != RGB(0x40, 0x60, 0x80);
  EXPECT_GE(outlined, 5);
  EXPECT_EQ(ui_test::pixel_at(host, 1 + 100, 1 + 100), RGB(0x40, 0x60, 0x80));
  view->display_mode = PICVIEW_MODE_TEXT;
  view->set_picture(nullptr);
  ui_test::render_to_png(host, "placement_view_text_page.png");
  unit_release_effects(u);
  g_unit_count = 0;
}
