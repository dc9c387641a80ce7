// A person edits a unit's video effects on the main window: adds an
// ffmpeg-made FLV, opens its edit windows, makes a unit of it, turns to
// the unit video-effect page and adds, modifies, moves and deletes effects
// with its buttons, menus and context menu. The parameter dialogs are
// stood in for by a recording dialog that hands over what the test gives
// it and reports as a dialog does; the unit's records are checked after
// every step. A preview it asks for plays through the recording sound card
// into its page and stops cleanly.
#include "videoedit/unit_video_panel.h"

#include "shared/command_codes.h"
#include "engine/wave_out.h"
#include "project/feature_pending.h"
#include "videoedit/effect_list_ops.h"
#include "videoedit/fx_edit_links.h"
#include "videoedit/overlay_editor_links.h"
#include "videoedit/picture_overlay_dlg.h"
#include "videoedit/text_overlay_dlg.h"
#include "videoedit/video_overlay_dlg.h"
#include "shared/resource.h"
#include "zarvtest/files.h"
#include "videoedit/videofx_values.h"

#include "../../app/tests/main_window_test.h"
#include "../../engine/tests/playback_fixture.h"

#include "platform/gbk.h"
#include "platform/mmsystem.h"
#include "zarvtest/tools.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>

namespace {

std::string g_flv;

std::string window_text(HWND hwnd) {
  char text[256] = {};
  ::GetWindowTextA(hwnd, text, sizeof text);
  return text;
}

// The stand-in dialog: what it was opened with, what it hands over, its windows.
struct recording_editor {
  effect_editor_request request;
  bool had_stored = false;
  veffect_rec stored{};
  effect_handover handover;
  bool confirmed = false;
  std::unique_ptr<playback_test::position_window> window, range_view;
  HWND page = nullptr;
  int opened = 0, closed = 0, pictures_freed = 0;
};
recording_editor g_editor;

class recording_link : public effect_editor_link {
public:
  HWND window() const override { return g_editor.window ? g_editor.window->hwnd() : nullptr; }
  effect_handover handover() const override { return g_editor.handover; }
  bool confirmed() const override { return g_editor.confirmed; }
  int range_source_index() const override { return g_editor.request.range_source_index; }
  HWND page_window() const override { return g_editor.page; }
  HWND range_view_window() const override { return g_editor.range_view ? g_editor.range_view->hwnd() : nullptr; }
  void free_working_picture() override { ++g_editor.pictures_freed; }
  void close() override {
    ++g_editor.closed;
    if (g_editor.page) DestroyWindow(g_editor.page);
    g_editor.page = nullptr;
    g_editor.window.reset();
    g_editor.range_view.reset();
  }
};

std::unique_ptr<effect_editor_link> open_recording(const effect_editor_request& r) {
  ++g_editor.opened;
  g_editor.request = r;
  g_editor.had_stored = r.stored != nullptr;
  if (r.stored) g_editor.stored = *r.stored;
  g_editor.confirmed = false;
  g_editor.window = std::make_unique<playback_test::position_window>();
  g_editor.range_view = std::make_unique<playback_test::position_window>();
  g_editor.page = ui_test::make_window("zeffectpage", DefWindowProcA, WS_POPUP | WS_VISIBLE, RECT{0, 0, 160, 120});
  return std::make_unique<recording_link>();
}

// What a dialog hands over for a stored record, as it would show it unchanged.
effect_handover handover_of(const veffect_rec& e, int w, int h) {
  effect_handover o;
  o.kind = e.kind;
  std::memcpy(o.bytes, &e.motion, 8);
  o.params[0] = e.param1, o.params[1] = e.param2, o.params[2] = e.param3, o.params[3] = e.param4;
  o.x = e.x, o.y = e.y, o.width = e.w, o.height = e.h;
  o.source_width = w, o.source_height = h;
  o.start_frame = e.start_frame, o.end_frame = e.end_frame;
  return o;
}

class UnitVideoPanel : public main_window_test {
protected:
  static void SetUpTestSuite() {
    if (!zarvtest::have_tool("ffmpeg")) return;
    g_flv = zarvtest::ffmpeg_make(
        "视频效果.flv",
        "-f lavfi -i testsrc=size=160x120:rate=25 -f lavfi -i sine=frequency=440:sample_rate=22050 -t 3 "
        "-c:v flv -g 10 -c:a libmp3lame -ar 22050 -ac 1 -b:a 32k -f flv");
  }
  void SetUp() override {
    ZARVTEST_REQUIRE_FFMPEG();
    ASSERT_FALSE(g_flv.empty());
    start_clean();
    waveout_test::use_recording_sink(true, 2.0);
    g_editor.opened = g_editor.closed = g_editor.pictures_freed = 0;
    saved_openers = Cunitvideopanel::editor_openers;
    Cunitvideopanel::editor_openers[EFFECT_DIALOG_VIDEO_FX] = open_recording;
    Cunitvideopanel::editor_openers[EFFECT_DIALOG_SHAPE] = open_recording;
    Cunitvideopanel::editor_openers[EFFECT_DIALOG_PICTURE] = nullptr;
  }
  void TearDown() override {
    Cunitvideopanel::editor_openers = saved_openers;
    waveout_test::use_recording_sink(false);
    end_clean();
  }

