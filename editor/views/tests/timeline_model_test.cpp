// The output timeline's items from a unit table: output times running on
// from unit to unit, copies of the cached pictures, sound and levels, the
// even steps of a silent unit, and the scroll widths of the scales.
#include "views/timeline_model.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

unit_rec unit(int slot, int v0, int v1, int v0_ms, int v1_ms, int a0, int a1, int a0_ms, int a1_ms) {
  unit_rec u{};
  u.slot = slot;
  u.video_start = v0;
  u.video_end = v1;
  u.video_start_ms = v0_ms;
  u.video_end_ms = v1_ms;
  u.audio_start = a0;
  u.audio_end = a1;
  u.audio_start_ms = a0_ms;
  u.audio_end_ms = a1_ms;
  return u;
}

}  // namespace

TEST(TimelineModel, ItemsRunOnFromUnitToUnitWithCopiesOfTheCachedData) {
  // Slot 4: 10 frames 40 ms apart, every third a key frame with a picture;
  // 20 sound entries 26 ms apart with two levels each.
  std::vector<std::uint8_t> picture{1, 2, 3};
  std::vector<std::int16_t> left{5, 6}, right{7, 8};
  std::vector<std::uint8_t> pcm{9, 9, 9, 9};
  std::vector<vidx_entry_rec> video(10);
  for (int i = 0; i < 10; ++i) {
    video[std::size_t(i)] = vidx_entry_rec{};
    video[std::size_t(i)].frame_type = i % 3 == 0 ? 1 : 2;
    video[std::size_t(i)].time_ms = 1000 + 40 * i;
    if (i % 3 == 0) {
      video[std::size_t(i)].thumb = picture.data();
      video[std::size_t(i)].thumb_len = 3;
    }
  }
  std::vector<aidx_entry_rec> audio(20);
  for (int i = 0; i < 20; ++i) {
    audio[std::size_t(i)] = aidx_entry_rec{};
    audio[std::size_t(i)].time_ms = 990 + 26 * i;
    audio[std::size_t(i)].data = pcm.data();
    audio[std::size_t(i)].data_len = 4;
    audio[std::size_t(i)].level_count = 2;
    audio[std::size_t(i)].levels_left = left.data();
    audio[std::size_t(i)].levels_right = right.data();
  }
  std::vector<unit_rec> units{unit(4, 2, 6, 1080, 1240, 3, 8, 1068, 1198), unit(7, 0, 3, 0, 120, 0, 4, 0, 120)};
  units[1].sound_kind = AUDIOSRC_SILENCE;
  timeline_model m;
  timeline_build(m, units, [&](int slot) {
    return slot == 4 ? timeline_slot_entries{video, audio} : timeline_slot_entries{};
  });

  ASSERT_EQ(m.frames.size(), 4u + 3u);
  EXPECT_EQ(m.frames[0].frame, 2);
  EXPECT_EQ(m.frames[0].output_ms, 0);
  EXPECT_EQ(m.frames[1].output_ms, 40);
  EXPECT_EQ(m.frames[1].key, 1);  // frame 3
  EXPECT_EQ(m.frames[1].payload, picture);
  EXPECT_TRUE(m.frames[0].payload.empty());
  EXPECT_EQ(m.frames[1].slot, 4);
  // The second unit starts after the first's 160 ms of pictures; its slot
  // has no entries loaded: the items keep zeros there.
  EXPECT_EQ(m.frames[4].unit, 1);
  EXPECT_EQ(m.frames[4].frame, 0);
  EXPECT_EQ(m.frames[4].output_ms, 0);

  ASSERT_EQ(m.blocks.size(), 5u + 4u);
  EXPECT_EQ(m.blocks[0].output_ms, 0);
  EXPECT_EQ(m.blocks[1].output_ms, 26);
  EXPECT_EQ(m.blocks[1].entry, 4);
  EXPECT_EQ(m.blocks[1].payload, pcm);
  EXPECT_EQ(m.blocks[1].levels_right, right);
  // The silent unit: even steps over its picture length after the first
  // unit's 130 ms of sound, one level of 3 on each side.
  EXPECT_EQ(m.blocks[5].output_ms, 130);
  EXPECT_EQ(m.blocks[6].output_ms, 130 + 30);
  EXPECT_EQ(m.blocks[8].time_ms, 120);
  EXPECT_EQ(m.blocks[8].levels_left, std::vector<std::int16_t>{3});

  // Rebuilding replaces everything.
  timeline_build(m, std::span<const unit_rec>(units).first(1), {});
  EXPECT_EQ(m.frames.size(), 4u);
  EXPECT_EQ(m.blocks.size(), 5u);

  EXPECT_EQ(timeline_scroll_width(units, TIMELINE_SCALE_FRAMES, false), 7 * 3 + 192);
  EXPECT_EQ(timeline_scroll_width(units, TIMELINE_SCALE_SECONDS, false), 280 * 50 / 1000 + 192);
  EXPECT_EQ(timeline_scroll_width(units, TIMELINE_SCALE_FINE, false), 280 * 250 / 1000 + 192);
  EXPECT_EQ(timeline_scroll_width(units, TIMELINE_SCALE_FRAMES, true), 9 + 100);
}
