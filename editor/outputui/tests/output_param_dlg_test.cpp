// The output parameter dialog as a person uses it: the type list and the
// pages' lists changed, then "确认" or "放弃"; only a confirmed dialog
// changes the output settings and the settings file, and values a page
// refuses keep the dialog open. The rules behind the pages on their own.
#include "outputui/output_param_dlg.h"

#include "shared/resource.h"
#include "engine/convert_model.h"
#include "engine/output_globals.h"
#include "engine/output_params.h"
#include "engine/output_types.h"
#include "project/project_tables.h"
#include "project/settings_file.h"

#include "platform/kernel.h"
#include "platform/msgbox.h"
#include "zarvtest/files.h"
#include "zarvtest/ui_test.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

// CB_SETCURSEL does not notify the parent, so the change message that a user's choice would cause
// is sent by hand. It goes to the combo box's own parent, which lets the same helper serve the
// dialog and its pages.
void choose(HWND dialog, UINT list, int row) {
  const HWND combo = ::GetDlgItem(dialog, static_cast<int>(list));
  ::SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(row), 0);
  ::SendMessageA(::GetParent(combo), WM_COMMAND, MAKEWPARAM(list, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}

// A file that does not exist gives an empty string, which the give-up test relies on to show that
// nothing was written.
std::string settings_text(const zarvtest::temp_dir& dir) {
  std::ifstream in(dir.path() + "/zarvopts.ini", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Gives each dialog test its own settings folder and known starting values in the globals it looks
// at, since the globals outlive a single test.
class OutputParamDialog : public ::testing::Test {
protected:
  void SetUp() override {
    settings_set_folder(dir.path().c_str());
    msgbox_record::clear();
    g_output_mode = OUTMODE_FLV;
    g_video_codec = VCODEC_H263;
    g_size_choice = 5;
    g_mp3_audio_mode = 0;
    g_mp3_encode_type = 0;
    g_mp3_cbr_rate = 128;
    g_mp3_vbr_min = 32;
    g_mp3_vbr_max = 128;
    g_audio_sample_rate = 44100;
    g_audio_channels = 2;
    g_mpeg_custom_size = 0;
    g_mpeg_pframes = 3;
  }
  // Runs before the member dir is destroyed, so the settings stop pointing at the folder before it
  // goes.
  void TearDown() override { settings_set_folder(nullptr); }
  zarvtest::temp_dir dir;
};

}  // namespace

// The width is first rounded down to a multiple of 16, so 500 becomes 496. At 4:3 the height is
// 496 * 3 / 4 = 372, and at 16:9 it is 496 * 9 / 16 = 279. Mode 0 ignores both arguments and names
// the original size, and row 8 shows the disc's text instead of numbers.
TEST(OutputParams, MpegSizesFromTheWidthAndAspect) {
  EXPECT_EQ(mpeg_size_text(1, 500, 1), "宽496 高372");
  EXPECT_EQ(mpeg_size_text(1, 500, 2), "宽496 高279");
  EXPECT_EQ(mpeg_size_text(0, 500, 2), "原始尺寸大小");
  output_params p;
  EXPECT_EQ(mpeg_type_size_text(8, p), "DVD视频大小");
}

// Going to version 1 keeps 64, which both versions have, and replaces 320 by 128. Going back to
// version 0 turns the minimum of 8 into 32, because MPEG-1 Layer III has no rate of 8.
TEST(OutputParams, AnotherMp3VersionKeepsOnlyItsOwnRates) {
  output_params p;
  p.mp3_cbr = 320;
  p.mp3_vbr_min = 64;
  p.mp3_vbr_max = 320;
  choose_mp3_version(p, 1);
  EXPECT_EQ(p.mp3_cbr, 128) << "320 is no MPEG-2 Layer III rate";
  EXPECT_EQ(p.mp3_vbr_min, 64);
  EXPECT_EQ(p.mp3_vbr_max, 128);
  EXPECT_EQ(mp3_sample_rate(1), 22050);
  p.mp3_vbr_min = 8;
  choose_mp3_version(p, 0);
  EXPECT_EQ(p.mp3_vbr_min, 32);
}

// Size choice 5 survives while AVI carries MPEG-4, but choosing H.263 sends it back to choice 0,
// as only four sizes remain.
TEST(OutputParams, H263ContainersKeepTheFourH263Sizes) {
  output_params p;
  p.size_choice = 5;
  p.video_codec = VCODEC_MPEG4;
  choose_type_row(p, 1);  // AVI with MPEG-4: any size
  EXPECT_EQ(p.size_choice, 5);
  choose_video_codec(p, VCODEC_H263);
  EXPECT_EQ(p.size_choice, 0) << "176 x 144";
  EXPECT_EQ(size_list(only_h263_sizes(p.type_row, p.video_codec)).size(), 4u);
  // Chosen three times in a row to show that the codec list does not grow with each choice.
  for (int i = 0; i < 3; ++i) choose_type_row(p, 5);
  EXPECT_EQ(codec_list_of(5).entries.size(), 1u) << "3GP: H.263 alone, however often chosen";
  EXPECT_FALSE(codec_list_of(0).enabled);
  EXPECT_TRUE(codec_list_of(4).enabled);
}

// Each row of the type lists as the dialogs show it and what choosing it
// does: a row swapped, dropped or given another type's rules fails here.
TEST(OutputParams, EachTypeRowShowsAndChoosesAsItsType) {
  // What one row is expected to show and do. The three resets and picks are flags, so that a rule
  // applied to the wrong type fails just as a missing one does.
  struct row_case {
    OUTMODE mode;
    const char* params_text;
    const char* convert_text;
    std::size_t codecs;
    bool enabled, picks_h263_path, resets_swf_mode, resets_codec, fixed_size;
  };
  // The order is that of the type list: the loop below uses the index in this table as the row.
  const row_case CASES[] = {
      {OUTMODE_FLV, "编辑输出FLV文件", "转换输出FLV文件", 1, false, false, true, false, false},
      {OUTMODE_AVI, "编辑输出AVI文件", "转换输出AVI文件", 3, true, false, false, false, false},
      {OUTMODE_MP4, "编辑输出MP4文件", "转换输出MP4文件", 3, true, false, false, false, false},
      {OUTMODE_GIF, "编辑输出GIF文件", "转换输出GIF文件", 1, false, false, false, true, false},
      {OUTMODE_SWF, "编辑输出SWF文件", "转换输出SWF文件", 1, true, true, true, false, false},
      {OUTMODE_3GP, "编辑输出3GP文件", "转换输出3GP文件", 1, false, false, true, true, false},
      {OUTMODE_VCD, "输出VCD多媒体", "转换输出VCD多媒体", 1, false, false, false, false, true},
      {OUTMODE_SVCD, "输出SVCD多媒体", "转换输出SVCD多媒体", 1, false, false, false, false, true},
      {OUTMODE_DVD, "输出DVD多媒体", "转换输出DVD多媒体", 1, false, false, false, false, true},
      {OUTMODE_MPEG1, "输出MPEG1多媒体", "转换输出MPEG1多媒体", 1, false, false, false, false, false},
      {OUTMODE_MPEG2, "输出MPEG2多媒体", "转换输出MPEG2多媒体", 1, false, false, false, false, false},
  };
  // An ASSERT, because the loop would ask for rows that do not exist if the list were shorter than
  // the table.
  ASSERT_EQ(output_type_count(), int(std::size(CASES)));
  for (int row = 0; row < int(std::size(CASES)); ++row) {
    const row_case& c = CASES[row];
    SCOPED_TRACE(c.params_text);
    EXPECT_EQ(mode_of_type_row(row), c.mode);
    EXPECT_EQ(type_row_of_mode(c.mode), row);
    EXPECT_STREQ(output_type_text(row), c.params_text);
    EXPECT_STREQ(convert_type_text(row), c.convert_text);
    const codec_list codecs = codec_list_of(row);
    EXPECT_EQ(codecs.entries.size(), c.codecs);
    EXPECT_EQ(codecs.enabled, c.enabled);
    EXPECT_EQ(codecs.picks_h263_path, c.picks_h263_path);
    output_params p;
    // Both start at values other than 0, so that a reset to 0 can be told from a value left alone.
    p.swf_mode = 1;
    p.video_codec = VCODEC_H264;
    choose_type_row(p, row);
    EXPECT_EQ(p.type_row, row);
    EXPECT_EQ(p.swf_mode == 0, c.resets_swf_mode);
    EXPECT_EQ(p.video_codec == 0, c.resets_codec);
    EXPECT_EQ(fixed_mpeg_size(row), c.fixed_size);
    if (c.fixed_size) EXPECT_EQ(mpeg_type_size_text(row, p), std::string(output_type_of(c.mode)->name) + "视频大小");
  }
  // Past the list's ends: its first and last rows.
  EXPECT_EQ(mode_of_type_row(-1), OUTMODE_FLV);
  // The rows run from 0 to 10, so 11 is the first one past the end.
  EXPECT_EQ(mode_of_type_row(11), OUTMODE_MPEG2);
  EXPECT_EQ(type_row_of_mode(7), 0) << "no type";
}

// An MPEG type overrides the sound chosen on the MP3 page: version 1 would mean 22050 Hz, yet
// 44100 comes out. Rates of 100 and 144 are not in MPEG-1 Layer III and become 128, while 192 is
// and stays. The custom width of 500 at 4:3 gives 496 x 372, both in the globals and in the
// summary.
TEST_F(OutputParamDialog, ConfirmingMpegTypesForcesTheirSoundAndSize) {
  output_params p = output_params::from_settings();
  p.type_row = 9;  // MPEG-1
  p.mpeg_size_mode = 1;
  p.mpeg_width = 500;
  p.mpeg_aspect = 1;
  for (auto [rate, kept] : {std::pair{100, 128}, std::pair{144, 128}, std::pair{192, 192}}) {
    p.mp3_cbr = rate;
    p.mp3_version = 1;  // 22050 Hz: no rate of MPEG-1 Layer III
    // Commits without the dialog, so the rule is tested on output_params alone; the globals and
    // the returned summary are both checked.
    const std::string summary = p.commit(false);
    EXPECT_EQ(g_mp3_cbr_rate, kept) << rate;
    EXPECT_EQ(g_audio_sample_rate, 44100);
    EXPECT_EQ(g_out_width, 496);
    EXPECT_EQ(g_out_height, 372);
    EXPECT_EQ(summary,
              "输出mpeg1 MPEG1编码 指定大小 496 372\nMP3 CBR 速率" + std::to_string(kept) + "K 采样44100Hz 立体声");
  }
}

// Follows one choice the whole way: the type and the P pictures are changed in the open dialog,
// the globals are seen to be untouched, and after the confirm both globals and file have the new
// values.
TEST_F(OutputParamDialog, ChoosingSvcdAndConfirmingSetsTheTypeAndWritesTheSettings) {
  Coutputparamdialog dialog;
  // The lambda works on the dialog while it is open; the checks after the call see what the closed
  // dialog left behind.
  ui_test::run_modal(dialog, [&] {
    ui_test::render_to_png(dialog.m_hWnd, "output_param_dlg_video.png");
    choose(dialog.m_hWnd, IDC_OUTPUT_PARAM_TYPE, 7);
    EXPECT_EQ(dialog.tabs.active_page(), 3) << "the MPEG page comes to the front";
    EXPECT_EQ(platform_window_text(::GetDlgItem(dialog.mpeg_page.m_hWnd, IDC_MPEG_PAGE_SIZE_TEXT)), "SVCD视频大小");
    // SVCD has a fixed size, so the width edit must be greyed.
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dialog.mpeg_page.m_hWnd, IDC_MPEG_PAGE_WIDTH)));
    // Row 2 of the list stands for 6 P pictures, the value checked after the confirm.
    choose(dialog.mpeg_page.m_hWnd, IDC_MPEG_PAGE_PFRAMES, 2);
    ui_test::render_to_png(dialog.m_hWnd, "output_param_dlg_mpeg.png");
    EXPECT_EQ(g_output_mode, OUTMODE_FLV) << "nothing changes before the confirm";
    EXPECT_EQ(g_mpeg_pframes, 3);
    ui_test::click_control(dialog.m_hWnd, IDC_OUTPUT_PARAM_CONFIRM);
  });
  EXPECT_EQ(dialog.confirmed, 1);
  EXPECT_EQ(g_output_mode, OUTMODE_SVCD);
  EXPECT_EQ(g_mpeg_pframes, 6);
  EXPECT_EQ(g_out_width, 480);
  EXPECT_EQ(g_out_height, 576);
  // rfind with position 0 can match only at the start, so this tests a prefix; the sound's line
  // after it is left open.
  EXPECT_EQ(std::string(dialog.summary).rfind("输出SVCD MPEG1编码 宽480 高576\n", 0), 0u) << dialog.summary;
  const std::string file = settings_text(dir);
  EXPECT_NE(file.find("mpeg"), std::string::npos) << "the pages' keys are written";
}

