#include "videoedit/video_edit_list.h"

#include "videoedit/effect_reports.h"
#include "video_edit_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using namespace video_edit_fixture;

// A working set opened from a unit over frames 10 .. 29 of the fixture's
// source, with zlib standing in for the compression library.
class VideoEditList : public ::testing::Test {
protected:
  source_fixture fixture;
  video_edit_data data;

  void open(std::vector<veffect_rec> effects) {
    unit_holder held(std::move(effects));
    ASSERT_EQ(video_edit_open(data, held.unit, fixture.source(), true, 320, 240, z_uncompress), VIDEO_EDIT_OPEN_OK);
    render_from(0);
  }
  void render_from(int row) {
    timeline_render_options o;
    o.end = data.frame_count;
    o.from_row = row;
    o.compress = z_compress;
    o.uncompress = z_uncompress;
    timeline_render(data, o);
  }
  // The grey level of frame f (unit-relative) in strip s.
  int level(int s, int f) {
    const std::vector<std::uint8_t> raw = unpack(data.strips.get(s, f));
    return raw.empty() ? -1 : raw[100];
  }
  std::vector<int> kinds() const {
    std::vector<int> k;
    for (int i = 0; i < data.working.size(); ++i) k.push_back(data.working[i].kind);
    return k;
  }
};

// A picture record of w x h with its block filled with `fill`.
veffect_rec picture_effect(int kind, int w, int h, std::uint8_t fill) {
  veffect_rec e = effect(kind, 10, 30);
  e.pic_w = w;
  e.pic_h = h;
  e.extra_len = ((3 * w + 3) & ~3) * h;
  e.extra = std::malloc(static_cast<std::size_t>(e.extra_len));
  std::memset(e.extra, fill, static_cast<std::size_t>(e.extra_len));
  return e;
}

TEST_F(VideoEditList, DeletingAnEffectShiftsTheLaterStripsDownAndRendersFromItsRow) {
  // Grey level 10 + source frame (unit frame f is source frame 10 + f);
  // invert 12..16, then invert 14..18 (14, 15 come back).
  open({effect(VEFFECT_INVERT, 12, 16), effect(VEFFECT_INVERT, 14, 18), effect(VEFFECT_FLIP, 10, 30)});
  ASSERT_EQ(level(2, 4), 24);  // frame 14: inverted twice
  ASSERT_EQ(data.strips.strip_count(), 4);

  const int row = video_edit_delete(data, 0);
  EXPECT_EQ(row, 0);
  EXPECT_EQ(kinds(), (std::vector<int>{VEFFECT_INVERT, VEFFECT_FLIP}));
  EXPECT_EQ(data.preview.size(), 2);
  EXPECT_EQ(data.preview[1].kind, VEFFECT_FLIP);
  EXPECT_EQ(data.strips.strip_count(), 3);
  // Before the refresh the second effect's strip moved into the first slot.
  EXPECT_EQ(level(1, 4), 24);
  render_from(row);
  EXPECT_EQ(level(1, 4), 255 - 24);  // now only the second invert
  EXPECT_EQ(level(1, 2), 22);        // frame 12 is no longer inverted
}

TEST_F(VideoEditList, DeletingTheOnlyEffectLeavesBothListsEmpty) {
  open({picture_effect(VEFFECT_PICTURE, 8, 4, 0x33)});
  EXPECT_EQ(video_edit_delete(data, 0), 0);
  EXPECT_EQ(data.working.size(), 0);
  EXPECT_EQ(data.preview.size(), 0);
  EXPECT_EQ(data.strips.strip_count(), 1);
  EXPECT_EQ(video_edit_delete(data, 0), -1);
  EXPECT_EQ(video_edit_delete(data, -1), -1);
}

