// What the editor's checks on a real X server share: an FLV made by ffmpeg
// and the main window's test fixture joined to the connection to the
// server (zarvtest/x11_look.h), which looks at the windows there, watches
// modal windows and menus from inside their loops and keeps screenshots.
// Included by one test program each (hence the unnamed namespace).
#pragma once

#include "shared/command_codes.h"
#include "main_window_test.h"
#include "views/color_dlg.h"
#include "views/flv_video_wnd.h"
#include "views/my_scroll_view.h"

#include "controls/window_skin.h"
#include "platform/kernel.h"
#include "zarvtest/tools.h"
#include "zarvtest/x11_look.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using zarvtest::describe;
using zarvtest::under_x_server;
using zarvtest::window_rect;

std::string clip_flv;

class EditorOnXServer : public main_window_test, public zarvtest::x11_screen {
protected:
  static void SetUpTestSuite() {
    if (!under_x_server() || !zarvtest::have_tool("ffmpeg")) return;
    clip_flv = zarvtest::ffmpeg_make(
        "源片段.flv",
        "-f lavfi -i testsrc=size=160x120:rate=25 -f lavfi -i sine=frequency=440:sample_rate=22050 -t 4 "
        "-c:v flv -g 10 -q:v 3 -c:a libmp3lame -ar 22050 -ac 1 -b:a 32k -f flv");
  }

  void SetUp() override {
    ZARVTEST_REQUIRE_X_SERVER();
    ZARVTEST_REQUIRE_FFMPEG();
    ASSERT_FALSE(clip_flv.empty());
    ASSERT_TRUE(open_display());
    start_clean();
  }

  void TearDown() override {
    end_clean();
    close_display();
  }

  // The file manager closed with its button and waited for off the
  // server: what lies under it is then what is looked at.
  void put_the_file_manager_aside(Cmaindialog& d) {
    ui_test::click_control(d.m_hWnd, IDC_MAIN_FILE_MANAGER);
    ASSERT_TRUE(wait_for([&] { return !look(d.file_manager->m_hWnd).found; }));
  }
};

}  // namespace
