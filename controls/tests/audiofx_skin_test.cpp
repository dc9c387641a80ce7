// The effects library's copy: its own frame pictures with the close button
// only, the background tile under its windows, and the tab control's one
// look and its active-page operation.
#include "face_fixture.h"

#include "controls/resources.h"
#include "controls/window_skin.h"

#include "platform/msgbox.h"

#include <gtest/gtest.h>

namespace {

template <class T>
concept has_back_fill_style = requires(T t) {
  t.back_fill_style;
};
template <class T>
concept has_compact_tabs = requires(T t) {
  t.compact_tabs;
};
template <class T>
concept has_back_colour = requires(T t) {
  t.back_colour;
};
static_assert(!has_back_fill_style<CBaseTabCtrl> && !has_compact_tabs<CBaseTabCtrl> && !has_back_colour<CBaseTabCtrl>);

using ui_test::bitmap_pixel;

class FxFrame : public FaceDialog {
protected:
  int width() { return ui_test::window_width(dlg.m_hWnd); }
  LRESULT hit(int x, int y) { return ui_test::hit_test_at(dlg.m_hWnd, x, y); }
  COLORREF window_pixel(int x, int y) { return ui_test::pixel_at(dlg.m_hWnd, x, y); }
};

}  // namespace

TEST_F(FxFrame, LoadsItsOwnPicturesWithTheCloseButtonOnly) {
  const skin_state& s = skin();
  EXPECT_EQ(s.skin_enabled, 1);
  EXPECT_EQ(s.caption.size().cx, 179);
  EXPECT_EQ(s.skin_caption_height, 30);
  EXPECT_EQ(s.skin_left_width, 6);
  EXPECT_EQ(s.skin_right_width, 6);
  EXPECT_EQ(s.skin_bottom_height, 6);
  EXPECT_EQ(s.caption_tiles.start, 76);
  EXPECT_EQ(s.caption_tiles.end, 179 - 84);
  EXPECT_EQ(s.left_tiles.end, 58 - 13);
  EXPECT_EQ(s.buttons[SKIN_BUTTON_CLOSE].size().cx, 63);
  for (int b : {SKIN_BUTTON_MINIMISE, SKIN_BUTTON_RESTORE, SKIN_BUTTON_MAXIMISE, SKIN_BUTTON_COLOUR}) {
    EXPECT_EQ(s.buttons[b].m_hObject, nullptr) << b;
    RECT r;
    EXPECT_TRUE(IsRectEmpty(skin_caption_button_rect(&r, dlg.m_hWnd, b)));
  }
  // The pictures are the library's own, not the editor's (whose caption is 66 rows).
  EXPECT_EQ(s.caption.size().cy, 60);
  EXPECT_EQ(s.background_tile.size().cx, 96);
}

TEST_F(FxFrame, CaptionHasTheCloseButtonAndTheWindowsTextColour) {
  const int W = width();
  EXPECT_EQ(hit(W - 23 + 10, 10), HTCLOSE);
  // Where the editor's skin has its other buttons there is only caption.
  EXPECT_NE(hit(W - 45 + 10, 10), HTMAXBUTTON);
  EXPECT_NE(hit(W - 67 + 10, 10), HTMINBUTTON);
  const COLORREF close_face = window_pixel(W - 23 + 4, 1 + 12);
  EXPECT_GT(GetRValue(close_face), GetGValue(close_face) + 40);
  const COLORREF caption = bitmap_pixel(skin().caption, 100, 12);
  EXPECT_EQ(window_pixel(W - 67 + 10, 12), caption);  // no minimise button drawn
  const ui_test::picture window = ui_test::capture(dlg.m_hWnd);
  int green = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 68; x < W - 80; ++x) green += window.at(x, y) == 0x009800u;
  EXPECT_GT(green, 15);
  // The left edge's outline runs down the side; the bottom edge closes the frame.
  EXPECT_EQ(window_pixel(0, 100), bitmap_pixel(skin().left, 0, 40));
  RECT r;
  dlg.GetWindowRect(&r);
  EXPECT_EQ(window_pixel(W / 2, r.bottom - r.top - 1), bitmap_pixel(skin().bottom, 0, 5));

  dlg.SendMessage(WM_NCLBUTTONDOWN, HTCLOSE, 0);
  EXPECT_EQ(dlg.closes, 1);
  dlg.SendMessage(WM_NCLBUTTONDOWN, HTMINBUTTON, 0);
  EXPECT_FALSE(dlg.IsIconic());
}

