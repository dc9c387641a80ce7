// The working effect list: the one-per-kind rule over its kinds, the private copy that only
// a write-back puts into the unit, and the range change with its fades.
#include "audioedit/audio_edit_list.h"
#include "audioedit/audio_effect_list.h"
#include "audioedit/fir_design.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(AudioEffectAddRule, OneEffectPerKindAndOneFilter) {
  struct row {
    std::vector<int> held;
    int kind;
    const char* refusal;  // null: allowed
  };
  const row rows[] = {
      {{}, 1, nullptr},
      {{1}, 1, "在音频效果列表中已存在音量大小调整，不能增加，请选择修改"},
      {{3}, 4, nullptr},  // a fade-in beside a fade-out
      {{4}, 4, "在音频效果列表中已存在音量淡出调整，不能增加，请选择修改"},
      {{23}, 21, "在音频效果列表中已存在滤波调整，不能增加，请选择修改"},
      {{20}, 23, "在音频效果列表中已存在带止滤波调整，不能增加，请选择修改"},
      {{22}, 20, "在音频效果列表中已存在滤波调整，不能增加，请选择修改"},
      {{1, 3, 4, 5, 6, 7, 10}, 22, nullptr},
      {{10}, 10, "在音频效果列表中已存在人声过滤调整，不能增加，请选择修改"},
      {{30}, 30, "在音频效果列表中已存在Quvel音效调整，不能增加，请选择修改"},
      {{7}, 7, "在音频效果列表中已存在音量左右声道平衡调整，不能增加，请选择修改"},
  };
  for (const row& r : rows) {
    aeffect_list list;
    for (int k : r.held) list.append(k, 0, 0, 0, 0, nullptr, 0, unit_rec{}, {});
    const char* got = aeffect_add_refusal(list.kinds(), r.kind);
    SCOPED_TRACE(r.kind);
    if (r.refusal == nullptr)
      EXPECT_EQ(got, nullptr);
    else
      EXPECT_STREQ(got, r.refusal);
  }
}

TEST(AudioEffectNames, KindNamesAndTapCounts) {
  EXPECT_STREQ(aeffect_kind_name(4), "音频声音淡出");
  EXPECT_STREQ(aeffect_kind_name(30), "Quvel音频音效调整");
  EXPECT_STREQ(aeffect_kind_name(99), "");
  const int taps[][2] = {{0, 4}, {3, 32}, {6, 256}, {7, 512}, {-1, 512}, {40, 512}};
  for (auto [index, n] : taps) EXPECT_EQ(fir_nominal_taps(index), n) << index;
}

// A unit over frames 10..30 of a source of 40 frames of 1000 PCM bytes each.
class WorkingList : public testing::Test {
protected:
  void SetUp() override {
    for (int i = 0; i < 40; ++i) {
      aidx_entry_rec e{};
      e.pcm_start = i * 1000;
      e.pcm_end = i * 1000 + 1000;
      entries.push_back(e);
    }
    source = {entries.data(), int(entries.size())};
    unit.audio_start = 10;
    unit.audio_end = 30;
  }
  void TearDown() override { unit_release_effects(unit); }
  std::vector<aidx_entry_rec> entries;
  audio_range_source source;
  unit_rec unit{};
};

