// The effect control page's list apart from its window: the effects' names
// and boxes, the rows' texts and colours, and moving a row of the order.
#include "effect_list_model.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace audiofx;

// insert reports false for an id already in the set, so two effects with the same box fail.
// Switching on one enable in a new mix_params and reading them all back shows that no two effects
// share a byte.
TEST(EffectList, EveryEffectHasItsOwnBoxAndItsEnable) {
  std::set<UINT> boxes;
  for (int effect = 1; effect <= ZARVMIX_EFFECT_COUNT; ++effect) {
    const effect_entry* e = effect_of(effect);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->number, effect);
    EXPECT_TRUE(boxes.insert(e->check_id).second) << effect;
    EXPECT_EQ(effect_of_check(e->check_id), effect);
    // Each enable byte is a field of its own.
    mix_params p;
    enable_of(p, effect) = 1;
    for (int other = 1; other <= ZARVMIX_EFFECT_COUNT; ++other)
      EXPECT_EQ(enable_of(p, other), other == effect ? 1 : 0) << effect << "/" << other;
  }
  // 0 and 17 lie just outside the effects and have no entry; a box that belongs to no effect gives
  // the number 0.
  EXPECT_EQ(effect_of(0), nullptr);
  EXPECT_EQ(effect_of(17), nullptr);
  EXPECT_EQ(effect_of_check(3082), 0);
  EXPECT_STREQ(effect_of(14)->row_name, "超重低音效果器");
  EXPECT_STREQ(effect_of(14)->check_caption, "超重低音器");
  EXPECT_STREQ(effect_of(7)->check_tooltip, "回响效果器");
  EXPECT_STREQ(effect_of(3)->check_tooltip, "音调变化器有效");
}

TEST(EffectList, RowsShowWhetherTheirEffectIsOn) {
  EXPECT_EQ(row_number_text(16), "16");
  EXPECT_STREQ(row_validity_text(true), "有效");
  EXPECT_STREQ(row_validity_text(false), "无效");
  EXPECT_EQ(row_image(true), 0);
  EXPECT_EQ(row_image(false), 1);
  EXPECT_EQ(row_colours(false, 0).back, 0xFF1010u);
  EXPECT_EQ(row_colours(false, 1).text, 0x00FFFFu);
  EXPECT_EQ(row_colours(false, 2).back, 0xCD7302u);
  // An enabled row looks the same in every column, while the disabled row above is checked for one
  // colour per column.
  for (int c = 0; c < LIST_COLUMNS; ++c) {
    EXPECT_EQ(row_colours(true, c).text, 0xFFFFFFu);
    EXPECT_EQ(row_colours(true, c).back, 0x1010FFu);
  }
}

effect_order order_of(std::initializer_list<int> rows) {
  effect_order o;
  // count is the next free row and, at the end, the length; callers must pass no more values than
  // rows holds.
  for (int r : rows) o.rows[std::size_t(o.count++)] = std::uint8_t(r);
  return o;
}

// Rows count from 0, so row 4 of the default order holds effect 5. Up swaps it with effect 4 in
// row 3; two moves down take it through row 4 to row 5, and selected follows each time.
TEST(EffectList, ARowMovesOnePlaceAndTheSelectionFollows) {
  effect_order o = default_order();
  int selected = 4;
  EXPECT_TRUE(move_row(o, selected, row_move::up));
  EXPECT_EQ(selected, 3);
  EXPECT_EQ(o.rows[3], 5);
  EXPECT_EQ(o.rows[4], 4);
  EXPECT_TRUE(move_row(o, selected, row_move::down));
  EXPECT_TRUE(move_row(o, selected, row_move::down));
  EXPECT_EQ(selected, 5);
  EXPECT_EQ(o.rows[5], 5);
  EXPECT_EQ(row_of_effect(o, 5), 5);
}

TEST(EffectList, NothingMovesWithoutASelectionPastTheEndsOrInAShortList) {
  effect_order o = default_order();
  int none = -1, top = 0, bottom = 15, beyond = 16;
  EXPECT_FALSE(move_row(o, none, row_move::up));
  EXPECT_FALSE(move_row(o, top, row_move::up));
  EXPECT_FALSE(move_row(o, bottom, row_move::down));
  EXPECT_FALSE(move_row(o, beyond, row_move::up));
  EXPECT_EQ(top, 0);
  EXPECT_EQ(bottom, 15);
  effect_order two = order_of({3, 7});
  // The refused move in the two-row list leaves second at 1, so the next call moves effect 7 above
  // effect 3 in the three-row list.
  int second = 1;
  EXPECT_FALSE(move_row(two, second, row_move::up));
  effect_order three = order_of({3, 7, 9});
  EXPECT_TRUE(move_row(three, second, row_move::up));
  EXPECT_EQ(three.rows[0], 7);
}

TEST(EffectList, AnEffectInTwoRowsIsFoundInTheFirst) {
  const effect_order o = order_of({5, 2, 5});
  EXPECT_EQ(row_of_effect(o, 5), 0);
  EXPECT_EQ(row_of_effect(o, 9), -1);
}

}  // namespace
