/*
 * Tests the helpers behind the effect list: the dialog for a kind, the kinds a unit may hold once,
 * effect numbers typed as text, the preview rectangle, and edits of a unit's effect array. The
 * array tests give each record a tag in param1 and read the order back as a string. Extra blocks
 * are malloc'ed, and the unit stores copies, so a test frees the block it made while unit_fixture
 * releases the unit's.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "videoedit/effect_list_ops.h"

namespace {

veffect_rec effect_of(int kind, int tag) {
  veffect_rec e{};
  e.kind = kind;
  e.param1 = tag;
  return e;
}

veffect_rec with_extra(int kind, int tag, const char* bytes) {
  veffect_rec e = effect_of(kind, tag);
  // The terminator is counted too, so the block can be compared as a string: "picture" takes 8
  // bytes. The caller frees the block.
  e.extra_len = static_cast<int>(std::strlen(bytes)) + 1;
  e.extra = std::malloc(static_cast<std::size_t>(e.extra_len));
  std::memcpy(e.extra, bytes, static_cast<std::size_t>(e.extra_len));
  return e;
}

// A unit owning count effects, tagged 0 .. count - 1; effect 1 owns an extra block.
struct unit_fixture {
  unit_rec unit{};
  explicit unit_fixture(int count) {
    for (int i = 0; i < count; ++i) {
      veffect_rec e = i == 1 ? with_extra(VEFFECT_PICTURE, i, "picture") : effect_of(VEFFECT_RGB + i % 10, i);
      EXPECT_EQ(unit_effect_append(unit, e), i);
      // The unit has its own copy by now, so the block made here is released.
      if (e.extra_len > 0) std::free(e.extra);
    }
  }
  ~unit_fixture() { unit_release_effects(unit); }
  // Joins the tags without a separator, so the result is unambiguous for up to ten effects.
  std::string tags() const {
    std::string s;
    for (int i = 0; i < unit.veffect_count; ++i) s += std::to_string(unit.veffects[i].param1);
    return s;
  }
};

// The cases sit on the edges of the kind ranges: 10 and 11 part adjustments from shapes, 22 stands
// apart between the picture kinds 21 and 23, and 24, 31 and 50 lie just outside.
TEST(EffectDialogs, EveryKindFindsItsDialog) {
  struct {
    int kind, dialog;
  } cases[] = {
      {0, EFFECT_DIALOG_VIDEO_FX},  {1, EFFECT_DIALOG_VIDEO_FX},      {10, EFFECT_DIALOG_VIDEO_FX},
      {40, EFFECT_DIALOG_VIDEO_FX}, {49, EFFECT_DIALOG_VIDEO_FX},     {11, EFFECT_DIALOG_SHAPE},
      {19, EFFECT_DIALOG_SHAPE},    {20, EFFECT_DIALOG_PICTURE},      {21, EFFECT_DIALOG_PICTURE},
      {23, EFFECT_DIALOG_PICTURE},  {22, EFFECT_DIALOG_SECOND_VIDEO}, {30, EFFECT_DIALOG_TEXT},
      {24, EFFECT_DIALOG_NONE},     {31, EFFECT_DIALOG_NONE},         {50, EFFECT_DIALOG_NONE},
      {-1, EFFECT_DIALOG_NONE},
  };
  for (const auto& c : cases) EXPECT_EQ(effect_dialog_for_kind(c.kind), c.dialog) << "kind " << c.kind;
}

TEST(EffectKinds, OnlyAdjustmentsAreOnePerUnit) {
  // Kinds 1 and 7 are adjustments and block a second one; 14, 20 and 40 are there to show that
  // being listed is not enough. A count of 3 ends before the 7.
  const int listed[] = {14, 1, 20, 7, 40};
  EXPECT_TRUE(effect_kind_taken(listed, 5, 1));
  EXPECT_TRUE(effect_kind_taken(listed, 5, 7));
  EXPECT_FALSE(effect_kind_taken(listed, 5, 2));
  EXPECT_FALSE(effect_kind_taken(listed, 5, 14)) << "a second rectangle is allowed";
  EXPECT_FALSE(effect_kind_taken(listed, 5, 40)) << "fades may repeat";
  EXPECT_FALSE(effect_kind_taken(listed, 3, 7)) << "only the listed rows count";
  EXPECT_EQ(std::string(effect_kind_refusal(1)), "在视频效果列表中已存在RGB调整，不能增加，请选择修改");
  EXPECT_EQ(std::string(effect_kind_refusal(10)), "在视频效果列表中已存在模糊调整，不能增加，请选择修改");
  EXPECT_EQ(effect_kind_refusal(11), nullptr);
}

// The second argument is the number of effects, so with 3 the valid numbers are 0 to 2, and with 0
// there are none.
TEST(EffectNumbers, TextMustNameAnExistingEffect) {
  EXPECT_EQ(effect_number_from_text("0", 3), 0);
  EXPECT_EQ(effect_number_from_text("2", 3), 2);
  EXPECT_EQ(effect_number_from_text("3", 3), -1);
  EXPECT_EQ(effect_number_from_text("-1", 3), -1);
  EXPECT_EQ(effect_number_from_text("1x", 3), -1);
  EXPECT_EQ(effect_number_from_text("", 3), -1);
  EXPECT_EQ(effect_number_from_text(nullptr, 3), -1);
  // Twenty digits overflow even a 64-bit integer; the result must be a refusal, not a wrapped
  // number.
  EXPECT_EQ(effect_number_from_text("99999999999999999999", 3), -1);
  EXPECT_EQ(effect_number_from_text("0", 0), -1);
}

TEST(EffectPreviewRect, ScalesTo192By128AndSurvivesAZeroSource) {
  veffect_rec e{};
  e.x = 160, e.y = 120, e.w = 320, e.h = 240;
  // Widths scale by 192 / 640 and heights by 128 / 480: x 160 becomes 48, y 120 becomes 32, w 320
  // becomes 96 and h 240 becomes 64.
  effect_set_preview_rect(e, 640, 480);
  EXPECT_EQ(e.pv_x, 48);
  EXPECT_EQ(e.pv_y, 32);
  EXPECT_EQ(e.pv_w, 96);
  EXPECT_EQ(e.pv_h, 64);
  e.x = 7;
  // A zero width gives 0 for x and w instead of a division by zero, while the height still scales.
  // pv_x held 48 before, so the 0 proves it was rewritten.
  effect_set_preview_rect(e, 0, 480);
  EXPECT_EQ(e.pv_x, 0);
  EXPECT_EQ(e.pv_w, 0);
  EXPECT_EQ(e.pv_h, 64);
}

TEST(UnitEffects, DeleteKeepsOrderFreesTheBlockAndEmptiesTheArray) {
  unit_fixture f(4);
  EXPECT_FALSE(unit_effect_delete(f.unit, 4));
  EXPECT_FALSE(unit_effect_delete(f.unit, -1));
  EXPECT_TRUE(unit_effect_delete(f.unit, 1));  // the one with an extra block (ASan sees a leak or double free)
  EXPECT_EQ(f.tags(), "023");
  // Indexes shift after a deletion: in "023" index 2 is tag 3, and deleting index 0 next leaves
  // "2".
  EXPECT_TRUE(unit_effect_delete(f.unit, 2));
  EXPECT_TRUE(unit_effect_delete(f.unit, 0));
  EXPECT_EQ(f.tags(), "2");
  EXPECT_TRUE(unit_effect_delete(f.unit, 0));
  EXPECT_EQ(f.unit.veffect_count, 0);
  EXPECT_EQ(f.unit.veffects, nullptr);
  EXPECT_FALSE(unit_effect_delete(f.unit, 0));
}

TEST(UnitEffects, SwapsMoveRecordsWithTheirBlocks) {
  unit_fixture f(3);
  EXPECT_TRUE(unit_effect_swap(f.unit, 0, 1));
  EXPECT_EQ(f.tags(), "102");
  // The tags show that the records moved; this shows that the block and its length travelled with
  // them.
  ASSERT_GT(f.unit.veffects[0].extra_len, 0);
  EXPECT_STREQ(static_cast<const char*>(f.unit.veffects[0].extra), "picture");
  EXPECT_FALSE(unit_effect_swap(f.unit, 2, 3)) << "past the last record";
  EXPECT_FALSE(unit_effect_swap(f.unit, -1, 0));
  EXPECT_FALSE(unit_effect_swap(f.unit, 1, 1));
  EXPECT_EQ(f.tags(), "102");
}

TEST(UnitEffects, AppendAndReplaceStorePrivateCopies) {
  unit_fixture f(2);
  veffect_rec text = with_extra(VEFFECT_TEXT, 7, "text picture");
  const int at = unit_effect_append(f.unit, text);
  EXPECT_EQ(at, 2);
  EXPECT_NE(f.unit.veffects[at].extra, text.extra) << "the unit owns its own copy";
  // Wiping the source block would show through if the unit had kept the pointer instead of copying
  // the bytes.
  std::memset(text.extra, 0, static_cast<std::size_t>(text.extra_len));
  EXPECT_STREQ(static_cast<const char*>(f.unit.veffects[at].extra), "text picture");

  veffect_rec plain = effect_of(VEFFECT_RGB, 9);
  plain.extra_len = 5;  // a length without a block stores none
  // Record 1 owned the "picture" block, so a replace that did not free it would leak.
  EXPECT_TRUE(unit_effect_replace(f.unit, 1, plain));
  EXPECT_EQ(f.unit.veffects[1].extra, nullptr);
  EXPECT_EQ(f.unit.veffects[1].extra_len, 0);
  // Tag 9 took the place of 1, and the failed replace at index 3 below must not add a record.
  EXPECT_EQ(f.tags(), "097");
  EXPECT_FALSE(unit_effect_replace(f.unit, 3, plain));
  std::free(text.extra);
}

}  // namespace
