// A person previews in the main window: adds an ffmpeg-made FLV through the
// file manager, opens its edit windows, makes a unit of it, and plays it
// with the main window's own commands: the project preview (the output
// bar's code), the preview of an audio effect of the unit, paused and
// resumed from the file manager's menu, and the file's own preview from
// the file manager, stopped from its menu. What reached the sound card and
// the preview window is checked against the unit's sound and frames, and
// while a preview runs the tables stay as they are.
#include "shared/command_codes.h"
#include "main_window_test.h"
#include "app/editor_resources.h"
#include "app/file_manager_dlg.h"
#include "app/main_dialog.h"
#include "app/main_dialog_slots.h"
#include "shared/resource.h"
#include "engine/output_globals.h"
#include "engine/preview_popup.h"
#include "engine/wave_out.h"
#include "project/edit_slots.h"
#include "project/index_files.h"
#include "project/project_file.h"
#include "project/settings_file.h"
#include "project/window_globals.h"
#include "views/flv_video_wnd.h"

#include "../../engine/tests/playback_fixture.h"

#include "platform/mmsystem.h"
#include "platform/msgbox.h"
#include "zarvtest/files.h"
#include "zarvtest/tools.h"
#include "zarvtest/ui_test.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

std::string preview_flv;

// Rows of the file manager's menu.
constexpr int FILES_MENU_PLAY = 9;
constexpr int FILES_MENU_PAUSE = 10;
constexpr int FILES_MENU_STOP = 11;

constexpr const char* REFUSED = "正在播放或输出，不能修改编辑单元、文件列表及编辑窗口，请先停止";

class MainDialogPreview : public main_window_test {
protected:
  static void SetUpTestSuite() {
    if (!zarvtest::have_tool("ffmpeg")) return;
    // Four seconds of a moving test picture at 25 frames a second, a key
    // frame every ten frames, with a 440 Hz tone as MP3.
    preview_flv = zarvtest::ffmpeg_make(
        "预览.flv",
        "-f lavfi -i testsrc=size=160x120:rate=25 -f lavfi -i sine=frequency=440:sample_rate=22050 -t 4 "
        "-c:v flv -g 10 -c:a libmp3lame -ar 22050 -ac 1 -b:a 32k -f flv");
  }

  void SetUp() override {
    ZARVTEST_REQUIRE_FFMPEG();
    ASSERT_FALSE(preview_flv.empty());
    start_clean();
    // The sound card takes the sound twice as fast as it would play.
    waveout_test::use_recording_sink(true, 2.0);
  }

  void TearDown() override {
    waveout_test::use_recording_sink(false);
    end_clean();
  }

  // Chooses a row of the file manager's menu, opened on the file's row.
  static void file_menu(Cmaindialog& d, int item) {
    ui_test::act_in_menu({[item] { ui_test::click_menu_item(item); }});
    click_row(d.file_manager->file_list, 0, WM_RBUTTONDOWN);
    ui_test::pump();
  }

  // The FLV in the file list, its windows open in slot 0 and one unit of
  // frames [5, 30) with its own sound, checked in the unit list.
  static void make_the_unit(Cmaindialog& d) {
    add_file(d, preview_flv);
    ASSERT_EQ(g_infile_count, 1);
    click_row(d.file_manager->file_list, 0);
    ui_test::click_control(d.file_manager->m_hWnd, IDC_FILES_EDIT);
    ASSERT_EQ(g_slot_count, 1);
    ASSERT_GT(g_slot_windows[0].video.view.video.size(), 90u);
    g_slot_windows[0].video.view.sel_start = 5;
    g_slot_windows[0].video.view.sel_end = 30;
    send(d, CMD_MAIN_UNIT_ADD_RANGE, 0);
    ASSERT_EQ(g_unit_count, 1);
    ASSERT_EQ(g_unit_table[0].video_start, 5);
    ASSERT_EQ(g_unit_table[0].video_end, 30);
    click_row(d.unit_list_panel.unit_list, 0);
    ASSERT_EQ(d.cur_unit, 0);
  }

