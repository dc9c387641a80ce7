// A person plays a range in the video source window of an ffmpeg-made FLV
// whose video index holds no thumbnails: the playback keeps a thumbnail of
// a frame every half second of clip time and, when it ends (also by the
// stop button), rewrites the index with them, the progress window counting
// the frames written. The index read back holds ffmpeg's pictures of those
// frames and everything else as before; an index that cannot be replaced
// is kept whole and the status line says so.
#include "shared/command_codes.h"
#include "main_window_test.h"

#include "engine/index_cache.h"
#include "outputui/progress_dlg.h"
#include "engine/source_job_report.h"
#include "views/flv_video_wnd.h"

#include "picture/rgbimage.h"
#include "platform/mmsystem.h"
#include "yuv/yuv_convert.h"
#include "zarvtest/tools.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// The clips, made once each: the Sorenson H.263 picture of the FLV variant,
// and H.264 (whose index ends in its decoder configuration); MP3 sound.
// The H.264 decoder hands the playback YUY2 pictures, which the editor
// turns into its 24-bit pictures itself: ffmpeg's YUY2 of those frames,
// turned the same way, is what the thumbnails are compared with (the
// library's scaler and ffmpeg's place the chroma a little differently).
struct clip_kind {
  const char* name;
  const char* video;
  bool yuy2;
  double min_psnr;
};
constexpr clip_kind H263_CLIP{"h263", "-c:v flv -q:v 3", false, 35.0};
constexpr clip_kind H264_CLIP{"h264", "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -bf 0", true, 28.0};

std::map<std::string, std::string> clips;
constexpr int WIDTH = 160, HEIGHT = 120;
constexpr int BYTES_PER_SECOND = 22050 * 2;

double psnr(const Crgbimage& a, const Crgbimage& b) {
  double sum = 0;
  for (std::size_t i = 0; i < a.data.size(); ++i) sum += std::pow(double(a.data[i]) - double(b.data[i]), 2);
  const double mse = sum / double(a.data.size());
  return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

// The texts the progress window's line showed, as it was given them; the
// window itself photographed half-way through the frames.
struct progress_recorder {
  static inline std::vector<std::string> texts;
  static inline bool photographed = false;
  static inline WNDPROC original = nullptr;
  static inline HWND dialog = nullptr;

  static LRESULT CALLBACK line_proc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    const LRESULT r = CallWindowProcA(original, hwnd, msg, w, l);
    if (msg == WM_SETTEXT && l != 0) {
      texts.emplace_back(reinterpret_cast<const char*>(l));
      const HWND bar = ::GetDlgItem(dialog, IDC_PROGRESS_OVERALL);
      const LRESULT range = ::SendMessageA(bar, PBM_GETRANGE, FALSE, 0);
      if (!photographed && ::IsWindowVisible(dialog) && LRESULT(texts.size()) * 2 >= range) {
        photographed = true;
        ui_test::render_to_png(dialog, "video_index_rewrite_progress.png");
      }
    }
    return r;
  }
  static void attach(Cprogressdialog& p) {
    texts.clear();
    photographed = false;
    dialog = p.m_hWnd;
    original = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(p.status_line.m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&line_proc)));
  }
  static void detach(Cprogressdialog& p) {
    if (original != nullptr) ::SetWindowLongPtrA(p.status_line.m_hWnd, GWLP_WNDPROC, LONG_PTR(original));
    original = nullptr;
  }
};

class SourcePlayIndex : public main_window_test {
protected:
  void SetUp() override { use_clip(H263_CLIP); }

  void use_clip(const clip_kind& kind) {
    ZARVTEST_REQUIRE_FFMPEG();
    std::string& made = clips[kind.name];
    if (made.empty())
      made =
          zarvtest::ffmpeg_make(std::string("缩略图片段_") + kind.name + ".flv",
                                "-f lavfi -i testsrc=size=160x120:rate=25 -f lavfi -i "
                                "sine=frequency=440:sample_rate=22050 -t 4 " +
                                    std::string(kind.video) + " -g 10 -c:a libmp3lame -ar 22050 -ac 1 -b:a 32k -f flv");
    clip_flv = made;
    ASSERT_FALSE(clip_flv.empty());
    start_clean();
  }

  void TearDown() override {
    waveout_test::use_recording_sink(false);
    end_clean();
  }

