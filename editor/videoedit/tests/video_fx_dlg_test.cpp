// The video effect dialog as a user drives it on a unit of an ffmpeg-made
// FLV: the rectangle dragged in the preview, sliders moved with the keys,
// a motion chosen, the range picked in the picker, confirm pressed; the
// owner's record is built from the hand-over during the report and
// rendered onto ffmpeg's picture of a frame of the unit.
#include "effect_dialog_fixture.h"

#include "shared/resource.h"
#include "effects/veffect_render.h"
#include "project/project_tables.h"
#include "videoedit/video_fx_dlg.h"

#include "controls/window_skin.h"

#include "zarvtest/ui_test.h"

#include <gtest/gtest.h>

using namespace effect_dialog_test;

namespace {

class VideoFxDialog : public dialog_test {
protected:
  // Opens the dialog as the panel does: add mode with the rectangle
  // (1, 1, W / 4, H / 4), or modify mode with the stored record.
  void open(int kind, const veffect_rec* stored = nullptr) {
    dlg = std::make_unique<Cvideofxdlg>();
    request(*dlg, kind, stored, owner.hwnd());
    if (stored != nullptr) {
      dlg->param1 = stored->param1, dlg->param2 = stored->param2, dlg->param3 = stored->param3;
      dlg->motion_sel = stored->motion, dlg->loop_flag = stored->motion_repeat,
      dlg->speed_value = stored->motion_period;
    }
    owner.take = [this] { return videofx_record(dlg->values_for_record(), nullptr); };
    ASSERT_TRUE(open_window(*dlg, IDD_VIDEO_FX));
  }
  void TearDown() override {
    if (dlg) dlg->DestroyWindow();
    dlg.reset();
    dialog_test::TearDown();
  }
  HWND view() const { return dlg->preview_view->m_hWnd; }
  void click(UINT id) { ui_test::click_control(dlg->m_hWnd, int(id)); }
  // The slider clicked into focus, then a key.
  void key(UINT slider, int vk) {
    ::SetFocus(::GetDlgItem(dlg->m_hWnd, int(slider)));
    ui_test::press_key(::GetDlgItem(dlg->m_hWnd, int(slider)), vk);
    ui_test::pump();
  }
  void choose(UINT combo, int index) { effect_dialog_test::choose(dlg->m_hWnd, combo, index); }
  std::string status(int part) const { return std::string(dlg->status_bar.GetText(part)); }
  const report& last() const { return owner.reports.back(); }

  owner_window owner;
  std::unique_ptr<Cvideofxdlg> dlg;
};

}  // namespace

TEST_F(VideoFxDialog, AnInvertDraggedIntoPlaceIsStoredWhereItWasDroppedAndShowsThereOnly) {
  ASSERT_NO_FATAL_FAILURE(open(VEFFECT_INVERT));
  EXPECT_EQ(platform_window_text(dlg->m_hWnd), "增加反色调整");
  // The first frame of the unit is in the preview.
  EXPECT_EQ(dlg->cur_frame, 5);
  // Move: press inside the rectangle (1, 1, 40, 30) and drop it 80 right, 45 down.
  drag(view(), POINT{20, 15}, POINT{100, 60});
  EXPECT_EQ(dlg->preview_view->rect_x, 81);
  EXPECT_EQ(dlg->preview_view->rect_y, 46);
  // Resize: the bottom-right corner taken from (121, 76) to (150, 110).
  drag(view(), POINT{121, 76}, POINT{150, 110});
  EXPECT_EQ(dlg->preview_view->rect_w, 69);
  EXPECT_EQ(dlg->preview_view->rect_h, 64);
  // While the pointer moves the status shows where it is.
  SendMessageA(view(), WM_MOUSEMOVE, 0, MAKELPARAM(12, 34));
  EXPECT_EQ(status(1), "坐标  [12 34]");
  ui_test::render_to_png(dlg->m_hWnd, "video_fx_dlg.png");

  click(IDC_FX_EDIT_CONFIRM);
  ASSERT_EQ(owner.reports.size(), 1u);
  EXPECT_EQ(last().code, UINT(CMD_EDIT_EFFECT_DIALOG));
  EXPECT_EQ(last().action, EDITACT_ADD);
  const veffect_rec& e = last().record;
  EXPECT_EQ(e.kind, VEFFECT_INVERT);
  EXPECT_EQ(e.x, 81);
  EXPECT_EQ(e.y, 46);
  EXPECT_EQ(e.w, 69);
  EXPECT_EQ(e.h, 64);
  EXPECT_EQ(e.pv_x, 81 * 192 / WIDTH);
  EXPECT_EQ(e.pv_h, 64 * 128 / HEIGHT);
  EXPECT_EQ(e.start_frame, 5);
  EXPECT_EQ(e.end_frame, 45);
  EXPECT_EQ(dlg->confirmed, 1);

  // Rendered onto a frame of the unit: inverted inside the rectangle, untouched outside.
  const Crgbimage before = source_frame(10);
  Crgbimage after = before;
  ASSERT_EQ(veffect_apply(e, 0, after, 5, 40), 0);
  const pixel_changes c = compare(before, after, RECT{81, 46, 81 + 69, 46 + 64});
  EXPECT_EQ(c.outside, 0);
  EXPECT_GT(c.inside, 69 * 64 / 2);
  EXPECT_EQ(after.row(60)[3 * 100], 255 - before.row(60)[3 * 100]);
}