  // The FLV's unit of frames [5, 60) with its own sound, checked in the
  // unit list; then the unit video-effect tab chosen.
  static void make_the_unit(Cmaindialog& d) {
    cut_a_unit(d, g_flv, 5, 60);
    if (::testing::Test::HasFatalFailure()) return;
    RECT tab{};
    ::SendMessageA(d.unit_tabs.m_hWnd, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&tab));
    ui_test::click(d.unit_tabs.m_hWnd, (tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2);
    ui_test::pump();
    ASSERT_EQ(d.unit_tabs.active_page(), 1);
  }

  // Chooses item `index` of the menu a button of the panel opens.
  static void button_menu(Cunitvideopanel& p, UINT button, int index) {
    ui_test::act_in_menu({[index] { ui_test::click_menu_item(index); }});
    ui_test::click_control(p.m_hWnd, int(button));
    ui_test::pump();
  }
  static void context_menu(Cunitvideopanel& p, int row, int index) {
    ui_test::act_in_menu({[index] { ui_test::click_menu_item(index); }});
    click_row(p.effect_list, row, WM_RBUTTONDOWN);
    ui_test::pump();
  }
  static void report(Cunitvideopanel& p, int code, LPARAM action) {
    ::SendMessageA(p.m_hWnd, WM_EDITCMD, WPARAM(code), action);
  }
  static std::string cell(Cunitvideopanel& p, int row, int column) {
    return p.effect_list.GetItemText(row, column).c_str();
  }

  // The open picture dialog's file chosen in its file dialog.
  static void choose_picture(Cunitvideopanel& p, const std::string& path) {
    ASSERT_NE(p.editors[EFFECT_DIALOG_PICTURE], nullptr);
    ui_test::queue_file_answer(path);
    ui_test::click_control(p.editors[EFFECT_DIALOG_PICTURE]->window(), int(IDC_PICTURE_CHOOSE));
  }
  // `text` typed on the open text dialog's text page in place of the
  // sample and drawn; the dialog shows its preview page again.
  static void type_and_draw_text(Cunitvideopanel& p, const std::string& text) {
    ASSERT_NE(p.editors[EFFECT_DIALOG_TEXT], nullptr);
    auto* d = dynamic_cast<Ctextoverlaydlg*>(CWnd::FromHandlePermanent(p.editors[EFFECT_DIALOG_TEXT]->window()));
    ASSERT_NE(d, nullptr);
    d->tabs.set_active_page(1);
    HWND edit = ::GetDlgItem(d->text_page.m_hWnd, int(IDC_TEXT_PAGE_TEXT));
    ::SetFocus(edit);
    ::SetWindowTextA(edit, "");
    ui_test::type_text(edit, text);
    ui_test::click_control(d->text_page.m_hWnd, int(IDC_TEXT_PAGE_RENDER));
    ASSERT_NE(d->text_page.text_view->frame_picture, nullptr);
    d->tabs.set_active_page(0);
  }

