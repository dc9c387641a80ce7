// The file preview as the file list's play command runs it, and the
// conversion dialog's preview of a range: ffmpeg-made FLV files played tag
// by tag, heard through the recording sound card; other files refused.
#include "playback_fixture.h"

#include "engine/file_preview.h"
#include "engine/preview_popup.h"
#include "engine/wave_out.h"
#include "project/window_globals.h"

#include "platform/mmsystem.h"
#include "zarvtest/tools.h"
#include "zarvtest/ui_test.h"

#include <gtest/gtest.h>

#include <thread>

using namespace playback_test;

namespace {

// The tests compare what was played with a separate decoding of the same file, so a skipped,
// repeated or reordered sound tag shows up as a difference in bytes.
class FilePreview : public playback_environment {
protected:
  void SetUp() override {
    playback_environment::SetUp();
    if (!zarvtest::have_tool("ffmpeg")) GTEST_SKIP() << "ffmpeg missing";
    job.busy = &busy;
    job.paused = &paused;
    job.status_label = status.hwnd();
  }
  // Every audio tag of the file decoded, in order.
  std::string all_sound(const source_file& f) {
    // A temporary unit over all the video entries supplies the views. Setting the count back to 0
    // gives up the unit but leaves its record in the table, from which it is copied below.
    g_unit_count = 0;
    const int u = add_unit(f, 0, 0, static_cast<int>(f.video.entries.size()));
    const slot_views v = views_of(u, f);
    g_unit_count = 0;
    unit_rec whole = g_unit_table[u];
    // Decoding has to begin with the file's first sound tag, whatever start add_unit worked out
    // for the unit. Only the copy is changed.
    whole.audio_start = 0;
    return expected_pcm(whole, f, v.audio, 0, v.audio.audio_count);
  }
  std::atomic<std::uint8_t> busy{0}, paused{0};
  position_window status;
  preview_job job;
};

}  // namespace

TEST_F(FilePreview, AnFlvPlaysEveryPictureAndEverySoundTag) {
  source_file clip;
  ASSERT_TRUE(make_flv("file.flv", "-c:v flv -c:a libmp3lame -ar 22050 -ac 2", 176, 144, 20, 2.0, clip));
  job.play_file = clip.file;
  ASSERT_TRUE(run_beside_ui([&] { preview_infile_run(job); }));
  EXPECT_TRUE(waveout_test::played() == all_sound(clip));
  EXPECT_EQ(pvw_frames_presented(), static_cast<int>(clip.video.entries.size()));
  EXPECT_EQ(platform_window_text(status.hwnd()), clip.path + "播放结束");
  EXPECT_EQ(g_playing, 0);
  EXPECT_EQ(busy, 0);
  EXPECT_FALSE(wave_out_is_open());
  EXPECT_FALSE(IsWindowVisible(g_preview_wnd->m_hWnd));
}

TEST_F(FilePreview, PauseHoldsTheCurrentTagAndResumesWithTheNext) {
  source_file clip;
  ASSERT_TRUE(make_flv("pause.flv", "-c:v flv -c:a libmp3lame -ar 44100 -ac 1", 160, 120, 25, 2.0, clip));
  job.play_file = clip.file;
  ASSERT_TRUE(run_beside_ui([&] {
    // The pause comes from a second thread because the preview call does not return until playback
    // is over. Waiting for eight pictures puts the pause in the middle of playback, out of the 50
    // that 2 s at 25 per second give.
    std::thread pauser([&] {
      while (g_preview_hwnd.load() == nullptr || pvw_frames_presented() < 8) Sleep(2);
      paused = 1;
      Sleep(300);
      paused = 0;
    });
    preview_infile_run(job);
    // The pauser uses the job's flags by reference and must have ended before the test goes on.
    pauser.join();
  }));
  EXPECT_TRUE(waveout_test::played() == all_sound(clip)) << "nothing skipped";
  EXPECT_EQ(pvw_frames_presented(), static_cast<int>(clip.video.entries.size()));
}

