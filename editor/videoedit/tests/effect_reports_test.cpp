// Turning a parameter dialog's hand-over into the previewed effect and the
// record the panel stores: which fields each report code carries, the
// preview rectangle, the private copies of picture blocks and of a second
// video's chosen frames, what a changed record keeps, and the list row.
#include "videoedit/effect_reports.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A hand-over with every value set, so that a field a code does not carry shows up.
effect_handover full_handover(int kind) {
  effect_handover h;
  h.kind = kind;
  h.font_face = "黑体";
  // The bytes run 10 .. 17 and all differ from zero, so a byte that was skipped or taken from the
  // wrong index shows in the comparison.
  for (int i = 0; i < 8; ++i) h.bytes[i] = std::uint8_t(10 + i);
  h.params[0] = 101, h.params[1] = 102, h.params[2] = 103, h.params[3] = 0x00112233;
  h.x = 40, h.y = 30, h.width = 80, h.height = 60;
  h.source_width = 320, h.source_height = 240;
  h.start_frame = 5, h.end_frame = 25;
  h.path = "/tmp/图片.bmp";
  h.bitmap_width = 4, h.bitmap_height = 2;
  h.bitmap_mode = 2;
  return h;
}

// Reads the byte parameters as one run that starts at motion. Callers index 0 .. 7, so the eight
// byte fields must stay adjacent and in this order in the record.
const std::uint8_t* bytes_of(const veffect_rec& e) { return &e.motion; }

// One report code with the fields it is expected to carry; what a flag leaves out must stay zero
// or empty in the preview.
struct code_case {
  int code;
  int kind;
  int bytes_given;  // byte parameters taken from the hand-over
  bool param4;
  bool font;
  bool path_on_add;
  bool picture;  // bitmap size, mode and block
};

// The preview starts zeroed, so a field nobody filled reads as 0. Freeing it in TearDown also
// covers a test that an ASSERT ends early.
class PreviewFill : public testing::TestWithParam<code_case> {
protected:
  void TearDown() override { effect_preview_free(preview); }
  veffect_rec preview{};
};

