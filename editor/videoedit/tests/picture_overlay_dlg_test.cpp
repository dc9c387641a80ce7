// The picture overlay dialog as a user drives it: pictures chosen in the
// file dialog (a PNG it cannot take, a BMP and an animated GIF made by
// ImageMagick), the fit mode picked, the rectangle dragged, confirm; the
// report's values, the record they make, and the overlay on a rendered
// frame where it was placed.
#include "overlay_dialog_fixture.h"

#include "shared/resource.h"
#include "effects/veffect_render.h"
#include "platform/msgbox.h"
#include "videoedit/picture_overlay_dlg.h"
#include "videoedit/picture_overlay_values.h"
#include "zarvtest/files.h"
#include "zarvtest/tools.h"
#include "zarvtest/ui_test.h"

using namespace overlay_test;

namespace {

// Makes the three picture files for each test and drives the dialog through its window messages,
// as the controls would.
class PictureOverlayDlg : public OverlayDialog {
protected:
  // A skip in SetUp keeps the test body from running, so no test sees missing picture files.
  void SetUp() override {
    OverlayDialog::SetUp();
    if (!zarvtest::have_tool("convert")) GTEST_SKIP() << "ImageMagick is not installed";
    // A red 40 x 30 picture with a blue bottom-right quarter.
    ASSERT_TRUE(zarvtest::run_quiet("convert -size 40x30 xc:red -fill blue -draw 'rectangle 20,15 39,29' BMP3:" + bmp));
    ASSERT_TRUE(zarvtest::run_quiet("convert -size 40x30 xc:red " + png));
    // Yellow comes first, and the animation test looks for it at position 0.
    ASSERT_TRUE(zarvtest::run_quiet("convert -size 24x16 xc:yellow -size 24x16 xc:magenta -size 24x16 xc:cyan " + gif));
  }
  // The overlay's rectangle starts at a quarter of the source each way, 80 x 60, larger than
  // either test picture.
  void open(Cpictureoverlaydlg& dlg, int kind) {
    request_new(dlg, kind, SOURCE_W / 4, SOURCE_H / 4);
    ASSERT_TRUE(show_dialog(dlg, IDD_PICTURE_OVERLAY));
  }
  static void choose(Cpictureoverlaydlg& dlg, const std::string& path) {
    // The answer has to be queued before the click, because the file dialog is opened and answered
    // while the click is handled.
    ui_test::queue_file_answer(path);
    ui_test::click_control(dlg.m_hWnd, IDC_PICTURE_CHOOSE);
  }
  static void pick_fit(Cpictureoverlaydlg& dlg, int fit) {
    // CB_SETCURSEL moves the selection without notifying the parent, so the CBN_SELCHANGE a user's
    // pick would cause is sent by hand. The PICFIT value serves as the index in the list.
    ui_test::send_to_control(dlg.m_hWnd, IDC_PICTURE_FIT, CB_SETCURSEL, static_cast<WPARAM>(fit), 0);
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PICTURE_FIT, CBN_SELCHANGE),
                    reinterpret_cast<LPARAM>(::GetDlgItem(dlg.m_hWnd, IDC_PICTURE_FIT)));
  }
  // Builds the stored record from what the dialog holds after confirm: param1 is the fit mode,
  // param2 the colour key switch, param3 its tolerance and param4 its colour. The record shares
  // the picture block of work_effect instead of copying it, so use it before another picture is
  // chosen or the dialog goes away.
  static veffect_rec record_of(const Cpictureoverlaydlg& dlg) {
    picover_values v;
    v.kind = dlg.effect_kind;
    v.x = dlg.place_x, v.y = dlg.place_y, v.w = dlg.place_w, v.h = dlg.place_h;
    v.start_frame = dlg.start_frame, v.end_frame = dlg.end_frame;
    v.fit = dlg.param1, v.key_on = dlg.param2, v.tolerance = dlg.param3;
    v.colour_rgb = static_cast<std::uint32_t>(dlg.param4);
    v.motion = dlg.motion_sel, v.loop = dlg.loop_flag, v.speed = dlg.speed_value;
    v.source_width = SOURCE_W, v.source_height = SOURCE_H;
    return picover_record(v, dlg.picture_path.c_str(), dlg.work_effect);
  }
  // Must stay above the paths: members are initialised in the order of declaration, and the paths
  // call dir.file.
  zarvtest::temp_dir dir;
  std::string bmp = dir.file("picture.bmp"), png = dir.file("picture.png"), gif = dir.file("anim.gif");
};

std::uint32_t rgb_at(const Crgbimage& f, int x, int y) {
  const BYTE* p = f.row(y) + 3 * x;
  return static_cast<std::uint32_t>(p[2]) << 16 | p[1] << 8 | p[0];
}

}  // namespace