TEST_F(FxFrame, BackgroundTileCoversTheClientSizeFromTheWindowsCorner) {
  RECT client;
  dlg.GetClientRect(&client);
  const int w = 96, h = 96;
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(&dc, client.right + 2 * w, client.bottom + 2 * h);
  HGDIOBJ old = SelectObject(dc, bitmap.m_hObject);
  dc.FillSolidRect(0, 0, client.right + 2 * w, client.bottom + 2 * h, RGB(1, 2, 3));
  EXPECT_EQ(skin_tile_background(dlg.m_hWnd, &dc), 1);
  const Cskinbitmap& tile = skin().background_tile;
  const int last_i = client.right / w, last_j = client.bottom / h;
  for (int i : {0, 1, last_i})
    for (int j : {0, last_j}) {
      EXPECT_EQ(dc.GetPixel(i * w + 5, j * h + 7), bitmap_pixel(tile, 5, 7)) << i << "," << j;
      EXPECT_EQ(dc.GetPixel(i * w + w - 1, j * h + h - 1), bitmap_pixel(tile, w - 1, h - 1)) << i << "," << j;
    }
  // Nothing beyond the last tile.
  EXPECT_EQ(dc.GetPixel((last_i + 1) * w + 1, 1), RGB(1, 2, 3));
  EXPECT_EQ(dc.GetPixel(1, (last_j + 1) * h + 1), RGB(1, 2, 3));
  SelectObject(dc, old);

  skin().background_tile.DeleteObject();
  EXPECT_EQ(skin_tile_background(dlg.m_hWnd, &dc), 0);
  skin_load();
}

namespace {

class FxTabs : public FaceDialog {
protected:
  RECT item_rect(int i) {
    RECT r{};
    dlg.tabs.SendMessage(TCM_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&r));
    return r;
  }
};

}  // namespace

TEST_F(FxTabs, BackgroundWithoutBitmapIsPaleWithAWhiteLine) {
  ASSERT_EQ(dlg.tabs.set_background_handle(nullptr), TRUE);
  const ui_test::picture p = control_picture(dlg.tabs);
  const RECT last = item_rect(1);
  // Right of the last tab, above the pages: the ground, the white line below it.
  EXPECT_EQ(p.at(p.width - 4, last.top + 2), 0xF7ECE7u);
  EXPECT_EQ(p.at(last.right + 6, last.bottom), 0xFFFFFFu);
  // Down the right side, along the bottom and up the left side one pixel in.
  EXPECT_EQ(p.at(p.width - 1, last.bottom), 0xFFFFFFu);
  EXPECT_EQ(p.at(p.width - 1, (last.bottom + p.height) / 2), 0xFFFFFFu);
  EXPECT_EQ(p.at(p.width / 2, p.height - 1), 0xFFFFFFu);
  EXPECT_EQ(p.at(1, (last.bottom + p.height) / 2), 0xFFFFFFu);
  EXPECT_EQ(p.at(0, (last.bottom + p.height) / 2), 0xF7ECE7u);  // the outline in the ground colour
  EXPECT_EQ(p.at(1, last.bottom - 1), 0xF7ECE7u);               // the line ends at the tabs' bottom
}

TEST_F(FxTabs, TabsHaveABlackShadowAndTheOutlineTextInWhite) {
  const ui_test::picture p = control_picture(dlg.tabs);
  const RECT other = item_rect(1);  // not selected
  // The shadow lies one pixel right of and below the face.
  EXPECT_EQ(p.at(other.right, other.top + 6), 0x000000u);
  EXPECT_EQ(p.at(other.right - 3, other.bottom), 0x000000u);
  EXPECT_NE(p.at(other.right - 1, other.top + 6), 0x000000u);
  // Effect 1: the text colour up and left, the text in white; no yellow on the other tab.
  int white = 0, yellow = 0;
  for (int y = other.top; y < other.bottom; ++y)
    for (int x = other.left; x < other.right; ++x) {
      white += p.at(x, y) == 0xFFFFFFu;
      yellow += p.at(x, y) == 0x00FFFFu;
    }
  EXPECT_GT(white, 10);
  EXPECT_EQ(yellow, 0);
}

TEST_F(FxTabs, ActivePageSwitchesPagesAndRefusesVerticalTabsWithAMessage) {
  msgbox_record::clear();
  EXPECT_EQ(dlg.tabs.active_page(), 0);
  EXPECT_TRUE(dlg.tabs.set_active_page(1));
  EXPECT_EQ(dlg.tabs.active_page(), 1);
  EXPECT_TRUE(dlg.page_two.IsWindowVisible());
  EXPECT_FALSE(dlg.page_one.IsWindowVisible());
  EXPECT_FALSE(dlg.tabs.set_active_page(2));
  EXPECT_EQ(dlg.tabs.active_page(), 1);
  EXPECT_TRUE(msgbox_record::shown().empty());

  dlg.tabs.ModifyStyle(0, TCS_VERTICAL);
  EXPECT_TRUE(dlg.tabs.set_active_page(0));  // told, then done all the same
  const auto boxes = msgbox_record::shown();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "CBaseTabCtrl属性页不支持纵向排列页标，请去掉TCS_VERTICAL属性设置以及相关风格设置代码代码");
  EXPECT_EQ(dlg.tabs.active_page(), 0);
  EXPECT_TRUE(dlg.page_one.IsWindowVisible());
  EXPECT_FALSE(dlg.tabs.set_active_page(-1));
  EXPECT_EQ(msgbox_record::shown().size(), 2u);
  msgbox_record::clear();
}