TEST_F(VideoEditList, MovesSwapBothListsAndRenderFromTheUpperRow) {
  open({effect(VEFFECT_INVERT, 12, 16), picture_effect(VEFFECT_PICTURE, 8, 4, 0x44), effect(VEFFECT_FLIP, 10, 30)});
  const void* block = data.working[1].extra;
  struct move_case {
    int row, by, result;
  } cases[] = {{0, -1, -1}, {2, +1, -1}, {5, -1, -1}};
  for (const move_case& c : cases) EXPECT_EQ(video_edit_move(data, c.row, c.by), c.result) << c.row << " " << c.by;
  EXPECT_EQ(kinds(), (std::vector<int>{VEFFECT_INVERT, VEFFECT_PICTURE, VEFFECT_FLIP}));

  EXPECT_EQ(video_edit_move(data, 1, -1), 0);
  EXPECT_EQ(kinds(), (std::vector<int>{VEFFECT_PICTURE, VEFFECT_INVERT, VEFFECT_FLIP}));
  EXPECT_EQ(data.working[0].extra, block);  // the block travels with its record
  EXPECT_EQ(data.preview[0].kind, VEFFECT_PICTURE);
  EXPECT_EQ(data.preview[0].pic_w, 8 * 192 / 320);
  EXPECT_EQ(video_edit_move(data, 1, +1), 1);
  EXPECT_EQ(kinds(), (std::vector<int>{VEFFECT_PICTURE, VEFFECT_FLIP, VEFFECT_INVERT}));
  EXPECT_EQ(data.preview[2].kind, VEFFECT_INVERT);
}

TEST_F(VideoEditList, AddingAppendsBothCopiesWithAFreshStripAndRefusesBeyondTheTable) {
  open({effect(VEFFECT_INVERT, 12, 16)});
  // A text picture of 100 x 50 on a 320 x 240 source previews at 60 x 26.
  veffect_rec text = picture_effect(VEFFECT_TEXT, 100, 50, 0x55);
  EXPECT_EQ(video_edit_add(data, text, 320, 240), 1);
  ASSERT_EQ(data.working.size(), 2);
  ASSERT_EQ(data.preview.size(), 2);
  EXPECT_NE(data.working[1].extra, text.extra);  // its own copy: the caller frees its record
  EXPECT_EQ(data.working[1].extra_len, text.extra_len);
  EXPECT_EQ(data.preview[1].pic_w, 60);
  EXPECT_EQ(data.preview[1].pic_h, 26);
  EXPECT_EQ(data.preview[1].extra_len, 180 * 26);
  std::free(text.extra);
  EXPECT_EQ(data.strips.strip_count(), 3);
  for (int f = 0; f < data.frame_count; ++f) EXPECT_FALSE(data.strips.has(2, f)) << f;

  while (!video_edit_list_full(data)) ASSERT_GE(video_edit_add(data, effect(VEFFECT_FLIP, 10, 30), 320, 240), 0);
  EXPECT_EQ(data.working.size(), TIMELINE_MAX_EFFECTS);
  EXPECT_EQ(video_edit_add(data, effect(VEFFECT_MIRROR, 10, 30), 320, 240), -1);
  EXPECT_EQ(data.working.size(), TIMELINE_MAX_EFFECTS);
  EXPECT_EQ(data.preview.size(), TIMELINE_MAX_EFFECTS);
  EXPECT_EQ(data.strips.strip_count(), TIMELINE_MAX_EFFECTS + 1);
}

TEST_F(VideoEditList, AModifyTakesTheReportButKeepsTheRangeAndWhatTheDialogDoesNotCarry) {
  veffect_rec shape = effect(VEFFECT_RECTANGLE, 12, 20);
  shape.param4 = 0x112233;
  std::int32_t copies[2] = {12, 20};
  std::memcpy(shape.reserved_76, copies, sizeof copies);
  open({effect(VEFFECT_INVERT, 10, 30), shape});

  veffect_rec reported = effect(VEFFECT_FILLED_RECTANGLE, 0, 5);  // the dialog's own range
  reported.param1 = 7;
  reported.param4 = 0x445566;
  reported.x = 32;
  reported.pv_x = 19;
  EXPECT_EQ(video_edit_modify(data, 1, EFFECT_REPORT_SHAPE, reported, 320, 240), 1);
  for (const effect_list* list : {&data.working, &data.preview}) {
    const veffect_rec& e = (*list)[1];
    EXPECT_EQ(e.kind, VEFFECT_FILLED_RECTANGLE);
    EXPECT_EQ(e.param1, 7);
    EXPECT_EQ(e.param4, 0x445566);
    EXPECT_EQ(e.x, 32);
    EXPECT_EQ(e.start_frame, 12);
    EXPECT_EQ(e.end_frame, 20);
    EXPECT_EQ(video_edit_range_start_copy(e), 12);
  }
  // The video effect dialog gives no fourth parameter: the record keeps its own.
  data.working[0].param4 = 99;
  veffect_rec adjust = effect(VEFFECT_INVERT, 0, 1);
  adjust.param4 = 5;
  EXPECT_EQ(video_edit_modify(data, 0, EFFECT_REPORT_VIDEO_FX, adjust, 320, 240), 0);
  EXPECT_EQ(data.working[0].param4, 99);
  EXPECT_EQ(video_edit_modify(data, 2, EFFECT_REPORT_SHAPE, reported, 320, 240), -1);
}

