// A person converts a range of an FLV from the main window: the file is
// added through the file manager and ticked, the manager's convert button
// opens the conversion dialog, where the range is chosen in the range view
// with the mouse, previewed with sound, given thumbnails by the fine
// extraction, an output type is chosen, and "转换" writes the output file,
// which ffprobe reads back. "放弃" leaves the settings and the jobs alone.
#include "shared/command_codes.h"
#include "main_window_test.h"
#include "outputui/convert_dlg.h"
#include "engine/output_globals.h"
#include "outputui/output_param_dlg.h"

#include "platform/mmsystem.h"
#include "zarvtest/tools.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace {

std::string clip_flv;

// A dialog that the code under test opens: `user` acts in it as soon as
// it is the active window.
template <typename Dialog>
struct dialog_user {
  static inline std::function<void(Dialog&)> user;
  static inline bool ran = false;
  static void answer_next(std::function<void(Dialog&)> u) {
    user = std::move(u);
    ran = false;
    SetTimer(nullptr, 0, 10, tick);
  }
  static void CALLBACK tick(HWND, UINT, UINT_PTR id, DWORD) {
    auto* dialog = dynamic_cast<Dialog*>(CWnd::FromHandlePermanent(GetActiveWindow()));
    if (dialog == nullptr || !user || !IsWindowVisible(dialog->m_hWnd)) return;
    KillTimer(nullptr, id);
    auto u = std::move(user);
    user = nullptr;
    u(*dialog);
    ran = true;
  }
};

class ConvertDialog : public main_window_test {
protected:
  static void SetUpTestSuite() {
    if (!zarvtest::have_tool("ffmpeg")) return;
    // Four seconds at 25 frames a second, a key frame every ten frames, a 440 Hz tone.
    clip_flv = zarvtest::ffmpeg_make(
        "转换片段.flv",
        "-f lavfi -i testsrc=size=160x120:rate=25 -f lavfi -i sine=frequency=440:sample_rate=22050 -t 4 "
        "-c:v flv -g 10 -c:a libmp3lame -ar 22050 -ac 1 -b:a 32k -f flv");
  }

  void SetUp() override {
    ZARVTEST_REQUIRE_FFMPEG();
    ASSERT_FALSE(clip_flv.empty());
    start_clean();
    waveout_test::use_recording_sink(true, 4.0);
  }

  void TearDown() override {
    waveout_test::use_recording_sink(false);
    end_clean();
  }

  // The file ticked in the file manager, then its convert button pressed;
  // `user` acts in the dialog. Whether the dialog came.
  static bool convert(Cmaindialog& d, std::function<void(Cconvertdialog&)> user) {
    dialog_user<Cconvertdialog>::answer_next(std::move(user));
    ui_test::click_control(d.file_manager->m_hWnd, IDC_FILES_CONVERT);
    dialog_user<Cconvertdialog>::user = nullptr;
    return dialog_user<Cconvertdialog>::ran;
  }

  // A double click on frame `frame` of the range view (3 pixels a frame).
  static void double_click_frame(Cconvertdialog& c, int frame) {
    const int x = 3 * frame - c.view->GetScrollPosition().x + 1;
    const LPARAM at = MAKELPARAM(x, 20);
    ::SendMessageA(c.view->m_hWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    ::SendMessageA(c.view->m_hWnd, WM_LBUTTONUP, 0, at);
  }

  static std::string status_of(Cconvertdialog& c) { return platform_window_text(c.status_line.m_hWnd); }

  static void choose_type(Cconvertdialog& c, int row) {
    c.type_list.SetCurSel(row);
    ::SendMessageA(c.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_CONVERT_TYPE, CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(c.type_list.m_hWnd));
  }

  void use_test_output_folder() { std::snprintf(g_output_folder, sizeof g_output_folder, "%s/", out.path().c_str()); }

  std::string output_of(const char* extension) const {
    for (const auto& e : std::filesystem::directory_iterator(out.path()))
      if (e.path().extension() == extension) return e.path().string();
    return "";
  }

  zarvtest::temp_dir out;
};

// The status line's text of a range: its frames' times as the index gives them.
std::string times_text(const char* what, Cconvertdialog& c, int start, int end) {
  const double s = c.data.video[std::size_t(start)].time_ms * 0.001, e = c.data.video[std::size_t(end)].time_ms * 0.001;
  char text[200];
  std::snprintf(text, sizeof text, "%s 开始时间%.2f秒 结束时间%.2f秒 总计%.2f秒", what, s, e, e - s);
  return text;
}

int thumbnails(const range_view_data& view) {
  int n = 0;
  for (const vidx_entry_rec& e : view.video) n += e.thumb_len > 0 && e.thumb != nullptr;
  return n;
}

}  // namespace

