// A person cuts units out of a clip in the source windows: an FLV and an MP3
// made by ffmpeg are added through the file manager (their index files
// given thumbnails and levels as the analysis leaves them, written through
// the index modules), the FLV's windows open, the user turns range edit on,
// drags the start marker, double-clicks the end, opens the range menu and
// confirms the unit in the confirmation dialog; the unit, the range
// analysis (thumbnails into the video index) and the sound caching (PCM
// into the audio index) follow. Then the unit's audio range is changed in
// the audio window, and the refusals and messages a user meets are checked.
#include "shared/command_codes.h"
#include "main_window_test.h"
#include "app/editor_resources.h"
#include "app/file_manager_dlg.h"
#include "app/main_dialog.h"
#include "app/main_dialog_slots.h"
#include "shared/resource.h"
#include "engine/index_cache.h"
#include "project/codec_binding.h"
#include "project/edit_slots.h"
#include "project/feature_pending.h"
#include "project/index_files.h"
#include "project/project_file.h"
#include "project/settings_file.h"
#include "project/unit_list_ops.h"
#include "project/window_globals.h"
#include "views/flv_audio_wnd.h"
#include "views/flv_video_wnd.h"
#include "views/unit_confirm_dlg.h"

#include "platform/mmsystem.h"
#include "platform/msgbox.h"
#include "zarvtest/files.h"
#include "zarvtest/tools.h"
#include "zarvtest/ui_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

std::string clip_flv, song_mp3;

// The confirmation dialog that the code under test opens: `user` answers it
// as soon as it is the active window.
std::function<void(Cunitconfirmdlg&)> confirm_user;
int confirmations = 0;
void CALLBACK confirm_tick(HWND, UINT, UINT_PTR id, DWORD) {
  auto* dialog = dynamic_cast<Cunitconfirmdlg*>(CWnd::FromHandlePermanent(GetActiveWindow()));
  if (dialog == nullptr || !confirm_user || !IsWindowVisible(dialog->m_hWnd)) return;
  KillTimer(nullptr, id);
  ++confirmations;
  auto user = std::move(confirm_user);
  confirm_user = nullptr;
  user(*dialog);
}
void answer_next_confirmation(std::function<void(Cunitconfirmdlg&)> user) {
  confirm_user = std::move(user);
  SetTimer(nullptr, 0, 10, confirm_tick);
}

class SourceWindows : public main_window_test {
protected:
  static void SetUpTestSuite() {
    if (!zarvtest::have_tool("ffmpeg")) return;
    clip_flv = zarvtest::ffmpeg_make(
        "源片段.flv",
        "-f lavfi -i testsrc=size=160x120:rate=25 -f lavfi -i sine=frequency=440:sample_rate=22050 -t 4 "
        "-c:v flv -g 10 -q:v 3 -c:a libmp3lame -ar 22050 -ac 1 -b:a 32k -f flv");
    song_mp3 = zarvtest::ffmpeg_make(
        "配乐.mp3", "-f lavfi -i sine=frequency=660:sample_rate=22050 -t 10 -c:a libmp3lame -ac 1 -b:a 32k -f mp3");
  }

  void SetUp() override {
    ZARVTEST_REQUIRE_FFMPEG();
    ASSERT_FALSE(clip_flv.empty());
    ASSERT_FALSE(song_mp3.empty());
    start_clean();
    confirmations = 0;
  }

  void TearDown() override { end_clean(); }

