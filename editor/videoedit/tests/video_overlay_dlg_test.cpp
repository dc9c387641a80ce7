// The second-video overlay dialog as a user drives it: a second FLV chosen
// in the source page's list, its pictures extracted, the rectangle dragged,
// confirm; the report's values, the record they make, the rewritten index,
// and the second video drawn on a frame where it was placed.
#include "overlay_dialog_fixture.h"

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "shared/resource.h"
#include "effects/picture_overlay.h"
#include "effects/veffect_render.h"
#include "outputui/progress_dlg.h"
#include "project/codec_binding.h"
#include "project/project_tables.h"
#include "project/window_globals.h"
#include "videoedit/overlay_source.h"
#include "videoedit/second_video_values.h"
#include "videoedit/video_overlay_dlg.h"
#include "views/source_jobs.h"
#include "zarvtest/files.h"
#include "zarvtest/ui_test.h"

using namespace overlay_test;

namespace {

// What the progress window was given, in order: its caption, its status
// texts and its detail bar's ranges and positions, with whether it was
// shown at each; one photograph half-way through the frames. `on_frame`
// runs at each frame's step, while the worker waits for it.
struct progress_recorder {
  static inline std::vector<std::string> captions, texts;
  static inline std::vector<int> ranges, positions;
  static inline bool shown_throughout = true, photographed = false;
  static inline std::function<void()> on_frame;
  static inline std::map<HWND, WNDPROC> originals;
  static inline Cprogressdialog* window = nullptr;

  static LRESULT CALLBACK proc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    const LRESULT r = CallWindowProcA(originals[hwnd], hwnd, msg, w, l);
    const bool frame_step =
        msg == WM_SETTEXT && l != 0 && std::strstr(reinterpret_cast<const char*>(l), "[") != nullptr;
    if (msg == WM_SETTEXT && l != 0)
      (hwnd == window->m_hWnd ? captions : texts).emplace_back(reinterpret_cast<const char*>(l));
    if (msg == PBM_SETRANGE32) ranges.push_back(int(l));
    if (msg == PBM_SETPOS) positions.push_back(int(w));
    if (msg == WM_SETTEXT && hwnd == window->status_line.m_hWnd && !::IsWindowVisible(window->m_hWnd))
      shown_throughout = false;
    if (frame_step) {
      if (!photographed && !ranges.empty() && !positions.empty() && positions.back() * 2 >= ranges.back()) {
        photographed = true;
        ui_test::render_to_png(window->m_hWnd, "overlay_extract_progress.png");
      }
      if (on_frame) on_frame();
    }
    return r;
  }
  static void attach(Cprogressdialog& p) {
    captions.clear(), texts.clear(), ranges.clear(), positions.clear();
    shown_throughout = true, photographed = false;
    window = &p;
    for (HWND h : {p.m_hWnd, p.status_line.m_hWnd, p.detail_bar.m_hWnd})
      originals[h] = reinterpret_cast<WNDPROC>(::SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&proc)));
  }
  static void detach() {
    for (auto [h, original] : originals) ::SetWindowLongPtrA(h, GWLP_WNDPROC, LONG_PTR(original));
    originals.clear();
    on_frame = nullptr;
    window = nullptr;
  }
};

class VideoOverlayDlg : public OverlayDialog {
protected:
  void SetUp() override {
    OverlayDialog::SetUp();
    ASSERT_TRUE(playback_test::make_flv("second.flv", "-c:v flv -an", 176, 144, 25, 3.0, second));
    overlay_set_uncompress(zirezo_binding.uncompress);
  }
  void TearDown() override {
    overlay_set_uncompress(nullptr);
    OverlayDialog::TearDown();
  }
  void open(Cvideooverlaydlg& dlg) {
    request_new(dlg, VEFFECT_SECOND_VIDEO, SOURCE_W / 4, SOURCE_H / 4);
    dlg.effect_index = -1;
    dlg.source_path = clip.path;
    ASSERT_TRUE(show_dialog(dlg, IDD_SECOND_VIDEO));
  }
  // The source page's file list set to the n-th video file, as a click in the list would.
  static void choose_file(Cvideooverlaydlg& dlg, int n) {
    HWND list = ::GetDlgItem(dlg.source_page.m_hWnd, IDC_SECOND_SOURCE_FILE);
    ::SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(n), 0);
    dlg.source_page.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SECOND_SOURCE_FILE, CBN_SELCHANGE),
                                reinterpret_cast<LPARAM>(list));
  }
  static int with_pictures(const veffect_rec& e) {
    int n = 0;
    const auto* list = static_cast<const vidx_entry_rec*>(e.extra);
    for (int i = 0; i < e.extra_len; ++i) n += list[i].thumb_len > 0 && list[i].thumb != nullptr;
    return n;
  }
  // The editor's shared progress window, watched.
  struct progress_window {
    progress_window() {
      EXPECT_TRUE(dlg.create());
      g_progress_dlg = &dlg;
      progress_recorder::attach(dlg);
    }
    ~progress_window() {
      progress_recorder::detach();
      g_progress_dlg = nullptr;
      dlg.DestroyWindow();
    }
    Cprogressdialog dlg;
  };
  // Chooses the second video and extracts its pictures with the button, to the end of the run.
  void extract(Cvideooverlaydlg& dlg) {
    open(dlg);
    choose_file(dlg, 1);
    ui_test::click_control(dlg.source_page.m_hWnd, IDC_SECOND_SOURCE_EXTRACT);
    ASSERT_TRUE(ui_test::pump_until([&] { return !dlg.source_page.extractor.running(); }, 60000));
    dlg.source_page.extractor.join();
    ui_test::pump();
  }
  playback_test::source_file second;
};

}  // namespace

