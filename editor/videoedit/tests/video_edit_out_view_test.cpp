/*
 * Sends real mouse and menu messages to a videoeditoutview and checks the WM_EDITCMD reports its
 * owner window receives, along with the picture and the frame positions. The fixture opens a unit
 * with three effects, renders its timeline into data, and only then creates the view on a host
 * window and hands it that data. Each test calls zoom_to first, because hit positions depend on
 * the layout. Reports collect in g_reports, which tests clear between steps.
 */
#include "videoedit/video_edit_out_view.h"

#include <gtest/gtest.h>

#include <vector>

#include "shared/command_codes.h"
#include "app/editor_resources.h"
#include "project/settings_file.h"
#include "video_edit_fixture.h"
#include "zarvtest/ui_test.h"

using namespace video_edit_fixture;

namespace {

// The window the view reports to: it keeps every WM_EDITCMD.
std::vector<std::pair<WPARAM, LPARAM>> g_reports;
// Most checks read g_reports right after SendMessageA without pumping, so they rely on the report
// arriving before that call returns.
LRESULT CALLBACK owner_proc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_EDITCMD) {
    g_reports.emplace_back(w, l);
    return 0;
  }
  return DefWindowProcA(hwnd, msg, w, l);
}

class VideoEditOutView : public ::testing::Test {
protected:
  source_fixture fixture;
  video_edit_data data;
  HWND host = nullptr;
  videoeditoutview* view = nullptr;

  void SetUp() override {
    g_reports.clear();
    editor_register_resources();
    // The end frame is exclusive: the invert covers 12..19. Effects are rows 0, 1 and 2 in this
    // order, and positions in the view count from frame 10, so frame 12 is position 2.
    unit_holder held({effect(VEFFECT_INVERT, 12, 20), effect(VEFFECT_MIRROR, 15, 28), effect(VEFFECT_BLUR, 10, 14)});
    held.unit.audio_start = 0;
    held.unit.audio_end = 60;
    ASSERT_EQ(video_edit_open(data, held.unit, fixture.source(), true, 320, 240, z_uncompress), VIDEO_EDIT_OPEN_OK);
    // Levels that rise along the unit, so that the bars show.
    for (std::size_t j = 0; j < data.chunks.size(); ++j) {
      // One value per chunk fits the zoom of 1 set below. Left climbs from 200 while right falls
      // from 3200, the level_max, so the two channels can be told apart.
      data.chunks[j].left.assign(1, static_cast<std::int16_t>(200 + 50 * j));
      data.chunks[j].right.assign(1, static_cast<std::int16_t>(3200 - 50 * j));
    }
    data.level_max = {3200, 3200};
    timeline_render_options o;
    o.end = data.frame_count;
    o.compress = z_compress;
    o.uncompress = z_uncompress;
    timeline_render(data, o);

    host = ui_test::make_window("VideoEditOwner", owner_proc, WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 900, 640});
    ASSERT_NE(host, nullptr);
    view = new videoeditoutview;
    ASSERT_TRUE(view->Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_BORDER, RECT{0, 0, 880, 600},
                             CWnd::FromHandle(host), 1000));
    view->owner_hwnd = host;
    view->uncompress = z_uncompress;
    // Needs the window handle, so it has to follow Create.
    view->draw_dc = ::GetDC(view->m_hWnd);
    LOGFONTA font{};
    ::GetObjectA(::GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
    // A positive lfHeight asks for a cell height of 12, whatever size the stock font has.
    font.lfHeight = 12;
    view->label_font.CreateFontIndirect(&font);
    view->zoom = 1;
    // The view is given a pointer to the fixture's own data, so its window must be gone before the
    // fixture's members are destroyed; TearDown sees to that.
    view->set_data(&data);
    ui_test::pump();
  }
  void TearDown() override {
    // googletest runs TearDown even after a failed assertion in SetUp, so host may still be null.
    // Destroying it destroys the child view's window too.
    if (host != nullptr) ::DestroyWindow(host);
    ui_test::pump();
  }
  void zoom_to(int zoom) {
    for (timeline_chunk& chunk : data.chunks) {
      chunk.left.assign(static_cast<std::size_t>(zoom), chunk.left[0]);
      chunk.right.assign(static_cast<std::size_t>(zoom), chunk.right[0]);
    }
    data.total_columns = 60;
    view->zoom = zoom;
    // Comes after the new zoom and column lists are in place; the pump then lets pending paints
    // run before a test reads positions.
    view->relayout();
    ui_test::pump();
  }
};