TEST_F(PictureOverlayDlg, ABitmapStretchedIntoTheDraggedRectangleIsWhereItWasPlaced) {
  Cpictureoverlaydlg dlg;
  open(dlg, VEFFECT_PICTURE);
  // Confirm without a picture: refused.
  ui_test::click_control(dlg.m_hWnd, IDC_FX_EDIT_CONFIRM);
  ASSERT_EQ(msgbox_record::shown().size(), 1u);
  EXPECT_EQ(msgbox_record::shown()[0].text, "没有选择图片 无法实现图片叠加");
  // A PNG is no picture this dialog takes.
  choose(dlg, png);
  ASSERT_EQ(msgbox_record::shown().size(), 2u);
  EXPECT_EQ(msgbox_record::shown()[1].text, "图形打开失败");
  // A refused file leaves no path behind, so the dialog still counts as having no picture.
  EXPECT_TRUE(dlg.picture_path.empty());
  ASSERT_FALSE(ui_test::file_dialogs_shown().empty());
  EXPECT_TRUE(ui_test::file_dialogs_shown().back().open);

  choose(dlg, bmp);
  EXPECT_EQ(dlg.picture_path, bmp);
  EXPECT_EQ(dlg.effect_kind, VEFFECT_PICTURE);
  pick_fit(dlg, PICFIT_STRETCH);
  // The block has the rectangle's size, not the bitmap's 40 x 30.
  EXPECT_EQ(dlg.work_effect.pic_w, SOURCE_W / 4);
  EXPECT_EQ(dlg.work_effect.pic_h, SOURCE_H / 4);
  // Drag the rectangle 100 right and 80 down.
  drag_rect(dlg.preview_view, 30, 30, 100, 80);
  // The rectangle began at 1, 1, so the drag ends at 101, 81.
  EXPECT_EQ(dlg.preview_view->rect_x, 101);
  EXPECT_EQ(dlg.preview_view->rect_y, 81);
  ASSERT_NE(dlg.preview_view->frame_picture, nullptr);
  EXPECT_EQ(rgb_at(*dlg.preview_view->frame_picture, 101 + 5, 81 + 5), 0xFF0000u) << "the preview shows it";
  ui_test::render_to_png(dlg.m_hWnd, "picture_overlay_dlg.png");
  dlg.tabs.set_active_page(1);
  ui_test::render_to_png(dlg.picture_page.m_hWnd, "picture_page.png");
  dlg.tabs.set_active_page(0);

  ui_test::click_control(dlg.m_hWnd, IDC_FX_EDIT_CONFIRM);
  const auto cmds = owner.commands();
  // One command in all: the confirm refused at the start sent nothing to the owner.
  ASSERT_EQ(cmds.size(), 1u);
  EXPECT_EQ(cmds[0].first, static_cast<UINT>(CMD_EDIT_PICTURE_OVERLAY));
  EXPECT_EQ(cmds[0].second, EDITACT_ADD);
  EXPECT_EQ(dlg.param1, PICFIT_STRETCH);
  EXPECT_EQ(dlg.param2, 0);
  EXPECT_EQ(dlg.param4, 0x00FF00);
  EXPECT_EQ(dlg.speed_value, 10);
  const veffect_rec e = record_of(dlg);
  EXPECT_EQ(e.x, 101);
  EXPECT_EQ(e.y, 81);
  // A row of 80 pixels takes 240 bytes, already a multiple of four, so the block is 240 * 60 =
  // 14400 bytes.
  EXPECT_EQ(e.extra_len, Crgbimage::stride_for(80) * 60);
  EXPECT_STREQ(e.second_video_path, bmp.c_str());
  Crgbimage frame = grey_frame();
  ASSERT_EQ(veffect_apply(e, 0, frame, 0, e.end_frame - e.start_frame), 0);
  EXPECT_EQ(rgb_at(frame, 101, 81), 0xFF0000u) << "the picture's top-left";
  // Stretching 40 x 30 to 80 x 60 doubles both sides, so the blue quarter that began at 20, 15 now
  // begins at 40, 30 and reaches the last pixel.
  EXPECT_EQ(rgb_at(frame, 101 + 79, 81 + 59), 0x0000FFu) << "its blue corner, stretched";
  EXPECT_EQ(changed_outside(frame, 101, 81, 80, 60), 0);
  dlg.DestroyWindow();
}

