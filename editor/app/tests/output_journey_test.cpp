// A person renders a project from the main window's output control bar: an
// FLV and an MP3 file made by ffmpeg are added through the file manager,
// three units are cut from the FLV (one with the MP3's sound), the timeline
// shows them, and the bar's render button writes the output file, which
// ffprobe reads back. The bar's combos switch the timeline's display and
// scale; clicks on the timeline pick units.
#include "shared/command_codes.h"
#include "main_window_test.h"
#include "app/editor_resources.h"
#include "app/file_manager_dlg.h"
#include "app/main_dialog.h"
#include "shared/resource.h"
#include "engine/output_globals.h"
#include "outputui/progress_dlg.h"
#include "project/edit_slots.h"
#include "project/index_files.h"
#include "project/project_file.h"
#include "project/settings_file.h"
#include "project/window_globals.h"
#include "views/my_edit_out_view.h"
#include "views/output_bar.h"

#include "platform/msgbox.h"
#include "zarvtest/files.h"
#include "zarvtest/tools.h"
#include "zarvtest/ui_test.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

std::string clip_flv, song_mp3;

class OutputJourney : public main_window_test {
protected:
  static void SetUpTestSuite() {
    if (!zarvtest::have_tool("ffmpeg")) return;
    clip_flv = zarvtest::ffmpeg_make(
        "输出片段.flv",
        "-f lavfi -i testsrc=size=176x144:rate=25 -f lavfi -i sine=frequency=440:sample_rate=44100 -t 4 "
        "-c:v flv -g 10 -c:a libmp3lame -ar 44100 -ac 2 -b:a 64k -f flv");
    song_mp3 = zarvtest::ffmpeg_make(
        "输出歌.mp3", "-f lavfi -i sine=frequency=660:sample_rate=44100 -t 6 -c:a libmp3lame -ac 2 -b:a 64k -f mp3");
  }

  void SetUp() override {
    ZARVTEST_REQUIRE_FFMPEG();
    ASSERT_FALSE(clip_flv.empty());
    start_clean();
  }

  // The settings the main window reads at its start name their own output
  // folder: the test's goes in after that.
  void use_test_output_folder() { std::snprintf(g_output_folder, sizeof g_output_folder, "%s/", out.path().c_str()); }

  void TearDown() override { end_clean(); }

  static void send(Cmaindialog& d, UINT code, LPARAM argument) { ::SendMessageA(d.m_hWnd, WM_EDITCMD, code, argument); }

  // The FLV and the MP3 in the file list, the FLV's windows in slot 0, and
  // three units: two with the FLV's sound, the last with the MP3's.
  static void build_project(Cmaindialog& d) {
    for (const std::string& path : {clip_flv, song_mp3}) add_file(d, path);
    ASSERT_EQ(g_infile_count, 2);
    open_file_windows(d, 0);
    ASSERT_EQ(g_slot_count, 1);
    auto add = [&](int start, int end, UINT code) {
      g_slot_windows[0].video.view.sel_start = start;
      g_slot_windows[0].video.view.sel_end = end;
      send(d, code, 0);
    };
    add(0, 25, CMD_MAIN_UNIT_ADD_RANGE);
    add(30, 55, CMD_MAIN_UNIT_ADD_RANGE_COPY);
    ASSERT_EQ(g_unit_count, 2);
  }

  // Presses the bar's render button and waits for the render's end.
  static bool render(Cmaindialog& d, bool picture_of_progress) {
    ui_test::click_control(d.output_bar->m_hWnd, IDC_OUTPUT_BAR_RENDER);
    bool pictured = !picture_of_progress;
    const bool ended = ui_test::pump_until(
        [&] {
          if (!pictured && g_progress_dlg && ::IsWindowVisible(g_progress_dlg->m_hWnd)) {
            ui_test::render_to_png(g_progress_dlg->m_hWnd, "progress_dlg_render.png");
            pictured = true;
          }
          return !d.job.running() && d.busy == 0;
        },
        120000);
    d.job.join();
    return ended;
  }

  static std::string output_of(const char* extension) {
    for (const auto& e : std::filesystem::directory_iterator(std::string(g_output_folder)))
      if (e.path().extension() == extension) return e.path().string();
    return "";
  }