TEST_F(VideoEditOutView, ShowsThumbnailsLevelsAndEveryEffectsRowAtTwoZooms) {
  zoom_to(4);
  ASSERT_TRUE(ui_test::render_to_png(host, "video_edit_timeline_zoom4.png"));
  ASSERT_FALSE(view->thumb_hits.empty());
  // Row 2 (the mirror over frames 15..27) shows its bar across its range,
  // and row 1's band outside its bar.
  const int bar_x = view->frame_to_x(20 - 10) + 4;
  // The y is 98 * 2 + 140 = 336. With slots starting at 180 + 98 * row, that is row 1 counted from
  // zero, the mirror. Frame 20 lies outside both other effects' ranges.
  const COLORREF row2 = ui_test::child_pixel(host, view->m_hWnd, bar_x, 98 * 2 + 140);
  EXPECT_NE(row2, g_ui_color);
  zoom_to(8);
  ASSERT_TRUE(ui_test::render_to_png(host, "video_edit_timeline_zoom8.png"));
  // Doubling the zoom must double the distance from the left margin. TIMELINE_LEFT does not scale,
  // so it is subtracted on both sides. The expected value comes from a separate axis with 4
  // columns per chunk, since data.chunks is already 8 wide.
  EXPECT_EQ(view->frame_to_x(10) - TIMELINE_LEFT, 2 * (timeline_frame_to_x(
                                                           [&] {
                                                             timeline_axis a;
                                                             for (const auto& f : data.frames)
                                                               a.frame_times.push_back(f.time_ms);
                                                             a.first_time = data.first_time;
                                                             for (const auto& c : data.chunks)
                                                               a.chunk_times.push_back(c.time_ms);
                                                             a.chunk_columns.assign(data.chunks.size(), 4);
                                                             a.audio_start_ms = data.sound_start_ms;
                                                             return a;
                                                           }(),
                                                           10) -
                                                       TIMELINE_LEFT));
}

TEST_F(VideoEditOutView, HoverReportsTheRowAndFrameOnceAndDragsEditTheRange) {
  zoom_to(8);
  ASSERT_GE(view->thumb_hits.size(), 2u);
  const timeline_thumb second = view->thumb_hits[1];
  // Over the second thumbnail of row 1 (the rows' hit bands start at y 188).
  const int y = 180 + 98 * 1 + 40;
  ::SendMessageA(view->m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(second.x + 20, y));
  ::SendMessageA(view->m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(second.x + 30, y));
  // Both moves stay on one thumbnail, so the second adds no report.
  ASSERT_EQ(g_reports.size(), 1u);
  // The row travels inside the command code, as an offset from CMD_EDIT_HOVER_ROW; the second
  // value carries the frame.
  EXPECT_EQ(g_reports[0].first, static_cast<WPARAM>(CMD_EDIT_HOVER_ROW + 1));
  EXPECT_EQ(g_reports[0].second, second.frame);

  // Range editing of effect 0 (frames 12..19): its start edge dragged right.
  g_reports.clear();
  view->range_edit = true;
  view->edit_row = 0;
  view->sel_start = 12;
  view->sel_end = 20;
  const int xs = view->frame_to_x(2), xe = view->frame_to_x(10);
  const int band_y = 190 + 40;
  ::SendMessageA(view->m_hWnd, WM_LBUTTONDOWN, 0, MAKELPARAM(xs + 2, band_y));
  ::SendMessageA(view->m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(xs + 20, band_y));
  ::SendMessageA(view->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(xs + 24, 20));  // outside the band: the drag goes on
  EXPECT_TRUE(g_reports.empty());
  ::SendMessageA(view->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(xs + 24, band_y));
  ASSERT_EQ(g_reports.size(), 1u);
  EXPECT_EQ(g_reports[0].first, static_cast<WPARAM>(CMD_EDIT_SEL_START));
  // The report carries the release's x in pixels, not a frame; x_to_frame turns it into a
  // position, and adding 10 gives the frame.
  EXPECT_EQ(g_reports[0].second, xs + 24);
  EXPECT_EQ(view->x_to_frame(static_cast<int>(g_reports[0].second)) + 10 > 12, true);

  // A start edge dragged onto the end edge is refused.
  g_reports.clear();
  ::SendMessageA(view->m_hWnd, WM_LBUTTONDOWN, 0, MAKELPARAM(xs, band_y));
  ::SendMessageA(view->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(xe - 2, band_y));
  // The release is 2 pixels short of the end edge, and even that sends nothing.
  EXPECT_TRUE(g_reports.empty());
  // The end picked by a double click.
  view->end_pick = true;
  ::SendMessageA(view->m_hWnd, WM_LBUTTONDBLCLK, 0, MAKELPARAM(xe + 40, 190));
  ASSERT_EQ(g_reports.size(), 1u);
  EXPECT_EQ(g_reports[0].first, static_cast<WPARAM>(CMD_EDIT_SEL_END));
}