  // The FLV's key frames get their thumbnails and its chunks their levels
  // from ffmpeg's decode, as an analysed file has them.
  static void analyse_like_the_analysis(const infile_rec& f) {
    vidx_file video;
    ASSERT_EQ(vidx_read(f.video_index_path, false, video), INDEX_READ_OK);
    const std::string raw = zarvtest::temp_path("source_windows.bgr");
    ASSERT_TRUE(zarvtest::run_ffmpeg("-i " + clip_flv + " -fps_mode passthrough -f rawvideo -pix_fmt bgr24 " + raw));
    const zarvtest::bytes pictures = zarvtest::read_file(raw);
    const std::size_t size = 160 * 120 * 3;
    ASSERT_EQ(pictures.size(), video.entries.size() * size);
    for (std::size_t k = 0; k < video.entries.size(); ++k) {
      if (video.entries[k].frame_type != 1) continue;
      Crgbimage frame(160, 120);
      for (int y = 0; y < 120; ++y) std::memcpy(frame.row(y), pictures.data() + k * size + std::size_t(y) * 480, 480);
      ASSERT_TRUE(thumb_store(video.entries[k], frame));
    }
    ASSERT_EQ(
        vidx_replace(f.video_index_path, video.header, video.entries.data(), int(video.entries.size()), nullptr, 0),
        INDEX_REPLACE_OK);

    aidx_file audio;
    ASSERT_EQ(aidx_read(f.audio_index_path, audio), INDEX_READ_OK);
    const std::string pcm_path = zarvtest::temp_path("source_windows.s16");
    ASSERT_TRUE(zarvtest::run_ffmpeg("-i " + clip_flv + " -vn -f s16le -ac 1 -ar 22050 " + pcm_path));
    const zarvtest::bytes pcm = zarvtest::read_file(pcm_path);
    const int n = int(audio.entries.size());
    for (int i = 0; i < n; ++i) {
      const std::size_t from = std::size_t(audio.entries[std::size_t(i)].time_ms) * 22050 / 1000 * 2;
      const std::size_t to = std::min(pcm.size(), from + 576 * 2);
      if (from >= to) continue;
      entry_set_levels(audio.entries[std::size_t(i)], pcm_measure_levels(pcm.data() + from, int(to - from), 1));
    }
    ASSERT_EQ(aidx_replace(f.audio_index_path, audio.header, audio.entries.data(), n, nullptr, 0), INDEX_REPLACE_OK);
  }

  // The song's audio index as the analysis writes it: one entry per frame
  // at the packets ffprobe lists.
  static void index_the_song(const infile_rec& f) {
    const auto rows = zarvtest::ffprobe_rows(song_mp3, "-select_streams a -show_entries packet=pts_time,pos,size");
    std::vector<aidx_entry_rec> e;
    for (const auto& r : rows) {
      if (r.size() < 3) continue;
      aidx_entry_rec a{};
      a.time_ms = int(std::stod(r[0]) * 1000);
      a.length = std::stoi(r[1]);
      a.offset = std::stoi(r[2]);
      e.push_back(a);
    }
    ASSERT_GT(e.size(), 300u);
    ASSERT_EQ(
        aidx_replace(f.audio_index_path, aidx_header_rec{2, 22050, 1, 32, 0}, e.data(), int(e.size()), nullptr, 0),
        INDEX_REPLACE_OK);
  }

  // The clip and the song in the file list, the clip's windows open in slot 0.
  void open_the_clip(Cmaindialog& d) {
    add_file(d, clip_flv);
    add_file(d, song_mp3);
    ASSERT_EQ(g_infile_count, 2);
    analyse_like_the_analysis(g_infile_table[0]);
    index_the_song(g_infile_table[1]);
    open_file_windows(d, 0);
    ASSERT_EQ(g_slot_count, 1);
    ASSERT_NE(g_slot_table[0].video_wnd, nullptr);
    ASSERT_NE(g_slot_table[0].audio_wnd, nullptr);
    ASSERT_EQ(g_slot_windows[0].video.view.video.size(), 100u);
  }

  static void mouse(HWND view, UINT msg, int x, int y) { ::SendMessageA(view, msg, 0, MAKELPARAM(x, y)); }

  // Frames [start, end] of slot 0 chosen in range edit and added, the
  // confirmation answered with its button `answer`.
  static void add_frames(int start, int end, int answer) {
    Cflvvideownd& video = *g_slot_table[0].video_wnd;
    range_view_data& frames = g_slot_windows[0].video.view;
    ui_test::click_control(video.m_hWnd, IDC_VIDEO_SOURCE_EDIT);
    frames.sel_start = start;
    frames.sel_end = end;
    answer_next_confirmation([answer](Cunitconfirmdlg& c) { ui_test::click_control(c.m_hWnd, answer); });
    ui_test::click_control(video.m_hWnd, IDC_VIDEO_SOURCE_ADD);
  }

  // Waits until the window's job has ended.
  static bool job_done(Csourcewindow& w) {
    return ui_test::pump_until([&] { return w.busy == 0 && g_playing == 0; }, 20000);
  }