  zarvtest::temp_dir out;  // the render outputs
};

// Leaves the main window through its exit button however the steps end.
struct exit_at_end {
  Cmaindialog& d;
  ~exit_at_end() {
    g_playing = 0;
    ui_test::click_control(d.m_hWnd, IDC_MAIN_EXIT);
  }
};

}  // namespace

TEST_F(OutputJourney, TheBarsRenderButtonWritesTheProjectAsAnFlvWithMetadata) {
  Cmaindialog dialog;
  run_as_the_program(dialog, [&] {
    Cmaindialog& d = dialog;
    const exit_at_end leave{d};
    use_test_output_folder();
    ASSERT_NE(d.output_bar, nullptr);
    ASSERT_NE(d.output_bar->view, nullptr);
    EXPECT_EQ(g_timeline_hwnd, d.output_bar->view->m_hWnd);
    // An empty project: render does nothing.
    ui_test::click_control(d.output_bar->m_hWnd, IDC_OUTPUT_BAR_RENDER);
    EXPECT_FALSE(d.job.running());
    ui_test::render_to_png(d.output_bar->m_hWnd, "output_bar_empty.png");

    build_project(d);
    // The timeline shows every frame of the two units.
    EXPECT_EQ(d.output_bar->view->data().frames.size(), 50u);
    ui_test::render_to_png(d.output_bar->m_hWnd, "output_bar_timeline.png");

    g_output_mode = OUTMODE_FLV;
    g_out_width = 320;
    g_out_height = 240;
    g_out_rate = 44100;
    g_out_channels = 2;
    // The player sits beside the program: the offer is declined.
    msgbox_record::queue_answer(IDNO);
    ASSERT_TRUE(render(d, true));
    const std::string flv = output_of(".flv");
    ASSERT_FALSE(flv.empty()) << platform_window_text(d.status_label.m_hWnd);
    EXPECT_TRUE(output_of(".dat").empty()) << "the work file is gone";
    const std::string fields = zarvtest::capture(
        "ffprobe -v error -show_entries stream=codec_name,width,height -show_entries format=duration "
        "-of default=nw=1 '" +
        flv + "' 2>/dev/null");
    EXPECT_NE(fields.find("codec_name=flv1"), std::string::npos) << fields;
    EXPECT_NE(fields.find("codec_name=mp3"), std::string::npos) << fields;
    EXPECT_NE(fields.find("width=320"), std::string::npos) << fields;
    const std::size_t at = fields.find("duration=");
    ASSERT_NE(at, std::string::npos);
    EXPECT_NEAR(std::atof(fields.c_str() + at + 9), 2.0 + 2.0, 0.2) << "two units of one second and the end card";
    EXPECT_NE(platform_window_text(d.status_label.m_hWnd).find("文件保存在"), std::string::npos);
    if (zarvtest::have_tool("flvmeta")) { EXPECT_TRUE(zarvtest::run_quiet("flvmeta --check '" + flv + "'")); }
    // The offer names the file.
    ASSERT_FALSE(msgbox_record::shown().empty());
    EXPECT_EQ(msgbox_record::shown().back().text.rfind("FLV转换完成,输出文件保存在" + flv, 0), 0u);
    EXPECT_EQ(d.output.out_file, nullptr);
    EXPECT_EQ(g_playing, 0);
    EXPECT_EQ(d.busy, 0);

    // An MPEG output into a folder that cannot be written (a file stands
    // where the folder should be) is refused at once, before any encoding,
    // naming the file and why.
    const std::string blocked = out.file("not_a_folder");
    zarvtest::write_file(blocked, {1});
    std::snprintf(g_output_folder, sizeof g_output_folder, "%s/", blocked.c_str());
    g_output_mode = OUTMODE_MPEG1;
    msgbox_record::clear();
    ui_test::click_control(d.output_bar->m_hWnd, IDC_OUTPUT_BAR_RENDER);
    EXPECT_FALSE(d.job.running()) << "no render started";
    ASSERT_EQ(msgbox_record::shown().size(), 1u);
    const std::string refusal = msgbox_record::shown()[0].text;
    EXPECT_EQ(refusal.rfind("创建文件" + blocked + "/", 0), 0u) << refusal;
    EXPECT_NE(refusal.find("失败: Not a directory"), std::string::npos) << refusal;
    EXPECT_EQ(platform_window_text(d.status_label.m_hWnd), refusal);
    EXPECT_EQ(d.output.out_file, nullptr);
    EXPECT_EQ(d.output.tmp_audio_file, nullptr);
    use_test_output_folder();
  });
}