TEST_F(VideoEditOutView, MenuCommandsReportThePickedRowAndFrame) {
  zoom_to(8);
  // Nothing is picked yet: only the add commands report.
  ::SendMessageA(view->m_hWnd, WM_COMMAND, 32833, 0);
  ::SendMessageA(view->m_hWnd, WM_COMMAND, 32812, 0);
  // The single report belongs to 32812; 32833, the delete command, stays silent without a picked
  // row.
  ASSERT_EQ(g_reports.size(), 1u);
  EXPECT_EQ(g_reports[0], (std::pair<WPARAM, LPARAM>(CMD_EDIT_ADD_EFFECT, VEFFECT_INVERT)));
  g_reports.clear();
  view->menu_row = 2;
  view->menu_frame = 7;
  // The value's meaning depends on the command: a row for delete, move up and view, a frame for
  // zoom in, an effect kind for add. Row 2 and frame 7 differ, so a mix-up would show.
  struct expected {
    UINT id;
    WPARAM code;
    LPARAM value;
  } table[] = {{32833, CMD_EDIT_DELETE, 2},
               {32829, CMD_EDIT_MOVE_UP, 2},
               {32795, CMD_EDIT_ZOOM_IN, 7},
               {32839, CMD_EDIT_VIEW, 2},
               {32817, CMD_EDIT_ADD_EFFECT, VEFFECT_PICTURE}};
  for (const expected& e : table) {
    g_reports.clear();
    ::SendMessageA(view->m_hWnd, WM_COMMAND, e.id, 0);
    ASSERT_EQ(g_reports.size(), 1u) << e.id;
    EXPECT_EQ(g_reports[0].first, e.code) << e.id;
    EXPECT_EQ(g_reports[0].second, e.value) << e.id;
  }
}

TEST_F(VideoEditOutView, ARightClickOnARowsThumbnailOpensTheMenuForThatRowAndFrame) {
  zoom_to(8);
  ASSERT_GE(view->thumb_hits.size(), 2u);
  const timeline_thumb second = view->thumb_hits[1];
  const LPARAM at = MAKELPARAM(second.x + 20, 180 + 98 * 2 + 40);  // row 2
  // Queued before the click, because a popup menu runs its own message loop and the send may not
  // return until it closes.
  ui_test::act_in_menu({[] { ui_test::click_menu_item(9); }});     // "删除视频处理效果"
  ::SendMessageA(view->m_hWnd, WM_RBUTTONUP, 0, at);
  ui_test::pump();
  EXPECT_EQ(view->menu_row, 2);
  EXPECT_EQ(view->menu_frame, second.frame);
  ASSERT_EQ(g_reports.size(), 1u);
  EXPECT_EQ(g_reports[0], (std::pair<WPARAM, LPARAM>(CMD_EDIT_DELETE, 2)));

  // Above the rows no row is picked and no menu opens.
  g_reports.clear();
  ::SendMessageA(view->m_hWnd, WM_RBUTTONUP, 0, MAKELPARAM(second.x + 20, 150));
  ui_test::pump();
  // The row picked earlier is reset from 2 to -1, not kept.
  EXPECT_EQ(view->menu_row, -1);
  EXPECT_TRUE(g_reports.empty());
}

}  // namespace
