// The conversion dialog's rules on made-up frame entries: which range
// "转换" takes and what it hands back, the scroll widths of the display
// modes, the status texts, where the entries come from (an open window's
// view of the file or its index files), and the output settings that a
// change of the type list touches and giving up puts back.
#include "engine/convert_model.h"
#include "engine/output_globals.h"
#include "project/edit_slots.h"
#include "project/project_tables.h"
#include "project/settings_file.h"

#include "zarvtest/files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace {

// n frames 40 ms apart, a key frame every ten, frame i's data at 1000 + 100 i.
void fill_frames(range_view_data& view, int n, bool thumbs = false) {
  view.release_video();
  for (int i = 0; i < n; ++i) {
    vidx_entry_rec e{};
    e.frame_type = i % 10 == 0 ? 1 : 2;
    e.offset = 1000 + 100 * i;
    e.length = 90;
    e.time_ms = 40 * i;
    if (thumbs && i % 3 == 0) {
      e.thumb_len = 4;
      e.thumb = new std::uint8_t[4]{std::uint8_t(i), 1, 2, 3};
    }
    view.video.push_back(e);
  }
}

class ConvertModel : public ::testing::Test {
protected:
  void SetUp() override {
    project_tables_init();
    g_infile_count = 0;
    g_slot_count = 0;
  }
  void TearDown() override {
    slot_release_all();
    for (editslot_rec& s : g_slot_table) s.state = 0;
    g_slot_count = 0;
    g_infile_count = 0;
  }
};

}  // namespace

TEST_F(ConvertModel, ConvertTakesRangesOfSevenFramesFromTheKeyFrameBefore) {
  range_view_data view;
  fill_frames(view, 30);
  view.avc_config = {1, 2, 3};
  view.aac_config = {0x12, 0x10};
  struct row {
    int start, end;
    bool taken;
    int key;
  };
  for (const row r : {row{10, 15, false, 0}, row{10, 16, true, 10}, row{13, 25, true, 10}, row{0, 29, true, 0},
                      row{9, 20, true, 0}, row{25, 30, false, 0}, row{20, 10, false, 0}}) {
    const std::optional<convert_range> got = convert_accept(3, view, r.start, r.end);
    ASSERT_EQ(got.has_value(), r.taken) << r.start << ".." << r.end;
    if (!got) continue;
    EXPECT_EQ(got->file, 3);
    // Each position is that of the previous-tag-size field before the frame's tag.
    EXPECT_EQ(got->key_pos, 1000 + 100 * r.key - 16) << r.start;
    EXPECT_EQ(got->start_pos, 1000 + 100 * r.start - 16);
    EXPECT_EQ(got->end_pos, 1000 + 100 * r.end - 16);
    EXPECT_EQ(got->start_ms, 40 * r.start);
    EXPECT_EQ(got->avc_config, view.avc_config);
    EXPECT_EQ(got->aac_config, view.aac_config);
  }
}

TEST_F(ConvertModel, ScrollWidthsAndStatusTextsFollowTheDisplayMode) {
  range_view_data view;
  fill_frames(view, 30);  // the last frame at 1160 ms
  EXPECT_EQ(convert_largest_ms(view), 1160);
  EXPECT_EQ(convert_scroll_width(view, 0, 0), (30 + 64) * 3);
  EXPECT_EQ(convert_scroll_width(view, 1, 0), 1160 * 50 / 1000 + 192);
  EXPECT_EQ(convert_scroll_width(view, 2, 0), 1160 * 250 / 1000 + 192);
  // After a fine extraction the measured largest time counts.
  EXPECT_EQ(convert_scroll_width(view, 2, 4000), 4000 * 250 / 1000 + 192);
  EXPECT_EQ(convert_range_text(TEXT_CONVERT_CONFIRMED, view, 5, 29),
            "确认转换FLV视频 开始时间0.20秒 结束时间1.16秒 总计0.96秒");
  EXPECT_EQ(convert_range_text(TEXT_CONVERT_CHOOSE, view, 0, 99),
            "选择转换FLV视频 开始时间0.00秒 结束时间1.16秒 总计1.16秒")
      << "an end beyond the entries reads the last";
}

TEST_F(ConvertModel, AnOpenWindowsEntriesAreCopiedThumbnailsIncluded) {
  g_slot_count = 1;
  g_slot_table[0].state = 1;
  g_slot_table[0].in_use = 1;
  std::snprintf(g_slot_windows[0].video.path, ZARV_TEXT_LEN, "%s", "/nowhere/片段.flv");
  fill_frames(g_slot_windows[0].video.view, 12, true);
  g_slot_windows[0].video.view.avc_config = {9, 9};
  g_slot_windows[0].audio.view.aac_config = {0x12, 0x10};
  range_view_data view;
  // No index file is read: the file is not even in the list.
  ASSERT_EQ(convert_load_entries("/nowhere/片段.flv", view), 0);
  ASSERT_EQ(view.video.size(), 12u);
  EXPECT_EQ(view.sel_start, 0);
  EXPECT_EQ(view.sel_end, 11);
  EXPECT_EQ(view.avc_config, (std::vector<std::uint8_t>{9, 9}));
  EXPECT_EQ(view.aac_config, (std::vector<std::uint8_t>{0x12, 0x10}));
  ASSERT_EQ(view.video[3].thumb_len, 4);
  EXPECT_NE(view.video[3].thumb, g_slot_windows[0].video.view.video[3].thumb) << "a copy of its own";
  EXPECT_EQ(view.video[3].thumb[0], 3);
  EXPECT_EQ(convert_slot_of("/nowhere/other.flv"), -1);
}