TEST_P(PreviewFill, TakesExactlyTheFieldsOfItsCode) {
  const code_case c = GetParam();
  effect_handover h = full_handover(c.kind);
  // Rows are padded to a multiple of four bytes: width 4 gives (12 + 3) & ~3 = 12, and two rows
  // make 24 bytes.
  const std::string block(h.bitmap_height * ((3 * h.bitmap_width + 3) & ~3), '\x5a');
  // Only picture rows hand over a block; the second video row therefore runs without a frame list,
  // which SecondVideoFrames covers.
  if (c.picture) h.block = block.data(), h.block_len = int(block.size());
  ASSERT_TRUE(effect_preview_fill(c.code, false, h, preview));

  EXPECT_EQ(preview.kind, c.kind);
  // With bytes_given 3 the expected bytes are 10, 11, 12 and then five zeros, although the
  // hand-over has all eight set.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(bytes_of(preview)[i], i < c.bytes_given ? 10 + i : 0) << "byte " << i;
  EXPECT_EQ(preview.param1, 101);
  EXPECT_EQ(preview.param3, 103);
  EXPECT_EQ(preview.param4, c.param4 ? 0x00112233 : 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(preview.reserved_4)), c.font ? "黑体" : "");
  // The second argument of the fill was false, the adding case; the playing case drops a picture's
  // path, as the next test shows.
  EXPECT_EQ(std::string(preview.second_video_path), c.path_on_add ? h.path : "");
  EXPECT_EQ(preview.x, 40);
  EXPECT_EQ(preview.h, 60);
  // 40 * 192 / 320, 30 * 128 / 240, 80 * 192 / 320, 60 * 128 / 240.
  EXPECT_EQ(preview.pv_x, 24);
  EXPECT_EQ(preview.pv_y, 16);
  EXPECT_EQ(preview.pv_w, 48);
  EXPECT_EQ(preview.pv_h, 32);
  EXPECT_EQ(preview.start_frame, 5);
  EXPECT_EQ(preview.end_frame, 25);
  EXPECT_EQ(preview.pic_w, c.picture ? 4 : 0);
  EXPECT_EQ(preview.reserved_620, c.picture ? 2 : 0);
  if (c.picture) {
    ASSERT_EQ(preview.extra_len, int(block.size()));
    // The dialog may release its block once it has reported, so equal bytes at a different address
    // are required, not the same pointer.
    EXPECT_NE(preview.extra, block.data()) << "the preview owns a copy of the dialog's picture";
    EXPECT_EQ(std::memcmp(preview.extra, block.data(), block.size()), 0);
  } else {
    EXPECT_EQ(preview.extra, nullptr);
    EXPECT_EQ(preview.extra_len, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    EveryDialog, PreviewFill,
    testing::Values(code_case{EFFECT_REPORT_VIDEO_FX, VEFFECT_MOSAIC, 3, false, false, false, false},
                    code_case{EFFECT_REPORT_SHAPE, VEFFECT_RECTANGLE, 0, true, false, false, false},
                    code_case{EFFECT_REPORT_PICTURE, VEFFECT_PICTURE, 3, true, false, true, true},
                    code_case{EFFECT_REPORT_TEXT, VEFFECT_TEXT, 8, true, true, true, true},
                    code_case{EFFECT_REPORT_SECOND_VIDEO, VEFFECT_SECOND_VIDEO, 3, true, false, true, false}));

TEST(PreviewFillOnPlay, APictureIsPreviewedWithoutItsPathAndASourceOfNoSizeGivesAnEmptyPreviewRect) {
  effect_handover h = full_handover(VEFFECT_PICTURE);
  // The preview rectangle is scaled by dividing by the source size, so a size of zero has to give
  // zeros instead of a division by zero.
  h.source_width = 0;
  h.source_height = 0;
  veffect_rec preview{};
  // True stands for a preview that is only played: the path set in the hand-over must not reach
  // the record.
  ASSERT_TRUE(effect_preview_fill(EFFECT_REPORT_PICTURE, true, h, preview));
  EXPECT_STREQ(preview.second_video_path, "");
  EXPECT_EQ(preview.pv_x, 0);
  EXPECT_EQ(preview.pv_w, 0);
  EXPECT_EQ(preview.pv_h, 0);
  EXPECT_EQ(preview.w, 80) << "the rectangle itself stays";
}

// A second video's frame list: entries 0 .. 5, each with a cached picture;
// the chosen part is 2 up to 4.
class SecondVideoFrames : public testing::Test {
protected:
  void SetUp() override {
    entries.resize(6);
    pictures.reserve(6);  // the entries point into the strings: no reallocation
    for (int i = 0; i < 6; ++i) {
      entries[i].time_ms = 40 * i;
      // Each picture has its own length and letter, 8 bytes of 'a' for entry 0 up to 13 bytes of
      // 'f' for entry 5, so a picture copied to the wrong entry is noticed.
      pictures.emplace_back(8 + i, char('a' + i));
      entries[i].thumb_len = int(pictures.back().size());
      entries[i].thumb = reinterpret_cast<std::uint8_t*>(pictures.back().data());
    }
  }
  void TearDown() override { effect_preview_free(preview); }
  std::vector<vidx_entry_rec> entries;
  std::vector<std::string> pictures;
  veffect_rec preview{};
};

TEST_F(SecondVideoFrames, APreviewKeepsPrivatePicturesOfTheChosenPartOnly) {
  effect_handover h = full_handover(VEFFECT_SECOND_VIDEO);
  // For a second video the first two parameters bound the chosen part, and the end is exclusive: 2
  // and 4 select entries 2 and 3.
  h.params[0] = 2;
  h.params[1] = 4;
  h.block = entries.data();
  h.block_len = int(entries.size());
  ASSERT_TRUE(effect_preview_fill(EFFECT_REPORT_SECOND_VIDEO, true, h, preview));
  ASSERT_EQ(preview.extra_len, 6) << "a kind-22 block counts entries";
  const auto* copied = static_cast<const vidx_entry_rec*>(preview.extra);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(copied[i].time_ms, 40 * i);
    const bool chosen = i == 2 || i == 3;
    EXPECT_EQ(copied[i].thumb_len, chosen ? 8 + i : 0) << i;
    // Entries outside the part keep their time but must not keep the source's picture pointer, or
    // freeing the preview would touch memory it does not own.
    if (!chosen) {
      EXPECT_EQ(copied[i].thumb, nullptr) << i;
      continue;
    }
    EXPECT_NE(copied[i].thumb, entries[i].thumb) << "a private copy";
    EXPECT_EQ(std::memcmp(copied[i].thumb, pictures[i].data(), pictures[i].size()), 0);
  }
  // The result matches the six entries of the block, not the two pictures copied. The block is
  // cleared as well, so the second call in TearDown finds nothing left to free.
  EXPECT_EQ(effect_preview_free(preview), 6);
  EXPECT_EQ(preview.extra, nullptr);
  EXPECT_EQ(preview.extra_len, 0);
}

TEST_F(SecondVideoFrames, AnAddedSecondVideoStoresItsPathAndNoFrameList) {
  effect_handover h = full_handover(VEFFECT_SECOND_VIDEO);
  h.block = entries.data();
  h.block_len = int(entries.size());
  ASSERT_TRUE(effect_preview_fill(EFFECT_REPORT_SECOND_VIDEO, false, h, preview));
  // A null old record means a new one is being added. The frame list stays out of it, so the
  // stored record has no block to release.
  const veffect_rec stored = effect_record_to_store(EFFECT_REPORT_SECOND_VIDEO, preview, nullptr);
  EXPECT_EQ(stored.extra, nullptr);
  EXPECT_EQ(stored.extra_len, 0);
  EXPECT_EQ(std::string(stored.second_video_path), h.path);
  EXPECT_EQ(stored.param2, 102);
}