TEST_F(PictureOverlayDlg, AnAnimatedGifTurnsThePictureDialogIntoAnAnimationAndBack) {
  Cpictureoverlaydlg dlg;
  open(dlg, VEFFECT_PICTURE);
  choose(dlg, gif);
  EXPECT_EQ(dlg.effect_kind, VEFFECT_GIF);
  // For an animation this field carries the number of frames, three here, and not a motion chosen
  // by the user.
  EXPECT_EQ(dlg.motion_sel, 3);
  char caption[128] = {};
  dlg.GetWindowText(caption, sizeof caption);
  EXPECT_STREQ(caption, "修改动画GIF图片叠加效果");
  // The frames are smaller than the rectangle and keep their size: 24 * 3 = 72 bytes a row, 16
  // rows, three frames, 3456 bytes.
  EXPECT_EQ(dlg.work_effect.extra_len, 3 * Crgbimage::stride_for(24) * 16);
  ui_test::render_to_png(dlg.m_hWnd, "picture_overlay_dlg_gif.png");
  ui_test::click_control(dlg.m_hWnd, IDC_FX_EDIT_CONFIRM);
  ASSERT_EQ(owner.commands().size(), 1u);
  EXPECT_EQ(dlg.motion_sel, 3) << "an animation hands over its frame count";
  const veffect_rec e = record_of(dlg);
  EXPECT_EQ(e.kind, VEFFECT_GIF);
  // The animation's frames follow one another over the range.
  Crgbimage first = grey_frame(), later = grey_frame();
  veffect_apply(e, 0, first, 0, e.end_frame - e.start_frame);
  EXPECT_EQ(rgb_at(first, 1 + 3, 1 + 3), 0xFFFF00u);
  bool other_frame = false;
  for (int pos = 1; pos < e.end_frame - e.start_frame && !other_frame; ++pos) {
    // The overlay is drawn into the frame itself, so each position needs a fresh grey one;
    // otherwise an earlier drawing could remain. The loop asks only that some position shows
    // another frame, not which, so it does not fix the animation's pace.
    later = grey_frame();
    veffect_apply(e, 0, later, pos, e.end_frame - e.start_frame);
    other_frame = rgb_at(later, 4, 4) != 0xFFFF00u;
  }
  EXPECT_TRUE(other_frame);
  // A still picture afterwards turns it back, with speed 10 and no loop.
  choose(dlg, bmp);
  EXPECT_EQ(dlg.effect_kind, VEFFECT_PICTURE);
  EXPECT_EQ(dlg.motion_sel, 0);
  EXPECT_EQ(dlg.cur_speed, 10);
  // The three GIF frames have given way to the bitmap's single one, 120 * 30 = 3600 bytes at its
  // own size.
  EXPECT_EQ(dlg.work_effect.extra_len, Crgbimage::stride_for(40) * 30);
  dlg.DestroyWindow();
}

TEST_F(PictureOverlayDlg, ABackgroundStartsAsTheFillColourCanvasAndStillNeedsAPicture) {
  Cpictureoverlaydlg dlg;
  open(dlg, VEFFECT_PICTURE_BACKGROUND);
  // A background covers the whole video, so its canvas ignores the quarter-size rectangle that was
  // asked for.
  EXPECT_EQ(dlg.work_effect.pic_w, SOURCE_W);
  EXPECT_EQ(dlg.work_effect.pic_h, SOURCE_H);
  ASSERT_GT(dlg.work_effect.extra_len, 0);
  const auto* block = static_cast<const BYTE*>(dlg.work_effect.extra);
  EXPECT_TRUE(is_transparent_green(block)) << "green until a colour is chosen";
  // A COLORREF holds red in its lowest byte: 0x00336699 is red 0x99, green 0x66, blue 0x33. The
  // canvas stores blue first, and param4 holds the same colour as 0xRRGGBB, 0x996633.
  ui_test::queue_colour_answer(0x00336699);
  ui_test::click_control(dlg.m_hWnd, IDC_PICTURE_FILL_COLOUR);
  // Fetched again, since the new colour rebuilds the canvas and the block may have moved.
  block = static_cast<const BYTE*>(dlg.work_effect.extra);
  EXPECT_EQ(block[0], 0x33);
  EXPECT_EQ(block[2], 0x99);
  EXPECT_EQ(dlg.work_effect.param4, 0x996633);
  ui_test::click_control(dlg.m_hWnd, IDC_FX_EDIT_CONFIRM);
  ASSERT_EQ(msgbox_record::shown().size(), 1u);
  // A fill colour alone is not enough: the confirm gives a message and no command.
  EXPECT_EQ(owner.commands().size(), 0u);
  choose(dlg, bmp);
  // Loading a picture does not change a background's kind, unlike the picture and GIF kinds, which
  // turn into each other.
  EXPECT_EQ(dlg.effect_kind, VEFFECT_PICTURE_BACKGROUND);
  ui_test::render_to_png(dlg.m_hWnd, "picture_background_dlg.png");
  ui_test::click_control(dlg.m_hWnd, IDC_FX_EDIT_CONFIRM);
  ASSERT_EQ(owner.commands().size(), 1u);
  dlg.DestroyWindow();
}
