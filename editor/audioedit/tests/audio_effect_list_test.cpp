// The unit audio-effect panel's list logic: the texts a row shows, the
// one-per-kind rule, and the record changes of add, change, delete and move
// (with the extra blocks the records own).
#include "audioedit/audio_effect_list.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Fields not passed stay zero, so a record built here has no extra block and an empty entry and
// byte range. The append tests rely on this: a nonzero range can only come from the append call's
// own arguments.
aeffect_rec effect(int kind, int p1 = 0, int p2 = 0, int p3 = 0) {
  aeffect_rec e{};
  e.kind = kind;
  e.p1 = p1;
  e.p2 = p2;
  e.p3 = p3;
  return e;
}

struct description_case {
  aeffect_rec e;
  const char* name;
  const char* text;
};

TEST(AudioEffectRows, EachKindShowsItsNameAndDescriptionAt44100Stereo) {
  // Volume and balance sliders have 0 dB at 20, so 25 and 12 read as 5 and -8, and a balance of 26
  // as 6 left and -6 right. Fade positions are bytes at 44100 * 2 channels * 2 bytes = 176400 a
  // second, hence 88200 gives 0.50. Low-pass prints p2 as its cutoff, high-pass p1. Kind 8 is
  // unknown and gives empty strings.
  const description_case cases[] = {
      {effect(1, 25, 12), "音频大小调节", "左声道5 右声道-8"},
      {effect(2), "音频取反调节", "音频声音幅度取反"},
      {effect(3, 88200), "音频声音渐入", "音频声音渐入时间从开始到0.50秒"},
      {effect(4, 176400 * 3), "音频声音淡出", "音频声音淡出时间从3.00秒到结束"},
      {effect(5), "音频左右互换", "音频声音左声道与右声道互换"},
      {effect(6), "音频左右混音", "音频左右声道相互混合"},
      {effect(7, 26), "音频左右均衡", "音频左右均衡 左声道调整[6]DB,右声道调整[-6]DB,"},
      {effect(10, 200, 6), "音频人声过滤", "音频人声过滤 范围[200],强度[6]DB,"},
      {effect(20, 300, 6000, 6), "音频带通滤波", "音频带通滤波 范围[300--6000 Hz],精度[256]"},
      {effect(21, 300, 4000, 0), "音频低通滤波", "音频低通滤波 截止频率[4000 Hz],精度[4]"},
      {effect(22, 3000, 44100, 9), "音频高通滤波", "音频高通滤波 起始频率[3000 Hz],精度[512]"},
      {effect(23, 300, 6000, 1), "音频带止滤波", "音频带止滤波 范围[300--6000 Hz],精度[8]"},
      {effect(30, 2), "Quvel音频音效调整", "Quvel音频音效调整[2]"},
      {effect(8), "", ""},
  };
  for (const description_case& c : cases) {
    EXPECT_STREQ(aeffect_kind_name(c.e.kind), c.name) << c.e.kind;
    EXPECT_EQ(aeffect_description(c.e, 44100, 2), c.text) << c.e.kind;
  }
}

TEST(AudioEffectRows, TimesAreSecondsOfUnsignedBytePositions) {
  // 88200 / (44100 * 2 * 2) is 0.50, and 44100 / (22050 * 1 * 2) is 1.00.
  EXPECT_EQ(aeffect_seconds_text(88200, 44100, 2), "0.50");
  EXPECT_EQ(aeffect_seconds_text(44100, 22050, 1), "1.00");
  // A position past 2 GiB reads as the unsigned number it is.
  EXPECT_EQ(aeffect_seconds_text(std::int32_t(0x80000000u), 44100, 2), "12173.94");
  // No sound format known: one byte a second per channel pair, never a division by 0.
  EXPECT_EQ(aeffect_seconds_text(10, 0, 0), "5.00");
}

TEST(AudioEffectRules, EachKindOnceAndOneFilterOfAnyKind) {
  // The held kinds come first, the wanted kind second. Kinds 20 to 23 exclude one another, and the
  // text follows the wanted kind rather than the held one: asking for 21 beside 23 gives the
  // general filter text.
  const std::vector<int> band_stop{23};
  EXPECT_STREQ(aeffect_add_refusal(band_stop, 21), "在音频效果列表中已存在滤波调整，不能增加，请选择修改");
  EXPECT_STREQ(aeffect_add_refusal({21}, 23), "在音频效果列表中已存在带止滤波调整，不能增加，请选择修改");
  EXPECT_STREQ(aeffect_add_refusal({3, 1}, 1), "在音频效果列表中已存在音量大小调整，不能增加，请选择修改");
  EXPECT_STREQ(aeffect_add_refusal({30}, 30), "在音频效果列表中已存在Quvel音效调整，不能增加，请选择修改");
  EXPECT_STREQ(aeffect_add_refusal({5}, 5), "在音频效果列表中已存在音量左右互换调整，不能增加，请选择修改");
  // A fade-in and a fade-out live side by side; a filter beside the other kinds.
  EXPECT_EQ(aeffect_add_refusal({3}, 4), nullptr);
  // None of the held kinds is a filter, so the first filter is still allowed; null means no
  // refusal.
  EXPECT_EQ(aeffect_add_refusal({1, 3, 4, 5, 6, 7, 10, 30}, 22), nullptr);
  EXPECT_EQ(aeffect_add_refusal({}, 1), nullptr);
}