  // The clip's windows open in slot 0, its index and the window's frames
  // without any thumbnail (as the probe alone leaves it).
  void open_clip(Cmaindialog& d) {
    add_file(d, clip_flv);
    ASSERT_EQ(g_infile_count, 1);
    open_file_windows(d, 0);
    ASSERT_NE(g_slot_table[0].video_wnd, nullptr);
    index_path = g_infile_table[0].video_index_path;
    vidx_file old;
    ASSERT_EQ(vidx_read(index_path.c_str(), true, old), INDEX_READ_OK);
    for (vidx_entry_rec& e : old.entries) thumb_clear(e);
    ASSERT_EQ(vidx_replace(index_path.c_str(), old.header, old.entries.data(), int(old.entries.size()),
                           old.avc_config.data(), int(old.avc_config.size())),
              INDEX_REPLACE_OK);
    for (vidx_entry_rec& e : g_slot_windows[0].video.view.video) thumb_clear(e);
    before = zarvtest::read_file(index_path);
    ASSERT_EQ(vidx_read(index_path.c_str(), true, plain), INDEX_READ_OK);
    ASSERT_GE(plain.entries.size(), 100u);  // H.264: its sequence header is an entry too
    ASSERT_NE(g_progress_dlg, nullptr);
  }

  // Plays the window's selection with its play button and waits for the
  // end, the rewrite included.
  static bool play(Cflvvideownd& w, int start, int end) {
    g_slot_windows[0].video.view.select(start, end);
    waveout_test::use_recording_sink(true, 8.0);
    ui_test::click_control(w.m_hWnd, IDC_VIDEO_SOURCE_PLAY);
    return ended(w);
  }
  static bool ended(Cflvvideownd& w) {
    return ui_test::pump_until([&] { return w.busy == 0 && g_playing == 0; }, 60000);
  }

  // The frames a playback from `start` to `end` thumbnails in an index
  // without any: from the key frame at or before the start, a frame more
  // than half a second after the last one.
  std::set<int> thumbnailed(int start, int end) const {
    int k = start;
    while (k > 0 && plain.entries[std::size_t(k)].frame_type != 1) --k;
    std::set<int> frames;
    int last = plain.entries[std::size_t(k)].time_ms;
    for (; k < end; ++k)
      if (plain.entries[std::size_t(k)].time_ms > last + 500) {
        frames.insert(k);
        last = plain.entries[std::size_t(k)].time_ms;
      }
    return frames;
  }

  // The frames of the index file that hold a thumbnail.
  static std::set<int> with_thumbnails(const vidx_file& f) {
    std::set<int> frames;
    for (std::size_t k = 0; k < f.entries.size(); ++k)
      if (f.entries[k].thumb_len > 0) frames.insert(int(k));
    return frames;
  }

  // Everything but the thumbnails as the index had it before.
  void expect_entries_kept(const vidx_file& back) const {
    EXPECT_EQ(back.header.width, plain.header.width);
    EXPECT_EQ(back.header.height, plain.header.height);
    EXPECT_EQ(back.header.frame_rate, plain.header.frame_rate);
    ASSERT_EQ(back.entries.size(), plain.entries.size());
    for (std::size_t k = 0; k < back.entries.size(); ++k) {
      const vidx_entry_rec &a = back.entries[k], &b = plain.entries[k];
      EXPECT_EQ(a.frame_type, b.frame_type) << k;
      EXPECT_EQ(a.offset, b.offset) << k;
      EXPECT_EQ(a.length, b.length) << k;
      EXPECT_EQ(a.time_ms, b.time_ms) << k;
    }
  }

  std::string clip_flv;
  std::string index_path;
  zarvtest::bytes before;
  vidx_file plain;
};

// The bytes behind the last entry's cached data: the decoder-configuration block.
zarvtest::bytes trailer(const zarvtest::bytes& file, const vidx_file& f) {
  std::size_t at = VIDX_HEADER_SIZE;
  for (const vidx_entry_rec& e : f.entries) at += VIDX_ENTRY_SIZE + std::size_t(std::max(0, e.thumb_len));
  return at <= file.size() ? zarvtest::bytes(file.begin() + long(at), file.end()) : zarvtest::bytes{};
}

}  // namespace

class SourcePlayIndexOfCodec : public SourcePlayIndex, public ::testing::WithParamInterface<clip_kind> {
protected:
  void SetUp() override { use_clip(GetParam()); }
};