  // The preview window shows a playback that has presented n pictures.
  static bool showing(int n) {
    return ui_test::pump_until([n] { return g_preview_hwnd.load() != nullptr && pvw_frames_presented() >= n; }, 30000);
  }

  // The preview's job has ended and nothing of it runs, neither in the main
  // window nor in the slot's video window (which plays the slot's unit).
  static bool job_ended(Cmaindialog& d) {
    return ui_test::pump_until(
        [&] {
          const Cflvvideownd* video = g_slot_table[0].video_wnd;
          return !d.job.running() && g_playing == 0 && d.busy == 0 && (video == nullptr || video->busy == 0);
        },
        60000);
  }

  // Distinct colours in the middle of the preview window.
  static int colours_shown() {
    const ui_test::picture p = ui_test::capture(g_preview_wnd->m_hWnd);
    std::set<COLORREF> seen;
    for (int y = p.height / 4; y < p.height * 3 / 4; y += 4)
      for (int x = p.width / 4; x < p.width * 3 / 4; x += 4) seen.insert(p.at(x, y));
    return static_cast<int>(seen.size());
  }

  // The sound of each of the unit's packets as the playback feeds them,
  // up to its frame `last_frame` (the slot's views give the entries).
  static std::vector<std::string> unit_packets(int u, int last_frame) {
    const unit_rec& unit = g_unit_table[u];
    slot_views views;
    if (!slot_views_from_data(unit.slot, views)) return {};
    playback_test::source_file sound;
    sound.file = unit.file_index;
    sound.path = g_infile_table[unit.file_index].path;
    const int end = playback_test::sound_end(unit, views.video, views.audio, last_frame);
    std::vector<std::string> pcm = playback_test::packet_pcm(unit, sound, views.audio, unit.audio_start, end);
    sound.file = -1;  // its index files stay with the file list
    return pcm;
  }

  // The preview window's picture while the running preview is paused at
  // frame `at` or a little after, then resumed. A pause that reached the
  // playback only after its end would leave whatever the closed window
  // shows to be compared, so that is a failure of its own.
  static ui_test::picture paused_picture(Cmaindialog& d, int at) {
    EXPECT_TRUE(showing(at));
    file_menu(d, FILES_MENU_PAUSE);
    EXPECT_TRUE(g_playing == 1 && d.paused == 1 && g_preview_hwnd.load() != nullptr)
        << "the pause reached the preview after its end (" << pvw_frames_presented() << " frames presented)";
    frame_under_way_presented();
    const ui_test::picture p = ui_test::capture(g_preview_wnd->m_hWnd);
    file_menu(d, FILES_MENU_PAUSE);
    return p;
  }

  // A paused playback still presents the frame it was decoding: waits until
  // no frame has come for a while.
  static void frame_under_way_presented() {
    int last = pvw_frames_presented();
    DWORD since = GetTickCount();
    ui_test::pump_until(
        [&] {
          if (pvw_frames_presented() != last) last = pvw_frames_presented(), since = GetTickCount();
          return GetTickCount() - since >= 150;
        },
        10000);
  }
};

// The peak of 16-bit samples in [from, to) bytes.
int peak(const std::string& pcm, std::size_t from, std::size_t to) {
  int p = 0;
  for (std::size_t i = from; i + 1 < to && i + 1 < pcm.size(); i += 2)
    p = std::max(p, std::abs(int(std::int16_t(std::uint8_t(pcm[i]) | std::uint8_t(pcm[i + 1]) << 8))));
  return p;
}

// The 16-bit samples negated (the lowest kept).
std::string inverted(std::string pcm) {
  for (std::size_t i = 0; i + 1 < pcm.size(); i += 2) {
    const int s = std::int16_t(std::uint8_t(pcm[i]) | std::uint8_t(pcm[i + 1]) << 8);
    const int n = s == -32768 ? s : -s;
    pcm[i] = char(n & 0xFF);
    pcm[i + 1] = char((n >> 8) & 0xFF);
  }
  return pcm;
}

}  // namespace

