// The current unit and the modify mode on the slots' windows' data.
#include "project/unit_selection.h"
#include "project/unit_commands.h"

#include "slot_fixture.h"

namespace {

// Three slots are open when a test starts: slot 0 holds unit 0, cut from entries 10 to 50, slot 1
// holds unit 1, cut from 60 to 90, and slot 2 has no unit. The second add lands in slot 1 because
// slot 0 already belongs to a unit. The ranges expected below come from these numbers.
class Selection : public SlotTables {
protected:
  void SetUp() override {
    SlotTables::SetUp();
    clip = add_flv("片段", 200, 400);
    song = add_mp3("歌", 500);
    ASSERT_EQ(open(clip), 0);
    select(0, 10, 50);
    ASSERT_EQ(unit_add_range(0, progress), 0);
    select(0, 60, 90);
    ASSERT_EQ(unit_add_range(0, progress), 1);  // in slot 1
    ASSERT_EQ(open(clip), 2);                   // a slot without a unit
  }
  int clip = -1, song = -1;
};

// What the windows of every slot show: selections, marks and modify flags.
struct window_state {
  int sel_start, sel_end, saved_start, saved_end;
  bool selected, modify, view_modify;
  std::string tooltip;
  // Compares every member, so a new field takes part in the before and after check once
  // all_windows fills it. The initializer there is positional and must follow the order of the
  // members.
  bool operator==(const window_state&) const = default;
};
std::vector<window_state> all_windows() {
  std::vector<window_state> all;
  for (int s = 0; s < g_slot_count; ++s)
    for (const source_window_data* w : {&g_slot_windows[s].video, &g_slot_windows[s].audio})
      all.push_back({w->view.sel_start, w->view.sel_end, w->view.saved_start, w->view.saved_end, w->selected, w->modify,
                     w->view.modify, w->add_tooltip});
  return all;
}

TEST_F(Selection, SelectingASlotMarksItsPairAndShowsItsUnitsRange) {
  select(1, 0, 5);  // moved away from the unit's range
  const slot_selection chosen = slots_select(1);
  EXPECT_TRUE(chosen.handled);
  EXPECT_TRUE(chosen.usable);
  EXPECT_EQ(chosen.unit, 1);
  for (int s = 0; s < g_slot_count; ++s) {
    EXPECT_EQ(g_slot_windows[s].video.selected, s == 1) << s;
    EXPECT_EQ(g_slot_windows[s].audio.selected, s == 1) << s;
  }
  EXPECT_EQ(video_view(1).sel_start, 60);
  EXPECT_EQ(video_view(1).sel_end, 90);
  EXPECT_EQ(audio_view(1).sel_start, g_unit_table[1].audio_start);
  EXPECT_EQ(g_slot_windows[1].video.add_tooltip, ADD_UNIT_TIP);
}

TEST_F(Selection, ASlotWithoutAUnitIsSelectedWithItsOwnRange) {
  select(2, 7, 12);
  const slot_selection chosen = slots_select(2);
  EXPECT_EQ(chosen.unit, -1);
  EXPECT_TRUE(chosen.usable);
  EXPECT_EQ(video_view(2).sel_start, 7);
  EXPECT_EQ(video_view(2).sel_end, 12);
  // SetUp opens slots 0 to 2, so 9 names no slot.
  EXPECT_FALSE(slots_select(9).handled);
}

TEST_F(Selection, EnteringAndLeavingModifyModeLeavesEveryWindowAsItWas) {
  slots_select(0);
  // Taken after slots_select, which changes the selected flags itself, so the comparison below
  // covers just what the modify mode and the moved range did.
  const auto before = all_windows();
  slot_modify_enter(0);
  for (int s = 0; s < g_slot_count; ++s) {
    EXPECT_TRUE(g_slot_windows[s].video.modify) << s;
    // Only the modified unit's windows edit; the others are held.
    EXPECT_EQ(g_slot_windows[s].video.modifying, s == 0) << s;
    EXPECT_EQ(g_slot_windows[s].audio.modifying, s == 0) << s;
  }
  EXPECT_EQ(g_slot_windows[0].video.add_tooltip, MODIFY_UNIT_TIP);
  select(0, 12, 40);  // the user moves the range, then gives up
  slot_modify_leave(0);
  EXPECT_EQ(all_windows(), before);
}

TEST_F(Selection, CancelLeavesModifyModeEverywhere) {
  // Only slot 1 is entered, yet the flags are checked in every slot, because entering marks the
  // windows of the other slots too.
  slot_modify_enter(1);
  ASSERT_TRUE(g_slot_windows[1].video.modifying);
  slots_modify_cancel();
  for (int s = 0; s < g_slot_count; ++s) EXPECT_FALSE(g_slot_windows[s].video.modifying) << s;
  for (const window_state& w : all_windows()) {
    EXPECT_FALSE(w.modify);
    EXPECT_FALSE(w.view_modify);
  }
}

TEST_F(Selection, BindingFindsTheUnitsFilesOrLeavesItUnbound) {
  unit_binding b;
  ASSERT_TRUE(bind_unit_of_slot(1, b));
  EXPECT_EQ(b.unit, 1);
  EXPECT_EQ(b.file, clip);
  EXPECT_EQ(b.sound_file, clip);
  EXPECT_EQ(b.slot, 1);
  g_unit_table[1].sound_kind = AUDIOSRC_SILENCE;
  ASSERT_TRUE(bind_unit_of_slot(1, b));
  EXPECT_EQ(b.sound_file, -99);
  // An MP3 sound that is not in the file list leaves the panels unbound.
  g_unit_table[1].sound_kind = AUDIOSRC_MP3;
  std::strcpy(g_unit_table[1].mp3_path, "/music/gone.mp3");
  EXPECT_FALSE(bind_unit_of_slot(1, b));
  // b still held unit 1 from the successful call before, so -1 shows that a failed bind clears the
  // old result.
  EXPECT_EQ(b.unit, -1);
  EXPECT_FALSE(bind_unit_of_slot(2, b));  // a slot without a unit
}

TEST_F(Selection, TheTimelineGoesToTheLengthOfTheUnitsBefore) {
  int x = 0;
  ASSERT_TRUE(timeline_position_of_slot(1, false, 0, x));
  // Unit 0 covers 50 - 10 = 40 entries and is the only unit before slot 1's, which gives 120 - 192
  // = -72.
  EXPECT_EQ(x, 3 * 40 - 192);
  ASSERT_TRUE(timeline_position_of_slot(1, false, 1, x));
  // The other two scales take unit 0's length as 1600: a factor of 50 gives 80 - 192 = -112, and
  // 250 gives 400 - 192 = 208.
  EXPECT_EQ(x, 1600 * 50 / 1000 - 192);
  ASSERT_TRUE(timeline_position_of_slot(1, false, 2, x));
  EXPECT_EQ(x, 1600 * 250 / 1000 - 192);
  ASSERT_TRUE(timeline_position_of_slot(1, true, 0, x));
  EXPECT_EQ(x, g_unit_table[0].audio_end - g_unit_table[0].audio_start - 10);
  ASSERT_TRUE(timeline_position_of_slot(0, false, 0, x));
  // No unit comes before unit 0, so the length is zero and the fixed offset remains.
  EXPECT_EQ(x, -192);
  EXPECT_FALSE(timeline_position_of_slot(2, false, 0, x));
}

}  // namespace
