// What the main window's tests do with it as its user: read its controls,
// drag its seek bar, wait while it works, and run it modally so that it
// always ends (a failed check inside the user's steps closes it too).
#pragma once

#include "app/file_list.h"
#include "app/player_dialog.h"
#include "app/player_resources.h"
#include "app/player_state.h"
#include "shared/resource.h"

#include "platform/msgbox.h"
#include "platform/winioctl.h"

#include "zarvtest/files.h"
#include "zarvtest/ui_test.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace player_test {

inline std::string text_of(HWND dialog, int id) { return platform_window_text(GetDlgItem(dialog, id)); }

inline int slider_pos(HWND dialog, int id = IDC_PLAYER_SEEK) {
  return int(SendMessageA(GetDlgItem(dialog, id), TBM_GETPOS, 0, 0));
}

inline int combo_count(HWND dialog) {
  return int(ui_test::send_to_control(dialog, IDC_PLAYER_FILES, CB_GETCOUNT, 0, 0));
}
inline int combo_selection(HWND dialog) {
  return int(ui_test::send_to_control(dialog, IDC_PLAYER_FILES, CB_GETCURSEL, 0, 0));
}

inline bool wait_for(const std::function<bool()>& done, int milliseconds = 30000) {
  return ui_test::pump_until(done, milliseconds);
}

// Drags the slider's thumb to the fraction of its channel and lets it go.
inline void drag_slider(HWND dialog, int id, double fraction) {
  HWND slider = GetDlgItem(dialog, id);
  RECT thumb, channel;
  SendMessageA(slider, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  SendMessageA(slider, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
  const int y = (thumb.top + thumb.bottom) / 2;
  const int from = (thumb.left + thumb.right) / 2;
  const int to = channel.left + int((channel.right - channel.left) * fraction);
  SendMessageA(slider, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from, y));
  SendMessageA(slider, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM((from + to) / 2, y));
  SendMessageA(slider, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to, y));
  SendMessageA(slider, WM_LBUTTONUP, 0, MAKELPARAM(to, y));
}

// Runs the window modally with the user's steps; a window still open after
// them is ended with its exit button.
inline INT_PTR run_player(Cplayerdialog& dialog, const std::function<void()>& user) {
  return ui_test::run_modal(dialog, [&] {
    user();
    if (IsWindow(dialog.m_hWnd)) ui_test::click_control(dialog.m_hWnd, IDC_PLAYER_EXIT);
  });
}

// A player that starts as from nothing: no optical drive, an empty list, a
// cache file of its own in a fresh folder, no file on its command line.
class player_window_test : public testing::Test {
protected:
  void SetUp() override {
    player_register_resources();
    cdrom_test::use_no_drive();
    set_file_cache_path(folder.file("mpgfileinfo.dat"));
    player_set_picture_folder(folder.file("picture"));
    file_table_clear();
    g_list_rows = 0;
    g_cmdline_file = 0;
    g_cmdline_path[0] = '\0';
    g_play_running = 0;
    g_play_paused = 0;
    g_play_mode = 0;
    g_main_shown = 1;
    msgbox_record::clear();
  }
  void TearDown() override {
    g_cmdline_file = 0;
    set_file_cache_path("");
    player_set_picture_folder("");
    cdrom_test::use_real_drive();
    file_table_clear();
  }

  zarvtest::temp_dir folder;
};

}  // namespace player_test