TEST_F(VideoEditList, AModifiedPictureGetsTheNewPictureInBothLists) {
  open({picture_effect(VEFFECT_TEXT, 20, 10, 0x11)});
  veffect_rec reported = picture_effect(VEFFECT_TEXT, 40, 20, 0x99);
  EXPECT_EQ(video_edit_modify(data, 0, EFFECT_REPORT_TEXT, reported, 320, 240), 0);
  EXPECT_EQ(data.working[0].pic_w, 40);
  ASSERT_EQ(data.working[0].extra_len, reported.extra_len);
  EXPECT_NE(data.working[0].extra, reported.extra);
  EXPECT_EQ(static_cast<std::uint8_t*>(data.working[0].extra)[0], 0x99);
  EXPECT_EQ(data.preview[0].pic_w, 40 * 192 / 320);
  EXPECT_EQ(data.preview[0].pic_h, 20 * 128 / 240);
  EXPECT_EQ(static_cast<std::uint8_t*>(data.preview[0].extra)[0], 0x99);
  std::free(reported.extra);
}

TEST_F(VideoEditList, ARangeOfTwoFramesIsStoredInBothListsAndOneFrameIsRefused) {
  open({effect(VEFFECT_INVERT, 10, 30), effect(VEFFECT_FLIP, 10, 30)});
  EXPECT_EQ(video_edit_set_range(data, 1, 15, 16), -1);
  EXPECT_EQ(video_edit_set_range(data, 1, 15, 15), -1);
  EXPECT_EQ(video_edit_set_range(data, 2, 15, 20), -1);
  EXPECT_EQ(data.working[1].start_frame, 10);
  EXPECT_EQ(video_edit_set_range(data, 1, 15, 17), 1);
  for (const effect_list* list : {&data.working, &data.preview}) {
    EXPECT_EQ((*list)[1].start_frame, 15);
    EXPECT_EQ((*list)[1].end_frame, 17);
    EXPECT_EQ(video_edit_range_start_copy((*list)[1]), 15);
    EXPECT_EQ(video_edit_range_end_copy((*list)[1]), 17);
    EXPECT_EQ((*list)[0].start_frame, 10);
  }
}

TEST_F(VideoEditList, EachCommandsStageIsWhatConfirmWritesBack) {
  open({effect(VEFFECT_INVERT, 12, 16), effect(VEFFECT_FLIP, 10, 30)});
  veffect_rec blur = effect(VEFFECT_BLUR, 11, 25);
  blur.param1 = 3;
  ASSERT_EQ(video_edit_add(data, blur, 320, 240), 2);
  ASSERT_EQ(video_edit_move(data, 2, -1), 1);  // invert, blur, flip
  ASSERT_EQ(video_edit_delete(data, 0), 0);    // blur, flip
  ASSERT_EQ(video_edit_set_range(data, 1, 20, 28), 1);
  render_from(0);

  unit_holder target({effect(VEFFECT_MOSAIC, 0, 1)});
  ASSERT_TRUE(video_edit_write_back(data, target.unit));
  ASSERT_EQ(target.unit.veffect_count, 2);
  EXPECT_EQ(target.unit.veffects[0].kind, VEFFECT_BLUR);
  EXPECT_EQ(target.unit.veffects[0].param1, 3);
  EXPECT_EQ(target.unit.veffects[0].start_frame, 11);
  EXPECT_EQ(target.unit.veffects[1].kind, VEFFECT_FLIP);
  EXPECT_EQ(target.unit.veffects[1].start_frame, 20);
  EXPECT_EQ(target.unit.veffects[1].end_frame, 28);
  EXPECT_EQ(target.unit.veffects[1].started, 0);  // no run-time state goes back
}