  static bool told(const char* start) {
    for (const auto& box : msgbox_record::shown())
      if (box.text.find(start) == 0) return true;
    return false;
  }

  // Runs `body` in the main window as its user, then leaves through the
  // exit button (also when the body ends early on a failed assertion).
  void in_main_window(const std::function<void(Cmaindialog&)>& body) {
    Cmaindialog dialog;
    run_as_the_program(dialog, [&] {
      body(dialog);
      job_done_all();
      g_dirty = 0;
      ui_test::click_control(dialog.m_hWnd, IDC_MAIN_EXIT);
    });
  }
  static void job_done_all() {
    for (const editslot_rec& s : g_slot_table) {
      if (s.video_wnd != nullptr) job_done(*s.video_wnd);
      if (s.audio_wnd != nullptr) job_done(*s.audio_wnd);
    }
  }
};

TEST_F(SourceWindows, AUnitIsCutWithTheMouseAndConfirmed) {
  in_main_window([&](Cmaindialog& d) {
    open_the_clip(d);
    Cflvvideownd& video = *g_slot_table[0].video_wnd;
    Cflvaudiownd& audio = *g_slot_table[0].audio_wnd;
    range_view_data& frames = g_slot_windows[0].video.view;
    HWND view = video.view->m_hWnd;
    ui_test::pump();

    // Range edit on; the start marker (at x 0) dragged to frame 12, the end placed by a double click on frame 61.
    ui_test::click_control(video.m_hWnd, IDC_VIDEO_SOURCE_EDIT);
    ASSERT_EQ(video.view->range_edit, 1);
    ASSERT_EQ(video.view->GetScrollPosition().x, 0);
    const int strip_y = video.view->strip / 2;
    mouse(view, WM_LBUTTONDOWN, 2, strip_y);
    ASSERT_EQ(video.view->drag_edge, 1);
    mouse(view, WM_MOUSEMOVE, 20, strip_y);
    mouse(view, WM_LBUTTONUP, 37, strip_y);
    EXPECT_EQ(frames.sel_start, 12);
    ui_test::click_control(video.m_hWnd, IDC_VIDEO_SOURCE_END);
    ASSERT_EQ(video.view->dbl_sets_end, 1);
    const int L = video.view->GetScrollPosition().x;
    mouse(view, WM_LBUTTONDBLCLK, 3 * 61 - L, strip_y);
    EXPECT_EQ(frames.sel_end, 61);
    const std::string start_s = text_printf("%.2f", frames.video[12].time_ms * 0.001);
    const std::string end_s = text_printf("%.2f", frames.video[61].time_ms * 0.001);
    EXPECT_EQ(video.status_text, "起点" + start_s + "秒 终点" + end_s);
    // A start dropped two pixels before the end is refused.
    mouse(view, WM_LBUTTONDOWN, 3 * 12 - L + 1, strip_y);
    mouse(view, WM_LBUTTONUP, 3 * 61 - L - 2, strip_y);
    EXPECT_EQ(frames.sel_start, 12);
    ui_test::render_to_png(video.m_hWnd, "flv_video_wnd_selection.png");

    // The range menu's first item adds the selection; the dialog confirms it with the clip's own sound.
    answer_next_confirmation([&](Cunitconfirmdlg& c) {
      EXPECT_EQ(c.caption_text, "FLV视频单元增加");
      EXPECT_EQ(c.range_text, "从" + start_s + "秒到" + end_s + "秒");
      EXPECT_FALSE(::IsWindowVisible(c.change_mode_list.m_hWnd));
      ui_test::render_to_png(c.m_hWnd, "unit_confirm_dlg.png");
      ui_test::click_control(c.m_hWnd, IDC_UNIT_CONFIRM_OK);
    });
    ui_test::act_in_menu({[] {
      ui_test::render_to_png(ui_test::active_menu(), "flv_video_wnd_range_menu.png");
      ui_test::click_menu_item(0);
    }});
    mouse(view, WM_RBUTTONUP, 3 * 30 - L, strip_y);
    // The menu's command comes through the message queue.
    ASSERT_TRUE(ui_test::pump_until([] { return g_unit_count == 1; }, 5000));
    EXPECT_EQ(confirmations, 1);
    const unit_rec& unit = g_unit_table[0];
    EXPECT_EQ(unit.slot, 0);
    EXPECT_EQ(unit.video_start, 12);
    EXPECT_EQ(unit.video_end, 61);
    EXPECT_EQ(unit.key_start, 10);  // decoding starts at the key frame before the start
    EXPECT_EQ(unit.video_start_ms, frames.video[12].time_ms);
    EXPECT_EQ(unit.sound_kind, AUDIOSRC_SOURCE);
    const auto& chunks = g_slot_windows[0].audio.view.audio;
    ASSERT_GT(unit.audio_end, unit.audio_start);
    EXPECT_NEAR(chunks[std::size_t(unit.audio_start)].time_ms, unit.video_start_ms, 60);
    EXPECT_NEAR(chunks[std::size_t(unit.audio_end)].time_ms, unit.video_end_ms, 60);
    EXPECT_EQ(g_slot_windows[0].video.range_mode, -1);

    // The range analysis thumbnails the unit's range every 250 ms; the sound of its chunks is cached.
    ASSERT_TRUE(job_done(video));
    ASSERT_TRUE(job_done(audio));
    int thumbs = 0;
    for (int k = 12; k < 61; ++k) thumbs += frames.video[std::size_t(k)].thumb_len > 0;
    EXPECT_GE(thumbs, 8);
    vidx_file vback;
    ASSERT_EQ(vidx_read(g_infile_table[0].video_index_path, false, vback), INDEX_READ_OK);
    int stored = 0;
    for (int k = 12; k < 61; ++k) stored += vback.entries[std::size_t(k)].thumb_len > 0;
    EXPECT_EQ(stored, thumbs);
    aidx_file aback;
    ASSERT_EQ(aidx_read(g_infile_table[0].audio_index_path, aback), INDEX_READ_OK);
    for (int c = unit.audio_start; c < unit.audio_end; ++c)
      EXPECT_GT(aback.entries[std::size_t(c)].data_len, 1) << "chunk " << c;
    EXPECT_EQ(aback.entries[std::size_t(unit.audio_end + 3)].data_len, 0);
    ui_test::pump();
    ui_test::render_to_png(video.m_hWnd, "flv_video_wnd.png");
    ui_test::render_to_png(audio.m_hWnd, "flv_audio_wnd.png");

    // The time scales: 250 pixels a second, the scroll width from the last frame's whole seconds.
    video.scale_combo.SetCurSel(RANGE_SCALE_HALF_S);
    ::SendMessageA(video.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_VIDEO_SOURCE_SCALE, CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(video.scale_combo.m_hWnd));
    EXPECT_EQ(video.view->scale_mode, RANGE_SCALE_HALF_S);
    EXPECT_EQ(video.view->GetTotalSize().cx, frames.video.back().time_ms / 1000 * 250 + 442);
    ui_test::pump();
    ui_test::render_to_png(video.m_hWnd, "flv_video_wnd_half_seconds.png");

    // Play plays the selection, and ends by itself.
    msgbox_record::clear();
    waveout_test::use_recording_sink(true, 4.0);
    ui_test::click_control(video.m_hWnd, IDC_VIDEO_SOURCE_PLAY);
    ASSERT_TRUE(job_done(video));
    EXPECT_FALSE(told("该功能尚未实现"));
    EXPECT_FALSE(waveout_test::played().empty());
    waveout_test::use_recording_sink(false);
  });
}

