// The unit commands on the tables: adding a slot's selection (on its own
// slot and on a copy), changing a unit's ranges, deleting, moving and
// pasting, with the refusals of each.
#include "project/unit_commands.h"
#include "project/unit_list_ops.h"

#include "slot_fixture.h"

#include <cstdlib>

namespace {

class UnitCommands : public SlotTables {
protected:
  // The base must run first, since it empties the tables that the next lines fill. Each test then
  // starts with two input files, one open slot numbered 0 and no units. The sound lasts 400 x 23 =
  // 9200 ms and so covers all 8000 ms of the video.
  void SetUp() override {
    SlotTables::SetUp();
    clip = add_flv("片段", 200, 400);  // 40 ms frames, 23 ms chunks
    song = add_mp3("歌", 500);         // 26 ms frames: 13 s
    slot = open(clip);
    ASSERT_EQ(slot, 0);
  }
  int clip = -1, song = -1, slot = -1;
};

TEST_F(UnitCommands, AddTakesTheSelectionWithTheClipsOwnSound) {
  select(slot, 25, 75);
  ASSERT_EQ(unit_add_range(slot, progress), 0);
  ASSERT_EQ(g_unit_count, 1);
  const unit_rec& u = g_unit_table[0];
  EXPECT_EQ(u.slot, slot);
  EXPECT_EQ(u.video_start, 25);
  EXPECT_EQ(u.video_end, 75);
  EXPECT_EQ(u.video_start_ms, 1000);
  EXPECT_EQ(u.video_end_ms, 3000);
  // Key frames are at 0, 10, 20 and so on, so 20 is the last one not after frame 25.
  EXPECT_EQ(u.key_start, 20);
  EXPECT_STREQ(u.source_path, g_infile_table[clip].path);
  EXPECT_EQ(u.file_index, clip);
  EXPECT_EQ(u.sound_kind, AUDIOSRC_SOURCE);
  EXPECT_EQ(u.unit_valid, 1);
  // The chunks that cover the video range's times: 1000 ms lies in chunk 44 (1012 ms is the first at or after it).
  EXPECT_EQ(u.audio_start, 44);
  EXPECT_EQ(u.audio_start_ms, 44 * 23);
  // The end follows the same rule as the start: chunk 130 is at 2990 ms, so 131, at 3013 ms, is
  // the first at or after 3000 ms.
  EXPECT_EQ(u.audio_end, 131);
  EXPECT_EQ(u.audio_end_ms, 131 * 23);
  // The derived sound range is also put into the audio view, so the window shows what the unit
  // holds.
  EXPECT_EQ(audio_view(slot).sel_start, 44);
  EXPECT_EQ(audio_view(slot).sel_end, 131);
}

TEST_F(UnitCommands, AddIsRefusedWithoutARangeASlotOrRoom) {
  // Start and end are equal, so the range is empty.
  select(slot, 30, 30);
  EXPECT_EQ(unit_add_range(slot, progress), -1);
  select(slot, 30, 200);  // past the last frame
  EXPECT_EQ(unit_add_range(slot, progress), -1);
  select(slot, 30, 40);
  EXPECT_EQ(unit_add_range(5, progress), -1);
  // Only the count is raised; the records behind it are not filled. It goes back to 0 below so
  // that TearDown does not meet units that were never built.
  g_unit_count = UNIT_CAPACITY - 1;  // 255 units exist
  EXPECT_EQ(unit_add_range(slot, progress), -1);
  EXPECT_EQ(g_unit_count, UNIT_CAPACITY - 1);
  g_unit_count = 0;
  // These refusals show no message; running out of slots does, as a later test checks.
  EXPECT_TRUE(msgbox_record::shown().empty());
}

TEST_F(UnitCommands, AnMp3LongerThanTheRangeBecomesTheSoundFromItsStart) {
  select(slot, 0, 100);  // 4 s
  // The sound chosen in the window is a path and a kind. The add finds the input file from that
  // path, hence sound_file_index, and takes rate and channels from its record.
  std::strcpy(g_slot_windows[slot].video.mp3_path, g_infile_table[song].path);
  g_slot_windows[slot].video.sound_kind = AUDIOSRC_MP3;
  ASSERT_EQ(unit_add_range(slot, progress), 0);
  const unit_rec& u = g_unit_table[0];
  EXPECT_EQ(u.sound_kind, AUDIOSRC_MP3);
  EXPECT_STREQ(u.mp3_path, g_infile_table[song].path);
  EXPECT_EQ(u.sound_file_index, song);
  EXPECT_EQ(u.sound_rate, 22050);
  EXPECT_EQ(u.sound_channels, 1);
  EXPECT_EQ(u.audio_start, 0);
  EXPECT_EQ(u.audio_end, 154);  // the first frame at or after 4000 ms: 154 x 26 = 4004
  EXPECT_EQ(g_slot_table[slot].sound_kind, AUDIOSRC_MP3);
  // The audio view now holds the song's 500 entries in place of the clip's 400.
  EXPECT_EQ(audio_view(slot).audio.size(), 500u);
}

TEST_F(UnitCommands, AnMp3NotLongerThanTheRangeGivesSilence) {
  const int short_song = add_mp3("短", 100);  // 2.574 s
  select(slot, 0, 100);                       // 4 s
  std::strcpy(g_slot_windows[slot].video.mp3_path, g_infile_table[short_song].path);
  g_slot_windows[slot].video.sound_kind = AUDIOSRC_MP3;
  ASSERT_EQ(unit_add_range(slot, progress), 0);
  const unit_rec& u = g_unit_table[0];
  EXPECT_EQ(u.sound_kind, AUDIOSRC_SILENCE);
  // The end of a silent range is counted in steps of 30 ms with the fraction dropped: 4000 / 30
  // gives 133. The end time keeps the full 4000 ms.
  EXPECT_EQ(u.audio_end, 4000 / 30);
  EXPECT_EQ(u.audio_end_ms, 4000);
  EXPECT_STREQ(u.mp3_path, "");
}

TEST_F(UnitCommands, AddOnASlotThatHasAUnitGivesTheNewOneASlotOfItsOwn) {
  select(slot, 10, 50);
  ASSERT_EQ(unit_add_range(slot, progress), 0);
  select(slot, 60, 90);
  ASSERT_EQ(unit_add_range(slot, progress), 1);
  // Slot 0 belongs to the first unit, so the second add opens slot 1 and takes the selection 60 to
  // 90 along.
  EXPECT_EQ(g_unit_table[1].slot, 1);
  EXPECT_EQ(g_slot_count, 2);
  EXPECT_EQ(g_slot_windows[1].video.view.sel_start, 60);
  EXPECT_EQ(g_slot_windows[1].video.view.sel_end, 90);
}

TEST_F(UnitCommands, AddOnACopyOpensAFurtherSlotWithThePendingSound) {
  select(slot, 10, 50);
  ASSERT_EQ(unit_add_range(slot, progress), 0);
  select(slot, 100, 150);
  // For a copy the pending sound is read from the slot table, not from the video window's fields
  // that the MP3 tests above set.
  g_slot_table[slot].sound_kind = AUDIOSRC_MP3;
  std::strcpy(g_slot_table[slot].mp3_path, g_infile_table[song].path);
  const int n = unit_add_range_copy(slot, progress);
  ASSERT_EQ(n, 1);
  const unit_rec& u = g_unit_table[1];
  EXPECT_EQ(u.slot, 1);
  // The source window remembers which slot was made as its copy.
  EXPECT_EQ(g_slot_windows[slot].video.copy_slot, 1);
  EXPECT_EQ(u.video_start, 100);
  EXPECT_EQ(u.video_end, 150);
  EXPECT_EQ(u.sound_kind, AUDIOSRC_MP3);
  // The video range starts at 4000 ms, yet the song is taken from its own beginning; only the
  // length of 50 x 40 = 2000 ms counts.
  EXPECT_EQ(u.audio_start, 0);
  EXPECT_EQ(u.audio_end, 77);  // 2000 ms: 77 x 26 = 2002
  EXPECT_EQ(g_slot_windows[1].audio.title,
            std::string("FLV编辑单元[1] ") + g_infile_table[song].path + "声音编辑窗口[mp3类型]");
  // The first unit keeps its own sound and slot.
  EXPECT_EQ(g_unit_table[0].slot, 0);
  EXPECT_EQ(g_unit_table[0].sound_kind, AUDIOSRC_SOURCE);
}

TEST_F(UnitCommands, WithTwelveSlotsInUseACopyIsRefusedWithTheMessage) {
  select(slot, 10, 50);
  ASSERT_EQ(unit_add_range(slot, progress), 0);
  // Slot 0 has the unit and the other slots are opened without one. They count as in use all the
  // same, so no slot is left for the copy.
  for (int i = 1; i < SLOT_CAPACITY; ++i) ASSERT_EQ(open(clip), i);
  msgbox_record::clear();
  EXPECT_EQ(unit_add_range_copy(slot, progress), -1);
  EXPECT_EQ(g_unit_count, 1);
  ASSERT_EQ(msgbox_record::shown().size(), 1u);
  EXPECT_EQ(msgbox_record::shown()[0].text, "窗口数量太多，请删除部分窗口");
}

TEST_F(UnitCommands, UpdateRangeCutsTheEffectsAndRederivesTheSound) {
  // Frame 199 is the last of the clip and the highest end accepted; 200 is refused above.
  select(slot, 100, 200 - 1);
  ASSERT_EQ(unit_add_range(slot, progress), 0);
  unit_rec& u = g_unit_table[0];
  u.veffect_count = 2;
  // The memory comes from calloc, so the fields the test leaves alone, the extra pointer and its
  // length among them, are zero.
  u.veffects = static_cast<veffect_rec*>(std::calloc(2, sizeof(veffect_rec)));
  u.veffects[0].start_frame = 110;
  u.veffects[0].end_frame = 140;
  u.veffects[1].start_frame = 170;
  u.veffects[1].end_frame = 190;
  // The window's range mode decides what happens to the effects. With the cut, 110 to 140 lies
  // inside 100 to 150 and stays as it is, while 170 to 190 lies outside and goes.
  g_slot_windows[slot].video.range_mode = RANGEFX_CUT;
  select(slot, 100, 150);
  ASSERT_EQ(unit_update_range(slot, progress), 0);
  EXPECT_EQ(u.video_end, 150);
  EXPECT_EQ(u.video_end_ms, 6000);
  ASSERT_EQ(u.veffect_count, 1);
  EXPECT_EQ(u.veffects[0].end_frame, 140);
  // The own sound is re-derived for the new 2 s range.
  EXPECT_EQ(u.sound_kind, AUDIOSRC_SOURCE);
  // The range runs from 4000 to 6000 ms: chunk 174 is at 4002 ms and chunk 261 at 6003 ms, which
  // makes 2001.
  EXPECT_EQ(u.audio_end_ms - u.audio_start_ms, 2001);  // 87 chunks of 23 ms
  EXPECT_EQ(unit_update_range(3, progress), -1);
}

TEST_F(UnitCommands, UpdateOfASlotWithoutAUnitChangesNoUnit) {
  // The selection itself is valid, so the refusal comes only from the missing unit.
  select(slot, 10, 50);
  EXPECT_EQ(unit_update_range(slot, progress), -1);
  EXPECT_EQ(unit_update_audio_range(slot, progress), -1);
}

TEST_F(UnitCommands, UpdateAudioRangeTakesTheAudioSelection) {
  select(slot, 10, 50);  // 1.6 s
  ASSERT_EQ(unit_add_range(slot, progress), 0);
  audio_view(slot).sel_start = 200;
  // The selected 100 chunks last 2300 ms, longer than the 1600 ms of video, so this end is not the
  // one the unit gets.
  audio_view(slot).sel_end = 300;
  g_slot_windows[slot].audio.sound_kind = AUDIOSRC_SOURCE;
  ASSERT_EQ(unit_update_audio_range(slot, progress), 0);
  const unit_rec& u = g_unit_table[0];
  EXPECT_EQ(u.audio_start, 200);
  // The range keeps the video's length: its end is found from the start.
  EXPECT_EQ(u.audio_end, 270);  // 200 x 23 + 1600 = 6200: chunk 270 (6210 ms)
}

TEST_F(UnitCommands, DeleteFreesTheSlotAndMovesTheLaterUnitsDown) {
  select(slot, 10, 50);
  ASSERT_EQ(unit_add_range(slot, progress), 0);
  select(slot, 60, 90);
  ASSERT_EQ(unit_add_range(slot, progress), 1);
  ASSERT_EQ(unit_delete(0), 0);
  EXPECT_EQ(g_unit_count, 1);
  EXPECT_EQ(g_unit_table[0].slot, 1);
  EXPECT_EQ(g_unit_table[1].slot, -1);
  // The freed slot keeps its place in the table with state 2 and its video entries are dropped.
  // The slot count does not fall, and opening a file later reuses number 0 instead of adding a
  // slot.
  EXPECT_EQ(g_slot_table[0].state, 2);
  EXPECT_TRUE(video_view(0).video.empty());
  EXPECT_EQ(unit_delete(0), -1);
  // A freed slot is the next one handed out.
  EXPECT_EQ(open(clip), 0);
  EXPECT_EQ(g_slot_count, 2);
}

TEST_F(UnitCommands, MovesStopAtTheEnds) {
  // The selections are 10 to 20, 30 to 40 and 50 to 60. Each add gets a slot of its own, so the
  // slot numbers 0, 1 and 2 identify the units while they move.
  for (int range : {0, 1, 2}) {
    select(slot, 10 + range * 20, 20 + range * 20);
    ASSERT_GE(unit_add_range(slot, progress), 0);
  }
  auto slots = [] {
    std::vector<int> s;
    for (int u = 0; u < g_unit_count; ++u) s.push_back(g_unit_table[u].slot);
    return s;
  };
  ASSERT_EQ(slots(), (std::vector<int>{0, 1, 2}));
  // Forward means towards index 0 and back towards the end. A unit already at that end gives false
  // and the order stays.
  EXPECT_FALSE(unit_move_forward(0));
  EXPECT_FALSE(unit_move_back(2));
  EXPECT_TRUE(unit_move_back(0));
  EXPECT_EQ(slots(), (std::vector<int>{1, 0, 2}));
  EXPECT_TRUE(unit_move_forward(2));
  EXPECT_EQ(slots(), (std::vector<int>{1, 2, 0}));
  EXPECT_TRUE(unit_move_first(2));
  EXPECT_EQ(slots(), (std::vector<int>{0, 1, 2}));
  EXPECT_FALSE(unit_move_first(0));
  EXPECT_TRUE(unit_move_last(0));
  EXPECT_EQ(slots(), (std::vector<int>{1, 2, 0}));
  EXPECT_FALSE(unit_move_last(2));
}

TEST_F(UnitCommands, PasteCopiesTheUnitWithItsEffectsIntoACopyOfItsSlot) {
  select(slot, 10, 50);
  ASSERT_EQ(unit_add_range(slot, progress), 0);
  select(slot, 60, 90);
  ASSERT_EQ(unit_add_range(slot, progress), 1);
  // This refers to record 0, not to the unit in it; after the insertion below, record 0 holds the
  // pasted unit.
  unit_rec& first = g_unit_table[0];
  first.veffect_count = 1;
  first.veffects = static_cast<veffect_rec*>(std::calloc(1, sizeof(veffect_rec)));
  first.veffects[0].extra_len = 8;
  first.veffects[0].extra = std::calloc(1, 8);

  EXPECT_EQ(unit_paste(-1, -1, progress), -1);  // nothing copied
  ASSERT_EQ(unit_paste(0, -1, progress), 2);    // appended
  EXPECT_EQ(g_unit_table[2].slot, 2);
  EXPECT_EQ(g_unit_table[2].video_start, 10);
  // Effects and extra blocks must be separate memory, or releasing one unit would leave the other
  // with freed pointers.
  EXPECT_NE(g_unit_table[2].veffects, first.veffects);
  EXPECT_NE(g_unit_table[2].veffects[0].extra, first.veffects[0].extra);
  EXPECT_EQ(g_slot_windows[2].video.view.video.size(), 200u);

  // The source index counts positions before the insertion: record 1 is the unit starting at frame
  // 60, and the paste then moves it to record 2.
  ASSERT_EQ(unit_paste(1, 0, progress), 0);  // inserted before the first unit
  std::vector<int> slots;
  for (int u = 0; u < g_unit_count; ++u) slots.push_back(g_unit_table[u].slot);
  EXPECT_EQ(slots, (std::vector<int>{3, 0, 1, 2}));
  EXPECT_EQ(g_unit_table[0].video_start, 60);

  // The copied unit's slot was deleted since: nothing to paste.
  ASSERT_GE(unit_delete(1), 0);
  EXPECT_EQ(unit_paste(1, -1, progress), -1);
}

}  // namespace
