// The unit table's operations: effects fitted to a changed range, the deep
// copy of a unit's effects, removing and moving records, the searches in
// the index entries and the unit list's row texts.
#include "project/unit_list_ops.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The caller owns the block, which comes from malloc so that std::free can release it. The bytes
// count up from the seed and wrap after 255, so blocks with different seeds differ in content.
void* block_of(std::size_t n, std::uint8_t seed) {
  auto* p = static_cast<std::uint8_t*>(std::malloc(n));
  for (std::size_t i = 0; i < n; ++i) p[i] = static_cast<std::uint8_t>(seed + i);
  return p;
}

// A unit whose video effects span the given frame ranges, each with a 16-byte extra block.
unit_rec unit_with_video_effects(const std::vector<std::pair<int, int>>& ranges) {
  // The returned record holds raw pointers. A plain copy of it shares the effects, so only one of
  // the two may be passed to unit_release_effects.
  unit_rec u{};
  u.veffect_count = int(ranges.size());
  u.veffects = static_cast<veffect_rec*>(std::calloc(ranges.size(), sizeof(veffect_rec)));
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    u.veffects[i].kind = VEFFECT_BLUR;
    u.veffects[i].start_frame = ranges[i].first;
    u.veffects[i].end_frame = ranges[i].second;
    u.veffects[i].extra_len = 16;
    u.veffects[i].extra = block_of(16, std::uint8_t(i));
  }
  return u;
}

unit_rec unit_with_audio_effects(const std::vector<std::pair<unsigned, unsigned>>& ranges, int start, int end) {
  unit_rec u{};
  // This is the new sound range: aeffects_fit_range gets only the old one as arguments and reads
  // the new one from the unit.
  u.audio_start = start;
  u.audio_end = end;
  u.aeffect_count = int(ranges.size());
  u.aeffects = static_cast<aeffect_rec*>(std::calloc(ranges.size(), sizeof(aeffect_rec)));
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    u.aeffects[i].kind = AEFFECT_VOLUME;
    u.aeffects[i].start_entry = ranges[i].first;
    u.aeffects[i].end_entry = ranges[i].second;
  }
  return u;
}

std::vector<std::pair<int, int>> video_ranges(const unit_rec& u) {
  std::vector<std::pair<int, int>> r;
  // The array is read only up to the count, so this also works when all effects are gone and the
  // pointer is null.
  for (int i = 0; i < u.veffect_count; ++i) r.emplace_back(u.veffects[i].start_frame, u.veffects[i].end_frame);
  return r;
}

std::vector<std::pair<unsigned, unsigned>> audio_ranges(const unit_rec& u) {
  std::vector<std::pair<unsigned, unsigned>> r;
  for (int i = 0; i < u.aeffect_count; ++i) r.emplace_back(u.aeffects[i].start_entry, u.aeffects[i].end_entry);
  return r;
}

std::vector<aidx_entry_rec> chunks(int count) {
  std::vector<aidx_entry_rec> e(std::size_t(count), aidx_entry_rec{});
  for (int i = 0; i < count; ++i) {
    e[std::size_t(i)].time_ms = i * 26;
    // Entry i starts at byte i x 1000, so an offset names its entry: 30000 belongs to entry 30.
    e[std::size_t(i)].pcm_start = i * 1000;
    e[std::size_t(i)].pcm_end = i * 1000 + 1000;
  }
  return e;
}

using ranges = std::vector<std::pair<int, int>>;

// a0 and b0 are the old range, a and b the new one. The expected effects are compared in order, so
// the ones that stay must keep their sequence.
struct video_fit_case {
  const char* name;
  int mode;
  int a0, b0, a, b;
  ranges before, after;
};

class VideoEffectsFit : public ::testing::TestWithParam<video_fit_case> {};

TEST_P(VideoEffectsFit, FollowTheNewRangeByTheChosenMode) {
  const video_fit_case& c = GetParam();
  unit_rec u = unit_with_video_effects(c.before);
  veffects_fit_range(u, c.mode, c.a0, c.b0, c.a, c.b);
  EXPECT_EQ(video_ranges(u), c.after);
  // When no effect is left the array itself must be gone too, with a null pointer in the unit.
  if (c.after.empty()) { EXPECT_EQ(u.veffects, nullptr); }
  for (int i = 0; i < u.veffect_count; ++i) EXPECT_NE(u.veffects[i].extra, nullptr);
  unit_release_effects(u);  // the kept blocks are still the unit's own (ASan sees any double free)
}