TEST_F(SourceWindows, TheAudioWindowSavesANewAudioRangeOfTheUnit) {
  in_main_window([&](Cmaindialog& d) {
    open_the_clip(d);
    Cflvvideownd& video = *g_slot_table[0].video_wnd;
    Cflvaudiownd& audio = *g_slot_table[0].audio_wnd;
    g_slot_windows[0].video.view.sel_start = 20;
    g_slot_windows[0].video.view.sel_end = 70;
    answer_next_confirmation([](Cunitconfirmdlg& c) { ui_test::click_control(c.m_hWnd, IDC_UNIT_CONFIRM_OK); });
    ui_test::click_control(video.m_hWnd, IDC_VIDEO_SOURCE_EDIT);
    ui_test::click_control(video.m_hWnd, IDC_VIDEO_SOURCE_ADD);
    ASSERT_EQ(g_unit_count, 1);
    ASSERT_TRUE(job_done(video));
    ASSERT_TRUE(job_done(audio));

    // Outside modify mode the save button is refused.
    range_view_data& sound = g_slot_windows[0].audio.view;
    const int old_start = g_unit_table[0].audio_start;
    ui_test::click_control(audio.m_hWnd, IDC_AUDIO_SOURCE_MODIFY);
    EXPECT_EQ(confirmations, 1);

    // The unit list's modify button puts the windows into modify mode; the audio start moves by a double click.
    ui_test::click_control(d.unit_list_panel.m_hWnd, IDC_UNIT_LIST_MODIFY);
    ASSERT_TRUE(g_slot_windows[0].audio.modify);
    ASSERT_EQ(audio.view->range_edit, 1);
    audio.view->ScrollToPosition(POINT{0, 0});
    const int strip_y = audio.view->strip / 2;
    mouse(audio.view->m_hWnd, WM_LBUTTONDBLCLK, old_start + 8, strip_y);
    EXPECT_EQ(sound.sel_start, old_start + 8);
    ui_test::render_to_png(audio.m_hWnd, "flv_audio_wnd_modify.png");
    // The level columns: red inside the selection being edited, yellow outside it.
    const int above_centre = audio.view->centre - 4;
    EXPECT_EQ(ui_test::child_pixel(audio.m_hWnd, audio.view->m_hWnd, sound.sel_start + 3, above_centre), 0x0000FFu);
    EXPECT_EQ(ui_test::child_pixel(audio.m_hWnd, audio.view->m_hWnd, sound.sel_end + 3, above_centre), 0x00FFFFu);
    answer_next_confirmation([](Cunitconfirmdlg& c) {
      EXPECT_TRUE(::IsWindowVisible(c.change_mode_list.m_hWnd));
      EXPECT_EQ(c.range_mode, RANGEFX_CUT);
      ui_test::click_control(c.m_hWnd, IDC_UNIT_CONFIRM_OK);
    });
    ui_test::act_in_menu({[] { ui_test::click_menu_item(0); }});
    mouse(audio.view->m_hWnd, WM_RBUTTONUP, old_start + 20, strip_y);
    ASSERT_TRUE(ui_test::pump_until([] { return confirmations == 2; }, 5000));
    EXPECT_EQ(g_unit_table[0].audio_start, old_start + 8);
    EXPECT_EQ(g_slot_windows[0].audio.range_mode, RANGEFX_CUT);
    ASSERT_TRUE(job_done(audio));
  });
}