// Changes a value on the dialog itself and one on a page, so that both routes into the working
// copy are shown to stop there.
TEST_F(OutputParamDialog, GivingUpChangesNothing) {
  Coutputparamdialog dialog;
  ui_test::run_modal(dialog, [&] {
    choose(dialog.m_hWnd, IDC_OUTPUT_PARAM_TYPE, 7);
    choose(dialog.mp3_page.m_hWnd, IDC_MP3_PAGE_VERSION, 1);
    ui_test::click_control(dialog.m_hWnd, IDC_OUTPUT_PARAM_GIVE_UP);
  });
  EXPECT_EQ(dialog.confirmed, 0);
  EXPECT_EQ(g_output_mode, OUTMODE_FLV);
  EXPECT_EQ(g_mp3_audio_mode, 0);
  EXPECT_EQ(settings_text(dir), "") << "no key written";
}

// The refusal must hold back every value, not just the bad pair: the type is changed to AVI as
// well and must still be FLV in the globals after the failed confirm. The same dialog then accepts
// a corrected maximum, so a refusal does not spoil the working copy.
TEST_F(OutputParamDialog, AVbrMinimumAboveTheMaximumKeepsTheDialogOpenAndTheSettings) {
  Coutputparamdialog dialog;
  bool still_open = false;
  ui_test::run_modal(dialog, [&] {
    dialog.tabs.set_active_page(1);
    // Variable rate comes first, since it enables the minimum and maximum lists used next. Rows 8
    // and 4 make the range 128 to 64, which is refused.
    choose(dialog.mp3_page.m_hWnd, IDC_MP3_PAGE_ENCODING, 1);
    choose(dialog.mp3_page.m_hWnd, IDC_MP3_PAGE_VBR_MIN, 8);  // 128
    choose(dialog.mp3_page.m_hWnd, IDC_MP3_PAGE_VBR_MAX, 4);  // 64
    choose(dialog.m_hWnd, IDC_OUTPUT_PARAM_TYPE, 1);
    ui_test::render_to_png(dialog.m_hWnd, "output_param_dlg_mp3.png");
    ui_test::click_control(dialog.m_hWnd, IDC_OUTPUT_PARAM_CONFIRM);
    // Noted while the dialog is running, because by the time run_modal returns the second confirm
    // has closed it.
    still_open = ::IsWindowVisible(dialog.m_hWnd) != FALSE;
    // A failed ASSERT returns from the lambda only, not from the test; it guards the back() call
    // below against an empty record.
    ASSERT_FALSE(msgbox_record::shown().empty());
    EXPECT_EQ(msgbox_record::shown().back().text, TEXT_VBR_RANGE);
    EXPECT_EQ(g_output_mode, OUTMODE_FLV) << "no page's values were taken";
    EXPECT_EQ(g_mp3_encode_type, 0);
    // Set right, the confirm goes through.
    choose(dialog.mp3_page.m_hWnd, IDC_MP3_PAGE_VBR_MAX, 10);  // 192
    dialog.tabs.set_active_page(2);
    ui_test::render_to_png(dialog.m_hWnd, "output_param_dlg_aac.png");
    ui_test::click_control(dialog.m_hWnd, IDC_OUTPUT_PARAM_CONFIRM);
  });
  EXPECT_TRUE(still_open);
  EXPECT_EQ(dialog.confirmed, 1);
  EXPECT_EQ(g_output_mode, OUTMODE_AVI);
  EXPECT_EQ(g_mp3_encode_type, 1);
  EXPECT_EQ(g_mp3_vbr_min, 128);
  EXPECT_EQ(g_mp3_vbr_max, 192);
}