TEST(VideoEditRules, WhichKindsTheTimelineMenuAdds) {
  struct kind_case {
    int kind;
    bool adds;
  } cases[] = {{0, false}, {1, true},   {4, true},   {5, true},  {10, true},  {11, false}, {15, false},
               {20, true}, {21, false}, {22, false}, {30, true}, {31, false}, {40, false}};
  for (const kind_case& c : cases) EXPECT_EQ(video_edit_add_kind(c.kind), c.adds) << c.kind;
}

TEST(VideoEditRules, AMarkerOutOfViewScrollsItIn) {
  struct scroll_case {
    int x, row;
    bool end;
    int sx, sy;
    bool scrolls;
    int to_x, to_y;
  } cases[] = {
      // Row 3's band (bottom 580) below a view 300 high: y = 98 x 3 + 94.
      {500, 3, false, 0, 0, true, 440, 388},
      // Left of the visible part.
      {100, 0, false, 200, 0, true, 40, 94},
      // Start in view.
      {300, 0, false, 200, 0, false, 0, 0},
      // An end marker right of the view stands 60 px inside its right edge.
      {1500, 0, true, 200, 0, true, 1500 - 400 + 60, 94},
      // An end marker left of the view needs no scroll.
      {100, 0, true, 200, 0, false, 0, 0},
      // Scrolled right by 200, the view shows 200 to 600: an end marker at
      // 500 is in view (the view must not jump), one at 601 is not.
      {500, 0, true, 200, 0, false, 0, 0},
      {600, 0, true, 200, 0, false, 0, 0},
      {601, 0, true, 200, 0, true, 601 - 400 + 60, 94},
  };
  for (const scroll_case& c : cases) {
    video_edit_scroll to;
    EXPECT_EQ(video_edit_marker_scroll(c.x, c.row, c.end, 400, 300, c.sx, c.sy, to), c.scrolls) << c.x;
    if (!c.scrolls) continue;
    EXPECT_EQ(to.x, c.to_x) << c.x;
    EXPECT_EQ(to.y, c.to_y) << c.x;
  }
}

TEST(VideoEditPreview, ATimelinePreviewOwnsItsCopyOfTheBlock) {
  veffect_rec picture = picture_effect(VEFFECT_PICTURE, 8, 4, 0x66);
  veffect_rec preview{};
  ASSERT_TRUE(video_edit_preview_copy(picture, preview));
  EXPECT_NE(preview.extra, picture.extra);
  ASSERT_EQ(preview.extra_len, picture.extra_len);
  EXPECT_EQ(static_cast<std::uint8_t*>(preview.extra)[1], 0x66);
  // A second preview replaces the first one's block; freeing the working
  // record leaves the preview's intact.
  ASSERT_TRUE(video_edit_preview_copy(picture, preview));
  std::free(picture.extra);
  EXPECT_EQ(static_cast<std::uint8_t*>(preview.extra)[1], 0x66);
  EXPECT_EQ(effect_preview_free(preview), 8 * 4 * 3 + 0);
}

}  // namespace

namespace {

TEST_F(VideoEditList, SoundCachedLaterReachesTheUnitsChunksOnly) {
  open({});
  for (timeline_chunk& c : data.chunks) c.payload.clear();
  // The source window now holds packets 0 .. 9 only; the unit starts at 5.
  std::vector<aidx_entry_rec> entries = fixture.packets;
  for (std::size_t k = 10; k < entries.size(); ++k) {
    entries[k].data = nullptr;
    entries[k].data_len = 0;
  }
  EXPECT_EQ(video_edit_take_payloads(data, entries.data(), static_cast<int>(entries.size())), 5);
  EXPECT_EQ(data.chunks[0].payload, fixture.payloads[5]);
  EXPECT_EQ(data.chunks[4].payload, fixture.payloads[9]);
  EXPECT_TRUE(data.chunks[5].payload.empty());
  // Fewer entries than the unit reaches: nothing past them is read.
  EXPECT_EQ(video_edit_take_payloads(data, entries.data(), 7), 2);
}

}  // namespace