TEST_F(SourceWindows, GivingUpAndTheRefusalsChangeNothing) {
  in_main_window([&](Cmaindialog& d) {
    open_the_clip(d);
    Cflvvideownd& video = *g_slot_table[0].video_wnd;
    range_view_data& frames = g_slot_windows[0].video.view;
    // Given up in the dialog: no unit, the previous selection back.
    add_frames(30, 60, IDC_UNIT_CONFIRM_GIVE_UP);
    EXPECT_EQ(confirmations, 1);
    EXPECT_EQ(g_unit_count, 0);
    EXPECT_EQ(frames.sel_start, 0);
    // MP3 sound without an MP3 file chosen is refused with a message; choosing the song confirms.
    ui_test::click_control(video.m_hWnd, IDC_VIDEO_SOURCE_EDIT);
    frames.sel_start = 30;
    frames.sel_end = 60;
    answer_next_confirmation([&](Cunitconfirmdlg& c) {
      c.sound_list.SetCurSel(AUDIOSRC_MP3);
      ::SendMessageA(c.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_UNIT_CONFIRM_SOUND, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(c.sound_list.m_hWnd));
      EXPECT_STREQ(c.mp3_path, song_mp3.c_str());  // the first MP3 file of the list
      ui_test::click_control(c.m_hWnd, IDC_UNIT_CONFIRM_OK);
    });
    ui_test::click_control(video.m_hWnd, IDC_VIDEO_SOURCE_ADD);
    ASSERT_EQ(g_unit_count, 1);
    EXPECT_EQ(g_unit_table[0].sound_kind, AUDIOSRC_MP3);
    // The audio window now shows the song; its sound is cached from the song into the song's index.
    EXPECT_STREQ(g_slot_windows[0].audio.path, song_mp3.c_str());
    ASSERT_TRUE(job_done(video));
    ASSERT_TRUE(job_done(*g_slot_table[0].audio_wnd));
    aidx_file song;
    ASSERT_EQ(aidx_read(g_infile_table[1].audio_index_path, song), INDEX_READ_OK);
    EXPECT_EQ(song.header.sound_format, 2);
    std::vector<std::uint8_t> pcm(184320);
    for (int c = g_unit_table[0].audio_start; c < g_unit_table[0].audio_end; ++c)
      EXPECT_EQ(pcm_cache_load(song.entries[std::size_t(c)], pcm.data(), int(pcm.size())), 576 * 2) << "chunk " << c;
    // The audio window's play button plays the song's chunks of its selection.
    Cflvaudiownd& audio = *g_slot_table[0].audio_wnd;
    g_slot_windows[0].audio.view.sel_start = 10;
    g_slot_windows[0].audio.view.sel_end = 30;
    waveout_test::use_recording_sink(true, 4.0);
    ui_test::click_control(audio.m_hWnd, IDC_AUDIO_SOURCE_PLAY);
    ASSERT_TRUE(job_done(audio));
    EXPECT_EQ(waveout_test::played().size(), 20u * 576 * 2);
    waveout_test::use_recording_sink(false);
    // An empty selection cannot be added.
    ui_test::click_control(video.m_hWnd, IDC_VIDEO_SOURCE_EDIT);
    frames.sel_start = frames.sel_end = 40;
    ui_test::click_control(video.m_hWnd, IDC_VIDEO_SOURCE_ADD);
    EXPECT_EQ(confirmations, 2);
    // The close button of a window whose slot carries a unit warns and keeps the window.
    msgbox_record::clear();
    EXPECT_NE(video.request_close(true), 0);
    EXPECT_TRUE(told("FLV编辑窗口在输出FLV单元中使用"));
    EXPECT_NE(g_slot_table[0].video_wnd, nullptr);
  });
}

