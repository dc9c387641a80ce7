/*
 * Checks the values behind a second video effect: its list of frames with pictures, the status
 * text of a drag, and the conversion between dialog values and a stored record. The list is memory
 * owned by the record, so the tests follow it from creation through copying to release. Each
 * record that received a list of its own has to be given to second_video_free_frames once.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "videoedit/placement_geometry.h"
#include "videoedit/second_video_values.h"

namespace {

// A list of n entries; entry i has a picture of i + 1 bytes, each byte i.
veffect_rec listed(int n, int first, int end) {
  std::vector<vidx_entry_rec> entries(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    entries[i] = vidx_entry_rec{};
    entries[i].time_ms = 40 * i;
    entries[i].thumb_len = i + 1;
    // Entry i is i + 1 bytes long, so index i is its last byte; reading it later proves that the
    // whole picture was copied.
    entries[i].thumb = new std::uint8_t[static_cast<std::size_t>(i + 1)];
    std::memset(entries[i].thumb, i, static_cast<std::size_t>(i + 1));
  }
  veffect_rec e{};
  e.kind = VEFFECT_SECOND_VIDEO;
  EXPECT_TRUE(second_video_set_frames(e, entries));
  // The pictures made here are deleted at once, so the record has to hold copies of its own.
  for (auto& x : entries) delete[] x.thumb;
  e.param1 = first;
  e.param2 = end;
  return e;
}

}  // namespace

TEST(SecondVideoValues, ACopiedListOwnsOnlyThePicturesOfThePart) {
  veffect_rec src = listed(6, 2, 4);
  veffect_rec dst{};
  dst.kind = VEFFECT_SECOND_VIDEO;
  ASSERT_TRUE(second_video_copy_frames(dst, src));
  ASSERT_EQ(dst.extra_len, 6);
  const auto* got = static_cast<const vidx_entry_rec*>(dst.extra);
  const auto* had = static_cast<const vidx_entry_rec*>(src.extra);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(got[i].time_ms, 40 * i);
    // The part runs from param1 up to but not including param2: with 2 and 4, entries 2 and 3 keep
    // their pictures. The others keep their time, so indexes still match the source.
    const bool kept = i >= 2 && i < 4;
    EXPECT_EQ(got[i].thumb_len, kept ? i + 1 : 0) << i;
    EXPECT_EQ(got[i].thumb != nullptr, kept) << i;
    if (kept) {
      EXPECT_NE(got[i].thumb, had[i].thumb) << "a copy of its own";
      EXPECT_EQ(got[i].thumb[i], i);
    }
  }
  // A record of another kind leaves the list in place.
  veffect_rec other = src;
  // This record shares the list pointer of src and must not be freed as well.
  other.kind = VEFFECT_PICTURE;
  ASSERT_TRUE(second_video_copy_frames(dst, other));
  EXPECT_EQ(dst.extra_len, 6);
  second_video_free_frames(dst);
  second_video_free_frames(src);
  EXPECT_EQ(dst.extra, nullptr);
  EXPECT_EQ(dst.extra_len, 0);
}

TEST(SecondVideoValues, DragStatusNamesTheHandleAndThePackedPoint) {
  // The packed point is 5 * 65536 + 12, hence x 5 and y 12. With false the handle's name is left
  // out, even for a valid handle.
  EXPECT_EQ(second_video_drag_status(false, DRAG_HANDLE_MOVE, 0x0005000C), "坐标  [5 12]");
  EXPECT_EQ(second_video_drag_status(true, DRAG_HANDLE_TOP_LEFT, place_pack(30, 7)), "左上角位置修改 [30 7]");
  EXPECT_EQ(second_video_drag_status(true, 42, place_pack(1, 2)), "坐标  [1 2]");
}

TEST(SecondVideoValues, TheStoredRecordHasThePartAndPathButNoList) {
  second_video_values v;
  v.x = 1, v.y = 1, v.w = 80, v.h = 60;
  v.start_frame = 10, v.end_frame = 70;
  v.param1 = 3, v.param2 = 50, v.param3 = 120;
  v.motion = 6, v.loop = 1, v.speed = 40;
  v.source_path = "/媒体/second.flv";
  v.source_width = 320, v.source_height = 240;
  const veffect_rec e = second_video_record(v);
  EXPECT_EQ(e.kind, VEFFECT_SECOND_VIDEO);
  EXPECT_EQ(e.extra_len, 0);
  EXPECT_EQ(e.extra, nullptr);
  EXPECT_EQ(e.param4, 0);
  // The preview width is scaled to a width of 192: 80 * 192 / 320 = 48.
  EXPECT_EQ(e.pv_w, 80 * 192 / 320);
  EXPECT_EQ(e.motion_period, 40);
  const second_video_values back = second_video_values_of(e, 320, 240);
  EXPECT_EQ(back.source_path, v.source_path);
  EXPECT_EQ(back.param2, 50);
  EXPECT_EQ(back.motion, 6);
  EXPECT_EQ(back.loop, 1);
  EXPECT_EQ(second_video_motion_names().size(), 14u);
}