TEST_F(VideoFxDialog, SlidersMotionAndLoopReachTheRecordAndTheRedShiftIsVisible) {
  ASSERT_NO_FATAL_FAILURE(open(VEFFECT_RGB));
  key(IDC_VIDEO_FX_VALUE_1_SLIDER, VK_END);
  key(IDC_VIDEO_FX_VALUE_3_SLIDER, VK_HOME);
  key(IDC_VIDEO_FX_VALUE_2_SLIDER, VK_RIGHT);
  EXPECT_EQ(platform_window_text(::GetDlgItem(dlg->m_hWnd, IDC_VIDEO_FX_VALUE_1)), "255");
  EXPECT_EQ(platform_window_text(::GetDlgItem(dlg->m_hWnd, IDC_VIDEO_FX_VALUE_3)), "1");
  choose(IDC_VIDEO_FX_MOTION, 4);
  EXPECT_EQ(platform_window_text(::GetDlgItem(dlg->m_hWnd, IDC_VIDEO_FX_SPEED_TEXT)), "速度100");
  key(IDC_VIDEO_FX_SPEED, VK_END);
  click(IDC_VIDEO_FX_LOOP);
  ui_test::render_to_png(dlg->m_hWnd, "video_fx_dlg_rgb.png");
  click(IDC_FX_EDIT_CONFIRM);
  ASSERT_EQ(owner.reports.size(), 1u);
  const veffect_rec& e = last().record;
  EXPECT_EQ(e.param1, 255);
  EXPECT_EQ(e.param2, 129);
  EXPECT_EQ(e.param3, 1);
  EXPECT_EQ(e.motion, 4);
  EXPECT_EQ(e.motion_repeat, 1);
  EXPECT_EQ(e.motion_period, 255);

  // Without the motion, red rises and blue falls inside (1, 1, 40, 30) only.
  veffect_rec still = e;
  still.motion = 0;
  const Crgbimage before = source_frame(20);
  Crgbimage after = before;
  ASSERT_EQ(veffect_apply(still, 0, after, 15, 40), 0);
  EXPECT_EQ(compare(before, after, RECT{1, 1, 41, 31}).outside, 0);
  const BYTE* was = before.row(15) + 3 * 20;
  const BYTE* now = after.row(15) + 3 * 20;
  EXPECT_GE(now[2], std::min(255, was[2] + 100));  // red
  EXPECT_LE(now[0], std::max(0, was[0] - 100));    // blue
}