TEST_F(MainDialogPreview, TheProjectPreviewShowsTheUnitAndKeepsTheTablesWhileItRuns) {
  Cmaindialog dialog;
  int colours = 0;
  Cmaindialog& d = dialog;
  in_main_window(d, [&] {
    make_the_unit(d);
    if (HasFatalFailure()) return;
    g_out_width = g_out_height = 0;  // the source size
    g_out_rate = 22050;
    g_out_channels = 1;

    send(d, CMD_MAIN_PREVIEW_OUTPUT, 0);
    ASSERT_TRUE(showing(8));
    EXPECT_TRUE(IsWindowVisible(g_preview_wnd->m_hWnd));
    colours = colours_shown();
    EXPECT_TRUE(ui_test::render_to_png(g_preview_wnd->m_hWnd, "main_dialog_project_preview.png"));
    // While it runs the unit cannot be deleted, nor another preview started.
    msgbox_record::queue_answer(IDYES);
    ui_test::click_control(d.unit_list_panel.m_hWnd, IDC_UNIT_LIST_DELETE);
    send(d, CMD_MAIN_UNIT_DELETE, 0);
    send(d, CMD_MAIN_SLOT_CLOSE, 0);
    EXPECT_EQ(g_unit_count, 1);
    EXPECT_EQ(g_slot_table[0].state, 1);
    if (d.job.running()) { EXPECT_EQ(platform_window_text(d.status_label.m_hWnd), REFUSED); }
    send(d, CMD_MAIN_PREVIEW_OUTPUT, 0);

    ASSERT_TRUE(job_ended(d));
    EXPECT_EQ(pvw_frames_presented(), 25) << "frames 5 to 29, each once";
    EXPECT_FALSE(IsWindowVisible(g_preview_wnd->m_hWnd));
    EXPECT_EQ(platform_window_text(d.status_label.m_hWnd), "播放结束");
    EXPECT_FALSE(wave_out_is_open());
    // One second of the 22050 Hz mono tone, in whole samples.
    const double seconds = waveout_test::played().size() / (22050.0 * 2);
    EXPECT_GT(seconds, 0.9);
    EXPECT_LT(seconds, 1.2);
    EXPECT_EQ(waveout_test::played().size() % 2, 0u);
    EXPECT_EQ(g_out_width, 0) << "the output size setting is not changed";
    // Once it has ended the tables may change again.
    send(d, CMD_MAIN_UNIT_DELETE, 0);
    EXPECT_EQ(g_unit_count, 0);
  });
  EXPECT_GE(colours, 4) << "the preview window showed the test picture's bars";
  EXPECT_EQ(g_preview_wnd, nullptr) << "the exit destroys the preview window";
}

