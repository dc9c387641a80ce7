// The video editing window's commands as the user gives them: opened on a
// unit of an ffmpeg-made FLV holding three effects, an effect's range
// dragged on the timeline and confirmed, effects added, changed, moved and
// deleted through the timeline's menu and the parameter dialogs (answered
// by pressing their buttons), one previewed through the recording sound
// card, the result view shown, and the window confirmed or cancelled; the
// unit's records are checked afterwards. Screenshots: video_edit_commands.png
// and video_edit_result_view.png in the run's artefacts.
#include "effect_dialog_fixture.h"

#include "shared/command_codes.h"
#include "shared/resource.h"
#include "engine/index_cache.h"
#include "project/edit_slots.h"
#include "project/project_tables.h"
#include "project/settings_file.h"
#include "videoedit/effect_reports.h"
#include "videoedit/fx_edit_links.h"
#include "videoedit/text_overlay_dlg.h"
#include "videoedit/my_pic_scroll_view.h"
#include "videoedit/video_edit_display.h"
#include "videoedit/video_edit_dlg.h"
#include "videoedit/video_edit_list.h"
#include "videoedit/video_edit_out_view.h"

#include "controls/skin_colour.h"

#include "platform/gbk.h"
#include "platform/mmsystem.h"
#include "platform/msgbox.h"
#include "zarvtest/ui_test.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace effect_dialog_test;

namespace {

// Timeline menu rows (separators count).
enum : int {
  MENU_ADD_TEXT = 1,
  MENU_ADD_ADJUSTMENT = 2,
  MENU_UP = 4,
  MENU_DOWN = 5,
  MENU_MODIFY = 7,
  MENU_RANGE = 8,
  MENU_DELETE = 9,
  MENU_PREVIEW = 11,
  MENU_ZOOM_IN = 15,
  MENU_VIEW = 18,
  MENU_VIEW_CLOSE = 19,
};

veffect_rec effect(int kind, int start, int end) {
  veffect_rec e{};
  e.kind = kind;
  e.start_frame = start;
  e.end_frame = end;
  e.x = 10, e.y = 10, e.w = 40, e.h = 30;
  return e;
}

class VideoEditCommands : public dialog_test {
protected:
  void SetUp() override {
    dialog_test::SetUp();
    if (IsSkipped()) return;
    // The skinned controls take the user's interface colour, as the main window sets it.
    skin_set_ui_colour(g_ui_color);
    msgbox_record::clear();
    // The slot's sound entries as the source window holds them after its
    // analysis: each packet's PCM cached.
    g_slot_windows[SLOT].audio.view.release_audio();
    const auto views = playback_test::views_of(unit, clip);
    const int n = int(clip.audio.entries.size());
    const std::vector<std::string> pcm = playback_test::packet_pcm(g_unit_table[unit], clip, views.audio, 0, n);
    for (int i = 0; i < n; ++i) {
      aidx_entry_rec e = clip.audio.entries[std::size_t(i)];
      e.data = nullptr;
      e.data_len = 0;
      e.levels_left = e.levels_right = nullptr;
      e.level_count = 0;
      const std::string& block = i < int(pcm.size()) ? pcm[std::size_t(i)] : std::string();
      if (!block.empty()) pcm_cache_store(e, reinterpret_cast<const std::uint8_t*>(block.data()), int(block.size()));
      g_slot_windows[SLOT].audio.view.audio.push_back(e);
    }
    // The unit (frames 5 .. 45): invert 10 .. 20, flip everywhere, a rectangle 15 .. 30.
    unit_rec& u = g_unit_table[unit];
    before = {effect(VEFFECT_INVERT, 10, 20), effect(VEFFECT_FLIP, 5, 45), effect(VEFFECT_RECTANGLE, 15, 30)};
    before[2].param1 = 1;
    before[2].param4 = 0x0000FF;
    u.veffects = static_cast<veffect_rec*>(std::calloc(before.size(), sizeof(veffect_rec)));
    for (std::size_t i = 0; i < before.size(); ++i) u.veffects[i] = before[i];
    u.veffect_count = int(before.size());
  }
  void TearDown() override {
    g_slot_windows[SLOT].audio.view.release_audio();
    msgbox_record::clear();
    dialog_test::TearDown();
  }
  void open(Cvideoeditdlg& w) const {
    w.unit_index = unit;
    w.video_file = clip.file;
    w.sound_file = clip.file;
    w.slot_index = SLOT;
    w.picture_width = WIDTH;
    w.picture_height = HEIGHT;
    w.sound_rate = 22050;
    w.sound_channels = 2;
  }
  static std::vector<int> kinds(const Cvideoeditdlg& w) {
    std::vector<int> k;
    for (int i = 0; i < w.data.working.size(); ++i) k.push_back(w.data.working[i].kind);
    return k;
  }
  // A right click on effect row k over the first thumbnail, and menu rows chosen.
  static void timeline_menu(Cvideoeditdlg& w, int k, std::vector<int> items) {
    w.timeline->UpdateWindow();
    ui_test::pump();
    ASSERT_FALSE(w.timeline->thumb_hits.empty());
    const CPoint at = w.timeline->GetScrollPosition();
    const int x = w.timeline->thumb_hits[0].x + TIMELINE_HOVER_SHIFT + 20 - at.x;
    const int y = TIMELINE_ROW_HEIGHT * k + 230 - at.y;
    std::vector<std::function<void()>> steps;
    for (int item : items) steps.push_back([item] { ui_test::click_menu_item(item); });
    ui_test::act_in_menu(steps);
    ::SendMessageA(w.timeline->m_hWnd, WM_RBUTTONUP, 0, MAKELPARAM(x, y));
    ui_test::pump();
  }
  static void click_strip(Cvideoeditdlg& w, int row, UINT id) {
    ui_test::click_control(w.rows[std::size_t(row) + 2].dialog->m_hWnd, int(id));
    ui_test::pump();
  }
  static std::string caption(Cvideoeditdlg& w, int row) {
    return platform_window_text(w.rows[std::size_t(row) + 2].dialog->caption_label.m_hWnd);
  }
  // Drags the start edge of the edited row to content x.
  static void drag_start_edge(Cvideoeditdlg& w, int row, int to_x) {
    const CPoint at = w.timeline->GetScrollPosition();
    const int from = w.timeline->frame_to_x(w.timeline->sel_start - w.data.first_frame) - at.x;
    const int y = TIMELINE_ROW_HEIGHT * row + 238 - at.y;
    drag(w.timeline->m_hWnd, POINT{from, y}, POINT{to_x - at.x, y});
  }

