// The editor's windows as a user sees them on a real X server, without a
// window manager and with one (CTest starts the program inside xvfb-run,
// once alone and once with openbox): the file manager at the start, the
// dialogs the main window opens, the file manager's menu at the screen's
// bottom-right corner and the third and fourth source windows of the
// display panel. Each is looked for on the server itself: its X window
// mapped, above the windows it opens over in the server's stacking order
// (XQueryTree), lying inside the screen and showing what the window draws
// (the screen's pixels against the window's own picture). A screenshot of
// each state is kept.
#include "x11_windows_fixture.h"

namespace {

// ---- the states a user meets -------------------------------------------------------------------

TEST_F(EditorOnXServer, TheFileManagerOpensAboveTheMainWindowInsideTheScreen) {
  EXPECT_TRUE(with_main_window([&](Cmaindialog& d) {
    ASSERT_NE(d.file_manager, nullptr);
    // The main window is mapped inside the screen (the file manager lies over its corner).
    zarvtest::x_look main_window;
    EXPECT_TRUE(wait_for([&] {
      main_window = look(d.m_hWnd);
      return main_window.found && main_window.viewable && main_window.inside_screen;
    })) << main_window.why();
    EXPECT_TRUE(seen(d.file_manager->m_hWnd, {d.m_hWnd}, "the file manager"));
    keep_screenshot("editor_x11_file_manager");
    // Hidden and shown again with the main window's button: above again.
    ui_test::click_control(d.m_hWnd, IDC_MAIN_FILE_MANAGER);
    EXPECT_TRUE(wait_for([&] { return !look(d.file_manager->m_hWnd).found; }));
    ui_test::click_control(d.m_hWnd, IDC_MAIN_FILE_MANAGER);
    EXPECT_TRUE(seen(d.file_manager->m_hWnd, {d.m_hWnd}, "the file manager shown again"));
    keep_screenshot("editor_x11_file_manager_again");
  }));
}

// The dialogs of the main window, each opened as a user opens it.
struct dialog_case {
  const char* name;  // the screenshot's
  bool modal;
  std::function<void(Cmaindialog&)> open;
};

TEST_F(EditorOnXServer, EachDialogOpensAboveTheMainWindowInsideTheScreen) {
  const std::vector<dialog_case> cases{
      {"editor_x11_colour_dialog", false,
       [](Cmaindialog& d) {
         const POINT colour = skin_caption_button_point(d.m_hWnd, SKIN_BUTTON_COLOUR);
         ui_test::click(d.m_hWnd, colour.x, colour.y);
       }},
      {"editor_x11_output_parameters", true,
       [](Cmaindialog& d) { ui_test::click_control(d.m_hWnd, IDC_MAIN_OUTPUT_SETTINGS); }},
      {"editor_x11_about", true, [](Cmaindialog& d) { ui_test::click_control(d.m_hWnd, IDC_MAIN_ABOUT); }},
  };
  EXPECT_TRUE(with_main_window([&](Cmaindialog& d) {
    ASSERT_TRUE(seen(d.file_manager->m_hWnd, {d.m_hWnd}, "the file manager"));
    for (const dialog_case& c : cases) {
      SCOPED_TRACE(c.name);
      if (!c.modal) {
        c.open(d);
        ASSERT_NE(d.colour_dlg, nullptr);
        EXPECT_TRUE(seen(d.colour_dlg->m_hWnd, {d.m_hWnd}, c.name));
        keep_screenshot(c.name);
        c.open(d);  // the same button hides it again
        EXPECT_TRUE(wait_for([&] { return !look(d.colour_dlg->m_hWnd).found; }));
        continue;
      }
      const RECT where = modal_seen(c.name, {d.m_hWnd, d.file_manager->m_hWnd}, [&] { c.open(d); },
                                    {d.m_hWnd, d.file_manager->m_hWnd});
      // Centred on its owner (the template gives no place).
      const RECT owner = window_rect(d.m_hWnd);
      EXPECT_NEAR((where.left + where.right) / 2, (owner.left + owner.right) / 2, 2) << describe(where);
      EXPECT_NEAR((where.top + where.bottom) / 2, (owner.top + owner.bottom) / 2, 2) << describe(where);
    }
  }));
}

// The file manager's menus, opened where it lies: at the screen's
// bottom-right corner; each lies whole inside the screen, above the file
// manager.
TEST_F(EditorOnXServer, TheFileManagersMenusAtTheBottomRightCornerLieInsideTheScreen) {
  EXPECT_TRUE(with_main_window([&](Cmaindialog& d) {
    add_file(d, clip_flv);
    ASSERT_EQ(g_infile_count, 1);
    Cfilemanagerdlg& files = *d.file_manager;
    ASSERT_TRUE(seen(files.m_hWnd, {d.m_hWnd}, "the file manager"));
    const RECT manager = look(files.m_hWnd).where;
    EXPECT_GE(manager.right, screen.right - 40) << describe(manager);
    EXPECT_GE(manager.bottom, screen.bottom - 80) << describe(manager);
    struct menu_case {
      const char* name;
      std::function<void()> open;
    };
    const std::vector<menu_case> menus{
        {"editor_x11_play_menu", [&] { ui_test::click_control(files.m_hWnd, IDC_FILES_PLAY); }},
        {"editor_x11_file_row_menu",
         [&] {
           // A right click with the mouse at the list's bottom-right corner,
           // where the menu opens (at the mouse, as the list asks for it).
           RECT client{};
           files.file_list.GetClientRect(&client);
           POINT corner{client.right - 30, client.bottom - 20};
           const LPARAM at = MAKELPARAM(corner.x, corner.y);
           ClientToScreen(files.file_list.m_hWnd, &corner);
           move_mouse(corner);
           ::SendMessageA(files.file_list.m_hWnd, WM_RBUTTONDOWN, MK_RBUTTON, at);
           ::SendMessageA(files.file_list.m_hWnd, WM_RBUTTONUP, 0, at);
         }},
    };
    for (const menu_case& m : menus) {
      SCOPED_TRACE(m.name);
      menu_seen(m.name, m.open, {files.m_hWnd});
    }
  }));
}

// Four source windows opened from the file manager: the display panel
// shows the newest each time, and scrolling it brings each back.
TEST_F(EditorOnXServer, TheThirdAndFourthSourceWindowsAreReachedByScrolling) {
  EXPECT_TRUE(with_main_window([&](Cmaindialog& d) {
    add_file(d, clip_flv);
    ASSERT_EQ(g_infile_count, 1);
    put_the_file_manager_aside(d);
    if (HasFatalFailure()) return;
    myscrollview* panel = d.video_page.view;
    ASSERT_NE(panel, nullptr);
    for (int slot = 0; slot < 4; ++slot) {
      SCOPED_TRACE("slot " + std::to_string(slot));
      open_file_windows(d, 0);
      ASSERT_TRUE(wait_for([&] { return g_slot_count == slot + 1 && g_slot_table[slot].video_wnd != nullptr; }));
      // The new slot's video window lies whole in the panel's visible area and is seen.
      HWND video = g_slot_table[slot].video_wnd->m_hWnd;
      RECT in_panel{};
      panel->GetWindowRect(&in_panel);
      EXPECT_TRUE(wait_for([&] {
        const RECT v = window_rect(video);
        return v.top >= in_panel.top && v.bottom <= in_panel.bottom;
      })) << "the window at "
          << describe(window_rect(video)) << ", the panel's area " << describe(in_panel);
      EXPECT_TRUE(seen(video, {}, "the new source window"));
      if (slot >= 2) keep_screenshot("editor_x11_source_window_" + std::to_string(slot + 1));
    }
    // The panel scrolls: home shows the first and hides the fourth; the
    // scroll bar's end brings the fourth back, the wheel the first.
    RECT in_panel{};
    panel->GetWindowRect(&in_panel);
    auto in_view = [&](int slot) {
      const RECT v = window_rect(g_slot_table[slot].video_wnd->m_hWnd);
      return v.top >= in_panel.top && v.bottom <= in_panel.bottom;
    };
    SCROLLINFO bar{sizeof bar, SIF_ALL};
    ASSERT_TRUE(GetScrollInfo(panel->m_hWnd, SB_VERT, &bar));
    EXPECT_GT(bar.nMax - bar.nMin + 1, int(bar.nPage)) << "the panel has no vertical scroll range";
    ::SendMessageA(panel->m_hWnd, WM_VSCROLL, SB_TOP, 0);
    EXPECT_TRUE(wait_for([&] { return in_view(0) && !in_view(3); }));
    EXPECT_TRUE(seen(g_slot_table[0].video_wnd->m_hWnd, {}, "the first source window, scrolled home"));
    keep_screenshot("editor_x11_sources_scrolled_home");
    ::SendMessageA(panel->m_hWnd, WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_TRUE(wait_for([&] { return in_view(3); }));
    EXPECT_TRUE(seen(g_slot_table[3].video_wnd->m_hWnd, {}, "the fourth source window, scrolled to the end"));
    keep_screenshot("editor_x11_sources_scrolled_to_the_fourth");
    for (int turn = 0; turn < 20 && !in_view(0); ++turn) {
      const POINT centre{(in_panel.left + in_panel.right) / 2, (in_panel.top + in_panel.bottom) / 2};
      ::SendMessageA(panel->m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(centre.x, centre.y));
      ui_test::pump();
    }
    EXPECT_TRUE(in_view(0)) << "the wheel does not bring the first window back";
    ::SendMessageA(panel->m_hWnd, WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_TRUE(wait_for([&] { return in_view(3); }));
    // Closing the slots' windows is the exit's work.
    g_dirty = 0;
  }));
}

}  // namespace