// What a new effect of each kind hands over when confirmed unchanged
// (a unit of 40 frames at 25 frames a second: fades of at most 3 seconds).
TEST_F(VideoFxDialog, NewEffectsHandOverTheirKindsDefaults) {
  struct row {
    int kind;
    int p1, p2, p3;
    const char* value_text;
  };
  const row rows[] = {{VEFFECT_RGB, 128, 128, 128, "128"},
                      {VEFFECT_MOSAIC, 5, 128, 128, "5"},
                      {VEFFECT_FLIP, 128, 128, 128, nullptr},
                      {VEFFECT_FADE_IN, 39, 128, 128, "1.56秒"},
                      {VEFFECT_FADE_OUT, 1, 128, 128, "0.04秒"}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.kind);
    owner.reports.clear();
    ASSERT_NO_FATAL_FAILURE(open(r.kind));
    if (r.value_text != nullptr) {
      EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(dlg->m_hWnd, IDC_VIDEO_FX_VALUE_1_SLIDER)));
      EXPECT_EQ(platform_window_text(::GetDlgItem(dlg->m_hWnd, IDC_VIDEO_FX_VALUE_1)), r.value_text);
    } else {
      EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(dlg->m_hWnd, IDC_VIDEO_FX_VALUE_1_SLIDER)));
    }
    // The fades cover the whole frame: the motion controls are hidden and the rectangle stays put.
    EXPECT_EQ(::IsWindowVisible(::GetDlgItem(dlg->m_hWnd, IDC_VIDEO_FX_MOTION)) != 0, r.kind < VEFFECT_FADE_IN);
    drag(view(), POINT{20, 15}, POINT{100, 60});
    click(IDC_FX_EDIT_CONFIRM);
    ASSERT_EQ(owner.reports.size(), 1u);
    const veffect_rec& e = last().record;
    EXPECT_EQ(e.param1, r.p1);
    EXPECT_EQ(e.param2, r.p2);
    EXPECT_EQ(e.param3, r.p3);
    EXPECT_EQ(e.x, r.kind < VEFFECT_FADE_IN ? 81 : 1);
    dlg->DestroyWindow();
  }
}

TEST_F(VideoFxDialog, ModifyShowsTheStoredValuesAndReportsAModification) {
  veffect_rec stored{};
  stored.kind = VEFFECT_CONTRAST_BRIGHTNESS;
  stored.param1 = 150, stored.param2 = 60, stored.param3 = 128;
  stored.motion = 2, stored.motion_repeat = 1, stored.motion_period = 40;
  stored.x = 10, stored.y = 20, stored.w = 50, stored.h = 40;
  stored.start_frame = 12, stored.end_frame = 30;
  g_unit_table[unit].veffects = static_cast<veffect_rec*>(std::calloc(1, sizeof(veffect_rec)));
  g_unit_table[unit].veffects[0] = stored;
  g_unit_table[unit].veffect_count = 1;
  ASSERT_NO_FATAL_FAILURE(open(stored.kind, &stored));
  EXPECT_EQ(platform_window_text(dlg->m_hWnd), "对比度亮度调整修改");
  EXPECT_EQ(platform_window_text(::GetDlgItem(dlg->m_hWnd, IDC_VIDEO_FX_VALUE_1)), "150");
  EXPECT_EQ(platform_window_text(::GetDlgItem(dlg->m_hWnd, IDC_VIDEO_FX_VALUE_2)), "60");
  EXPECT_EQ(platform_window_text(::GetDlgItem(dlg->m_hWnd, IDC_VIDEO_FX_SPEED_TEXT)), "速度40");
  // The first frame shown is the stored range's.
  EXPECT_EQ(dlg->cur_frame, 12);
  click(IDC_FX_EDIT_CONFIRM);
  ASSERT_EQ(owner.reports.size(), 1u);
  EXPECT_EQ(last().action, EDITACT_MODIFY);
  const veffect_rec& e = last().record;
  EXPECT_EQ(e.param1, 150);
  EXPECT_EQ(e.param2, 60);
  EXPECT_EQ(e.motion, 2);
  EXPECT_EQ(e.motion_repeat, 1);
  EXPECT_EQ(e.motion_period, 40);
  EXPECT_EQ(e.start_frame, 12);
  EXPECT_EQ(e.end_frame, 30);
  EXPECT_EQ(e.x, 10);
}