  // The states of a row's strip as its buttons show them.
  static bool locked(Cvideoeditdlg& w, int row) {
    const fx_range_controls c = w.rows[std::size_t(row) + 2].dialog->controls();
    return !c.edit_enabled && !c.change_enabled && !c.delete_enabled && !c.confirm_enabled;
  }
  static bool editing(Cvideoeditdlg& w, int row) {
    const fx_range_controls c = w.rows[std::size_t(row) + 2].dialog->controls();
    return c.edit_checked && c.confirm_enabled && !c.change_enabled && !c.delete_enabled;
  }
  static bool fixed(Cvideoeditdlg& w, int row) {
    const fx_range_controls c = w.rows[std::size_t(row) + 2].dialog->controls();
    return c.edit_enabled && !c.edit_checked && c.change_enabled && c.delete_enabled;
  }

  std::vector<veffect_rec> before;
};

TEST_F(VideoEditCommands, EditsThroughTheTimelineAndTheDialogsReachTheUnitOnConfirm) {
  Cvideoeditdlg w;
  open(w);
  const unit_rec& u = g_unit_table[unit];
  ui_test::run_modal(w, [&] {
    ASSERT_EQ(w.open_result, VIDEO_EDIT_OPEN_OK);
    ASSERT_EQ(kinds(w), (std::vector<int>{VEFFECT_INVERT, VEFFECT_FLIP, VEFFECT_RECTANGLE}));
    const int first = w.data.first_frame;

    // The invert's start dragged right on its row, then confirmed on its strip.
    timeline_menu(w, 0, {MENU_RANGE});
    ASSERT_TRUE(w.timeline->range_edit);
    EXPECT_EQ(w.timeline->edit_row, 0);
    EXPECT_TRUE(editing(w, 0));
    EXPECT_TRUE(locked(w, 1));
    const int target_x = w.timeline->frame_to_x(14 - first) + 2;
    drag_start_edge(w, 0, target_x);
    const int new_start = w.timeline->x_to_frame(target_x) + first;
    EXPECT_EQ(w.timeline->sel_start, new_start);
    EXPECT_GT(new_start, 10);
    msgbox_record::queue_answer(IDYES);
    click_strip(w, 0, IDC_FX_RANGE_CONFIRM);
    EXPECT_FALSE(w.timeline->range_edit);
    EXPECT_EQ(w.data.working[0].start_frame, new_start);
    EXPECT_EQ(w.data.preview[0].start_frame, new_start);
    EXPECT_EQ(w.data.working[0].end_frame, 20);
    EXPECT_TRUE(fixed(w, 0));
    EXPECT_TRUE(fixed(w, 1));

    // A mosaic from the menu's adjustments, its dialog confirmed as it stands.
    timeline_menu(w, 1, {MENU_ADD_ADJUSTMENT, VEFFECT_MOSAIC - 1});
    ASSERT_NE(w.effect_dlg, nullptr);
    ui_test::click_control(w.effect_dlg->window(), IDC_FX_EDIT_CONFIRM);
    ui_test::pump();
    EXPECT_EQ(w.effect_dlg, nullptr);
    ASSERT_EQ(kinds(w), (std::vector<int>{VEFFECT_INVERT, VEFFECT_FLIP, VEFFECT_RECTANGLE, VEFFECT_MOSAIC}));
    EXPECT_EQ(w.data.preview.size(), 4);
    EXPECT_EQ(w.data.strips.strip_count(), 5);
    EXPECT_EQ(caption(w, 3), "马赛克调整");
    EXPECT_EQ(w.data.working[3].start_frame, first);
    // Its strip is rendered: the mosaic changes the thumbnails it covers.
    EXPECT_TRUE(w.data.strips.has(4, 1));
    EXPECT_NE(w.data.strips.get(4, 1), w.data.strips.get(3, 1));

    // The rectangle changed in its dialog: a wider line; its range stays.
    timeline_menu(w, 2, {MENU_MODIFY});
    ASSERT_NE(w.shape_dlg, nullptr);
    EXPECT_TRUE(locked(w, 0));
    choose(w.shape_dlg->window(), IDC_SHAPE_WIDTH, 2);
    ui_test::click_control(w.shape_dlg->window(), IDC_FX_EDIT_CONFIRM);
    ui_test::pump();
    EXPECT_EQ(w.shape_dlg, nullptr);
    EXPECT_EQ(w.data.working[2].param1, 5);
    EXPECT_EQ(w.data.working[2].start_frame, 15);
    EXPECT_EQ(w.data.working[2].end_frame, 30);
    EXPECT_TRUE(fixed(w, 0));

    // The mosaic moved up above the rectangle; the flip deleted (No first).
    timeline_menu(w, 3, {MENU_UP});
    EXPECT_EQ(kinds(w), (std::vector<int>{VEFFECT_INVERT, VEFFECT_FLIP, VEFFECT_MOSAIC, VEFFECT_RECTANGLE}));
    EXPECT_EQ(caption(w, 2), "马赛克调整");
    msgbox_record::queue_answer(IDNO);
    timeline_menu(w, 1, {MENU_DELETE});
    EXPECT_EQ(w.data.working.size(), 4);
    EXPECT_EQ(msgbox_record::shown().back().text, "确认删除视频效果调整[1] 类型 上下翻转调整 (Y/N)");
    msgbox_record::queue_answer(IDYES);
    timeline_menu(w, 1, {MENU_DELETE});
    EXPECT_EQ(kinds(w), (std::vector<int>{VEFFECT_INVERT, VEFFECT_MOSAIC, VEFFECT_RECTANGLE}));
    EXPECT_EQ(w.data.strips.strip_count(), 4);
    EXPECT_EQ(w.rows[5].dialog, nullptr);  // the freed row's strip went
    EXPECT_EQ(caption(w, 1), "马赛克调整");
    EXPECT_NE(platform_window_text(w.status_label.m_hWnd).find("删除视频效果[1]"), std::string::npos);

    // The invert previewed from the menu: the unit's sound reaches the card.
    const std::size_t heard = waveout_test::played().size();
    timeline_menu(w, 0, {MENU_PREVIEW});
    EXPECT_TRUE(
        ui_test::pump_until([&] { return g_playing == 0 && waveout_test::played().size() > heard + 1000; }, 60000));
    w.stop_playback();
    EXPECT_EQ(w.preview_effect.kind, VEFFECT_INVERT);

    // Before any dialog has played, a timeline preview shows in the result view.
    ASSERT_NE(w.display, nullptr);
    EXPECT_TRUE(w.display->shown);
    EXPECT_TRUE(::IsWindowVisible(w.display->m_hWnd));

    // The result view closed and opened again at the rectangle's row: its
    // caption names the row's effect and the frame picked.
    timeline_menu(w, 2, {MENU_VIEW_CLOSE});
    EXPECT_FALSE(w.display->shown);
    EXPECT_FALSE(::IsWindowVisible(w.display->m_hWnd));
    timeline_menu(w, 2, {MENU_VIEW});
    EXPECT_TRUE(w.display->shown);
    EXPECT_EQ(
        platform_window_text(w.display->m_hWnd).rfind("图形矩形 [" + std::to_string(w.timeline->menu_frame) + "]", 0),
        0u)
        << platform_window_text(w.display->m_hWnd);
    EXPECT_TRUE(ui_test::render_to_png(w.display->m_hWnd, "video_edit_result_view.png"));
    for (int i = 0; i < 3; ++i) timeline_menu(w, 0, {MENU_ZOOM_IN});
    EXPECT_EQ(w.timeline->zoom, 4);
    EXPECT_TRUE(ui_test::render_to_png(w.m_hWnd, "video_edit_commands.png"));

    msgbox_record::queue_answer(IDYES);
    ui_test::click_control(w.m_hWnd, IDC_VIDEO_EDIT_CONFIRM);
  });
  EXPECT_EQ(w.confirmed, 1);
  ASSERT_EQ(u.veffect_count, 3);
  EXPECT_EQ(u.veffects[0].kind, VEFFECT_INVERT);
  EXPECT_GT(u.veffects[0].start_frame, 10);
  EXPECT_EQ(u.veffects[0].end_frame, 20);
  EXPECT_EQ(u.veffects[1].kind, VEFFECT_MOSAIC);
  EXPECT_EQ(u.veffects[2].kind, VEFFECT_RECTANGLE);
  EXPECT_EQ(u.veffects[2].param1, 5);
  EXPECT_EQ(u.veffects[2].start_frame, 15);
  EXPECT_EQ(g_playing, 0);
}

TEST_F(VideoEditCommands, CancelLeavesTheUnitAsItWas) {
  Cvideoeditdlg w;
  open(w);
  ui_test::run_modal(w, [&] {
    ASSERT_EQ(w.open_result, VIDEO_EDIT_OPEN_OK);
    msgbox_record::queue_answer(IDYES);
    timeline_menu(w, 0, {MENU_DELETE});
    timeline_menu(w, 0, {MENU_DOWN});
    ASSERT_EQ(kinds(w), (std::vector<int>{VEFFECT_RECTANGLE, VEFFECT_FLIP}));
    ui_test::click_control(w.m_hWnd, IDC_VIDEO_EDIT_CANCEL);
  });
  EXPECT_EQ(w.confirmed, 0);
  const unit_rec& u = g_unit_table[unit];
  ASSERT_EQ(u.veffect_count, 3);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(std::memcmp(&u.veffects[i], &before[std::size_t(i)], sizeof(veffect_rec)), 0) << i;
}

TEST_F(VideoEditCommands, AnUnconfirmedChangeOnlyClosesItsDialogAndAFullListRefusesAnAdd) {
  // A unit holding as many effects as the window's strips can take.
  unit_rec& u = g_unit_table[unit];
  unit_release_effects(u);
  u.veffects = static_cast<veffect_rec*>(std::calloc(TIMELINE_MAX_EFFECTS, sizeof(veffect_rec)));
  for (int i = 0; i < TIMELINE_MAX_EFFECTS; ++i) u.veffects[i] = effect(VEFFECT_FLIP, 5, 45);
  u.veffect_count = TIMELINE_MAX_EFFECTS;
  Cvideoeditdlg w;
  open(w);
  ui_test::run_modal(w, [&] {
    ASSERT_EQ(w.open_result, VIDEO_EDIT_OPEN_OK);
    // The flip's dialog opened for a change, closed through a report without its confirmation.
    timeline_menu(w, 0, {MENU_MODIFY});
    ASSERT_NE(w.effect_dlg, nullptr);
    ::SendMessageA(w.m_hWnd, WM_EDITCMD, EFFECT_REPORT_VIDEO_FX, EDITACT_MODIFY);
    ui_test::pump();
    EXPECT_EQ(w.effect_dlg, nullptr);
    EXPECT_EQ(w.preview_surface, nullptr);
    EXPECT_EQ(w.data.working[0].kind, VEFFECT_FLIP);
    EXPECT_TRUE(fixed(w, 0));

    // A dialog open for row 0's change goes when row 0 moves: its report
    // would otherwise land on the effect that took the row.
    timeline_menu(w, 0, {MENU_MODIFY});
    ASSERT_NE(w.effect_dlg, nullptr);
    w.data.working[1].param1 = 77;
    timeline_menu(w, 0, {MENU_DOWN});
    EXPECT_EQ(w.effect_dlg, nullptr);
    EXPECT_EQ(w.data.working[0].param1, 77);
    EXPECT_TRUE(fixed(w, 0));

    timeline_menu(w, 0, {MENU_ADD_ADJUSTMENT, VEFFECT_BLUR - 1});
    EXPECT_EQ(w.effect_dlg, nullptr);
    ASSERT_FALSE(msgbox_record::shown().empty());
    EXPECT_EQ(msgbox_record::shown().back().text, VIDEO_EDIT_FULL_TEXT);
    EXPECT_EQ(w.data.working.size(), TIMELINE_MAX_EFFECTS);
    ui_test::click_control(w.m_hWnd, IDC_VIDEO_EDIT_CANCEL);
  });
}

// Each report of the shape dialog, sent while it is open to change the
// rectangle with a wider line and its values confirmed: what the window
// then does. A row swapped or dropped in the window's report table gives
// another outcome.
TEST_F(VideoEditCommands, EachDialogReportDoesItsOwnStep) {
  struct report_case {
    LPARAM act;
    const char* name;
    bool still_open;  // the dialog stays
    int count;        // the working list's effects afterwards
    bool stored;      // a rectangle with the wider line is in the list
    bool previews;    // the dialog's page became the preview's surface
  };
  const report_case CASES[] = {
      {EDITACT_PLAY, "play", true, 3, false, true},     {EDITACT_STOP, "stop", true, 3, false, false},
      {EDITACT_ADD, "add", false, 4, true, false},      {EDITACT_MODIFY, "modify", false, 3, true, false},
      {EDITACT_CLOSE, "close", false, 3, false, false},
  };
  for (const report_case& c : CASES) {
    SCOPED_TRACE(c.name);
    Cvideoeditdlg w;
    open(w);
    ui_test::run_modal(w, [&] {
      ASSERT_EQ(w.open_result, VIDEO_EDIT_OPEN_OK);
      timeline_menu(w, 2, {MENU_MODIFY});
      ASSERT_NE(w.shape_dlg, nullptr);
      auto* link = dynamic_cast<fxedit_link*>(w.shape_dlg.get());
      ASSERT_NE(link, nullptr);
      ASSERT_NE(w.data.working[2].param1, 5);
      choose(w.shape_dlg->window(), IDC_SHAPE_WIDTH, 2);
      link->dialog()->confirmed = 1;
      // A stop ends a preview: one is marked running for it to end.
      if (c.act == EDITACT_STOP) g_playing = 1;

      ::SendMessageA(w.m_hWnd, WM_EDITCMD, EFFECT_REPORT_SHAPE, c.act);
      if (c.act == EDITACT_STOP) EXPECT_EQ(g_playing, 0);
      EXPECT_EQ(w.preview_surface != nullptr, c.previews);
      w.stop_playback();
      ui_test::pump();
      EXPECT_EQ(w.shape_dlg != nullptr, c.still_open);
      EXPECT_EQ(w.data.working.size(), c.count);
      bool stored = false;
      for (int i = 0; i < w.data.working.size(); ++i)
        stored |= w.data.working[i].kind == VEFFECT_RECTANGLE && w.data.working[i].param1 == 5;
      EXPECT_EQ(stored, c.stored);
      if (w.shape_dlg != nullptr) ::SendMessageA(w.m_hWnd, WM_EDITCMD, EFFECT_REPORT_SHAPE, EDITACT_CLOSE);
      EXPECT_EQ(w.shape_dlg, nullptr);
      ui_test::click_control(w.m_hWnd, IDC_VIDEO_EDIT_CANCEL);
    });
  }
}

TEST_F(VideoEditCommands, ATextOverlayIsPlayedFromItsDialogAddedAndReopenedWithItsPicture) {
  Cvideoeditdlg w;
  open(w);
  ui_test::run_modal(w, [&] {
    ASSERT_EQ(w.open_result, VIDEO_EDIT_OPEN_OK);
    timeline_menu(w, 0, {MENU_ADD_TEXT});
    ASSERT_NE(w.text_dlg, nullptr);
    auto* link = dynamic_cast<fxedit_link*>(w.text_dlg.get());
    ASSERT_NE(link, nullptr);
    auto& dlg = static_cast<Ctextoverlaydlg&>(*link->dialog());
    // The user types the text and draws it on the text page.
    dlg.tabs.set_active_page(1);
    HWND edit = ::GetDlgItem(dlg.text_page.m_hWnd, IDC_TEXT_PAGE_TEXT);
    ::SetFocus(edit);
    ::SetWindowTextA(edit, "");
    ui_test::type_text(edit, "字幕 ABC");
    ui_test::click_control(dlg.text_page.m_hWnd, IDC_TEXT_PAGE_RENDER);
    dlg.tabs.set_active_page(0);
    ASSERT_NE(dlg.text_page.text_view->frame_picture, nullptr);
    const int pw = dlg.text_page.text_view->frame_picture->width;
    const int ph = dlg.text_page.text_view->frame_picture->height;

    // Play from the dialog: the preview draws into its page and ends by itself.
    const std::size_t heard = waveout_test::played().size();
    ui_test::click_control(dlg.m_hWnd, IDC_FX_EDIT_PLAY);
    EXPECT_EQ(w.preview_surface, dlg.page_hwnd);
    EXPECT_EQ(w.state_target, dlg.m_hWnd);
    EXPECT_EQ(w.preview_effect.kind, VEFFECT_TEXT);
    EXPECT_EQ(w.preview_effect.pic_w, pw);
    EXPECT_TRUE(
        ui_test::pump_until([&] { return g_playing == 0 && waveout_test::played().size() > heard + 1000; }, 60000));
    w.stop_playback();

    ui_test::click_control(dlg.m_hWnd, IDC_FX_EDIT_CONFIRM);
    ui_test::pump();
    EXPECT_EQ(w.text_dlg, nullptr);
    // The dialog's windows went with it: a later preview does not draw into them.
    EXPECT_EQ(w.preview_surface, nullptr);
    EXPECT_EQ(w.state_target, nullptr);
    EXPECT_EQ(w.preview_effect.extra, nullptr);
    ASSERT_EQ(w.data.working.size(), 4);
    const veffect_rec& added = w.data.working[3];
    EXPECT_EQ(added.kind, VEFFECT_TEXT);
    EXPECT_EQ(std::string(added.second_video_path), gbk::from_utf8("字幕 ABC").value())
        << "the record keeps the text in GBK";
    EXPECT_EQ(added.pic_w, pw);
    EXPECT_EQ(added.extra_len, Crgbimage::stride_for(pw) * ph);
    const veffect_rec& scaled = w.data.preview[3];
    EXPECT_EQ(scaled.pic_w, pw * 192 / WIDTH);
    EXPECT_EQ(scaled.pic_h, ph * 128 / HEIGHT);
    EXPECT_EQ(scaled.extra_len, Crgbimage::stride_for(scaled.pic_w) * scaled.pic_h);
    EXPECT_EQ(caption(w, 3), "文字叠加");

    // Reopened for a change: the dialog shows the stored text and picture;
    // its cancel closes it and changes nothing.
    timeline_menu(w, 3, {MENU_MODIFY});
    ASSERT_NE(w.text_dlg, nullptr);
    auto& again = static_cast<Ctextoverlaydlg&>(*dynamic_cast<fxedit_link*>(w.text_dlg.get())->dialog());
    EXPECT_EQ(again.overlay_text, "字幕 ABC");
    EXPECT_EQ(again.picture_width, pw);
    EXPECT_EQ(again.range_source_index, 3);
    ui_test::click_control(again.m_hWnd, IDC_FX_EDIT_CANCEL);
    ui_test::pump();
    EXPECT_EQ(w.text_dlg, nullptr);
    EXPECT_EQ(w.data.working[3].pic_w, pw);
    EXPECT_TRUE(fixed(w, 3));

    msgbox_record::queue_answer(IDYES);
    ui_test::click_control(w.m_hWnd, IDC_VIDEO_EDIT_CONFIRM);
  });
  const unit_rec& u = g_unit_table[unit];
  ASSERT_EQ(u.veffect_count, 4);
  EXPECT_EQ(u.veffects[3].kind, VEFFECT_TEXT);
  ASSERT_NE(u.veffects[3].extra, nullptr);
  EXPECT_EQ(u.veffects[3].extra_len, Crgbimage::stride_for(u.veffects[3].pic_w) * u.veffects[3].pic_h);
}

}  // namespace