TEST_P(SourcePlayIndexOfCodec, ThePlayedFramesThumbnailsAreWrittenIntoTheIndex) {
  const clip_kind& kind = GetParam();
  EXPECT_TRUE(with_main_window([&](Cmaindialog& dialog) {
    open_clip(dialog);
    Cflvvideownd& video = *g_slot_table[0].video_wnd;
    progress_recorder::attach(*g_progress_dlg);
    const bool done = play(video, 25, 75);
    progress_recorder::detach(*g_progress_dlg);
    ASSERT_TRUE(done);
    // At the half-second scale the view draws the frames' thumbnails, not only the key frames'.
    video.scale_combo.SetCurSel(2);
    ::SendMessageA(video.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_VIDEO_SOURCE_SCALE, CBN_SELCHANGE),
                   LPARAM(video.scale_combo.m_hWnd));
    ui_test::pump();
    ui_test::render_to_png(video.m_hWnd, std::string("video_source_after_thumbnail_play_") + kind.name + ".png");

    vidx_file back;
    ASSERT_EQ(vidx_read(index_path.c_str(), true, back), INDEX_READ_OK);
    expect_entries_kept(back);
    const std::set<int> made = with_thumbnails(back);
    EXPECT_EQ(made, thumbnailed(25, 75));
    EXPECT_EQ(trailer(zarvtest::read_file(index_path), back), trailer(before, plain)) << "the closing block stays";
    EXPECT_EQ(back.avc_config, plain.avc_config);
    if (std::string(kind.name) == "h264") { EXPECT_FALSE(plain.avc_config.empty()) << "an H.264 index closes with it"; }

    // Each is ffmpeg's picture of its frame, scaled the same way.
    const std::string raw = zarvtest::temp_path("played.bgr");
    ASSERT_TRUE(zarvtest::run_ffmpeg("-i " + clip_flv + " -fps_mode passthrough -f rawvideo -pix_fmt " +
                                     (kind.yuy2 ? "yuyv422 " : "bgr24 ") + raw));
    const zarvtest::bytes reference = zarvtest::read_file(raw);
    const std::size_t frame_bytes = std::size_t(WIDTH) * HEIGHT * (kind.yuy2 ? 2 : 3);
    ASSERT_GE(reference.size(), 100 * frame_bytes);
    for (int k : made) {
      // ffmpeg's pictures are numbered by their time (25 a second).
      const std::size_t picture = std::size_t(back.entries[std::size_t(k)].time_ms + 20) / 40;
      ASSERT_LT(picture, 100u) << k;
      Crgbimage theirs(WIDTH, HEIGHT);
      const std::uint8_t* frame = reference.data() + picture * frame_bytes;
      if (kind.yuy2) {
        yuy2_to_bgr24(WIDTH, HEIGHT, frame, theirs.data.data());
      } else {
        for (int y = 0; y < HEIGHT; ++y)
          std::memcpy(theirs.row(y), frame + std::size_t(y) * WIDTH * 3, std::size_t(WIDTH) * 3);
      }
      img_resize(theirs, THUMB_WIDTH, THUMB_HEIGHT);
      Crgbimage ours(THUMB_WIDTH, THUMB_HEIGHT, 0xFFFFFF);
      ASSERT_TRUE(thumb_load(back.entries[std::size_t(k)], ours)) << k;
      EXPECT_GT(psnr(ours, theirs), kind.min_psnr) << "frame " << k;
      // The window's view shows the same thumbnail.
      EXPECT_EQ(g_slot_windows[0].video.view.video[std::size_t(k)].thumb_len, back.entries[std::size_t(k)].thumb_len);
    }

    // The progress window named the clip, counted every frame written and went.
    Cprogressdialog& p = *g_progress_dlg;
    EXPECT_EQ(platform_window_text(p.m_hWnd), clip_flv);
    const auto& texts = progress_recorder::texts;
    const int n = int(plain.entries.size());
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front(), "正在保存视频数据[1/" + std::to_string(n) + "]");
    EXPECT_EQ(texts.back(), "正在保存视频数据[" + std::to_string(n) + "/" + std::to_string(n) + "]");
    EXPECT_EQ(int(texts.size()), n);
    EXPECT_EQ(p.overall_bar.SendMessage(PBM_GETRANGE, FALSE, 0), n);
    EXPECT_EQ(p.overall_bar.SendMessage(PBM_GETPOS, 0, 0), n);
    EXPECT_EQ(p.detail_bar.SendMessage(PBM_GETPOS, 0, 0), n);
    EXPECT_FALSE(::IsWindowVisible(p.m_hWnd));
    EXPECT_TRUE(progress_recorder::photographed);
    EXPECT_EQ(platform_window_text(video.status_label.m_hWnd), "播放结束");

    // A second play of the range finds its thumbnails and writes nothing.
    const auto written = std::filesystem::last_write_time(index_path);
    ASSERT_TRUE(play(video, 25, 75));
    EXPECT_EQ(std::filesystem::last_write_time(index_path), written);
  })) << "the main window came up";
}