  std::array<effect_editor_opener, 6> saved_openers{};
};

// Menu rows: "马赛克调整" of the effects menu, "图形矩形" of the shapes menu,
// "视频效果上移" of the list's context menu.
constexpr int MENU_MOSAIC = 6;
constexpr int MENU_RECTANGLE = 3;
constexpr int CONTEXT_MOVE_UP = 4;

TEST_F(UnitVideoPanel, EffectsAddedModifiedMovedAndDeletedAreTheUnitsRecords) {
  Cmaindialog dialog;
  Cmaindialog& d = dialog;
  in_main_window(d, [&] {
    make_the_unit(d);
    if (HasFatalFailure()) return;
    Cunitvideopanel& p = d.unit_video_panel;
    unit_rec& unit = g_unit_table[0];

    // A mosaic: the dialog opens in add mode on a quarter of the picture.
    button_menu(p, IDC_UNIT_VIDEO_ADD_ADJUSTMENT, MENU_MOSAIC);
    ASSERT_EQ(g_editor.opened, 1);
    EXPECT_EQ(g_editor.request.kind, VEFFECT_MOSAIC);
    EXPECT_EQ(g_editor.request.mode, 0);
    EXPECT_EQ(g_editor.request.owner, p.m_hWnd);
    EXPECT_EQ(g_editor.request.source_width, 160);
    EXPECT_EQ(g_editor.request.width, 40);
    EXPECT_EQ(g_editor.request.height, 30);
    effect_handover mosaic;
    mosaic.kind = VEFFECT_MOSAIC;
    mosaic.params[0] = 6;
    mosaic.x = 10, mosaic.y = 20, mosaic.width = 80, mosaic.height = 60;
    mosaic.source_width = 160, mosaic.source_height = 120;
    mosaic.start_frame = 8, mosaic.end_frame = 40;
    g_editor.handover = mosaic;
    g_dirty = 0;
    report(p, CMD_EDIT_EFFECT_DIALOG, EDITACT_ADD);
    ASSERT_EQ(unit.veffect_count, 1);
    EXPECT_EQ(unit.veffects[0].kind, VEFFECT_MOSAIC);
    EXPECT_EQ(unit.veffects[0].param1, 6);
    EXPECT_EQ(unit.veffects[0].x, 10);
    EXPECT_EQ(unit.veffects[0].pv_x, 12);  // 10 * 192 / 160
    EXPECT_EQ(unit.veffects[0].pv_h, 64);  // 60 * 128 / 120
    EXPECT_EQ(unit.veffects[0].end_frame, 40);
    EXPECT_EQ(g_dirty, 1);
    EXPECT_EQ(g_editor.closed, 1) << "the dialog is gone after its report";
    ASSERT_EQ(p.effect_list.GetItemCount(), 1);
    EXPECT_EQ(cell(p, 0, 1), "7");
    EXPECT_EQ(cell(p, 0, 5), "位置 起点[10 20] 宽80 高60");

    // A second mosaic is refused by the list's rule; nothing opens.
    button_menu(p, IDC_UNIT_VIDEO_ADD_ADJUSTMENT, MENU_MOSAIC);
    EXPECT_EQ(g_editor.opened, 1);
    ASSERT_FALSE(msgbox_record::shown().empty());
    EXPECT_EQ(msgbox_record::shown().back().text, "在视频效果列表中已存在马赛克调整，不能增加，请选择修改");
    EXPECT_EQ(msgbox_record::shown().back().caption, "QuvelFLV编辑器 视频效果调整");

    // A rectangle, through the shapes menu.
    button_menu(p, IDC_UNIT_VIDEO_ADD_SHAPE, MENU_RECTANGLE);
    ASSERT_EQ(g_editor.opened, 2);
    EXPECT_EQ(g_editor.request.kind, VEFFECT_RECTANGLE);
    effect_handover rect = mosaic;
    rect.kind = VEFFECT_RECTANGLE;
    rect.params[0] = 2, rect.params[3] = 0x00FF0000;
    rect.x = 100, rect.y = 70;
    rect.width = 40, rect.height = 30;
    g_editor.handover = rect;
    report(p, CMD_EDIT_SHAPE_DIALOG, EDITACT_ADD);
    ASSERT_EQ(unit.veffect_count, 2);
    EXPECT_EQ(unit.veffects[1].param4, 0x00FF0000);
    EXPECT_TRUE(p.effect_list.GetCheck(1)) << "the new row is the checked one";
    EXPECT_TRUE(ui_test::render_to_png(p.m_hWnd, "unit_video_panel.png"));

    // Modify the mosaic: the dialog starts from the stored record. Given back
    // unconfirmed, nothing changes; confirmed unchanged, the project is not
    // marked; confirmed with a new step, the record takes it.
    click_row(p.effect_list, 0);
    ui_test::click_control(p.m_hWnd, IDC_UNIT_VIDEO_MODIFY);
    ASSERT_EQ(g_editor.opened, 3);
    EXPECT_EQ(g_editor.request.mode, 1);
    EXPECT_EQ(g_editor.request.effect_index, 0);
    ASSERT_TRUE(g_editor.had_stored);
    EXPECT_EQ(g_editor.stored.param1, 6);
    g_editor.handover = handover_of(g_editor.stored, 160, 120);
    g_editor.handover.params[0] = 9;
    g_dirty = 0;
    report(p, CMD_EDIT_EFFECT_DIALOG, EDITACT_MODIFY);
    EXPECT_EQ(unit.veffects[0].param1, 6);
    EXPECT_EQ(g_editor.closed, 3);

    ui_test::click_control(p.m_hWnd, IDC_UNIT_VIDEO_MODIFY);
    g_editor.handover = handover_of(g_editor.stored, 160, 120);
    g_editor.confirmed = true;
    report(p, CMD_EDIT_EFFECT_DIALOG, EDITACT_MODIFY);
    EXPECT_EQ(g_dirty, 0) << "nothing changed";

    ui_test::click_control(p.m_hWnd, IDC_UNIT_VIDEO_MODIFY);
    g_editor.handover = handover_of(g_editor.stored, 160, 120);
    g_editor.handover.params[0] = 9;
    g_editor.confirmed = true;
    report(p, CMD_EDIT_EFFECT_DIALOG, EDITACT_MODIFY);
    EXPECT_EQ(unit.veffects[0].param1, 9);
    EXPECT_EQ(unit.veffects[1].kind, VEFFECT_RECTANGLE) << "the others stay";
    EXPECT_EQ(g_dirty, 1);
    EXPECT_TRUE(p.effect_list.GetCheck(0));

    // A move while a modify dialog is open closes it: its late report
    // cannot write into the record that took the place.
    ui_test::click_control(p.m_hWnd, IDC_UNIT_VIDEO_MODIFY);
    const int closed = g_editor.closed;
    ui_test::click_control(p.m_hWnd, IDC_UNIT_VIDEO_DOWN);
    EXPECT_EQ(g_editor.closed, closed + 1);
    ASSERT_EQ(unit.veffect_count, 2);
    EXPECT_EQ(unit.veffects[0].kind, VEFFECT_RECTANGLE);
    EXPECT_EQ(unit.veffects[1].kind, VEFFECT_MOSAIC);
    EXPECT_TRUE(p.effect_list.GetCheck(1));
    g_editor.handover = handover_of(g_editor.stored, 160, 120);
    g_editor.handover.params[0] = 1;
    g_editor.confirmed = true;
    report(p, CMD_EDIT_EFFECT_DIALOG, EDITACT_MODIFY);
    EXPECT_EQ(unit.veffects[0].param1, 2);
    EXPECT_EQ(unit.veffects[1].param1, 9);

    // Back up through the context menu; the first row cannot go further up.
    g_dirty = 0;
    context_menu(p, 1, CONTEXT_MOVE_UP);
    EXPECT_EQ(unit.veffects[0].kind, VEFFECT_MOSAIC);
    EXPECT_EQ(g_dirty, 1);
    g_dirty = 0;
    click_row(p.effect_list, 0);
    ui_test::click_control(p.m_hWnd, IDC_UNIT_VIDEO_UP);
    EXPECT_EQ(unit.veffects[0].kind, VEFFECT_MOSAIC);
    EXPECT_EQ(g_dirty, 0);

    // A picture: its dialog is not there, and the user is told so.
    msgbox_record::clear();
    button_menu(p, IDC_UNIT_VIDEO_ADD_OVERLAY, 0);
    ASSERT_FALSE(msgbox_record::shown().empty());
    EXPECT_EQ(msgbox_record::shown().back().text.rfind(FEATURE_PENDING_TEXT, 0), 0u);
    EXPECT_EQ(unit.veffect_count, 2);

    // Delete the rectangle: asked first; No keeps it, Yes removes it.
    click_row(p.effect_list, 1);
    msgbox_record::queue_answer(IDNO);
    ui_test::click_control(p.m_hWnd, IDC_UNIT_VIDEO_DELETE);
    EXPECT_EQ(unit.veffect_count, 2);
    msgbox_record::queue_answer(IDYES);
    ui_test::click_control(p.m_hWnd, IDC_UNIT_VIDEO_DELETE);
    ASSERT_EQ(unit.veffect_count, 1);
    EXPECT_EQ(unit.veffects[0].kind, VEFFECT_MOSAIC);
    EXPECT_EQ(p.effect_list.GetItemCount(), 1);
    EXPECT_EQ(msgbox_record::shown().back().caption, "删除FLV编辑单元视频调整");
    EXPECT_NE(msgbox_record::shown().back().text.find("视频调整序号[1]"), std::string::npos);
    msgbox_record::queue_answer(IDYES);
    ui_test::click_control(p.m_hWnd, IDC_UNIT_VIDEO_DELETE);
    EXPECT_EQ(unit.veffect_count, 0);
    EXPECT_EQ(unit.veffects, nullptr);
    EXPECT_EQ(p.effect_list.GetItemCount(), 0);
  });
}

TEST_F(UnitVideoPanel, APreviewPlaysTheEffectIntoTheDialogsPageAndStopsCleanly) {
  Cmaindialog dialog;
  Cmaindialog& d = dialog;
  int colours = 0;
  in_main_window(d, [&] {
    make_the_unit(d);
    if (HasFatalFailure()) return;
    Cunitvideopanel& p = d.unit_video_panel;
    button_menu(p, IDC_UNIT_VIDEO_ADD_ADJUSTMENT, 5);  // "反色调整"
    ASSERT_EQ(g_editor.opened, 1);
    effect_handover invert;
    invert.kind = VEFFECT_INVERT;
    invert.width = 160, invert.height = 120;
    invert.source_width = 160, invert.source_height = 120;
    invert.start_frame = 5, invert.end_frame = 60;
    g_editor.handover = invert;

    // The slot's video window as the user sees it while the preview plays:
    // the second reached in its status line, its edit box off.
    const HWND clip = static_cast<HWND>(g_slot_table[0].video_hwnd);
    ASSERT_NE(clip, nullptr);
    const HWND clip_status = ::GetDlgItem(clip, int(IDC_VIDEO_SOURCE_STATUS));
    const HWND clip_edit = ::GetDlgItem(clip, int(IDC_VIDEO_SOURCE_EDIT));
    ASSERT_TRUE(::IsWindowEnabled(clip_edit));
    report(p, CMD_EDIT_EFFECT_DIALOG, EDITACT_PLAY);
    ASSERT_TRUE(ui_test::pump_until([] { return g_editor.range_view->positions().size() >= 10; }, 30000));
    EXPECT_EQ(g_editor.window->playback_events(1), 1);
    const std::string playing = window_text(clip_status);
    EXPECT_TRUE(playing == "正在播放[0/3]秒" || playing == "正在播放[1/3]秒" || playing == "正在播放[2/3]秒")
        << playing;
    EXPECT_FALSE(::IsWindowEnabled(clip_edit));
    EXPECT_TRUE(ui_test::render_to_png(clip, "unit_video_panel_preview_clip_window.png"));
    report(p, CMD_EDIT_EFFECT_DIALOG, EDITACT_PLAY);  // a second play while one runs is refused
    const ui_test::picture shown = ui_test::capture(g_editor.page);
    std::set<COLORREF> seen;
    for (int y = 10; y < shown.height; y += 6)
      for (int x = 10; x < shown.width; x += 6) seen.insert(shown.at(x, y));
    colours = int(seen.size());
    EXPECT_TRUE(ui_test::render_to_png(g_editor.page, "unit_video_panel_preview.png"));

    report(p, CMD_EDIT_EFFECT_DIALOG, EDITACT_STOP);
    EXPECT_FALSE(p.playback.alive());
    EXPECT_EQ(g_editor.window->playback_events(2), 1);
    EXPECT_EQ(g_editor.window->playback_events(1), 1);
    EXPECT_EQ(g_playing, 0);
    EXPECT_FALSE(wave_out_is_open());
    EXPECT_GT(waveout_test::played().size(), 0u);
    EXPECT_LT(g_editor.range_view->positions().size(), 54u) << "stopped before the unit's end";
    EXPECT_EQ(g_editor.closed, 0) << "a stop keeps the dialog";
    EXPECT_EQ(window_text(clip_status), "播放结束");
    EXPECT_TRUE(::IsWindowEnabled(clip_edit));

    // A close while the preview plays ends it and the dialog; the unit keeps no effect.
    report(p, CMD_EDIT_EFFECT_DIALOG, EDITACT_PLAY);
    ASSERT_TRUE(ui_test::pump_until([] { return g_playing == 1; }, 30000));
    report(p, CMD_EDIT_EFFECT_DIALOG, EDITACT_CLOSE);
    EXPECT_EQ(g_editor.closed, 1);
    EXPECT_FALSE(p.playback.alive());
    EXPECT_EQ(g_playing, 0);
    EXPECT_EQ(p.preview_effect.extra, nullptr);
    EXPECT_EQ(g_unit_table[0].veffect_count, 0);
  });
  EXPECT_GE(colours, 4) << "the page showed the test picture";
}

TEST_F(UnitVideoPanel, TheVideoEffectDialogAddsPreviewsAndChangesItsEffect) {
  Cunitvideopanel::editor_openers[EFFECT_DIALOG_VIDEO_FX] = open_video_fx_editor;
  Cmaindialog dialog;
  Cmaindialog& d = dialog;
  in_main_window(d, [&] {
    make_the_unit(d);
    if (HasFatalFailure()) return;
    Cunitvideopanel& p = d.unit_video_panel;
    unit_rec& unit = g_unit_table[0];
    const auto fx = [&p] { return p.editors[EFFECT_DIALOG_VIDEO_FX].get(); };

    button_menu(p, IDC_UNIT_VIDEO_ADD_ADJUSTMENT, MENU_MOSAIC);
    ASSERT_NE(fx(), nullptr);
    HWND dlg = fx()->window();
    ASSERT_TRUE(::IsWindowVisible(dlg));
    // One step up on the first value slider, then confirm.
    HWND slider = ::GetDlgItem(dlg, int(IDC_VIDEO_FX_VALUE_1_SLIDER));
    ::SetFocus(slider);
    ui_test::press_key(slider, VK_RIGHT);
    ui_test::pump();
    EXPECT_TRUE(ui_test::render_to_png(dlg, "unit_video_panel_effect_dialog.png"));
    const int shown = int(::SendMessageA(slider, TBM_GETPOS, 0, 0));
    g_dirty = 0;
    ui_test::click_control(dlg, int(IDC_FX_EDIT_CONFIRM));
    ASSERT_EQ(unit.veffect_count, 1);
    const veffect_rec& e = unit.veffects[0];
    EXPECT_EQ(e.kind, VEFFECT_MOSAIC);
    EXPECT_EQ(e.param1, shown);
    EXPECT_NE(shown, videofx_kind(VEFFECT_MOSAIC, 55, videofx_fps_of_unit(unit.frame_rate)).value[0].add_value)
        << "the slider moved";
    EXPECT_EQ(e.x, 1);
    EXPECT_EQ(e.w, 40);
    EXPECT_EQ(e.h, 30);
    EXPECT_EQ(e.pv_w, 48);  // 40 * 192 / 160
    EXPECT_EQ(e.start_frame, 5) << "the unit's whole range";
    EXPECT_EQ(e.end_frame, 60);
    EXPECT_EQ(g_dirty, 1);
    EXPECT_EQ(fx(), nullptr);
    EXPECT_FALSE(::IsWindow(dlg));

    // Modify: confirmed unchanged, the project stays as it was.
    click_row(p.effect_list, 0);
    ui_test::click_control(p.m_hWnd, IDC_UNIT_VIDEO_MODIFY);
    ASSERT_NE(fx(), nullptr);
    g_dirty = 0;
    ui_test::click_control(fx()->window(), int(IDC_FX_EDIT_CONFIRM));
    EXPECT_EQ(g_dirty, 0);
    EXPECT_EQ(unit.veffects[0].param1, shown);

    // Modify again and play: the unit plays into the dialog's page until stopped.
    ui_test::click_control(p.m_hWnd, IDC_UNIT_VIDEO_MODIFY);
    ASSERT_NE(fx(), nullptr);
    dlg = fx()->window();
    ui_test::click_control(dlg, int(IDC_FX_EDIT_PLAY));
    ASSERT_TRUE(ui_test::pump_until(
        [&] { return g_playing == 1 && !::IsWindowEnabled(::GetDlgItem(dlg, int(IDC_FX_EDIT_PLAY))); }, 30000));
    ui_test::pump_until([] { return false; }, 300);
    EXPECT_TRUE(ui_test::render_to_png(dlg, "unit_video_panel_effect_dialog_playing.png"));
    ui_test::click_control(dlg, int(IDC_FX_EDIT_STOP));
    ASSERT_TRUE(ui_test::pump_until([&] { return !p.playback.alive() && g_playing == 0; }, 30000));
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dlg, int(IDC_FX_EDIT_PLAY)))) << "the dialog's controls are back";
    EXPECT_FALSE(wave_out_is_open());
    ui_test::click_control(dlg, int(IDC_FX_EDIT_CANCEL));
    EXPECT_EQ(fx(), nullptr);
    EXPECT_EQ(unit.veffect_count, 1);
    EXPECT_EQ(unit.veffects[0].param1, shown);
  });
}