TEST_F(FilePreview, H264WithAacShowsTheDecodersOwnPictures) {
  source_file clip;
  ASSERT_TRUE(make_flv("h264.flv", "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -ar 44100 -ac 2", 160, 120,
                       25, 2.0, clip));
  job.play_file = clip.file;
  ASSERT_TRUE(run_beside_ui([&] { preview_infile_run(job); }));
  // The sequence header tag is no picture; the decoder may hold back its
  // last pictures.
  const int pictures = static_cast<int>(clip.video.entries.size()) - 1;
  // With 51 video entries there are 50 pictures, and anything from 48 to 50 shown passes.
  EXPECT_LE(pvw_frames_presented(), pictures);
  EXPECT_GE(pvw_frames_presented(), pictures - 2);
  // The bound is 88,200 bytes, half a second of 16-bit stereo at 44100 Hz. It is a lower limit
  // rather than a byte comparison as in the MP3 tests.
  EXPECT_GT(waveout_test::played().size(), 44100u * 4 / 2) << "most of the 2 s of sound";
}

TEST_F(FilePreview, FilesThatAreNotFlvAreRefused) {
  source_file mp3;
  ASSERT_TRUE(make_mp3("song.mp3", 44100, 2, 1.0, mp3));
  // An FLV-looking record of a file whose bytes are no FLV is refused too.
  source_file fake;
  ASSERT_TRUE(make_mp3("fake.mp3", 44100, 2, 1.0, fake));
  // The record now passes for FLV by its kind, so the refusal has to come from the file's content.
  g_infile_table[fake.file].media_kind = mediakind_flv(FLVCODEC_H263, 2);
  for (const source_file* f : {&mp3, &fake}) {
    SCOPED_TRACE(f->path);
    job.play_file = f->file;
    // Emptied before the run, so that a title found afterwards could only come from a preview that
    // had started on the file.
    SetWindowTextA(g_preview_wnd->m_hWnd, "");
    ASSERT_TRUE(run_beside_ui([&] { preview_infile_run(job); }));
    EXPECT_EQ(platform_window_text(status.hwnd()), f->path + "不是FLV文件，不能播放");
    EXPECT_EQ(g_playing, 0);
    EXPECT_EQ(platform_window_text(g_preview_wnd->m_hWnd), "");
    EXPECT_EQ(waveout_test::played().size(), 0u);
  }
  // A file of SWF kind is refused without being opened.
  infile_rec swf{};
  // No such file exists, yet the message must be the one for a wrong kind, which shows that the
  // kind is judged first.
  std::snprintf(swf.path, sizeof swf.path, "%s", "/nonexistent/movie.swf");
  swf.media_kind = MEDIAKIND_SWF;
  job.play_file = infile_table_add(swf);
  ASSERT_TRUE(run_beside_ui([&] { preview_infile_run(job); }));
  EXPECT_EQ(platform_window_text(status.hwnd()), std::string(swf.path) + "不是FLV文件，不能播放");
}

TEST_F(FilePreview, TheConversionPreviewPlaysItsRangeFromTheKeyFrameBefore) {
  source_file clip;
  ASSERT_TRUE(make_flv("convert.flv", "-c:v flv -c:a libmp3lame -ar 22050 -ac 1", 160, 120, 25, 3.0, clip));
  // Separate windows for the dialog, the view and the status line let the test check that a report
  // arrives at the right one.
  position_window dialog, view, status_line;
  convert_preview d;
  d.file_index = clip.file;
  std::snprintf(d.source_path, sizeof d.source_path, "%s", clip.path.c_str());
  // The unit serves only to obtain a video view of the whole file; the preview itself takes its
  // range from the selection set below.
  const int u = add_unit(clip, 0, 0, static_cast<int>(clip.video.entries.size()));
  d.view = views_of(u, clip).video;
  d.view.sel_start = 14;
  d.view.sel_end = 40;
  d.view.hwnd = view.hwnd();
  d.dialog = dialog.hwnd();
  d.status_line = status_line.hwnd();
  ASSERT_TRUE(run_beside_ui([&] { preview_convert_thread(&d); }));
  std::vector<int> want;
  // The end of the selection is exclusive: positions 14 to 39 are reported, 26 in all. The four
  // run-up pictures 10 to 13 are shown but not reported, so 30 pictures are presented.
  for (int j = 14; j < 40; ++j) want.push_back(j);
  EXPECT_EQ(view.positions(), want);
  EXPECT_EQ(pvw_frames_presented(), 40 - 10) << "from the key frame 10, the run-up shown";
  EXPECT_EQ(dialog.playback_events(1), 1);
  EXPECT_EQ(dialog.playback_events(2), 1);
  EXPECT_EQ(d.previewing, 0);
  EXPECT_EQ(platform_window_text(status_line.hwnd()), clip.path + "播放结束");
  EXPECT_GT(waveout_test::played().size(), 0u);
}