TEST_F(MainDialogPreview, AnAudioEffectPreviewPausedAndResumedPlaysEverySoundByteWithTheEffectOnItsPackets) {
  Cmaindialog dialog;
  Cmaindialog& d = dialog;
  in_main_window(d, [&] {
    make_the_unit(d);
    if (HasFatalFailure()) return;
    // The unit's audio panel would have added this: the sound inverted over
    // the unit's sound packets 10 to 19, chosen as the current effect.
    unit_rec& unit = g_unit_table[0];
    unit.aeffects = static_cast<aeffect_rec*>(std::calloc(1, sizeof(aeffect_rec)));
    unit.aeffects[0].kind = AEFFECT_INVERT;
    unit.aeffects[0].start_entry = unit.audio_start + 10;
    unit.aeffects[0].end_entry = unit.audio_start + 20;
    unit.aeffect_count = 1;
    d.cur_aeffect = 0;
    const std::vector<std::string> packets = unit_packets(0, 30);
    ASSERT_GT(packets.size(), 20u);
    std::string plain;
    std::size_t effect_from = 0, effect_to = 0;  // where packets 10 and 20 of the unit's sound begin
    for (std::size_t i = 0; i < packets.size(); ++i) {
      if (i == 10) effect_from = plain.size();
      if (i == 20) effect_to = plain.size();
      plain += packets[i];
    }
    ASSERT_GT(plain.size(), 22050u);

    // At real-time pace the second of sound leaves the pause time to come
    // while the preview runs, however slow the build.
    waveout_test::use_recording_sink(true, 1.0);
    send(d, CMD_MAIN_PLAY_EFFECT, EFFECTPLAY_AUDIO);
    ASSERT_TRUE(showing(2));
    file_menu(d, FILES_MENU_PAUSE);
    EXPECT_EQ(d.paused, 1);
    ui_test::pump_until([] { return false; }, 50);  // a frame under way ends
    const int held = pvw_frames_presented();
    ui_test::pump_until([] { return false; }, 400);
    EXPECT_EQ(pvw_frames_presented(), held) << "pause holds the pictures";
    EXPECT_TRUE(d.job.running());
    file_menu(d, FILES_MENU_PAUSE);
    EXPECT_EQ(d.paused, 0);
    ASSERT_TRUE(job_ended(d));

    EXPECT_EQ(pvw_frames_presented(), 25) << "nothing skipped while paused";
    const std::string heard = waveout_test::played();
    ASSERT_EQ(heard.size(), plain.size()) << "every sound byte, once";
    EXPECT_TRUE(heard.compare(0, effect_from, plain, 0, effect_from) == 0) << "untouched before the effect";
    EXPECT_TRUE(heard.substr(effect_from, effect_to - effect_from) ==
                inverted(plain.substr(effect_from, effect_to - effect_from)))
        << "inverted over the effect's packets";
    EXPECT_GT(peak(plain, effect_from, effect_to), 1000) << "the tone is there to invert";
    EXPECT_TRUE(heard.compare(effect_to, std::string::npos, plain, effect_to) == 0) << "untouched after it";
    EXPECT_EQ(platform_window_text(d.status_label.m_hWnd), "播放结束");
    EXPECT_FALSE(IsWindowVisible(g_preview_wnd->m_hWnd));
  });
}

TEST_F(MainDialogPreview, TheFilePreviewStopsOnRequestAndThenPlaysTheWholeFile) {
  Cmaindialog dialog;
  Cmaindialog& d = dialog;
  in_main_window(d, [&] {
    add_file(d, preview_flv);
    ASSERT_EQ(g_infile_count, 1);
    const std::string path = g_infile_table[0].path;

    // Played from the menu, stopped from it while the pictures run.
    file_menu(d, FILES_MENU_PLAY);
    ASSERT_TRUE(showing(10));
    EXPECT_TRUE(IsWindowVisible(g_preview_wnd->m_hWnd));
    file_menu(d, FILES_MENU_STOP);
    ASSERT_TRUE(job_ended(d));
    EXPECT_LT(pvw_frames_presented(), 90) << "the stop ended the preview early";
    EXPECT_FALSE(IsWindowVisible(g_preview_wnd->m_hWnd));
    EXPECT_FALSE(wave_out_is_open());

    // Played again from the play button's menu, to its end.
    waveout_test::use_recording_sink(true, 4.0);
    ui_test::act_in_menu({[] { ui_test::click_menu_item(0); }});
    ui_test::click_control(d.file_manager->m_hWnd, IDC_FILES_PLAY);
    ASSERT_TRUE(ui_test::pump_until([&] { return d.job.running() || g_playing != 0; }, 5000));
    ASSERT_TRUE(job_ended(d));
    vidx_file index;
    ASSERT_EQ(vidx_read(g_infile_table[0].video_index_path, false, index), INDEX_READ_OK);
    EXPECT_EQ(pvw_frames_presented(), int(index.entries.size())) << "every picture of the file";
    const double seconds = waveout_test::played().size() / (22050.0 * 2);
    EXPECT_GT(seconds, 3.8) << "the four seconds of sound";
    EXPECT_LT(seconds, 4.2);
    EXPECT_EQ(platform_window_text(d.status_label.m_hWnd), path + "播放结束");
  });
}