TEST_F(VideoOverlayDlg, ASecondVideosPicturesExtractedAndPlacedAreWhereTheyWerePlaced) {
  Cvideooverlaydlg dlg;
  open(dlg);
  char caption[64] = {};
  dlg.GetWindowText(caption, sizeof caption);
  EXPECT_STREQ(caption, "增加二路视频");
  EXPECT_EQ(dlg.start_frame, 5);
  EXPECT_EQ(dlg.end_frame, 45);
  EXPECT_EQ(dlg.source_path, clip.path) << "a new one starts with the unit's own file";

  // The second file of the list is the second video; it has no pictures yet.
  ASSERT_EQ(overlay_video_files().size(), 2u);
  choose_file(dlg, 1);
  EXPECT_EQ(dlg.source_path, second.path);
  const int count = static_cast<int>(second.video.entries.size());
  EXPECT_EQ(dlg.source_page.source_effect.param1, 0);
  EXPECT_EQ(dlg.source_page.source_effect.param2, count - 1);
  EXPECT_EQ(with_pictures(dlg.source_page.source_effect), 0);

  // Extraction: the controls are locked while it runs and the pictures arrive.
  const auto cmds_before = owner.commands().size();
  ui_test::click_control(dlg.source_page.m_hWnd, IDC_SECOND_SOURCE_EXTRACT);
  // A second run is refused while the first runs; the click's own handling
  // may already have seen a short run to its end on a loaded machine.
  if (dlg.source_page.extractor.running())
    EXPECT_FALSE(dlg.source_page.extractor.start(overlay_job_for(second.file, 0, 10, 1000), dlg.source_page.m_hWnd))
        << "one run at a time";
  ASSERT_TRUE(ui_test::pump_until([&] { return !dlg.source_page.extractor.running(); }, 60000));
  dlg.source_page.extractor.join();
  ui_test::pump();
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dlg.m_hWnd, IDC_FX_EDIT_PLAY))) << "unlocked at the end";
  const int made = with_pictures(dlg.source_page.source_effect);
  EXPECT_GT(made, 3);
  // The unit lasts 40 frames (1.6 s): no picture further than that into the part.
  const auto* list = static_cast<const vidx_entry_rec*>(dlg.source_page.source_effect.extra);
  for (int i = 0; i < dlg.source_page.source_effect.extra_len; ++i)
    if (list[i].thumb_len > 0) EXPECT_LT(list[i].time_ms, 1600) << i;
  // The second video's index holds them now.
  std::vector<vidx_entry_rec> stored;
  ASSERT_TRUE(overlay_read_entries(second.record().video_index_path, stored));
  int stored_pictures = 0;
  for (const auto& e : stored) stored_pictures += e.thumb_len > 0;
  EXPECT_EQ(stored_pictures, made);
  release_copies(stored);

  // Play takes the new list into the working record and reports.
  ui_test::click_control(dlg.m_hWnd, IDC_FX_EDIT_PLAY);
  ASSERT_EQ(owner.commands().size(), cmds_before + 1);
  EXPECT_EQ(owner.commands().back().first, static_cast<UINT>(CMD_EDIT_SECOND_VIDEO));
  EXPECT_EQ(owner.commands().back().second, EDITACT_PLAY);
  EXPECT_EQ(with_pictures(dlg.work_effect), made);
  g_playing = 0;

  drag_rect(dlg.preview_view, 20, 20, 150, 100);
  EXPECT_EQ(dlg.preview_view->rect_x, 151);
  EXPECT_EQ(dlg.preview_view->rect_y, 101);
  ui_test::render_to_png(dlg.m_hWnd, "video_overlay_dlg.png");
  dlg.pages.set_active_page(1);
  ui_test::render_to_png(dlg.source_page.m_hWnd, "video_overlay_source.png");
  dlg.pages.set_active_page(0);

  ui_test::click_control(dlg.m_hWnd, IDC_FX_EDIT_CONFIRM);
  EXPECT_EQ(owner.commands().back().second, EDITACT_ADD);
  EXPECT_EQ(dlg.confirmed, 1);
  EXPECT_EQ(dlg.param1, 0);
  EXPECT_EQ(dlg.param2, count - 1);
  EXPECT_EQ(dlg.param3, second.video.entries[0].time_ms);
  EXPECT_EQ(dlg.speed_value, 10);
  second_video_values v;
  v.x = dlg.place_x, v.y = dlg.place_y, v.w = dlg.place_w, v.h = dlg.place_h;
  v.start_frame = dlg.start_frame, v.end_frame = dlg.end_frame;
  v.param1 = dlg.param1, v.param2 = dlg.param2, v.param3 = dlg.param3;
  v.motion = dlg.motion_sel, v.loop = dlg.loop_flag, v.speed = dlg.speed_value;
  v.source_path = dlg.source_path;
  v.source_width = SOURCE_W, v.source_height = SOURCE_H;
  veffect_rec e = second_video_record(v);
  EXPECT_STREQ(e.second_video_path, second.path.c_str());
  EXPECT_EQ(e.extra_len, 0) << "a stored second video keeps no list";
  // Rendered with the dialog's list, half a second into the range.
  e.extra = dlg.work_effect.extra;
  e.extra_len = dlg.work_effect.extra_len;
  Crgbimage frame = grey_frame();
  ASSERT_EQ(veffect_apply(e, 0, frame, 500, 0), 0);
  EXPECT_GT(changed_inside(frame, 151, 101, 80, 60), 80 * 60 / 2);
  EXPECT_EQ(changed_outside(frame, 151, 101, 80, 60), 0);
  dlg.DestroyWindow();
}