TEST_F(OutputJourney, TheCombosSwitchTheTimelineAndClicksPickUnits) {
  Cmaindialog dialog;
  run_as_the_program(dialog, [&] {
    Cmaindialog& d = dialog;
    const exit_at_end leave{d};
    use_test_output_folder();
    build_project(d);
    Coutputbar& bar = *d.output_bar;
    myeditoutview& view = *bar.view;
    // Scale 1: 50 pixels a second, the second unit from 50 on.
    bar.scale_combo.SendMessage(CB_SETCURSEL, 1);
    ::SendMessageA(bar.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_OUTPUT_BAR_SCALE, CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(bar.scale_combo.m_hWnd));
    EXPECT_EQ(view.scale, 1);
    EXPECT_EQ(view.GetTotalSize().cx, (view.data().last_time() / 1000) * 50 + 242);
    ui_test::render_to_png(bar.m_hWnd, "output_bar_five_seconds.png");
    ui_test::click(view.m_hWnd, 70, 20);
    EXPECT_EQ(view.picked_unit, g_unit_table[1].slot);
    EXPECT_EQ(d.cur_slot, g_unit_table[1].slot);
    ui_test::click(view.m_hWnd, 10, 20);
    EXPECT_EQ(view.picked_unit, g_unit_table[0].slot);
    // The audio display.
    bar.display_combo.SendMessage(CB_SETCURSEL, 1);
    ::SendMessageA(bar.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_OUTPUT_BAR_DISPLAY, CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(bar.display_combo.m_hWnd));
    EXPECT_EQ(view.display, TIMELINE_AUDIO);
    EXPECT_EQ(g_timeline_shows_audio, 1);
    ui_test::render_to_png(bar.m_hWnd, "output_bar_audio.png");
    // While a job runs, the bar's buttons start nothing; stop asks it to end.
    g_playing = 1;
    ui_test::click_control(bar.m_hWnd, IDC_OUTPUT_BAR_RENDER);
    EXPECT_FALSE(d.job.running());
    ui_test::click_control(bar.m_hWnd, IDC_OUTPUT_BAR_STOP);
    EXPECT_EQ(g_playing, 0);
  });
}

TEST_F(OutputJourney, TheTimelinesUnitMenuActsOnTheUnitRightClicked) {
  Cmaindialog dialog;
  run_as_the_program(dialog, [&] {
    Cmaindialog& d = dialog;
    const exit_at_end leave{d};
    use_test_output_folder();
    build_project(d);
    myeditoutview& view = *d.output_bar->view;
    const int first = g_unit_table[0].slot, second = g_unit_table[1].slot;
    // Three pixels a frame: the second unit's third frame lies past the first unit's frames.
    const timeline_data& timeline = view.data();
    const auto first_frames = std::count_if(timeline.frames.begin(), timeline.frames.end(),
                                            [&](const auto& f) { return f.unit_number == first; });
    ASSERT_EQ(view.scale, 0);
    const int x = 3 * (int(first_frames) + 2) - view.GetScrollPosition().x;
    // "移动选择FLV单元到开始位置" on the second unit: it moves to the start and is the ticked one.
    ui_test::act_in_menu({[] { ui_test::click_menu_item(9); }});
    ::SendMessageA(view.m_hWnd, WM_RBUTTONUP, 0, MAKELPARAM(x, 20));
    ASSERT_TRUE(ui_test::pump_until([&] { return g_unit_table[0].slot == second; }, 5000));
    EXPECT_EQ(g_unit_table[1].slot, first);
    EXPECT_EQ(d.cur_slot, second);
    // A right click beside every unit opens no menu: nothing moves.
    ::SendMessageA(view.m_hWnd, WM_RBUTTONUP, 0, MAKELPARAM(view.GetTotalSize().cx - 2, 20));
    ui_test::pump();
    EXPECT_EQ(view.picked_unit, -1);
    EXPECT_EQ(g_unit_table[0].slot, second);
  });
}
