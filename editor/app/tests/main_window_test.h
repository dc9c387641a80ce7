// What the tests of the main window share: each starts with the settings in
// a folder of its own, empty tables and no recorded message boxes, and ends
// by removing the index files the probe made for its files.
#pragma once

#include "app/analysis_dlg.h"
#include "app/editor_resources.h"
#include "app/file_manager_dlg.h"
#include "app/main_dialog.h"
#include "shared/command_codes.h"
#include "shared/resource.h"
#include "project/edit_slots.h"
#include "project/index_files.h"
#include "project/project_file.h"
#include "project/settings_file.h"
#include "project/window_globals.h"

#include "platform/msgbox.h"
#include "zarvtest/files.h"
#include "zarvtest/ui_test.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

class main_window_test : public ::testing::Test {
protected:
  void start_clean() {
    editor_register_resources();
    settings_set_folder(folder.path().c_str());
    index_dat_folder_set((folder.path() + "/dat").c_str());
    reset_tables();
    msgbox_record::clear();
  }

  void end_clean() {
    for (int i = 0; i < g_infile_count; ++i) {
      index_file_remove(g_infile_table[i].video_index_path);
      index_file_remove(g_infile_table[i].audio_index_path);
    }
    reset_tables();
    settings_set_folder(nullptr);
    index_dat_folder_set(nullptr);
    g_playing = 0;
  }

  static void reset_tables() {
    project_reset();
    project_tables_init();
    for (editslot_rec& s : g_slot_table) s.state = 0;
    g_infile_count = 0;
    g_file_serial = 0;
  }

  // Adds a file through the file manager's add button, the file dialog
  // answered; then waits, as a user would, for the analysis window to end
  // its work on the file.
  static void add_file(Cmaindialog& d, const std::string& path, bool wait_for_analysis = true) {
    ui_test::queue_file_answer(path);
    ui_test::click_control(d.file_manager->m_hWnd, IDC_FILES_ADD);
    if (wait_for_analysis)
      ui_test::pump_until([] { return g_analysis_wnd == nullptr || !g_analysis_wnd->running(); }, 300000);
  }

  // Opens the windows of the file in the file manager's row: the row
  // clicked, then the edit button.
  static void open_file_windows(Cmaindialog& d, int row) {
    Cskinlist& files = d.file_manager->file_list;
    RECT r{};
    files.GetItemRect(row, &r, LVIR_BOUNDS);
    ui_test::click(files.m_hWnd, r.left + 60, (r.top + r.bottom) / 2);
    ui_test::click_control(d.file_manager->m_hWnd, IDC_FILES_EDIT);
  }

  static void send(Cmaindialog& d, UINT code, LPARAM argument) { ::SendMessageA(d.m_hWnd, WM_EDITCMD, code, argument); }

  // A unit cut from the file at `path` as a user cuts it: the file added
  // through the file manager, its windows opened, frames [start, end)
  // chosen in its video window and added, the unit checked in the unit list.
  static void cut_a_unit(Cmaindialog& d, const std::string& path, int start, int end) {
    add_file(d, path);
    ASSERT_EQ(g_infile_count, 1);
    click_row(d.file_manager->file_list, 0);
    ui_test::click_control(d.file_manager->m_hWnd, IDC_FILES_EDIT);
    ASSERT_EQ(g_slot_count, 1);
    g_slot_windows[0].video.view.sel_start = start;
    g_slot_windows[0].video.view.sel_end = end;
    send(d, CMD_MAIN_UNIT_ADD_RANGE, 0);
    ASSERT_EQ(g_unit_count, 1);
    click_row(d.unit_list_panel.unit_list, 0);
  }

  // A click on a row of a list, with the left or the right button.
  static void click_row(Cskinlist& list, int row, UINT button = WM_LBUTTONDOWN) {
    RECT r{};
    list.GetItemRect(row, &r, LVIR_BOUNDS);
    const LPARAM at = MAKELPARAM(r.left + 60, (r.top + r.bottom) / 2);
    ::SendMessageA(list.m_hWnd, button, button == WM_RBUTTONDOWN ? MK_RBUTTON : MK_LBUTTON, at);
    ::SendMessageA(list.m_hWnd, button + 1, 0, at);
  }

  // Runs the main window modally as the program runs it: the application's
  // main window while it is up, so the windows it makes without an owner
  // (the file manager) belong to it; `user` acts in it.
  static INT_PTR run_as_the_program(Cmaindialog& d, const std::function<void()>& user) {
    return ui_test::run_as_main_window(d, user);
  }

  // Runs the user's steps in the main window, then leaves it with its exit
  // button whatever the steps found (a failed step returns early).
  static void in_main_window(Cmaindialog& d, const std::function<void()>& steps) {
    run_as_the_program(d, [&] {
      steps();
      g_dirty = 0;
      ui_test::click_control(d.m_hWnd, IDC_MAIN_EXIT);
    });
  }

  // Runs the main window as the program: `user` acts in it, and the exit
  // button ends it however the steps end (what they left unsaved given up).
  // False when the window did not come up.
  static bool with_main_window(const std::function<void(Cmaindialog&)>& user) {
    Cmaindialog dialog;
    bool started = false;
    run_as_the_program(dialog, [&] {
      started = true;
      struct leave {
        Cmaindialog& d;
        ~leave() {
          g_playing = 0;
          g_dirty = 0;
          ui_test::click_control(d.m_hWnd, IDC_MAIN_EXIT);
        }
      } const at_end{dialog};
      user(dialog);
    });
    return started;
  }

  zarvtest::temp_dir folder;
};