TEST_F(ConvertDialog, ARangeChosenPreviewedAndExtractedIsConvertedToAnFlvOfItsLength) {
  EXPECT_TRUE(with_main_window([&](Cmaindialog& dialog) {
    Cmaindialog& d = dialog;
    use_test_output_folder();
    add_file(d, clip_flv);
    ASSERT_EQ(g_infile_count, 1);
    // The file's windows are open too: the dialog takes their entries, and
    // the fine extraction's thumbnails reach them.
    open_file_windows(d, 0);
    ASSERT_EQ(g_slot_count, 1);
    int start_ms = -1;
    const int slot_thumbs_before = thumbnails(g_slot_windows[0].video.view);
    g_output_mode = OUTMODE_SVCD;

    const bool shown = convert(d, [&](Cconvertdialog& c) {
      ASSERT_NE(c.view, nullptr);
      EXPECT_EQ(c.data.video.size(), 100u);
      EXPECT_EQ(c.type_list.GetCurSel(), 7) << "the list opens on the current type";
      EXPECT_EQ(status_of(c), times_text("选择转换FLV视频", c, 0, 99));
      ui_test::render_to_png(c.m_hWnd, "convert_dlg.png");

      // The range: frames 20 to 70, picked with the mouse.
      ui_test::click_control(c.m_hWnd, IDC_CONVERT_RANGE_EDIT);
      EXPECT_TRUE(c.edit_button.get_check());
      EXPECT_FALSE(::IsWindowEnabled(c.convert_button.m_hWnd)) << "no conversion while editing";
      double_click_frame(c, 20);
      EXPECT_EQ(c.data.sel_start, 20);
      ui_test::click_control(c.m_hWnd, IDC_CONVERT_RANGE_END);
      double_click_frame(c, 70);
      EXPECT_EQ(c.data.sel_end, 70);
      EXPECT_EQ(c.range_start, 0) << "the confirmed range changes only through 确定";
      ui_test::render_to_png(c.m_hWnd, "convert_dlg_editing.png");
      ui_test::click_control(c.m_hWnd, IDC_CONVERT_RANGE_CONFIRM);
      EXPECT_EQ(c.range_start, 20);
      EXPECT_EQ(c.range_end, 70);
      EXPECT_FALSE(c.edit_button.get_check());
      EXPECT_EQ(status_of(c), times_text("确认转换FLV视频", c, 20, 70));
      start_ms = c.data.video[20].time_ms;

      // The preview plays the range's sound; meanwhile nothing else starts and the dialog stays.
      ui_test::click_control(c.m_hWnd, IDC_CONVERT_PLAY);
      ASSERT_TRUE(ui_test::pump_until([] { return g_playing == 1; }, 20000));
      ui_test::click_control(c.m_hWnd, IDC_CONVERT_START);
      ui_test::click_control(c.m_hWnd, IDC_CONVERT_GIVE_UP);
      ui_test::click_control(c.m_hWnd, IDC_CONVERT_EXTRACT);
      EXPECT_TRUE(::IsWindowVisible(c.m_hWnd));
      EXPECT_EQ(c.accepted, 0);
      ASSERT_TRUE(ui_test::pump_until([&] { return !c.working(); }, 30000));
      const std::size_t played = waveout_test::played().size();
      // 2 s of 22050 Hz mono 16-bit sound, give or take a packet at each end.
      EXPECT_NEAR(double(played), 2.0 * 22050 * 2, 22050 * 2 * 0.2);
      EXPECT_TRUE(::IsWindowEnabled(c.convert_button.m_hWnd));

      // The fine extraction: thumbnails in the dialog's view, the file's window and its index.
      ui_test::click_control(c.m_hWnd, IDC_CONVERT_EXTRACT);
      ASSERT_TRUE(
          ui_test::pump_until([&] { return !c.working() && ::IsWindowEnabled(c.extract_button.m_hWnd); }, 60000));
      EXPECT_EQ(status_of(c), "FLV更新叠加数据");
      EXPECT_GE(thumbnails(c.data), 10);
      EXPECT_GT(thumbnails(g_slot_windows[0].video.view), slot_thumbs_before);
      vidx_file index;
      ASSERT_EQ(vidx_read(g_infile_table[0].video_index_path, false, index), INDEX_READ_OK);
      EXPECT_EQ(index.entries.size(), 100u);
      int stored = 0;
      for (const vidx_entry_rec& e : index.entries) stored += e.thumb_len > 0;
      EXPECT_EQ(stored, thumbnails(c.data));
      EXPECT_EQ(c.range_start, 20) << "the range survives the extraction";
      ui_test::render_to_png(c.m_hWnd, "convert_dlg_extracted.png");

      choose_type(c, 0);  // "转换输出FLV文件"
      EXPECT_EQ(g_output_mode, OUTMODE_FLV);
      ui_test::click_control(c.m_hWnd, IDC_CONVERT_START);
    });
    ASSERT_TRUE(shown);
    EXPECT_EQ(d.conv_file, 0);
    EXPECT_EQ(d.conv_start_ms, start_ms);
    // The render runs; its end offers the player, declined.
    msgbox_record::queue_answer(IDNO);
    ASSERT_TRUE(ui_test::pump_until([&] { return !d.job.running() && d.busy == 0; }, 120000));
    d.job.join();
    const std::string flv = output_of(".flv");
    ASSERT_FALSE(flv.empty()) << platform_window_text(d.status_label.m_hWnd);
    const std::string fields = zarvtest::capture(
        "ffprobe -v error -show_entries stream=codec_name "
        "-show_entries format=duration -of default=nw=1 '" +
        flv + "' 2>/dev/null");
    EXPECT_NE(fields.find("codec_name=flv1"), std::string::npos) << fields;
    EXPECT_NE(fields.find("codec_name=mp3"), std::string::npos) << fields;
    const std::size_t at = fields.find("duration=");
    ASSERT_NE(at, std::string::npos) << fields;
    // The range's fifty frames, then the two-second end card.
    EXPECT_NEAR(std::atof(fields.c_str() + at + 9), 2.0 + 2.0, 0.2) << fields;
    EXPECT_TRUE(zarvtest::run_quiet("ffmpeg -v error -i '" + flv + "' -f null -")) << "decodes";
  })) << "the main window came up";
}