TEST_F(SourceWindows, TheCloseButtonClosesTheWindowsOfASlotWithoutAUnit) {
  in_main_window([&](Cmaindialog& d) {
    open_the_clip(d);
    Cflvvideownd& video = *g_slot_table[0].video_wnd;
    const HWND video_window = video.m_hWnd;
    const HWND audio_window = g_slot_table[0].audio_wnd->m_hWnd;
    // While a job runs the close is refused.
    video.busy = 1;
    EXPECT_EQ(video.request_close(true), 1);
    video.busy = 0;
    ASSERT_TRUE(ui_test::pump_until([] { return true; }, 10));
    EXPECT_NE(g_slot_table[0].video_wnd, nullptr);
    // The close goes to the main window, which closes both windows and frees the slot.
    EXPECT_EQ(video.request_close(true), 0);
    ASSERT_TRUE(ui_test::pump_until([] { return g_slot_table[0].video_wnd == nullptr; }, 5000));
    EXPECT_EQ(g_slot_table[0].audio_wnd, nullptr);
    EXPECT_FALSE(::IsWindow(video_window));
    EXPECT_FALSE(::IsWindow(audio_window));
    EXPECT_EQ(g_slot_table[0].state, 2);
    EXPECT_TRUE(g_slot_windows[0].video.view.video.empty());
  });
}

}  // namespace