TEST_F(SourcePlayIndex, AStoppedPlaybackStillWritesWhatItDecoded) {
  EXPECT_TRUE(with_main_window([&](Cmaindialog& dialog) {
    open_clip(dialog);
    Cflvvideownd& video = *g_slot_table[0].video_wnd;
    g_slot_windows[0].video.view.select(0, 99);
    // A sound card at the speed of the clock: stopped after a second of
    // sound, the playback has decoded well under half the clip.
    waveout_test::use_recording_sink(true, 1.0);
    ui_test::click_control(video.m_hWnd, IDC_VIDEO_SOURCE_PLAY);
    ASSERT_TRUE(ui_test::pump_until([] { return waveout_test::played().size() > BYTES_PER_SECOND; }, 30000));
    ui_test::click_control(video.m_hWnd, IDC_VIDEO_SOURCE_STOP);
    ASSERT_TRUE(ended(video));

    vidx_file back;
    ASSERT_EQ(vidx_read(index_path.c_str(), true, back), INDEX_READ_OK);
    expect_entries_kept(back);
    const std::set<int> made = with_thumbnails(back), whole = thumbnailed(0, 99);
    ASSERT_FALSE(made.empty());
    EXPECT_LT(made.size(), whole.size());
    // Those of the frames decoded before the stop, the first of them on.
    EXPECT_TRUE(std::includes(whole.begin(), whole.end(), made.begin(), made.end()));
    EXPECT_EQ(*made.begin(), *whole.begin());
  })) << "the main window came up";
}

TEST_F(SourcePlayIndex, AnIndexInAReadOnlyFolderIsKeptAndTheFailureShown) {
  EXPECT_TRUE(with_main_window([&](Cmaindialog& dialog) {
    open_clip(dialog);
    Cflvvideownd& video = *g_slot_table[0].video_wnd;
    // The window's index in a folder nothing may be written into.
    zarvtest::temp_dir folder;
    const std::string kept = folder.file("flv_index.dat");
    zarvtest::write_file(kept, before);
    std::snprintf(g_slot_windows[0].video.index_path, sizeof g_slot_windows[0].video.index_path, "%s", kept.c_str());
    ASSERT_EQ(::chmod(folder.path().c_str(), 0555), 0);
    // The superuser writes into any folder: its files are limited in size instead.
    const bool root = ::access(folder.path().c_str(), W_OK) == 0;
    rlimit old_limit{};
    ::getrlimit(RLIMIT_FSIZE, &old_limit);
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    if (root) {
      rlimit small = old_limit;
      small.rlim_cur = rlim_t(before.size() + 256);
      ::setrlimit(RLIMIT_FSIZE, &small);
    }
    const bool done = play(video, 25, 75);
    ::setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);
    ::chmod(folder.path().c_str(), 0755);
    ASSERT_TRUE(done);

    EXPECT_EQ(zarvtest::read_file(kept), before) << "the old index stays whole";
    int files = 0;
    for ([[maybe_unused]] const auto& f : std::filesystem::directory_iterator(folder.path())) ++files;
    EXPECT_EQ(files, 1) << "no temporary file is left";
    EXPECT_EQ(platform_window_text(video.status_label.m_hWnd), TEXT_INDEX_KEPT_SHORT);
    EXPECT_FALSE(::IsWindowVisible(g_progress_dlg->m_hWnd));
    // The window keeps the thumbnails it made for its view.
    int in_view = 0;
    for (const vidx_entry_rec& e : g_slot_windows[0].video.view.video) in_view += e.thumb_len > 0 ? 1 : 0;
    EXPECT_EQ(in_view, int(thumbnailed(25, 75).size()));
    ui_test::render_to_png(video.m_hWnd, "video_source_index_kept.png");
  })) << "the main window came up";
}

INSTANTIATE_TEST_SUITE_P(Clips, SourcePlayIndexOfCodec, ::testing::Values(H263_CLIP, H264_CLIP),
                         [](const ::testing::TestParamInfo<clip_kind>& info) { return std::string(info.param.name); });