// Cutting to 10 to 50 turns 5 to 30 into 10 to 30. Scaling keeps the relative place: with 100 to
// 200 becoming 100 to 150, frame 150 lands on 100 + 50 x 50 / 100 = 125. An empty old range has no
// length to divide by, so the effect gets the whole new range. A mode that is not known acts as
// cancel.
INSTANTIATE_TEST_SUITE_P(
    Modes, VideoEffectsFit,
    ::testing::Values(
        // An effect must keep more than two frames after the cut.
        video_fit_case{"cut_keeps_three_frames", RANGEFX_CUT, 0, 100, 10, 50, {{10, 12}, {10, 13}}, {{10, 13}}},
        video_fit_case{"cut_drops_outside", RANGEFX_CUT, 0, 100, 10, 50, {{60, 90}, {0, 5}, {5, 30}}, {{10, 30}}},
        video_fit_case{"cut_drops_all", RANGEFX_CUT, 0, 100, 10, 50, {{60, 90}}, {}},
        video_fit_case{"scale", RANGEFX_SCALE, 100, 200, 100, 150, {{150, 200}, {120, 130}}, {{125, 150}, {110, 115}}},
        video_fit_case{"scale_of_empty_old_range", RANGEFX_SCALE, 50, 50, 10, 40, {{50, 50}}, {{10, 40}}},
        video_fit_case{"cancel", RANGEFX_CANCEL, 0, 100, 10, 50, {{10, 40}, {20, 30}}, {}},
        video_fit_case{"unknown_mode_cancels", 7, 0, 100, 10, 50, {{10, 40}}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

using aranges = std::vector<std::pair<unsigned, unsigned>>;

// fit chooses between following the range mode and shifting; the shift cases pass -1 as
// range_mode.
struct audio_fit_case {
  const char* name;
  int fit, range_mode;
  int a0, b0, a, b;
  aranges before, after;
};

class AudioEffectsFit : public ::testing::TestWithParam<audio_fit_case> {};

TEST_P(AudioEffectsFit, FollowTheSoundRangeAndTakeTheirBytesFromTheEntries) {
  const audio_fit_case& c = GetParam();
  unit_rec u = unit_with_audio_effects(c.before, c.a, c.b);
  // 300 entries are more than the highest index in the cases, 259, so no index is limited here;
  // the test of an index past the entries covers that.
  const auto entries = chunks(300);
  aeffects_fit_range(u, c.fit, c.range_mode, c.a0, c.b0, entries);
  EXPECT_EQ(audio_ranges(u), c.after);
  for (int i = 0; i < u.aeffect_count; ++i) {
    // The bytes run from the start of the first entry to the end of the last, so the end entry is
    // included: 30 to 33 gives 30000 to 34000.
    EXPECT_EQ(u.aeffects[i].start_byte, entries[u.aeffects[i].start_entry].pcm_start);
    EXPECT_EQ(u.aeffects[i].end_byte, entries[u.aeffects[i].end_entry].pcm_end);
  }
  unit_release_effects(u);
}

// In the shift case 60 to 70 would become 70 to 80 and is held at 75. 66 to 74 would become 76 to
// 84, so both ends land on 75 and the effect stays although it is empty. The cut, by contrast,
// drops effects that become too short.
INSTANTIATE_TEST_SUITE_P(
    Modes, AudioEffectsFit,
    ::testing::Values(
        audio_fit_case{"cut",
                       AFX_FIT_BY_MODE,
                       RANGEFX_CUT,
                       0,
                       200,
                       20,
                       80,
                       {{10, 12}, {30, 33}, {90, 99}, {10, 40}},
                       {{30, 33}, {20, 40}}},
        audio_fit_case{"scale", AFX_FIT_BY_MODE, RANGEFX_SCALE, 100, 200, 100, 150, {{150, 200}}, {{125, 150}}},
        audio_fit_case{"cancel", AFX_FIT_BY_MODE, RANGEFX_CANCEL, 0, 100, 0, 50, {{10, 20}}, {}},
        // The start moves from 40 to 50: every effect moves by 10, kept inside the range.
        audio_fit_case{"shift", AFX_FIT_SHIFT, -1, 40, 75, 50, 75, {{60, 70}, {66, 74}}, {{70, 75}, {75, 75}}},
        audio_fit_case{"shift_far_past_the_end", AFX_FIT_SHIFT, -1, 0, 10, 250, 260, {{5, 9}}, {{255, 259}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AudioEffectsFitEntries, AnIndexPastTheEntriesTakesTheLastEntry) {
  unit_rec u = unit_with_audio_effects({{5, 9}}, 0, 400);
  const auto entries = chunks(8);
  // Old and new range both start at 0, so nothing is shifted. Entry 5 exists and gives its own
  // start, while 9 is past the eight entries and the end is taken from entry 7.
  aeffects_fit_range(u, AFX_FIT_SHIFT, -1, 0, 400, entries);
  EXPECT_EQ(u.aeffects[0].start_byte, entries[5].pcm_start);
  EXPECT_EQ(u.aeffects[0].end_byte, entries[7].pcm_end);
  unit_release_effects(u);
}

TEST(UnitCopyEffects, MakesItsOwnBlocksAndLeavesTheSecondVideosCacheOut) {
  unit_rec from = unit_with_video_effects({{0, 10}, {10, 20}, {20, 30}});
  std::free(from.veffects[1].extra);  // the middle effect has no extra block
  from.veffects[1].extra = nullptr;
  from.veffects[1].extra_len = 0;
  // This effect still has its 16-byte block in the source. In the copy both the pointer and the
  // length must be cleared, so that no length stands without a block.
  from.veffects[2].kind = VEFFECT_SECOND_VIDEO;
  from.aeffect_count = 1;
  from.aeffects = static_cast<aeffect_rec*>(std::calloc(1, sizeof(aeffect_rec)));
  from.aeffects[0].extra_len = 528;
  from.aeffects[0].extra = block_of(528, 7);

  // After this line both units share every pointer. unit_copy_effects must replace those in the
  // copy without freeing them, because they still belong to the source.
  unit_rec to = from;
  ASSERT_TRUE(unit_copy_effects(from, to));
  ASSERT_EQ(to.veffect_count, 3);
  EXPECT_NE(to.veffects, from.veffects);
  EXPECT_NE(to.veffects[0].extra, from.veffects[0].extra);
  EXPECT_EQ(std::memcmp(to.veffects[0].extra, from.veffects[0].extra, 16), 0);
  EXPECT_EQ(to.veffects[1].extra, nullptr);
  EXPECT_EQ(to.veffects[1].extra_len, 0);
  EXPECT_EQ(to.veffects[2].extra, nullptr);
  EXPECT_EQ(to.veffects[2].extra_len, 0);
  ASSERT_EQ(to.aeffect_count, 1);
  EXPECT_NE(to.aeffects[0].extra, from.aeffects[0].extra);
  EXPECT_EQ(std::memcmp(to.aeffects[0].extra, from.aeffects[0].extra, 528), 0);
  // Releasing both units is part of the test: a block still shared would be freed twice here.
  unit_release_effects(from);
  unit_release_effects(to);
}

class UnitTable : public ::testing::Test {
protected:
  void SetUp() override {
    project_tables_init();
    // The slots are 10 to 13, unlike the indexes 0 to 3, so a mix-up of the two shows. Each effect
    // starts at the frame equal to its unit's first index, which tells later whose effects a
    // record holds.
    for (int u = 0; u < 4; ++u) {
      g_unit_table[u] = unit_with_video_effects({{u, u + 5}});
      g_unit_table[u].slot = 10 + u;
    }
    g_unit_count = 4;
  }
  void TearDown() override {
    // Only records below the count are released, so a vacated record must hold no effects of its
    // own.
    for (int u = 0; u < g_unit_count; ++u) unit_release_effects(g_unit_table[u]);
    g_unit_count = 0;
  }
  static std::vector<int> slots() {
    std::vector<int> s;
    for (int u = 0; u < g_unit_count; ++u) s.push_back(g_unit_table[u].slot);
    return s;
  }
};

TEST_F(UnitTable, RemovingAUnitShiftsTheOthersDownAndVacatesTheLastRecord) {
  unit_table_remove(1);
  EXPECT_EQ(slots(), (std::vector<int>{10, 12, 13}));
  // The last record's content has moved down to record 2. Its own pointers must be cleared, or two
  // records would refer to the same effects.
  EXPECT_EQ(g_unit_table[3].slot, -1);
  EXPECT_EQ(g_unit_table[3].veffect_count, 0);
  EXPECT_EQ(g_unit_table[3].veffects, nullptr);
  // The moved units keep their own effects.
  EXPECT_EQ(g_unit_table[1].veffects[0].start_frame, 2);
}

TEST_F(UnitTable, RemovingTheOnlyUnitLeavesAnEmptyTable) {
  while (g_unit_count > 1) unit_table_remove(g_unit_count - 1);
  // The loop above removed units from the end, where nothing has to move down; this call takes the
  // last one, and its record must look unused as well.
  unit_table_remove(0);
  EXPECT_EQ(g_unit_count, 0);
  EXPECT_EQ(g_unit_table[0].slot, -1);
  EXPECT_EQ(g_unit_table[0].reserved_528, -1);
  EXPECT_EQ(g_unit_table[0].veffects, nullptr);
  EXPECT_EQ(g_unit_table[0].aeffect_count, 0);
}

TEST_F(UnitTable, MovesRotateTheUnitsBetween) {
  // The first argument is the unit to move and the second its new index. The units between shift
  // by one place and keep their order.
  unit_table_move(3, 0);
  EXPECT_EQ(slots(), (std::vector<int>{13, 10, 11, 12}));
  unit_table_move(0, 3);
  EXPECT_EQ(slots(), (std::vector<int>{10, 11, 12, 13}));
  unit_table_swap(1, 2);
  EXPECT_EQ(slots(), (std::vector<int>{10, 12, 11, 13}));
  unit_table_move(0, 7);  // outside the table: nothing
  EXPECT_EQ(slots(), (std::vector<int>{10, 12, 11, 13}));
  // The result is the index in the table, not the slot: slot 11 now stands at index 2.
  EXPECT_EQ(unit_of_slot(11), 2);
  EXPECT_EQ(unit_of_slot(99), -1);
}

TEST(IndexSearches, FindTheKeyFrameAndTheSoundEntry) {
  std::vector<vidx_entry_rec> video(30, vidx_entry_rec{});
  // The other entries keep type 0, so 0 and 12 are the only key frames.
  video[0].frame_type = video[12].frame_type = 1;
  EXPECT_EQ(key_frame_at_or_before(video, 20), 12);
  EXPECT_EQ(key_frame_at_or_before(video, 11), 0);
  // An index past the 30 entries is searched from the last one, which leads back to 12.
  EXPECT_EQ(key_frame_at_or_before(video, 99), 12);
  video[0].frame_type = 2;
  // Frame 0 is no longer a key frame, so nothing at or before 11 qualifies.
  EXPECT_EQ(key_frame_at_or_before(video, 11), -1);

  // The search gives the first entry at or after the time, so 27 ms leads to entry 2 at 52 ms.
  // Entry 8 is at 208 ms; for 209 ms the result is -1 although entry 9 is at 234 ms.
  const auto e = chunks(10);  // 0, 26, 52 ... 234 ms
  EXPECT_EQ(sound_range_search(e, 0), 0);
  EXPECT_EQ(sound_range_search(e, 26), 1);
  EXPECT_EQ(sound_range_search(e, 27), 2);
  // After the last but one entry's time the search finds nothing.
  EXPECT_EQ(sound_range_search(e, 209), -1);
  EXPECT_EQ(sound_range_search({}, 0), -1);
}

TEST(UnitRowTexts, ShowTheUnitAsTheListColumnsDo) {
  unit_rec u{};
  u.slot = 3;
  u.file_index = 1;
  std::strcpy(u.source_path, "/clips/片段.flv");
  std::strcpy(u.mp3_path, "/music/歌.mp3");
  // Times are shown in seconds with two decimals and rounded: 1234 ms gives 1.23 and 5678 ms gives
  // 5.68.
  u.video_start_ms = 1234;
  u.video_end_ms = 5678;
  u.audio_start_ms = 40;
  u.audio_end_ms = 4480;
  u.veffect_count = 2;
  u.width = 320;
  u.height = 240;
  u.frame_rate = 25;
  u.sound_kind = AUDIOSRC_MP3;
  const auto t = unit_row_texts(u);
  // The order is that of the list's columns. The ninth and tenth texts are the counts of video and
  // audio effects, and the last one joins slot 3 and file 1. A text too many would not compile,
  // while a missing one would be an empty string and fail the comparison.
  const std::array<std::string, UNIT_LIST_COLUMNS> expected{
      "3",   "mp3声音", "/clips/片段.flv", "1.23", "5.68", "/music/歌.mp3", "0.04", "4.48", "2", "0",
      "320", "240",     "25.00",           "w3 f1"};
  EXPECT_EQ(t, expected);
  // mp3_path stays filled from here on, so the next checks prove that the sound kind alone decides
  // the text: silence shows no path and the own sound shows the source path.
  u.sound_kind = AUDIOSRC_SILENCE;
  EXPECT_EQ(unit_row_texts(u)[1], "静音无声");
  EXPECT_EQ(unit_row_texts(u)[5], "无声");
  u.sound_kind = AUDIOSRC_SOURCE;
  EXPECT_EQ(unit_row_texts(u)[1], "同步声音");
  EXPECT_EQ(unit_row_texts(u)[5], "/clips/片段.flv");
}

}  // namespace