TEST_F(WorkingList, ChangesStayPrivateUntilWrittenBack) {
  const double taps[4] = {0.1, 0.2, 0.3, 0.4};
  aeffect_list setup;
  setup.append(AEFFECT_LOW_PASS, 100, 2000, 0, 4, taps, sizeof taps, unit, source);
  setup.append(AEFFECT_VOLUME, 150, 0, 0, 0, nullptr, 0, unit, source);
  setup.write_to(unit);
  ASSERT_EQ(unit.aeffect_count, 2);
  const void* unit_taps = unit.aeffects[0].extra;

  aeffect_list work;
  work.copy_from(unit);
  ASSERT_EQ(work.count(), 2);
  EXPECT_NE(work[0].extra, unit_taps);  // a copy of the block, not the unit's
  static_cast<double*>(work[0].extra)[0] = 9;
  work.change(1, AEFFECT_VOLUME, 50, 0, 0, 0, nullptr, 0);
  work.remove(0);
  // Nothing of that reached the unit.
  EXPECT_EQ(unit.aeffect_count, 2);
  EXPECT_EQ(unit.aeffects[1].p1, 150);
  EXPECT_EQ(static_cast<const double*>(unit.aeffects[0].extra)[0], 0.1);

  work.write_to(unit);
  ASSERT_EQ(unit.aeffect_count, 1);
  EXPECT_EQ(unit.aeffects[0].kind, AEFFECT_VOLUME);
  EXPECT_EQ(unit.aeffects[0].p1, 50);
  work.remove(0);
  work.write_to(unit);
  EXPECT_EQ(unit.aeffect_count, 0);
  EXPECT_EQ(unit.aeffects, nullptr);
}

TEST_F(WorkingList, NewEffectsCoverTheWholeAudioRangeAndMovesCarryTheirBlocks) {
  aeffect_list work;
  const unsigned char block[528] = {7};
  EXPECT_EQ(work.append(AEFFECT_SOUND_FX, 3, 0, 0, 0, block, 528, unit, source), 0);
  EXPECT_EQ(work.append(AEFFECT_FADE_IN, 500, 0, 0, 0, nullptr, 0, unit, source), 1);
  const aeffect_rec& e = work[1];
  EXPECT_EQ(e.start_entry, 10u);
  EXPECT_EQ(e.end_entry, 30u);
  EXPECT_EQ(e.start_byte, 10000);
  EXPECT_EQ(e.end_byte, 31000);  // the end position of the entry at the end index
  EXPECT_EQ(e.extra_len, 0);
  EXPECT_FALSE(work.swap(1, 2));
  EXPECT_TRUE(work.swap(0, 1));
  EXPECT_EQ(work[1].kind, AEFFECT_SOUND_FX);
  ASSERT_EQ(work[1].extra_len, 528);
  EXPECT_EQ(static_cast<const unsigned char*>(work[1].extra)[0], 7);
  EXPECT_EQ(work[0].extra, nullptr);
}

TEST_F(WorkingList, RangeChangesKeepTheFades) {
  aeffect_list work;
  // Whole range: 10000..31000 (21000 bytes).
  work.append(AEFFECT_FADE_IN, 8000, 0, 0, 0, nullptr, 0, unit, source);
  work.append(AEFFECT_FADE_OUT, 15000, 0, 0, 0, nullptr, 0, unit, source);  // fades over the last 6000 bytes
  work.append(AEFFECT_VOLUME, 150, 0, 0, 0, nullptr, 0, unit, source);

  EXPECT_FALSE(work.set_range(0, 12, 13, source));  // one frame: refused, nothing changes
  EXPECT_EQ(work[0].start_entry, 10u);

  // Frames 12..16: bytes 12000..17000 (5000 bytes).
  ASSERT_TRUE(work.set_range(0, 12, 16, source));
  EXPECT_EQ(work[0].start_byte, 12000);
  EXPECT_EQ(work[0].end_byte, 17000);
  EXPECT_EQ(work[0].p1, 5000);  // the fade-in cut to the new range

  ASSERT_TRUE(work.set_range(1, 12, 20, source));  // 9000 bytes
  EXPECT_EQ(work[1].p1, 9000 - 6000);              // still fades over its last 6000 bytes
  ASSERT_TRUE(work.set_range(1, 12, 15, source));  // 4000 bytes: the whole range fades
  EXPECT_EQ(work[1].p1, 0);
  ASSERT_TRUE(work.set_range(1, 10, 30, source));  // back to 21000: 21000 - 4000 kept
  EXPECT_EQ(work[1].p1, 17000);

  ASSERT_TRUE(work.set_range(2, 20, 25, source));
  EXPECT_EQ(work[2].p1, 150);  // other kinds keep their parameters
}

}  // namespace