TEST_F(ConvertDialog, GivingUpChangesNothing) {
  EXPECT_TRUE(with_main_window([&](Cmaindialog& dialog) {
    Cmaindialog& d = dialog;
    use_test_output_folder();
    add_file(d, clip_flv);
    open_file_windows(d, 0);
    g_output_mode = OUTMODE_AVI;
    const int width = g_out_width, channels = g_audio_channels;
    const std::string description = d.output_desc;
    const bool shown = convert(d, [&](Cconvertdialog& c) {
      choose_type(c, 8);  // DVD: MPEG sound forced on while the dialog is open
      EXPECT_EQ(g_output_mode, OUTMODE_DVD);
      ui_test::click_control(c.m_hWnd, IDC_CONVERT_GIVE_UP);
    });
    ASSERT_TRUE(shown);
    EXPECT_EQ(g_output_mode, OUTMODE_AVI);
    EXPECT_EQ(g_out_width, width);
    EXPECT_EQ(g_audio_channels, channels);
    EXPECT_EQ(d.output_desc, description);
    EXPECT_EQ(d.conv_file, -1);
    EXPECT_FALSE(d.job.running());
    EXPECT_TRUE(std::filesystem::is_empty(out.path())) << "no output opened";
  })) << "the main window came up";
}

TEST_F(ConvertDialog, SettingsConfirmedThereOutliveGivingUpHere) {
  EXPECT_TRUE(with_main_window([&](Cmaindialog& d) {
    use_test_output_folder();
    add_file(d, clip_flv);
    open_file_windows(d, 0);  // its row ticked on the way
    g_output_mode = OUTMODE_FLV;
    bool settings_shown = false;
    const bool shown = convert(d, [&](Cconvertdialog& c) {
      choose_type(c, 3);  // GIF, not confirmed anywhere
      // "设置" opens the output parameter dialog, where MP4 is chosen and confirmed.
      dialog_user<Coutputparamdialog>::answer_next([&](Coutputparamdialog& p) {
        settings_shown = true;
        const HWND types = ::GetDlgItem(p.m_hWnd, IDC_OUTPUT_PARAM_TYPE);
        ::SendMessageA(types, CB_SETCURSEL, 2, 0);
        ::SendMessageA(p.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_OUTPUT_PARAM_TYPE, CBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(types));
        ui_test::click_control(p.m_hWnd, IDC_OUTPUT_PARAM_CONFIRM);
      });
      ::PostMessageA(c.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_CONVERT_SETTINGS, BN_CLICKED),
                     reinterpret_cast<LPARAM>(c.settings_button.m_hWnd));
      // Back in this dialog once that one has closed.
      dialog_user<Cconvertdialog>::answer_next([&](Cconvertdialog& again) {
        EXPECT_TRUE(settings_shown);
        EXPECT_EQ(again.type_list.GetCurSel(), 2) << "the list follows the confirmed type";
        EXPECT_EQ(std::string(again.summary).rfind("输出MP4文件", 0), 0u) << again.summary;
        choose_type(again, 4);  // SWF, given up below
        ui_test::click_control(again.m_hWnd, IDC_CONVERT_GIVE_UP);
      });
    });
    ASSERT_TRUE(shown);
    EXPECT_EQ(g_output_mode, OUTMODE_MP4);
    EXPECT_EQ(d.output_desc.rfind("输出MP4文件", 0), 0u) << d.output_desc;
    EXPECT_FALSE(d.job.running());
  })) << "the main window came up";
}
