// The unit's windows as a user sees them on a real X server, without a
// window manager and with one (CTest starts the program inside xvfb-run,
// once alone and once with openbox): a unit cut from an ffmpeg-made FLV,
// then every effect dialog its pages open (the video effects, the shapes,
// the picture, text and second-video overlays, the volume and the filter
// dialogs), the unit menu and the save menu opened at the screen's
// bottom-right corner, the two editing windows the unit menu opens, and
// the large layout with its fourth source window. Each is looked for on
// the server as the other X checks do; a screenshot of each is kept.
#include "x11_windows_fixture.h"

#include "audioedit/audio_edit_dlg.h"
#include "audioedit/audio_filter_dlg.h"
#include "audioedit/unit_audio_panel.h"
#include "audioedit/volume_dlg.h"
#include "views/flv_audio_wnd.h"
#include "views/my_edit_out_view.h"
#include "views/output_bar.h"
#include "videoedit/unit_video_panel.h"
#include "videoedit/video_edit_dlg.h"

namespace {

class EffectDialogsOnXServer : public EditorOnXServer {
protected:
  // The FLV's windows in slot 0 and a unit of frames [5, 60) with its own
  // sound, checked in the unit list; the file manager put aside.
  void make_the_unit(Cmaindialog& d) {
    cut_a_unit(d, clip_flv, 5, 60);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_EQ(d.cur_unit, 0);
    put_the_file_manager_aside(d);
  }

  // The source tabs' audio page, chosen on its tab.
  void show_audio_page(Cmaindialog& d) {
    RECT tab{};
    ::SendMessageA(d.source_tabs.m_hWnd, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&tab));
    ui_test::click(d.source_tabs.m_hWnd, (tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2);
    ASSERT_NE(d.audio_page.view, nullptr);
    ASSERT_TRUE(wait_for([&] { return d.audio_page.view->IsWindowVisible() != FALSE; }));
  }

  // Chooses row `row` of the menu a button of `panel` opens.
  static void button_menu(HWND panel, UINT button, int row) {
    ui_test::act_in_menu({[row] { ui_test::click_menu_item(row); }});
    ui_test::click_control(panel, int(button));
    ui_test::pump();
  }