TEST_F(ConvertModel, WithoutAWindowTheIndexFilesAreRead) {
  zarvtest::temp_dir dir;
  infile_rec& f = g_infile_table[0];
  g_infile_count = 1;
  std::snprintf(f.path, sizeof f.path, "%s", dir.file("a.flv").c_str());
  std::snprintf(f.video_index_path, sizeof f.video_index_path, "%s", dir.file("a.vdx").c_str());
  std::snprintf(f.audio_index_path, sizeof f.audio_index_path, "%s", dir.file("a.adx").c_str());
  f.media_kind = mediakind_flv(FLVCODEC_H263, 10);
  range_view_data frames;
  fill_frames(frames, 8, true);
  vidx_header_rec vh;
  vh.width = 160;
  vh.height = 120;
  range_view_data view;
  // No index yet: refused.
  EXPECT_EQ(convert_load_entries(f.path, view), -1);
  ASSERT_EQ(vidx_replace(f.video_index_path, vh, frames.video.data(), 8, nullptr, 0), INDEX_REPLACE_OK);
  EXPECT_EQ(convert_load_entries(f.path, view), -1) << "the audio index is missing";
  aidx_header_rec ah;
  ah.sound_format = 10;
  ah.sample_rate = 44100;
  ah.channels = 2;
  const std::uint8_t aac[2] = {0x12, 0x10};
  ASSERT_EQ(aidx_replace(f.audio_index_path, ah, nullptr, 0, aac, 2), INDEX_REPLACE_OK);
  ASSERT_EQ(convert_load_entries(f.path, view), 0);
  ASSERT_EQ(view.video.size(), 8u);
  EXPECT_EQ(view.video[6].time_ms, 240);
  EXPECT_EQ(view.video[6].thumb_len, 4);
  EXPECT_EQ(view.sel_end, 7);
  EXPECT_EQ(view.aac_config, (std::vector<std::uint8_t>{0x12, 0x10}));
  // A record of another kind with the same path is no video to convert.
  f.media_kind = MEDIAKIND_MP3;
  EXPECT_EQ(convert_file_of(f.path), -1);
}

TEST_F(ConvertModel, AnExtractionsEntriesReplaceTheViewsAsCopies) {
  range_view_data view;
  fill_frames(view, 20);
  view.sel_start = 4;
  view.sel_end = 15;
  {
    vidx_file result;
    range_view_data made;
    fill_frames(made, 20, true);
    result.entries.swap(made.video);
    result.avc_config = {7};
    convert_take_entries(view, result);
  }  // the result's thumbnails are gone; the view keeps its own
  EXPECT_EQ(view.video[9].thumb_len, 4);
  EXPECT_EQ(view.video[9].thumb[0], 9);
  EXPECT_EQ(view.avc_config, (std::vector<std::uint8_t>{7}));
  EXPECT_EQ(view.sel_start, 4);
  EXPECT_EQ(view.sel_end, 15);
}

TEST_F(ConvertModel, ATypeChangeSetsTheOutputAndTheSnapshotPutsItBack) {
  g_output_mode = OUTMODE_AVI;
  g_audio_channels = 1;
  g_audio_sample_rate = 22050;
  g_mp3_cbr_rate = 64;
  g_mp3_encode_type = 1;
  const convert_output_snapshot before = convert_output_snapshot::take();
  // Row 8 is the DVD: MPEG sound is forced on.
  const std::string summary = convert_choose_row(8);
  EXPECT_EQ(g_output_mode, OUTMODE_DVD);
  EXPECT_EQ(summary.rfind("输出DVD MPEG2编码 宽720 高576\n", 0), 0u) << summary;
  EXPECT_EQ(g_audio_channels, 2);
  EXPECT_EQ(g_audio_sample_rate, 44100);
  EXPECT_EQ(g_mp3_cbr_rate, 128);
  EXPECT_EQ(g_out_width, 720);
  before.restore();
  EXPECT_EQ(g_output_mode, OUTMODE_AVI);
  EXPECT_EQ(g_audio_channels, 1);
  EXPECT_EQ(g_audio_sample_rate, 22050);
  EXPECT_EQ(g_mp3_cbr_rate, 64);
  EXPECT_EQ(g_mp3_encode_type, 1);
  // The list and the output types: 0-5 as they are, 6-10 the MPEG types.
  EXPECT_EQ(convert_choose_row(5), convert_choose_row(5));
  EXPECT_EQ(g_output_mode, OUTMODE_3GP);
  convert_choose_row(6);
  EXPECT_EQ(g_output_mode, OUTMODE_VCD);
  before.restore();
}
