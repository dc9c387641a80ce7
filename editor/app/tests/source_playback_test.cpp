// A person plays from the source clip windows: an ffmpeg-made FLV is added
// through the file manager and its windows are opened; the video window's
// play button plays the selected frames with their sound, the audio
// window's play button the selected chunks of the clip's sound, both heard
// through the recording sound card. Stop ends a playback (its thread gone),
// pause holds it, and while any job runs the play buttons start nothing.
#include "shared/command_codes.h"
#include "main_window_test.h"
#include "project/feature_pending.h"
#include "views/flv_audio_wnd.h"
#include "views/flv_video_wnd.h"

#include "platform/mmsystem.h"
#include "zarvtest/tools.h"

#include <string>

namespace {

std::string clip_flv;

// The clip's sound: 22050 Hz mono, 16-bit.
constexpr int BYTES_PER_SECOND = 22050 * 2;
// One MPEG-1 Layer III frame at 22050 Hz is an MPEG-2 frame of 576 samples.
constexpr int FRAME_BYTES = 576 * 2;

class SourcePlayback : public main_window_test {
protected:
  static void SetUpTestSuite() {
    if (!zarvtest::have_tool("ffmpeg")) return;
    clip_flv = zarvtest::ffmpeg_make(
        "播放片段.flv",
        "-f lavfi -i testsrc=size=160x120:rate=25 -f lavfi -i sine=frequency=440:sample_rate=22050 -t 4 "
        "-c:v flv -g 10 -c:a libmp3lame -ar 22050 -ac 1 -b:a 32k -f flv");
  }

  void SetUp() override {
    ZARVTEST_REQUIRE_FFMPEG();
    ASSERT_FALSE(clip_flv.empty());
    start_clean();
  }

  void TearDown() override {
    waveout_test::use_recording_sink(false);
    end_clean();
  }

  // The clip in the file list with its windows open in slot 0.
  static void open_clip(Cmaindialog& d) {
    add_file(d, clip_flv);
    ASSERT_EQ(g_infile_count, 1);
    open_file_windows(d, 0);
    ASSERT_EQ(g_slot_count, 1);
    ASSERT_NE(g_slot_table[0].video_wnd, nullptr);
    ASSERT_NE(g_slot_table[0].audio_wnd, nullptr);
  }

  static bool ended(Csourcewindow& w, int ms = 30000) {
    return ui_test::pump_until([&] { return w.busy == 0 && g_playing == 0; }, ms);
  }

  static bool pending_told() {
    for (const auto& box : msgbox_record::shown())
      if (box.text.rfind(FEATURE_PENDING_TEXT, 0) == 0) return true;
    return false;
  }
};

}  // namespace

TEST_F(SourcePlayback, EachWindowsPlayButtonPlaysItsSelectedRangesSound) {
  EXPECT_TRUE(with_main_window([&](Cmaindialog& dialog) {
    open_clip(dialog);
    Cflvvideownd& video = *g_slot_table[0].video_wnd;
    Cflvaudiownd& audio = *g_slot_table[0].audio_wnd;
    range_view_data& frames = g_slot_windows[0].video.view;
    range_view_data& chunks = g_slot_windows[0].audio.view;
    ASSERT_EQ(frames.video.size(), 100u);
    ASSERT_GT(chunks.audio.size(), 80u);

    // Frames 25 to 75 of the video window: two seconds of picture and sound
    // (the run-up from the key frame 20 is decoded, not heard).
    frames.sel_start = 25;
    frames.sel_end = 75;
    waveout_test::use_recording_sink(true, 4.0);
    ui_test::click_control(video.m_hWnd, IDC_VIDEO_SOURCE_PLAY);
    EXPECT_TRUE(g_playing == 1 || video.busy == 1) << "the button takes the job at once";
    ASSERT_TRUE(ended(video));
    EXPECT_FALSE(pending_told());
    const std::size_t range_sound = waveout_test::played().size();
    EXPECT_NEAR(double(range_sound), 2.0 * BYTES_PER_SECOND, 0.1 * BYTES_PER_SECOND);
    EXPECT_EQ(platform_window_text(video.status_label.m_hWnd), "播放结束");
    EXPECT_EQ(video.slider.GetPos(), 0);
    EXPECT_TRUE(::IsWindowEnabled(video.edit_button.m_hWnd)) << "the range edit is back";
    ui_test::render_to_png(video.m_hWnd, "video_source_played.png");

    // Chunks 10 to 50 of the audio window: forty packets of the clip's sound.
    chunks.sel_start = 10;
    chunks.sel_end = 50;
    waveout_test::use_recording_sink(true, 4.0);
    ui_test::click_control(audio.m_hWnd, IDC_AUDIO_SOURCE_PLAY);
    ASSERT_TRUE(ended(audio));
    EXPECT_FALSE(pending_told());
    const double chunk_sound = double(waveout_test::played().size());
    EXPECT_NEAR(chunk_sound, 40.0 * FRAME_BYTES, 2.0 * FRAME_BYTES);
    EXPECT_EQ(platform_window_text(audio.status_label.m_hWnd), "播放结束");
    ui_test::render_to_png(audio.m_hWnd, "audio_source_played.png");
  })) << "the main window came up";
}