TEST_F(VideoFxDialog, ARangePickedInThePickerBecomesTheEffectsRange) {
  ASSERT_NO_FATAL_FAILURE(open(VEFFECT_MIRROR));
  HWND picker = dlg->range_view_hwnd;
  ASSERT_NE(picker, nullptr);
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dlg->m_hWnd, IDC_VIDEO_FX_RANGE_CONFIRM)));
  click(IDC_VIDEO_FX_RANGE_EDIT);
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dlg->m_hWnd, IDC_VIDEO_FX_RANGE_CONFIRM)));
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dlg->m_hWnd, IDC_FX_EDIT_PLAY)));
  EXPECT_EQ(status(1), "开始编辑选择视频效果调整开始结束位置  ");
  // The start toggle is down: a double click at frame 10 of the unit sets the start.
  const int y = 20;
  SendMessageA(picker, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(30 - dlg->range_view->GetScrollPosition().x, y));
  EXPECT_EQ(dlg->range_frames.sel_start, 10);
  click(IDC_VIDEO_FX_RANGE_END);
  SendMessageA(picker, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(90 - dlg->range_view->GetScrollPosition().x, y));
  EXPECT_EQ(dlg->range_frames.sel_end, 30);
  ui_test::render_to_png(dlg->m_hWnd, "video_fx_dlg_range.png");
  click(IDC_VIDEO_FX_RANGE_CONFIRM);
  EXPECT_EQ(dlg->start_frame, 15);
  EXPECT_EQ(dlg->end_frame, 35);
  EXPECT_EQ(dlg->cur_frame, 15);
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dlg->m_hWnd, IDC_FX_EDIT_PLAY)));
  EXPECT_EQ(status(1).rfind("确认视频效果调整  起点", 0), 0u) << status(1);

  // Editing again and giving up restores the effect's range in the picker.
  click(IDC_VIDEO_FX_RANGE_EDIT);
  SendMessageA(picker, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(3 - dlg->range_view->GetScrollPosition().x, y));
  EXPECT_EQ(dlg->range_frames.sel_start, 1);
  click(IDC_VIDEO_FX_RANGE_EDIT);
  EXPECT_EQ(dlg->range_frames.sel_start, 10);
  EXPECT_EQ(status(1), "取消编辑选择视频效果调整开始结束位置  ");

  click(IDC_FX_EDIT_CONFIRM);
  ASSERT_EQ(owner.reports.size(), 1u);
  EXPECT_EQ(last().record.start_frame, 15);
  EXPECT_EQ(last().record.end_frame, 35);
}

