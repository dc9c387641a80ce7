// The text overlay dialog as a user drives it: confirm refused before any
// text is drawn, Chinese text typed and drawn, the rectangle dragged,
// confirm; the report's values, the record they make, and the text on a
// rendered frame where it was placed.
#include "overlay_dialog_fixture.h"

#include <cstring>

#include "shared/resource.h"

#include "effects/veffect_render.h"
#include "platform/gbk.h"
#include "platform/msgbox.h"
#include "videoedit/text_overlay_dlg.h"
#include "videoedit/text_overlay_values.h"
#include "zarvtest/ui_test.h"

using namespace overlay_test;

namespace {

class TextOverlayDlg : public OverlayDialog {
protected:
  void open(Ctextoverlaydlg& dlg) {
    request_new(dlg, VEFFECT_TEXT, SOURCE_W / 2, 32);
    ASSERT_TRUE(show_dialog(dlg, IDD_TEXT_OVERLAY));
  }
  // Types text into the page's edit box in place of what it holds.
  static void type_into_page(Ctextoverlaydlg& dlg, const std::string& text) {
    HWND edit = ::GetDlgItem(dlg.text_page.m_hWnd, IDC_TEXT_PAGE_TEXT);
    ::SetFocus(edit);
    ::SetWindowTextA(edit, "");
    ui_test::type_text(edit, text);
  }
  std::size_t reports() const { return owner.commands().size(); }
};

}  // namespace

TEST_F(TextOverlayDlg, ChineseTextTypedDrawnPlacedAndConfirmedLandsWhereItWasPlaced) {
  Ctextoverlaydlg dlg;
  open(dlg);
  ASSERT_NE(dlg.preview_view, nullptr);
  EXPECT_EQ(dlg.start_frame, 5) << "a new effect covers the unit";
  EXPECT_EQ(dlg.end_frame, 45);

  // Confirm before anything was drawn: refused with the message, nothing reported.
  ui_test::click_control(dlg.m_hWnd, IDC_FX_EDIT_CONFIRM);
  ASSERT_EQ(msgbox_record::shown().size(), 1u);
  EXPECT_EQ(msgbox_record::shown()[0].text, "没有选择文字或未转换 无法实现文字叠加");
  EXPECT_EQ(reports(), 0u);

  const std::string text = "汉字叠加测试 ABC";
  dlg.tabs.set_active_page(1);
  type_into_page(dlg, text);
  ui_test::click_control(dlg.text_page.m_hWnd, IDC_TEXT_PAGE_RENDER);
  ASSERT_NE(dlg.text_page.text_view->frame_picture, nullptr);
  const int pw = dlg.text_page.text_view->frame_picture->width;
  const int ph = dlg.text_page.text_view->frame_picture->height;
  EXPECT_EQ(ph, 24 + 1) << "cell height plus the fill height";
  EXPECT_GT(pw, 6 * 24) << "six full-width cells and more";
  ui_test::render_to_png(dlg.text_page.m_hWnd, "text_edit_page.png");

  dlg.tabs.set_active_page(0);
  // Drag the rectangle 40 right and 100 down.
  drag_rect(dlg.preview_view, 60, 16, 40, 100);
  EXPECT_EQ(dlg.preview_view->rect_x, 41);
  EXPECT_EQ(dlg.preview_view->rect_y, 101);
  // The preview frame shows the text inside the rectangle.
  ASSERT_NE(dlg.preview_view->frame_picture, nullptr);
  EXPECT_GT(changed_inside(*dlg.preview_view->frame_picture, 41, 101, 160, 32), 200);
  ui_test::render_to_png(dlg.m_hWnd, "text_overlay_dlg.png");

  ui_test::click_control(dlg.m_hWnd, IDC_FX_EDIT_CONFIRM);
  const auto cmds = owner.commands();
  ASSERT_EQ(cmds.size(), 1u);
  EXPECT_EQ(cmds[0].first, static_cast<UINT>(CMD_EDIT_TEXT_OVERLAY));
  EXPECT_EQ(cmds[0].second, EDITACT_ADD);
  EXPECT_EQ(dlg.confirmed, 1);
  EXPECT_EQ(dlg.overlay_text, text);
  EXPECT_EQ(dlg.place_x, 41);
  EXPECT_EQ(dlg.place_y, 101);
  EXPECT_EQ(dlg.place_w, 160);
  EXPECT_EQ(dlg.picture_width, pw);
  EXPECT_EQ(dlg.picture_rows.size(), static_cast<std::size_t>(Crgbimage::stride_for(pw) * ph));
  EXPECT_EQ(dlg.style_bytes[3], 24);
  EXPECT_EQ(dlg.param_words[0], 0xFFFF00) << "the default text colour";
  EXPECT_EQ(dlg.param_words[1], 0x2020FF) << "the default background";

  // The record the owner stores, rendered onto a frame: the text is in the rectangle and nowhere else.
  textover_values v;
  v.x = dlg.place_x, v.y = dlg.place_y, v.w = dlg.place_w, v.h = dlg.place_h;
  v.start_frame = dlg.start_frame, v.end_frame = dlg.end_frame;
  std::memcpy(v.style_bytes, dlg.style_bytes, 4);
  std::memcpy(v.motion_bytes, dlg.motion_bytes, 4);
  std::memcpy(v.param_words, dlg.param_words, sizeof v.param_words);
  v.font_face = dlg.font_face;
  v.text = dlg.overlay_text;
  v.source_width = SOURCE_W, v.source_height = SOURCE_H;
  const veffect_rec e = textover_record(v, dlg.picture_width, dlg.picture_height, dlg.picture_rows.data(),
                                        static_cast<int>(dlg.picture_rows.size()));
  EXPECT_EQ(std::string(e.second_video_path), gbk::from_utf8(text).value()) << "the record keeps the text in GBK";
  Crgbimage frame = grey_frame();
  ASSERT_EQ(veffect_apply(e, 0, frame, 0, e.end_frame - e.start_frame), 0);
  EXPECT_GT(changed_inside(frame, 41, 101, 160, 32), 200);
  EXPECT_EQ(changed_outside(frame, 41, 101, 160, 32), 0);
  dlg.DestroyWindow();
}