TEST_F(SourcePlayback, StopEndsThePlaybackAndOtherJobsRefuseThePlayButtons) {
  EXPECT_TRUE(with_main_window([&](Cmaindialog& dialog) {
    open_clip(dialog);
    Cflvvideownd& video = *g_slot_table[0].video_wnd;
    Cflvaudiownd& audio = *g_slot_table[0].audio_wnd;
    g_slot_windows[0].video.view.select(0, 99);
    // A sound card at the speed of the clock: the playback lasts.
    waveout_test::use_recording_sink(true, 1.0);
    ui_test::click_control(video.m_hWnd, IDC_VIDEO_SOURCE_PLAY);
    ASSERT_TRUE(ui_test::pump_until([] { return waveout_test::played().size() > 8000; }, 20000));
    // While it plays: the audio window's play, the video window's own play
    // and the file manager's play start nothing.
    ui_test::click_control(audio.m_hWnd, IDC_AUDIO_SOURCE_PLAY);
    EXPECT_EQ(audio.busy, 0);
    ui_test::act_in_menu({[] { ui_test::click_menu_item(0); }});  // the play button's "播放"
    ui_test::click_control(dialog.file_manager->m_hWnd, IDC_FILES_PLAY);
    EXPECT_FALSE(dialog.job.running());
    EXPECT_FALSE(::IsWindowEnabled(video.edit_button.m_hWnd)) << "no range edit while it plays";
    // Pause holds the sound: once the ring has played out, nothing more comes.
    ui_test::click_control(video.m_hWnd, IDC_VIDEO_SOURCE_PAUSE);
    ui_test::pump_until([] { return false; }, 1500);
    const std::size_t held = waveout_test::played().size();
    ui_test::pump_until([] { return false; }, 400);
    EXPECT_EQ(waveout_test::played().size(), held);
    EXPECT_EQ(video.busy, 1) << "a paused playback still runs";
    ui_test::click_control(video.m_hWnd, IDC_VIDEO_SOURCE_PAUSE);
    ui_test::click_control(video.m_hWnd, IDC_VIDEO_SOURCE_STOP);
    ASSERT_TRUE(ended(video, 5000)) << "stop ends it at once";
    EXPECT_LT(double(waveout_test::played().size()), 3.0 * BYTES_PER_SECOND);

    // Another job's g_playing refuses both windows' buttons.
    waveout_test::use_recording_sink(true, 4.0);
    g_playing = 1;
    ui_test::click_control(video.m_hWnd, IDC_VIDEO_SOURCE_PLAY);
    ui_test::click_control(audio.m_hWnd, IDC_AUDIO_SOURCE_PLAY);
    ui_test::pump_until([] { return false; }, 200);
    EXPECT_EQ(video.busy, 0);
    EXPECT_EQ(audio.busy, 0);
    EXPECT_TRUE(waveout_test::played().empty());
    g_playing = 0;
  })) << "the main window came up";
}