TEST_F(MainDialogPreview, AUnitPlayedFromTheUnitListStopsOnRequestAndThenPlaysEverySoundByte) {
  Cmaindialog dialog;
  Cmaindialog& d = dialog;
  in_main_window(d, [&] {
    make_the_unit(d);
    if (HasFatalFailure()) return;
    std::string sound;
    for (const std::string& packet : unit_packets(0, 30)) sound += packet;
    ASSERT_GT(sound.size(), 22050u);
    // Another selection in the slot's video window: the unit plays its own range.
    g_slot_windows[0].video.view.sel_start = 60;
    // The slot's video window plays it, on its own status line.
    const HWND status = g_slot_table[0].video_wnd->status_label.m_hWnd;

    ui_test::click_control(d.unit_list_panel.m_hWnd, IDC_UNIT_LIST_PLAY);
    ASSERT_TRUE(showing(3));
    // The status line counts the seconds played of the unit's four (a slow
    // build may be past the first second by now).
    const std::string playing = platform_window_text(status);
    EXPECT_EQ(playing.rfind("正在播放[", 0), 0u) << playing;
    EXPECT_NE(playing.find("/4]秒"), std::string::npos) << playing;
    ui_test::click_control(d.unit_list_panel.m_hWnd, IDC_UNIT_LIST_STOP);
    ASSERT_TRUE(job_ended(d));
    EXPECT_LT(pvw_frames_presented(), 25) << "the stop ended the playback early";
    EXPECT_FALSE(IsWindowVisible(g_preview_wnd->m_hWnd));
    EXPECT_FALSE(wave_out_is_open());
    EXPECT_EQ(g_slot_windows[0].video.view.saved_start, 60) << "the user's selection is kept as the previous one";

    waveout_test::use_recording_sink(true, 4.0);
    ui_test::click_control(d.unit_list_panel.m_hWnd, IDC_UNIT_LIST_PLAY);
    ASSERT_TRUE(showing(1));
    ASSERT_TRUE(job_ended(d));
    EXPECT_EQ(pvw_frames_presented(), 25) << "frames 5 to 29";
    EXPECT_TRUE(waveout_test::played() == sound) << "every sound byte of the unit, in order";
    EXPECT_EQ(platform_window_text(status), "播放结束");
    EXPECT_EQ(g_slot_windows[0].video.view.sel_start, 5) << "the window shows the unit's range";
  });
}

TEST_F(MainDialogPreview, ClosingTheSourceWindowsWhileTheirUnitPlaysEndsThePlaybackFirst) {
  Cmaindialog dialog;
  Cmaindialog& d = dialog;
  in_main_window(d, [&] {
    make_the_unit(d);
    if (HasFatalFailure()) return;
    std::string sound;
    for (const std::string& packet : unit_packets(0, 30)) sound += packet;
    ASSERT_GT(sound.size(), 22050u);
    const HWND window = g_slot_table[0].video_wnd->m_hWnd;

    // A sound card at the speed of the clock: the unit's second lasts.
    waveout_test::use_recording_sink(true, 1.0);
    ui_test::click_control(d.unit_list_panel.m_hWnd, IDC_UNIT_LIST_PLAY);
    ASSERT_TRUE(ui_test::pump_until([] { return waveout_test::played().size() >= 4000; }, 30000));
    ASSERT_EQ(g_slot_table[0].video_wnd->busy, 1) << "the slot's window plays the unit";

    // The main window closes the slot's windows (as for a new project): the
    // playback is asked to stop and joined before the windows and their
    // views' entries go, without waiting for the unit's end.
    const DWORD before = GetTickCount();
    slot_windows_close(0);
    EXPECT_LT(GetTickCount() - before, 3000u) << "the close did not wait for a hung thread";
    EXPECT_FALSE(::IsWindow(window));
    EXPECT_EQ(g_playing, 0);
    EXPECT_FALSE(wave_out_is_open());
    EXPECT_EQ(g_preview_hwnd.load(), nullptr);
    const std::string& played = waveout_test::played();
    ASSERT_FALSE(played.empty());
    EXPECT_LT(played.size(), sound.size()) << "the playback ended before the unit's end";
    EXPECT_TRUE(sound.compare(0, played.size(), played) == 0) << "the beginning of the unit's sound, in order";
    waveout_test::use_recording_sink(false);
  });
}