namespace {

// What the video window shows after one of its commands: the selection, its
// edit toggle, and the confirmation the command opened (its caption and
// range text; each is given up).
struct source_window_state {
  int sel_start, sel_end;
  bool edit_enabled, edit_checked;
  std::string confirmation;
  bool operator==(const source_window_state&) const = default;
};
std::ostream& operator<<(std::ostream& out, const source_window_state& s) {
  return out << "[" << s.sel_start << ", " << s.sel_end << "] edit " << (s.edit_enabled ? "on" : "off")
             << (s.edit_checked ? " checked" : "") << " confirmation \"" << s.confirmation << "\"";
}

struct source_command_case {
  const char* what;
  UINT code;
  LPARAM argument;
  source_window_state after;
};

// Range edit on with the selection [0, 0] (kept as the previous one); the steps run in order.
const source_command_case SOURCE_COMMANDS[] = {
    {"start picked", CMD_EDIT_SEL_START, 20, {20, 0, true, true, ""}},
    {"end picked", CMD_EDIT_SEL_END, 50, {20, 50, true, true, ""}},
    {"a playback starts", CMD_EDIT_PLAYBACK, 1, {20, 50, false, true, ""}},
    {"it ends", CMD_EDIT_PLAYBACK, 2, {20, 50, true, true, ""}},
    {"a sound change without its mark", CMD_EDIT_CHANGE_SOUND, 100, {20, 50, true, true, ""}},
    {"no such menu choice", CMD_EDIT_RANGE_MENU, 77, {20, 50, true, true, ""}},
    {"add given up", CMD_EDIT_RANGE_MENU, RANGEMENU_ADD, {0, 0, true, false, "FLV视频单元增加|从"}},
    {"start picked again", CMD_EDIT_SEL_START, 10, {10, 0, true, false, ""}},
    {"end picked again", CMD_EDIT_SEL_END, 40, {10, 40, true, false, ""}},
    {"delete given up", CMD_EDIT_RANGE_MENU, RANGEMENU_DELETE, {0, 0, true, false, "FLV视频单元增加|增加从"}},
    {"sound change given up", CMD_EDIT_CHANGE_SOUND, 101, {0, 0, true, false, "FLV视频单元[0]音频来源修改确认|"}},
};

}  // namespace

TEST_F(SourceWindows, EachCommandOfTheVideoWindowDoesItsOwnStep) {
  in_main_window([&](Cmaindialog& d) {
    open_the_clip(d);
    Cflvvideownd& video = *g_slot_table[0].video_wnd;
    range_view_data& frames = g_slot_windows[0].video.view;
    frames.sel_start = frames.sel_end = 0;
    ui_test::click_control(video.m_hWnd, IDC_VIDEO_SOURCE_EDIT);
    for (const source_command_case& c : SOURCE_COMMANDS) {
      SCOPED_TRACE(c.what);
      std::string confirmation;
      answer_next_confirmation([&](Cunitconfirmdlg& dialog) {
        confirmation = dialog.caption_text + "|" + dialog.range_text;
        ui_test::click_control(dialog.m_hWnd, IDC_UNIT_CONFIRM_GIVE_UP);
      });
      ::SendMessageA(video.m_hWnd, WM_EDITCMD, c.code, c.argument);
      confirm_user = nullptr;
      const source_window_state seen{frames.sel_start, frames.sel_end, video.edit_button.IsWindowEnabled() != FALSE,
                                     video.edit_button.get_check() != FALSE,
                                     confirmation.substr(0, c.after.confirmation.size())};
      EXPECT_EQ(seen, c.after) << "the whole confirmation: " << confirmation;
    }
    EXPECT_EQ(g_unit_count, 0);
    // A picked start scrolls into sight and shows both ends' times.
    EXPECT_EQ(video.status_text.rfind("起点", 0), 0u) << video.status_text;
  });
}

TEST_F(SourceWindows, TheUnitMenusSoundChangeReopensAClosedSlotsWindowsAndAsksForTheSound) {
  in_main_window([&](Cmaindialog& d) {
    open_the_clip(d);
    add_frames(30, 60, IDC_UNIT_CONFIRM_OK);
    ASSERT_EQ(g_unit_count, 1);
    job_done_all();
    // The slot's windows are gone; the unit menu's "修改FLV音频声音" on the unit.
    slot_windows_close(0);
    ASSERT_EQ(g_slot_table[0].video_wnd, nullptr);
    msgbox_record::clear();
    std::string caption;
    answer_next_confirmation([&](Cunitconfirmdlg& c) {
      caption = platform_window_text(c.m_hWnd);
      ui_test::click_control(c.m_hWnd, IDC_UNIT_CONFIRM_GIVE_UP);
    });
    d.set_context_unit(0);
    send(d, CMD_MAIN_UNIT_MENU, UNITMENU_MODIFY_AUDIO);
    // The windows are back and the sound change asked, with no "not built" message.
    EXPECT_NE(g_slot_table[0].video_wnd, nullptr);
    EXPECT_EQ(confirmations, 2);
    EXPECT_EQ(caption, "FLV视频单元[0]音频来源修改确认");
    EXPECT_FALSE(told(FEATURE_PENDING_TEXT));
    EXPECT_EQ(g_unit_count, 1) << "given up: the unit as it was";
  });
}