TEST(RecordToStore, AVideoEffectGivesNoFourthParameterSoANewRecordHasNoneAndAChangedOneKeepsItsOwn) {
  veffect_rec preview{};
  ASSERT_TRUE(effect_preview_fill(EFFECT_REPORT_VIDEO_FX, false, full_handover(VEFFECT_RGB), preview));
  const veffect_rec fresh = effect_record_to_store(EFFECT_REPORT_VIDEO_FX, preview, nullptr);
  // The hand-over held a fourth parameter, but this code does not carry it, so the preview and the
  // new record both have 0.
  EXPECT_EQ(fresh.param4, 0);
  EXPECT_EQ(fresh.param1, 101);
  EXPECT_EQ(fresh.started, 0);

  veffect_rec old{};
  old.kind = VEFFECT_RGB;
  old.param4 = 77;
  old.reserved_76[0] = 9;  // the editing window's range copy
  std::strcpy(old.second_video_path, "kept");
  // With an old record given, the result starts from its values and only the fields this code
  // carries are replaced: param4 stays 77, while param2 goes from 0 to 102.
  const veffect_rec changed = effect_record_to_store(EFFECT_REPORT_VIDEO_FX, preview, &old);
  EXPECT_EQ(changed.param4, 77);
  EXPECT_EQ(changed.reserved_76[0], 9);
  EXPECT_STREQ(changed.second_video_path, "kept") << "the video effect dialog gives no path";
  EXPECT_EQ(changed.param2, 102);
}

TEST(RecordToStore, APictureRecordTakesThePreviewBlockAndAShapeNone) {
  effect_handover h = full_handover(VEFFECT_PICTURE);
  // The length is the one handed over, not one worked out from the bitmap size: 4 x 2 with padded
  // rows would be 24 bytes, yet 16 is kept.
  const std::string block(16, 'p');
  h.block = block.data();
  h.block_len = 16;
  veffect_rec preview{};
  ASSERT_TRUE(effect_preview_fill(EFFECT_REPORT_PICTURE, false, h, preview));
  const veffect_rec pic = effect_record_to_store(EFFECT_REPORT_PICTURE, preview, nullptr);
  // The stored record takes over the preview's pointer without copying. Both now name one block,
  // which must be freed once; here the preview does it at the end, and pic must not be used after
  // that.
  EXPECT_EQ(pic.extra, preview.extra);
  EXPECT_EQ(pic.extra_len, 16);
  EXPECT_EQ(pic.pic_w, 4);
  // The same preview still holds a block and a path, so their absence here comes from the shape
  // code alone.
  const veffect_rec shape = effect_record_to_store(EFFECT_REPORT_SHAPE, preview, nullptr);
  EXPECT_EQ(shape.extra, nullptr);
  EXPECT_EQ(shape.extra_len, 0);
  EXPECT_STREQ(shape.second_video_path, "");
  effect_preview_free(preview);
}

TEST(RecordDiffers, SeesAnyChangedFieldOrPictureByteButNotAnEqualCopy) {
  std::string a(12, 'x'), b(12, 'x');
  veffect_rec old{};
  old.kind = VEFFECT_TEXT;
  old.extra = a.data();
  old.extra_len = 12;
  veffect_rec next = old;
  // Same bytes at another address: blocks are compared by content, so a fresh copy of an unchanged
  // picture does not count as an edit.
  next.extra = b.data();
  EXPECT_FALSE(effect_record_differs(old, next));
  b[5] = 'y';
  EXPECT_TRUE(effect_record_differs(old, next));
  // Each change is undone before the next one, so every expectation rests on a single difference.
  b[5] = 'x';
  next.end_frame = 1;
  EXPECT_TRUE(effect_record_differs(old, next));
  next.end_frame = 0;
  // Only the length differs now; the first 11 bytes are equal, so a comparison of the shared part
  // alone would miss it.
  next.extra_len = 11;
  EXPECT_TRUE(effect_record_differs(old, next));
}

TEST(EffectRow, ShowsTheRecordWithTheTimesOfItsFrames) {
  std::vector<vidx_entry_rec> frames(30);
  for (int i = 0; i < 30; ++i) frames[i].time_ms = 40 * i;
  veffect_rec e{};
  e.kind = VEFFECT_MOSAIC;
  e.x = 1, e.y = 2, e.w = 80, e.h = 60;
  e.start_frame = 5;
  e.end_frame = 29;
  // The row number is the caller's second argument, printed as given. Times are those of the
  // frames in seconds: frame 5 is at 200 ms, shown as 0.20, and frame 29 at 1160 ms, shown as
  // 1.16.
  effect_row row = effect_row_texts(e, 3, frames.data(), 30);
  EXPECT_EQ(row.number, "3");
  EXPECT_EQ(row.kind, "7");
  EXPECT_EQ(row.start, "0.20");
  EXPECT_EQ(row.end, "1.16");
  EXPECT_EQ(row.place, "位置 起点[1 2] 宽80 高60");
  EXPECT_FALSE(row.name.empty());
  // A range past the source's frames (a record from elsewhere) shows 0.00, never reads past them.
  e.end_frame = 30;
  EXPECT_EQ(effect_row_texts(e, 0, frames.data(), 30).end, "0.00");
  EXPECT_EQ(effect_row_texts(e, 0, nullptr, 0).start, "0.00");
}

}  // namespace