  // A dialog the unit's page opened: seen whole above the main window,
  // centred on it (the templates give no place), its screenshot kept.
  void dialog_seen(Cmaindialog& d, HWND dialog, const std::string& name) {
    SCOPED_TRACE(name);
    ASSERT_NE(dialog, nullptr) << "no dialog came up";
    EXPECT_EQ(::GetWindow(dialog, GW_OWNER), d.m_hWnd);
    if (!seen(dialog, {d.m_hWnd}, name.c_str())) return;
    keep_screenshot(name);
    const RECT on_screen = look(dialog).where, owner = look(d.m_hWnd).where;
    EXPECT_NEAR((on_screen.left + on_screen.right) / 2, (owner.left + owner.right) / 2, 2) << describe(on_screen);
    EXPECT_NEAR((on_screen.top + on_screen.bottom) / 2, (owner.top + owner.bottom) / 2, 2) << describe(on_screen);
  }
};

// Rows of the panels' button menus.
constexpr int ADJUSTMENT_MOSAIC = 6, SHAPE_RECTANGLE = 3, OVERLAY_PICTURE = 0, OVERLAY_TEXT = 1,
              OVERLAY_SECOND_VIDEO = 2, VOLUME_FADE_IN = 1, FILTER_LOW_PASS = 1;

TEST_F(EffectDialogsOnXServer, EachVideoEffectAndOverlayDialogOpensCentredAboveTheMainWindow) {
  struct dialog_case {
    const char* name;
    UINT button;
    int row, dialog;  // EFFECT_DIALOG
  };
  const dialog_case cases[] = {
      {"editor_x11_video_effect_dialog", IDC_UNIT_VIDEO_ADD_ADJUSTMENT, ADJUSTMENT_MOSAIC, EFFECT_DIALOG_VIDEO_FX},
      {"editor_x11_shape_dialog", IDC_UNIT_VIDEO_ADD_SHAPE, SHAPE_RECTANGLE, EFFECT_DIALOG_SHAPE},
      {"editor_x11_picture_overlay_dialog", IDC_UNIT_VIDEO_ADD_OVERLAY, OVERLAY_PICTURE, EFFECT_DIALOG_PICTURE},
      {"editor_x11_text_overlay_dialog", IDC_UNIT_VIDEO_ADD_OVERLAY, OVERLAY_TEXT, EFFECT_DIALOG_TEXT},
      {"editor_x11_second_video_dialog", IDC_UNIT_VIDEO_ADD_OVERLAY, OVERLAY_SECOND_VIDEO, EFFECT_DIALOG_SECOND_VIDEO},
  };
  EXPECT_TRUE(with_main_window([&](Cmaindialog& d) {
    make_the_unit(d);
    if (HasFatalFailure()) return;
    d.unit_tabs.set_active_page(1);
    ui_test::pump();
    Cunitvideopanel& p = d.unit_video_panel;
    for (const dialog_case& c : cases) {
      button_menu(p.m_hWnd, c.button, c.row);
      effect_editor_link* editor = p.editors[std::size_t(c.dialog)].get();
      dialog_seen(d, editor != nullptr ? editor->window() : nullptr, c.name);
      if (editor != nullptr) ui_test::click_control(editor->window(), int(IDC_FX_EDIT_CANCEL));
      EXPECT_EQ(p.editors[std::size_t(c.dialog)], nullptr) << c.name;
    }
    // The main window dragged half off the screen's bottom-right corner: a
    // dialog centred on it is kept inside the screen.
    const RECT main_window = window_rect(d.m_hWnd);
    const int w = main_window.right - main_window.left, h = main_window.bottom - main_window.top;
    d.MoveWindow(screen.right - w / 2, screen.bottom - h / 2, w, h);
    button_menu(p.m_hWnd, IDC_UNIT_VIDEO_ADD_ADJUSTMENT, ADJUSTMENT_MOSAIC);
    effect_editor_link* editor = p.editors[EFFECT_DIALOG_VIDEO_FX].get();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(seen(editor->window(), {d.m_hWnd}, "the dialog of a main window off the screen's corner"));
    keep_screenshot("editor_x11_video_effect_dialog_kept_on_the_screen");
    ui_test::click_control(editor->window(), int(IDC_FX_EDIT_CANCEL));
  }));
}

TEST_F(EffectDialogsOnXServer, TheVolumeAndFilterDialogsOpenCentredAboveTheMainWindow) {
  EXPECT_TRUE(with_main_window([&](Cmaindialog& d) {
    make_the_unit(d);
    if (HasFatalFailure()) return;
    d.unit_tabs.set_active_page(2);
    ui_test::pump();
    Cunitaudiopanel& p = d.unit_audio_panel;
    button_menu(p.m_hWnd, IDC_UNIT_AUDIO_ADD_VOLUME, VOLUME_FADE_IN);
    dialog_seen(d, p.volume_dlg != nullptr ? p.volume_dlg->m_hWnd : nullptr, "editor_x11_volume_dialog");
    if (p.volume_dlg != nullptr) ui_test::click_control(p.volume_dlg->m_hWnd, IDC_VOLUME_CANCEL);
    EXPECT_EQ(p.volume_dlg, nullptr);
    button_menu(p.m_hWnd, IDC_UNIT_AUDIO_ADD_FILTER, FILTER_LOW_PASS);
    dialog_seen(d, p.filter_dlg != nullptr ? p.filter_dlg->m_hWnd : nullptr, "editor_x11_filter_dialog");
    if (p.filter_dlg != nullptr) ui_test::click_control(p.filter_dlg->m_hWnd, IDC_AUDIO_FILTER_CANCEL);
    EXPECT_EQ(p.filter_dlg, nullptr);
  }));
}

// The main window moved to the screen's bottom-right corner, and its menus
// opened there with the mouse at the corner: the unit list's unit menu, the
// save menu, the output timeline's unit menu and the source view's range
// menu each lie whole inside the screen, above the main window.
TEST_F(EffectDialogsOnXServer, TheUnitMenuAndTheSaveMenuAtTheBottomRightCornerLieInsideTheScreen) {
  EXPECT_TRUE(with_main_window([&](Cmaindialog& d) {
    make_the_unit(d);
    if (HasFatalFailure()) return;
    const RECT main_window = window_rect(d.m_hWnd);
    const int w = main_window.right - main_window.left, h = main_window.bottom - main_window.top;
    d.MoveWindow(screen.right - w, screen.bottom - h, w, h);
    ASSERT_TRUE(seen(d.m_hWnd, {}, "the main window at the corner"));
    menu_seen("editor_x11_unit_menu",
              [&] {
                move_mouse(POINT{screen.right - 4, screen.bottom - 4});
                click_row(d.unit_list_panel.unit_list, 0, WM_RBUTTONDOWN);
              },
              {d.m_hWnd});
    menu_seen("editor_x11_save_menu", [&] { ui_test::click_control(d.m_hWnd, IDC_MAIN_SAVE); }, {d.m_hWnd});
    // The output timeline's unit menu, from a right click on the unit's frames.
    myeditoutview& timeline = *d.output_bar->view;
    menu_seen("editor_x11_timeline_unit_menu",
              [&] {
                move_mouse(POINT{screen.right - 4, screen.bottom - 4});
                ::SendMessageA(timeline.m_hWnd, WM_RBUTTONUP, 0,
                               MAKELPARAM(3 * 2 - timeline.GetScrollPosition().x, 20));
              },
              {d.m_hWnd});
    // The source view's range menu, from a right click on the selection while its range edit is on.
    Cflvvideownd& video = *g_slot_table[0].video_wnd;
    ui_test::click_control(video.m_hWnd, IDC_VIDEO_SOURCE_EDIT);
    ASSERT_TRUE(video.view->range_edit);
    const range_geometry g = video.view->geometry();
    const range_view_data& range = g_slot_windows[0].video.view;
    const int inside = (g.x(range.sel_start) + g.x(range.sel_end)) / 2 - video.view->GetScrollPosition().x;
    menu_seen("editor_x11_range_menu",
              [&] {
                move_mouse(POINT{screen.right - 4, screen.bottom - 4});
                ::SendMessageA(video.view->m_hWnd, WM_RBUTTONUP, 0, MAKELPARAM(inside, 20));
              },
              {d.m_hWnd});
    ui_test::click_control(video.m_hWnd, IDC_VIDEO_SOURCE_EDIT);
  }));
}

// The unit menu's last two rows open the unit's video and audio editing
// windows (their choices sent as the menu sends them; the menu itself is
// looked at above): each comes up whole above the main window, and the
// effect dialogs its add buttons open come up whole above it.
TEST_F(EffectDialogsOnXServer, TheEditingWindowsOfTheUnitMenuAndTheirEffectDialogsOpenAboveTheirOwners) {
  // A dialog an editing window opened: seen above it, then given up.
  const auto dialog_over = [this](HWND window, HWND dialog, UINT cancel, const std::string& name) {
    ASSERT_NE(dialog, nullptr) << name << ": no dialog came up";
    EXPECT_TRUE(seen(dialog, {window}, name.c_str()));
    keep_screenshot(name);
    ui_test::click_control(dialog, int(cancel));
  };
  const auto in_video_window = [&](HWND w) {
    auto* window = dynamic_cast<Cvideoeditdlg*>(CWnd::FromHandlePermanent(w));
    ASSERT_NE(window, nullptr);
    button_menu(w, IDC_VIDEO_EDIT_ADD_ADJUSTMENT, ADJUSTMENT_MOSAIC);
    dialog_over(w, window->effect_dlg ? window->effect_dlg->window() : nullptr, IDC_FX_EDIT_CANCEL,
                "editor_x11_video_editing_window_effect_dialog");
  };
  const auto in_audio_window = [&](HWND w) {
    auto* window = dynamic_cast<Caudioeditdlg*>(CWnd::FromHandlePermanent(w));
    ASSERT_NE(window, nullptr);
    button_menu(w, IDC_AUDIO_EDIT_ADD_VOLUME, VOLUME_FADE_IN);
    dialog_over(w, window->volume_dlg ? window->volume_dlg->m_hWnd : nullptr, IDC_VOLUME_CANCEL,
                "editor_x11_audio_editing_window_volume_dialog");
    button_menu(w, IDC_AUDIO_EDIT_ADD_FILTER, FILTER_LOW_PASS);
    dialog_over(w, window->filter_dlg ? window->filter_dlg->m_hWnd : nullptr, IDC_AUDIO_FILTER_CANCEL,
                "editor_x11_audio_editing_window_filter_dialog");
  };
  struct window_case {
    const char* name;
    LPARAM choice;  // UNITMENU
    std::function<void(HWND)> inside;
  };
  const window_case cases[] = {{"editor_x11_video_editing_window", UNITMENU_EDIT_VIDEO, in_video_window},
                               {"editor_x11_audio_editing_window", UNITMENU_EDIT_AUDIO, in_audio_window}};
  EXPECT_TRUE(with_main_window([&](Cmaindialog& d) {
    make_the_unit(d);
    if (HasFatalFailure()) return;
    for (const window_case& c : cases) {
      SCOPED_TRACE(c.name);
      modal_seen(
          c.name, {d.m_hWnd, d.file_manager->m_hWnd}, [&] { send(d, CMD_MAIN_UNIT_MENU, c.choice); }, {d.m_hWnd},
          c.inside);
    }
  }));
}

// The audio page at the normal size: the slot's audio window whole, every
// area of it drawn by the window.
TEST_F(EffectDialogsOnXServer, TheAudioPageShowsTheSlotsAudioWindowWhole) {
  EXPECT_TRUE(with_main_window([&](Cmaindialog& d) {
    make_the_unit(d);
    if (HasFatalFailure()) return;
    show_audio_page(d);
    if (HasFatalFailure()) return;
    ASSERT_NE(g_slot_table[0].audio_wnd, nullptr);
    EXPECT_TRUE(seen(g_slot_table[0].audio_wnd->m_hWnd, {}, "the audio source window"));
    keep_screenshot("editor_x11_audio_source_window");
  }));
}

// The caption's maximise button gives the large layout: the window fills
// the screen, and of four source windows the fourth is brought into sight
// and reached again by scrolling.
TEST_F(EffectDialogsOnXServer, TheLargeLayoutReachesTheFourthSourceWindow) {
  EXPECT_TRUE(with_main_window([&](Cmaindialog& d) {
    add_file(d, clip_flv);
    ASSERT_EQ(g_infile_count, 1);
    put_the_file_manager_aside(d);
    if (HasFatalFailure()) return;
    const POINT maximise = skin_caption_button_point(d.m_hWnd, SKIN_BUTTON_MAXIMISE);
    ui_test::click(d.m_hWnd, maximise.x, maximise.y);
    ASSERT_EQ(d.large_layout, 1);
    EXPECT_TRUE(seen(d.m_hWnd, {}, "the main window in the large layout"));
    for (int slot = 0; slot < 4; ++slot) {
      open_file_windows(d, 0);
      ASSERT_TRUE(wait_for([&] { return g_slot_count == slot + 1 && g_slot_table[slot].video_wnd != nullptr; }));
    }
    myscrollview* panel = d.video_page.view;
    ASSERT_NE(panel, nullptr);
    RECT in_panel{};
    panel->GetWindowRect(&in_panel);
    EXPECT_LE(in_panel.bottom, screen.bottom) << "the panel lies inside the screen: " << describe(in_panel);
    auto in_view = [&](int slot) {
      const RECT v = window_rect(g_slot_table[slot].video_wnd->m_hWnd);
      return v.top >= in_panel.top && v.bottom <= in_panel.bottom;
    };
    EXPECT_TRUE(wait_for([&] { return in_view(3); })) << "the newest window is brought into sight";
    EXPECT_TRUE(seen(g_slot_table[3].video_wnd->m_hWnd, {}, "the fourth source window"));
    keep_screenshot("editor_x11_large_layout_fourth_source_window");
    ::SendMessageA(panel->m_hWnd, WM_VSCROLL, SB_TOP, 0);
    EXPECT_TRUE(wait_for([&] { return in_view(0); }));
    ::SendMessageA(panel->m_hWnd, WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_TRUE(wait_for([&] { return in_view(3); }));
    EXPECT_TRUE(seen(g_slot_table[3].video_wnd->m_hWnd, {}, "the fourth source window, scrolled to"));
    keep_screenshot("editor_x11_large_layout_scrolled_to_the_fourth");
    // The audio page, chosen on its tab: the fourth audio window reached there too.
    show_audio_page(d);
    if (HasFatalFailure()) return;
    myscrollview* sounds = d.audio_page.view;
    ::SendMessageA(sounds->m_hWnd, WM_VSCROLL, SB_BOTTOM, 0);
    ASSERT_NE(g_slot_table[3].audio_wnd, nullptr);
    EXPECT_TRUE(seen(g_slot_table[3].audio_wnd->m_hWnd, {}, "the fourth audio source window"));
    keep_screenshot("editor_x11_large_layout_audio_page");
    g_dirty = 0;
  }));
}

}  // namespace