// The rows of the list's context menu: "删除视频处理效果".
constexpr int CONTEXT_DELETE = 8;

TEST_F(UnitVideoPanel, WhileAPlaybackRunsAndAfterANewProjectTheListCommandsDoNothing) {
  Cmaindialog dialog;
  Cmaindialog& d = dialog;
  in_main_window(d, [&] {
    make_the_unit(d);
    if (HasFatalFailure()) return;
    Cunitvideopanel& p = d.unit_video_panel;
    unit_rec& unit = g_unit_table[0];
    for (int i = 0; i < 2; ++i) {
      button_menu(p, IDC_UNIT_VIDEO_ADD_SHAPE, MENU_RECTANGLE);
      effect_handover rect;
      rect.kind = VEFFECT_RECTANGLE;
      rect.x = 10 * i, rect.width = 20, rect.height = 20;
      g_editor.handover = rect;
      report(p, CMD_EDIT_SHAPE_DIALOG, EDITACT_ADD);
    }
    ASSERT_EQ(unit.veffect_count, 2);

    // Another playback runs: no context menu, no delete, no move, no modify.
    g_playing = 1;
    msgbox_record::queue_answer(IDYES);
    context_menu(p, 1, CONTEXT_DELETE);
    ui_test::click_control(p.m_hWnd, IDC_UNIT_VIDEO_DELETE);
    ui_test::click_control(p.m_hWnd, IDC_UNIT_VIDEO_UP);
    const int opened = g_editor.opened;
    ui_test::click_control(p.m_hWnd, IDC_UNIT_VIDEO_MODIFY);
    g_playing = 0;
    EXPECT_EQ(unit.veffect_count, 2);
    EXPECT_EQ(unit.veffects[1].x, 10);
    EXPECT_EQ(g_editor.opened, opened);
    msgbox_record::clear();

    // Once it has ended the context menu deletes (the question answered).
    msgbox_record::queue_answer(IDYES);
    context_menu(p, 1, CONTEXT_DELETE);
    ASSERT_EQ(unit.veffect_count, 1);
    EXPECT_EQ(unit.veffects[0].x, 0);

    // A new project empties the list and unbinds the panel.
    button_menu(p, IDC_UNIT_VIDEO_ADD_SHAPE, MENU_RECTANGLE);
    ASSERT_NE(p.editors[EFFECT_DIALOG_SHAPE], nullptr);
    msgbox_record::queue_answer(IDYES);  // the changes are given up
    ui_test::click_control(d.m_hWnd, IDC_MAIN_NEW);
    EXPECT_EQ(g_unit_count, 0);
    EXPECT_EQ(p.effect_list.GetItemCount(), 0);
    EXPECT_FALSE(p.bound());
    EXPECT_EQ(p.editors[EFFECT_DIALOG_SHAPE], nullptr) << "the open dialog went before its unit";
    report(p, CMD_EDIT_SHAPE_DIALOG, EDITACT_ADD);
    ui_test::click_control(p.m_hWnd, IDC_UNIT_VIDEO_DELETE);
    EXPECT_EQ(g_unit_count, 0);
  });
}