TEST_F(VideoFxDialog, StepsStayInsideTheRangeAndPlaybackLocksTheControls) {
  ASSERT_NO_FATAL_FAILURE(open(VEFFECT_BLUR));
  click(IDC_FX_EDIT_PREVIOUS);
  EXPECT_EQ(dlg->cur_frame, 5) << "nothing before the unit's first frame";
  click(IDC_FX_EDIT_NEXT);
  click(IDC_FX_EDIT_NEXT);
  EXPECT_EQ(dlg->cur_frame, 7);
  char expected[64];
  const auto& frames = clip.video.entries;
  std::snprintf(expected, sizeof expected, "0007 视频%.2f秒 单元%.2f秒", frames[7].time_ms * 0.001,
                (frames[7].time_ms - frames[5].time_ms) * 0.001);
  EXPECT_EQ(status(0), expected);
  for (int i = 0; i < 60; ++i) click(IDC_FX_EDIT_NEXT);
  EXPECT_EQ(dlg->cur_frame, 44) << "the last frame before the range's end";

  // The owner's playback: play reported once, the controls locked until it ends.
  click(IDC_FX_EDIT_PLAY);
  ASSERT_EQ(owner.reports.size(), 1u);
  EXPECT_EQ(last().action, EDITACT_PLAY);
  g_playing = 1;
  click(IDC_VIDEO_FX_RANGE_EDIT);
  ::SendMessageA(dlg->m_hWnd, WM_EDITCMD, CMD_EDIT_PLAYBACK, 1);
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dlg->m_hWnd, IDC_FX_EDIT_CONFIRM)));
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dlg->m_hWnd, IDC_VIDEO_FX_RANGE_EDIT)));
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dlg->m_hWnd, IDC_VIDEO_FX_RANGE_CONFIRM))) << "range editing ended";
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dlg->m_hWnd, IDC_FX_EDIT_STOP)));
  EXPECT_EQ(g_playing, 1) << "the playback that started goes on";
  click(IDC_FX_EDIT_PLAY);  // disabled
  dlg->on_play();           // and refused while a playback runs

  EXPECT_EQ(owner.reports.size(), 1u);
  click(IDC_FX_EDIT_STOP);
  EXPECT_EQ(last().action, EDITACT_STOP);
  g_playing = 0;
  ::SendMessageA(dlg->m_hWnd, WM_EDITCMD, CMD_EDIT_PLAYBACK, 2);
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dlg->m_hWnd, IDC_FX_EDIT_CONFIRM)));

  click(IDC_FX_EDIT_CANCEL);
  EXPECT_EQ(last().action, EDITACT_CLOSE);
  EXPECT_EQ(dlg->confirmed, 0);
}

TEST_F(VideoFxDialog, AnEmptySelectionIsNotTakenAndTheScaleListWidensTheStrip) {
  ASSERT_NO_FATAL_FAILURE(open(VEFFECT_SHARPEN));
  HWND picker = dlg->range_view_hwnd;
  click(IDC_VIDEO_FX_RANGE_EDIT);
  // Start and end on one frame: the selection is refused, editing goes on.
  SendMessageA(picker, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(60, 20));
  click(IDC_VIDEO_FX_RANGE_END);
  dlg->range_frames.sel_end = dlg->range_frames.sel_start;
  click(IDC_VIDEO_FX_RANGE_CONFIRM);
  EXPECT_EQ(dlg->start_frame, 5);
  EXPECT_EQ(dlg->end_frame, 45);
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dlg->m_hWnd, IDC_VIDEO_FX_RANGE_CONFIRM)));
  click(IDC_VIDEO_FX_RANGE_EDIT);

  // The strip's width by scale: 3 pixels a frame plus 64 frames of room, or 50 pixels a second plus 192.
  const int frames = int(dlg->range_frames.video.size());
  EXPECT_EQ(frames, 41) << "the unit's frames and the one after its end";
  EXPECT_EQ(dlg->range_view->GetTotalSize().cx, 3 * (frames + 64));
  choose(IDC_VIDEO_FX_RANGE_SCALE, 1);
  const auto& v = dlg->range_frames.video;
  EXPECT_EQ(dlg->range_view->scale_mode, 1);
  EXPECT_EQ(dlg->range_view->GetTotalSize().cx, int((v.back().time_ms - v.front().time_ms) * 50 / 1000 + 192));
}

TEST_F(VideoFxDialog, TheCaptionsCloseButtonGivesUpLikeCancel) {
  ASSERT_NO_FATAL_FAILURE(open(VEFFECT_INVERT));
  // Escape neither closes the dialog nor tells the owner: only the four reports do.
  ui_test::press_key(dlg->m_hWnd, VK_ESCAPE);
  EXPECT_TRUE(owner.reports.empty());
  EXPECT_TRUE(::IsWindowVisible(dlg->m_hWnd));
  const POINT close = skin_caption_button_point(dlg->m_hWnd, SKIN_BUTTON_CLOSE);
  ui_test::click(dlg->m_hWnd, close.x, close.y);
  ASSERT_EQ(owner.reports.size(), 1u);
  EXPECT_EQ(last().action, EDITACT_CLOSE);
  EXPECT_TRUE(::IsWindow(dlg->m_hWnd)) << "the owner closes it";
}