TEST_F(MainDialogPreview, AStopRightAfterTheStartEndsThePreviewBeforeItPlays) {
  Cmaindialog dialog;
  Cmaindialog& d = dialog;
  in_main_window(d, [&] {
    make_the_unit(d);
    if (HasFatalFailure()) return;
    g_out_rate = 22050;
    g_out_channels = 1;
    for (const LPARAM which : {LPARAM(0), LPARAM(FILEACT_PLAY)}) {
      waveout_test::use_recording_sink(true, 2.0);
      // The stop comes before the thread has begun to play.
      if (which == 0)
        send(d, CMD_MAIN_PREVIEW_OUTPUT, 0);
      else
        send(d, CMD_MAIN_FILE_ACTION, FILEACT_PLAY);
      send(d, CMD_MAIN_FILE_ACTION, FILEACT_STOP);
      ASSERT_TRUE(job_ended(d));
      EXPECT_LT(waveout_test::played().size(), 22050u) << "the stop was not lost (" << which << ")";
      EXPECT_FALSE(wave_out_is_open());
    }
  });
}

TEST_F(MainDialogPreview, AVideoEffectPreviewShowsTheEffectThatTheAudioEffectPreviewLeavesOut) {
  Cmaindialog dialog;
  Cmaindialog& d = dialog;
  ui_test::picture plain, effect;
  in_main_window(d, [&] {
    make_the_unit(d);
    if (HasFatalFailure()) return;
    // The panels would have added these: the picture inverted over the
    // whole unit, and a sound effect outside the unit's sound.
    unit_rec& unit = g_unit_table[0];
    unit.veffects = static_cast<veffect_rec*>(std::calloc(1, sizeof(veffect_rec)));
    unit.veffects[0].kind = VEFFECT_INVERT;
    unit.veffects[0].start_frame = 0;
    unit.veffects[0].end_frame = 100;
    unit.veffects[0].w = 160;
    unit.veffects[0].h = 120;
    unit.veffect_count = 1;
    unit.aeffects = static_cast<aeffect_rec*>(std::calloc(1, sizeof(aeffect_rec)));
    unit.aeffects[0].kind = AEFFECT_INVERT;
    unit.aeffects[0].start_entry = 1000;
    unit.aeffects[0].end_entry = 1001;
    unit.aeffect_count = 1;
    d.cur_aeffect = 0;
    d.cur_veffect = 0;
    std::string sound;
    for (const std::string& packet : unit_packets(0, 30)) sound += packet;

    // A sound card at half the clock's speed: the unit's second lasts two,
    // so the pause chosen from the file manager's menu reaches the playback
    // well before its end even when a loaded machine runs the menu slowly.
    waveout_test::use_recording_sink(true, 0.5);
    send(d, CMD_MAIN_PLAY_EFFECT, EFFECTPLAY_AUDIO);
    plain = paused_picture(d, 10);
    ASSERT_TRUE(job_ended(d));
    EXPECT_TRUE(waveout_test::played() == sound);

    waveout_test::use_recording_sink(true, 0.5);
    send(d, CMD_MAIN_PLAY_EFFECT, EFFECTPLAY_VIDEO);
    effect = paused_picture(d, 10);
    ASSERT_TRUE(job_ended(d));
    EXPECT_EQ(pvw_frames_presented(), 25);
    EXPECT_TRUE(waveout_test::played() == sound) << "the sound plays unchanged";
    EXPECT_EQ(unit.veffects[0].started, 1);
  });
  // The colour bars of the two pictures: one the other's negative.
  ASSERT_EQ(plain.width, effect.width);
  ASSERT_EQ(plain.height, effect.height);
  int points = 0, negative = 0;
  auto channel = [](COLORREF c, int shift) { return int((c >> shift) & 0xFF); };
  for (int y = plain.height / 3; y < plain.height / 2; y += 3)
    for (int x = 8; x < plain.width - 8; x += 5) {
      const COLORREF a = plain.at(x, y), b = effect.at(x, y);
      bool complement = true;
      for (int shift : {0, 8, 16})
        complement = complement && std::abs(channel(a, shift) + channel(b, shift) - 255) <= 48;
      ++points;
      negative += complement ? 1 : 0;
    }
  EXPECT_GT(negative, points * 3 / 4) << negative << " of " << points << " points are inverted";
}