// Every value of the pages goes into its global, and every setting among them
// into the file, so that the next start-up reads back what was confirmed.
TEST_F(OutputParamDialog, ConfirmedValuesReachTheirGlobalsAndTheNextStart) {
  // Row 2 is not an MPEG type, so commit does not force the sound as it does for MPEG-1, and the
  // MP3 values can come back unchanged. The width of 480 is a multiple of 16 and needs no
  // rounding.
  output_params p;
  p.type_row = 2;  // MP4
  p.video_codec = 2, p.swf_mode = 1, p.size_choice = 7, p.custom_width = 400, p.custom_height = 300;
  p.fit_mode = 2, p.keyframe_rate = 12, p.folder = dir.path() + "/";
  // Version 2 goes with rates of its own list: 144 and 16 are missing from MPEG-1 Layer III, so a
  // mix-up of versions would show.
  p.mp3_version = 2, p.mp3_type = 1, p.mp3_cbr = 144, p.mp3_vbr_quality = 7, p.mp3_vbr_min = 16, p.mp3_vbr_max = 144;
  p.mp3_abr = 96, p.mp3_channels = 1;
  p.aac_type = 3, p.aac_quality = 60, p.aac_rate = 112000, p.aac_sample_rate = 32000, p.aac_channels = 1;
  p.amr_mode = 4;
  p.mpeg_vbv = 40, p.mpeg_bitrate = 900000, p.mpeg_pframes = 4, p.mpeg_width = 480, p.mpeg_aspect = 2;
  p.mpeg_size_mode = 1, p.mpeg_mux = 1, p.mpeg_video_delay = 250, p.mpeg_audio_delay = 300;
  p.mpeg_vbr = true, p.mpeg_vcd_fill = false, p.mpeg_ps_end = true;
  p.commit(true);
  EXPECT_EQ(g_audio_sample_rate, 11025);  // the first rate of MPEG-2.5

  // Compares field by field, so a failure names the value that was lost. A new member of
  // output_params needs a line here, placed above the early return if the file stores it.
  auto same = [](const output_params& a, const output_params& b, bool with_page_choices) {
    EXPECT_EQ(a.custom_width, b.custom_width);
    EXPECT_EQ(a.custom_height, b.custom_height);
    EXPECT_EQ(a.keyframe_rate, b.keyframe_rate);
    EXPECT_EQ(a.folder, b.folder);
    EXPECT_EQ(a.mp3_version, b.mp3_version);
    EXPECT_EQ(a.mp3_type, b.mp3_type);
    EXPECT_EQ(a.mp3_cbr, b.mp3_cbr);
    EXPECT_EQ(a.mp3_vbr_quality, b.mp3_vbr_quality);
    EXPECT_EQ(a.mp3_vbr_min, b.mp3_vbr_min);
    EXPECT_EQ(a.mp3_vbr_max, b.mp3_vbr_max);
    EXPECT_EQ(a.mp3_abr, b.mp3_abr);
    EXPECT_EQ(a.mp3_channels, b.mp3_channels);
    EXPECT_EQ(a.aac_type, b.aac_type);
    EXPECT_EQ(a.aac_quality, b.aac_quality);
    EXPECT_EQ(a.aac_rate, b.aac_rate);
    EXPECT_EQ(a.aac_sample_rate, b.aac_sample_rate);
    EXPECT_EQ(a.aac_channels, b.aac_channels);
    EXPECT_EQ(a.amr_mode, b.amr_mode);
    EXPECT_EQ(a.mpeg_vbv, b.mpeg_vbv);
    EXPECT_EQ(a.mpeg_bitrate, b.mpeg_bitrate);
    EXPECT_EQ(a.mpeg_pframes, b.mpeg_pframes);
    EXPECT_EQ(a.mpeg_width, b.mpeg_width);
    EXPECT_EQ(a.mpeg_aspect, b.mpeg_aspect);
    EXPECT_EQ(a.mpeg_mux, b.mpeg_mux);
    EXPECT_EQ(a.mpeg_video_delay, b.mpeg_video_delay);
    EXPECT_EQ(a.mpeg_audio_delay, b.mpeg_audio_delay);
    EXPECT_EQ(a.mpeg_vbr, b.mpeg_vbr);
    EXPECT_EQ(a.mpeg_vcd_fill, b.mpeg_vcd_fill);
    EXPECT_EQ(a.mpeg_ps_end, b.mpeg_ps_end);
    if (!with_page_choices) return;  // the file holds none of these
    EXPECT_EQ(a.type_row, b.type_row);
    EXPECT_EQ(a.video_codec, b.video_codec);
    EXPECT_EQ(a.swf_mode, b.swf_mode);
    EXPECT_EQ(a.size_choice, b.size_choice);
    EXPECT_EQ(a.fit_mode, b.fit_mode);
    EXPECT_EQ(a.mpeg_size_mode, b.mpeg_size_mode);
  };
  {
    SCOPED_TRACE("the globals");
    // Read before settings_load, so this covers the way from commit to the globals and back
    // without the file.
    same(output_params::from_settings(), p, true);
  }
  // Reads the settings file as the next start-up would. The type, codec, size choice and other
  // page choices are left out of the comparison that follows.
  settings_load();
  {
    SCOPED_TRACE("the next start");
    same(output_params::from_settings(), p, false);
  }
}