TEST_F(TextOverlayDlg, TooLongTextAndGreenColoursAreRefusedAndTheLastPictureStays) {
  Ctextoverlaydlg dlg;
  open(dlg);
  dlg.tabs.set_active_page(1);
  type_into_page(dlg, "文字");
  ui_test::click_control(dlg.text_page.m_hWnd, IDC_TEXT_PAGE_RENDER);
  ASSERT_NE(dlg.text_page.text_view->frame_picture, nullptr);
  const int width = dlg.text_page.text_view->frame_picture->width;
  msgbox_record::clear();
  // 511 bytes are taken, 512 refused; the record's GBK bytes are counted.
  std::string long_text(510, 'a');
  long_text += "字";  // 2 bytes in GBK: 512 in all
  ::SetDlgItemTextA(dlg.text_page.m_hWnd, IDC_TEXT_PAGE_TEXT, long_text.c_str());
  ui_test::click_control(dlg.text_page.m_hWnd, IDC_TEXT_PAGE_RENDER);
  ASSERT_EQ(msgbox_record::shown().size(), 1u);
  EXPECT_EQ(msgbox_record::shown()[0].caption, TEXT_OVERLAY_CAPTION);
  EXPECT_EQ(dlg.text_page.text_view->frame_picture->width, width) << "the last picture stays";
  EXPECT_EQ(dlg.text_page.overlay_text, "文字");
  ::SetDlgItemTextA(dlg.text_page.m_hWnd, IDC_TEXT_PAGE_TEXT, std::string(511, 'a').c_str());
  ui_test::click_control(dlg.text_page.m_hWnd, IDC_TEXT_PAGE_RENDER);
  EXPECT_EQ(dlg.text_page.overlay_text.size(), 511u);
  // Pure green as the text colour: refused; a green one step off is taken.
  msgbox_record::clear();
  ui_test::queue_colour_answer(0x00FF00);
  ui_test::click_control(dlg.text_page.m_hWnd, IDC_TEXT_PAGE_TEXT_COLOUR);
  ASSERT_EQ(msgbox_record::shown().size(), 1u);
  EXPECT_EQ(msgbox_record::shown()[0].text, "绿色是透明色，请不要使用绿色");
  EXPECT_EQ(dlg.text_page.param_words[0], 0xFFFF00);
  ui_test::queue_colour_answer(0x00FE00);
  ui_test::click_control(dlg.text_page.m_hWnd, IDC_TEXT_PAGE_TEXT_COLOUR);
  EXPECT_EQ(dlg.text_page.param_words[0], 0x00FE00);
  dlg.DestroyWindow();
}