// A unit whose records each own an extra block holding their kind.
struct unit_with_effects {
  unit_rec unit{};
  explicit unit_with_effects(std::vector<int> kinds) {
    for (int k : kinds) {
      aeffect_rec e = effect(k, k * 10);
      // The tag dies at the end of each pass, so the append has to copy the block; keeping the
      // pointer would leave the record with a dangling one.
      int tag = k;
      e.extra = &tag;
      e.extra_len = sizeof tag;
      EXPECT_GE(unit_aeffect_append(unit, e, 2, 9, 100, 900), 0);
    }
  }
  // Ends only because each delete lowers the count; the rows behind row 0 move down to take its
  // place.
  ~unit_with_effects() {
    while (unit.aeffect_count > 0) unit_aeffect_delete(unit, 0);
  }
  // Reads each block as an int, so call it only while the records still hold the tags from the
  // constructor, not after an overwrite has put in other data.
  std::vector<int> kinds() const {
    std::vector<int> k;
    for (int i = 0; i < unit.aeffect_count; ++i) {
      k.push_back(unit.aeffects[i].kind);
      EXPECT_EQ(*static_cast<const int*>(unit.aeffects[i].extra), unit.aeffects[i].kind) << "the block moved along";
    }
    return k;
  }
};

TEST(AudioEffectRecords, AppendCopiesTheBlockAndTakesTheRange) {
  unit_with_effects u({1});
  const aeffect_rec& r = u.unit.aeffects[0];
  EXPECT_EQ(r.start_entry, 2u);
  EXPECT_EQ(r.end_entry, 9u);
  EXPECT_EQ(r.start_byte, 100);
  EXPECT_EQ(r.end_byte, 900);
  EXPECT_EQ(r.p1, 10);
  EXPECT_EQ(r.extra_len, int(sizeof(int)));
  EXPECT_EQ(r.started, 0);
  EXPECT_EQ(r.position, 0);
}

TEST(AudioEffectRecords, DeleteAndSwapKeepTheBlocksWithTheirRecords) {
  unit_with_effects u({1, 3, 4, 21});
  EXPECT_TRUE(unit_aeffect_swap(u.unit, 0, 1));
  EXPECT_EQ(u.kinds(), (std::vector<int>{3, 1, 4, 21}));
  EXPECT_FALSE(unit_aeffect_swap(u.unit, 3, 4)) << "the last row does not move down";
  EXPECT_FALSE(unit_aeffect_swap(u.unit, -1, 0)) << "row 0 does not move up";
  // Row 2 holds kind 4 after the swap. Three rows remain, so index 3 below is one past the end and
  // is refused.
  EXPECT_TRUE(unit_aeffect_delete(u.unit, 2));
  EXPECT_EQ(u.kinds(), (std::vector<int>{3, 1, 21}));
  EXPECT_FALSE(unit_aeffect_delete(u.unit, 3));
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(unit_aeffect_delete(u.unit, 0));
  EXPECT_EQ(u.unit.aeffect_count, 0);
  EXPECT_EQ(u.unit.aeffects, nullptr) << "the last delete leaves no array";
}

TEST(AudioEffectRecords, OverwriteReplacesTheBlockAndKeepsTheRange) {
  unit_with_effects u({21});
  aeffect_rec changed = effect(23, 300, 6000, 2);
  std::vector<double> taps{0.25, 0.5, 0.25};
  // Gives the record a block of its own, which the caller frees. Freeing it right after the
  // overwrite, before the row is read, shows that the unit holds its own copy.
  ASSERT_TRUE(aeffect_take_taps(changed, taps));
  ASSERT_TRUE(unit_aeffect_overwrite(u.unit, 0, changed));
  std::free(changed.extra);
  const aeffect_rec& r = u.unit.aeffects[0];
  EXPECT_EQ(r.kind, 23);
  // Three taps give a count of 3 and 3 * 8 = 24 bytes, whatever precision index p3 holds.
  EXPECT_EQ(r.fx_index, 3) << "the stored count is the designed count";
  ASSERT_EQ(r.extra_len, 24);
  EXPECT_EQ(std::memcmp(r.extra, taps.data(), 24), 0);
  // The range in the new record is all zero, so 100 and 9 can only be the values from the original
  // append.
  EXPECT_EQ(r.start_byte, 100);
  EXPECT_EQ(r.end_entry, 9u);
  // Without a block the record then has none.
  ASSERT_TRUE(unit_aeffect_overwrite(u.unit, 0, effect(1, 20, 20)));
  EXPECT_EQ(u.unit.aeffects[0].extra, nullptr);
  EXPECT_EQ(u.unit.aeffects[0].extra_len, 0);
  EXPECT_FALSE(unit_aeffect_overwrite(u.unit, 1, effect(1)));
}

}  // namespace