// The dialog the panel holds open for `which`, as its class.
template <class D>
D* open_dialog(Cunitvideopanel& p, int which) {
  auto* link = dynamic_cast<fxedit_link*>(p.editors[std::size_t(which)].get());
  return link ? dynamic_cast<D*>(link->dialog()) : nullptr;
}

// "增加视频图片叠加" and "增加视频文字叠加" of the overlays menu.
constexpr int MENU_PICTURE = 0;
constexpr int MENU_TEXT = 1;

TEST_F(UnitVideoPanel, OverlaysAddedThroughTheirDialogsAreStoredWithTheirOwnPictures) {
  if (!zarvtest::have_tool("convert")) GTEST_SKIP() << "ImageMagick is not installed";
  const std::string bmp = folder.file("叠加.bmp");
  ASSERT_TRUE(zarvtest::run_quiet("convert -size 40x30 xc:red -fill blue -draw 'rectangle 20,15 39,29' BMP3:" + bmp));
  Cunitvideopanel::editor_openers = saved_openers;
  Cmaindialog dialog;
  Cmaindialog& d = dialog;
  in_main_window(d, [&] {
    make_the_unit(d);
    if (HasFatalFailure()) return;
    Cunitvideopanel& p = d.unit_video_panel;
    unit_rec& unit = g_unit_table[0];

    // A rectangle in the shape dialog's first colour, red.
    button_menu(p, IDC_UNIT_VIDEO_ADD_SHAPE, MENU_RECTANGLE);
    ASSERT_NE(p.editors[EFFECT_DIALOG_SHAPE], nullptr);
    EXPECT_TRUE(ui_test::render_to_png(p.editors[EFFECT_DIALOG_SHAPE]->window(), "unit_video_panel_shape_dialog.png"));
    ui_test::click_control(p.editors[EFFECT_DIALOG_SHAPE]->window(), int(IDC_FX_EDIT_CONFIRM));
    ASSERT_EQ(unit.veffect_count, 1);
    EXPECT_EQ(unit.veffects[0].kind, VEFFECT_RECTANGLE);
    EXPECT_EQ(unit.veffects[0].param4, 0xFF0000) << "0xRRGGBB in the record";
    EXPECT_EQ(unit.veffects[0].w, 40);
    EXPECT_EQ(unit.veffects[0].start_frame, 5);
    EXPECT_EQ(unit.veffects[0].end_frame, 60);
    EXPECT_EQ(p.editors[EFFECT_DIALOG_SHAPE], nullptr);

    // A picture chosen in the picture dialog: the record owns its own copy of the overlay picture.
    button_menu(p, IDC_UNIT_VIDEO_ADD_OVERLAY, MENU_PICTURE);
    auto* picture = open_dialog<Cpictureoverlaydlg>(p, EFFECT_DIALOG_PICTURE);
    ASSERT_NE(picture, nullptr);
    choose_picture(p, bmp);
    ASSERT_TRUE(picture->has_picture());
    const std::vector<std::uint8_t> shown(
        static_cast<const std::uint8_t*>(picture->work_effect.extra),
        static_cast<const std::uint8_t*>(picture->work_effect.extra) + picture->work_effect.extra_len);
    ui_test::click_control(picture->m_hWnd, int(IDC_FX_EDIT_CONFIRM));
    ASSERT_EQ(unit.veffect_count, 2);
    const veffect_rec& pic = unit.veffects[1];
    EXPECT_EQ(pic.kind, VEFFECT_PICTURE);
    EXPECT_STREQ(pic.second_video_path, bmp.c_str());
    ASSERT_EQ(pic.extra_len, int(shown.size()));
    ASSERT_NE(pic.extra, nullptr);
    EXPECT_EQ(std::memcmp(pic.extra, shown.data(), shown.size()), 0);
    EXPECT_GT(pic.pic_w, 0);
    EXPECT_EQ(p.editors[EFFECT_DIALOG_PICTURE], nullptr);

    // Chinese text typed and drawn in the text dialog.
    button_menu(p, IDC_UNIT_VIDEO_ADD_OVERLAY, MENU_TEXT);
    auto* text = open_dialog<Ctextoverlaydlg>(p, EFFECT_DIALOG_TEXT);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->place_w, 80) << "half the picture's width";
    EXPECT_EQ(text->place_h, 32);
    type_and_draw_text(p, "单元文字");
    ui_test::click_control(text->m_hWnd, int(IDC_FX_EDIT_CONFIRM));
    ASSERT_EQ(unit.veffect_count, 3);
    const veffect_rec& t = unit.veffects[2];
    EXPECT_EQ(t.kind, VEFFECT_TEXT);
    EXPECT_EQ(std::string(t.second_video_path), gbk::from_utf8("单元文字").value())
        << "the record keeps the text in GBK";
    EXPECT_EQ(t.reserved_620, 2);
    EXPECT_GT(t.pic_w, 4 * 12);
    EXPECT_EQ(t.extra_len, Crgbimage::stride_for(t.pic_w) * t.pic_h);
    EXPECT_EQ(p.editors[EFFECT_DIALOG_TEXT], nullptr);
    EXPECT_TRUE(ui_test::render_to_png(p.m_hWnd, "unit_video_panel_overlays.png"));

    // Modify the text: the dialog gets the stored picture back; confirmed
    // unchanged, the record and the project stay as they were.
    const std::vector<std::uint8_t> stored(static_cast<const std::uint8_t*>(t.extra),
                                           static_cast<const std::uint8_t*>(t.extra) + t.extra_len);
    click_row(p.effect_list, 2);
    ui_test::click_control(p.m_hWnd, IDC_UNIT_VIDEO_MODIFY);
    text = open_dialog<Ctextoverlaydlg>(p, EFFECT_DIALOG_TEXT);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->overlay_text, "单元文字");
    EXPECT_EQ(text->picture_rows, stored);
    g_dirty = 0;
    ui_test::click_control(text->m_hWnd, int(IDC_FX_EDIT_CONFIRM));
    EXPECT_EQ(p.editors[EFFECT_DIALOG_TEXT], nullptr);
    ASSERT_EQ(unit.veffect_count, 3);
    EXPECT_EQ(unit.veffects[2].extra_len, int(stored.size()));
    EXPECT_EQ(g_dirty, 0);

    // The second video starts from the unit's own file.
    button_menu(p, IDC_UNIT_VIDEO_ADD_OVERLAY, 2);
    auto* second = open_dialog<Cvideooverlaydlg>(p, EFFECT_DIALOG_SECOND_VIDEO);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->source_path, g_flv);
    ui_test::click_control(second->m_hWnd, int(IDC_FX_EDIT_CANCEL));
    EXPECT_EQ(p.editors[EFFECT_DIALOG_SECOND_VIDEO], nullptr);
    EXPECT_EQ(unit.veffect_count, 3);
  });
}

}  // namespace