TEST_F(VideoOverlayDlg, TheExtractionShowsItsStepsOnTheProgressWindowAndHidesItAtTheEnd) {
  progress_window progress;
  Cvideooverlaydlg dlg;
  extract(dlg);
  using R = progress_recorder;
  ASSERT_EQ(R::captions.size(), 1u);
  EXPECT_EQ(R::captions[0], "开始分析并读取FLV文件" + second.path);
  EXPECT_TRUE(R::shown_throughout) << "every text was shown on a visible window";
  EXPECT_FALSE(::IsWindowVisible(progress.dlg.m_hWnd)) << "hidden at the end";
  EXPECT_TRUE(R::photographed);
  // The texts in the order of the run's steps; the frames' texts in between.
  const std::string index = second.record().video_index_path;
  std::vector<std::string> steps, frames;
  for (const std::string& t : R::texts) (t.find('[') != std::string::npos ? frames : steps).push_back(t);
  const std::vector<std::string> expected = {"开始分析文件",
                                             "开始分析视频数据文件" + index,
                                             "分析FLV文件" + second.path + "完成 正在保存记录",
                                             "分析FLV完成 正在保存视频记录",
                                             "FLV分析完成",
                                             "FLV更新显示数据",
                                             "FLV更新叠加数据"};
  EXPECT_EQ(steps, expected);
  // The whole second video is the part, cut at the unit's 1.6 s: 40 frames from key frame 0.
  ASSERT_EQ(frames.size(), 40u);
  EXPECT_EQ(frames.front(), "开始分析并读取视频文件[0/40]");
  EXPECT_EQ(frames.back(), "开始分析并读取视频文件[39/40]");
  const int count = static_cast<int>(second.video.entries.size());
  // The bar: the index's entries, the frames to decode (advancing one by one), then the save.
  EXPECT_EQ(R::ranges, (std::vector<int>{count, 40, count}));
  std::vector<int> decoding(R::positions.begin() + 2, R::positions.begin() + 42);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(decoding[std::size_t(i)], i);
  EXPECT_EQ(R::positions.back(), count) << "the save reached every entry";
  EXPECT_GT(with_pictures(dlg.source_page.source_effect), 3);
  dlg.DestroyWindow();
}

TEST_F(VideoOverlayDlg, AStopDuringTheExtractionEndsItKeepsTheIndexAndHidesTheProgressWindow) {
  progress_window progress;
  Cvideooverlaydlg dlg;
  const std::string index = second.record().video_index_path;
  const auto before = zarvtest::read_file(index);
  // The stop comes at the fifth frame, while the worker waits for its step to be shown.
  int frames_seen = 0;
  progress_recorder::on_frame = [&] {
    if (++frames_seen == 5) dlg.source_page.extractor.request_stop();
  };
  extract(dlg);
  EXPECT_EQ(dlg.source_page.extractor.result(), OVERLAY_EXTRACT_FAILED);
  EXPECT_EQ(frames_seen, 5) << "no frame after the stop";
  EXPECT_EQ(zarvtest::read_file(index), before) << "a stopped run rewrites nothing";
  EXPECT_FALSE(::IsWindowVisible(progress.dlg.m_hWnd));
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dlg.m_hWnd, IDC_FX_EDIT_PLAY))) << "unlocked at the end";
  dlg.DestroyWindow();
}