// Menu rows of the overlay menu: "增加视频图片叠加", "增加视频文字叠加".
constexpr int MENU_ADD_PICTURE = 0;
constexpr int MENU_ADD_TEXT = 1;

TEST_F(UnitVideoPanel, ThePictureAndTextDialogsStoreTheirOverlaysWithTheirPictures) {
  if (!zarvtest::have_tool("convert")) GTEST_SKIP() << "ImageMagick is not installed";
  zarvtest::temp_dir dir;
  const std::string bmp = dir.file("overlay.bmp");
  ASSERT_TRUE(zarvtest::run_quiet("convert -size 30x20 xc:red BMP3:" + bmp));
  Cunitvideopanel::editor_openers[EFFECT_DIALOG_PICTURE] = open_picture_editor;
  Cunitvideopanel::editor_openers[EFFECT_DIALOG_TEXT] = open_text_editor;
  Cmaindialog dialog;
  Cmaindialog& d = dialog;
  in_main_window(d, [&] {
    make_the_unit(d);
    if (HasFatalFailure()) return;
    Cunitvideopanel& p = d.unit_video_panel;
    unit_rec& unit = g_unit_table[0];

    button_menu(p, IDC_UNIT_VIDEO_ADD_OVERLAY, MENU_ADD_PICTURE);
    choose_picture(p, bmp);
    ASSERT_NE(p.editors[EFFECT_DIALOG_PICTURE], nullptr);
    HWND dlg = p.editors[EFFECT_DIALOG_PICTURE]->window();
    ui_test::click_control(dlg, int(IDC_FX_EDIT_CONFIRM));
    ASSERT_EQ(unit.veffect_count, 1);
    const veffect_rec& picture = unit.veffects[0];
    EXPECT_EQ(picture.kind, VEFFECT_PICTURE);
    EXPECT_STREQ(picture.second_video_path, bmp.c_str());
    EXPECT_EQ(picture.pic_w, 30) << "the picture cut to the 40 x 30 rectangle";
    EXPECT_EQ(picture.pic_h, 20);
    ASSERT_EQ(picture.extra_len, Crgbimage::stride_for(30) * 20);
    EXPECT_EQ(static_cast<const BYTE*>(picture.extra)[2], 0xFF) << "red, the unit's own copy";
    EXPECT_EQ(p.editors[EFFECT_DIALOG_PICTURE], nullptr);

    button_menu(p, IDC_UNIT_VIDEO_ADD_OVERLAY, MENU_ADD_TEXT);
    ASSERT_NE(p.editors[EFFECT_DIALOG_TEXT], nullptr);
    dlg = p.editors[EFFECT_DIALOG_TEXT]->window();
    type_and_draw_text(p, "片头字幕");
    ui_test::click_control(dlg, int(IDC_FX_EDIT_CONFIRM));
    ASSERT_EQ(unit.veffect_count, 2);
    const veffect_rec& words = unit.veffects[1];
    EXPECT_EQ(words.kind, VEFFECT_TEXT);
    EXPECT_EQ(std::string(words.second_video_path), gbk::from_utf8("片头字幕").value())
        << "the record keeps the text in GBK";
    EXPECT_EQ(words.w, 80) << "half the picture wide";
    EXPECT_EQ(words.h, 32);
    EXPECT_EQ(words.reserved_620, 2);
    EXPECT_EQ(words.extra_len, Crgbimage::stride_for(words.pic_w) * words.pic_h);
    EXPECT_GT(words.pic_w, 4 * 24);
  });
}
