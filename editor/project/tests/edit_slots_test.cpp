// The edit-window slots: handing slots out and reusing freed ones, reading
// a slot's index data (with the reading rules for damaged index files),
// copying it between slots, and a unit's sound.
#include "project/edit_slots.h"
#include "project/unit_commands.h"

#include "slot_fixture.h"

#include "zarvtest/bytes.h"

#include <cstdlib>

namespace {

using zarvtest::bytes;

void put_i32(bytes& b, std::int32_t v) { zarvtest::append_le32(b, static_cast<std::uint32_t>(v)); }

// A video index entry as the file stores it.
void put_entry(bytes& b, std::int32_t time_ms, std::int32_t thumb_len, std::uint8_t type = 1) {
  // The fixed part is 28 bytes: the type, three zero bytes and six 32-bit values. No thumbnail
  // bytes are written here, so a caller that passes a usable thumb_len has to append that many
  // bytes before the next entry.
  b.push_back(type);
  for (int i = 0; i < 3; ++i) b.push_back(0);
  put_i32(b, 5000);  // offset
  put_i32(b, 100);   // length
  put_i32(b, time_ms);
  put_i32(b, 0);  // two reserved int16
  put_i32(b, thumb_len);
  put_i32(b, 0);  // pointer
}

class Slots : public SlotTables {};

TEST_F(Slots, AFreedSlotIsReusedBeforeANewOneIsTaken) {
  const int f = add_flv("a", 20, 30);
  for (int i = 0; i < 5; ++i) ASSERT_EQ(open(f), i);
  slot_release(2);
  // Choosing does not take the slot: the same 2 comes back from open on the next line. The count
  // stays at 5 throughout because slot 2 lies below it.
  EXPECT_EQ(slot_choose(), 2);
  EXPECT_EQ(open(f), 2);
  EXPECT_EQ(g_slot_count, 5);
  // With slots 0 to 4 all in use again, the choice falls on the next unused number.
  EXPECT_EQ(slot_choose(), 5);
}

TEST_F(Slots, TwelveSlotsInUseLeaveNoneAndSaySo) {
  const int f = add_flv("a", 20, 30);
  for (int i = 0; i < SLOT_CAPACITY; ++i) ASSERT_EQ(open(f), i);
  // Drops whatever was recorded while the slots were filled, so that the single message counted
  // below can only come from the refused open.
  msgbox_record::clear();
  EXPECT_EQ(open(f), -1);
  ASSERT_EQ(msgbox_record::shown().size(), 1u);
  EXPECT_EQ(msgbox_record::shown()[0].text, SLOT_FULL_TEXT);
  EXPECT_EQ(msgbox_record::shown()[0].caption, "编辑文件添加");
  EXPECT_EQ(g_slot_count, SLOT_CAPACITY);
}

TEST_F(Slots, OpeningAFileFillsBothWindowsAndLoadsItsIndexes) {
  const int f = add_flv("a", 20, 30);
  ASSERT_EQ(open(f), 0);
  const slot_windows_rec& w = g_slot_windows[0];
  EXPECT_EQ(g_slot_table[0].state, 1);
  EXPECT_STREQ(g_slot_table[0].path, g_infile_table[f].path);
  EXPECT_EQ(w.video.title, std::string("FLV编辑单元[0] ") + g_infile_table[f].path + "视频编辑窗口");
  EXPECT_EQ(w.audio.title, std::string(g_infile_table[f].path) + "音频编辑窗口");
  EXPECT_TRUE(w.video.selected);
  EXPECT_EQ(w.video.video_codec, FLVCODEC_H263);
  EXPECT_EQ(w.video.view.video.size(), 20u);
  EXPECT_EQ(w.audio.view.audio.size(), 30u);
  // The selection's end is inclusive: opening selects all 20 frames, so it ends at index 19.
  EXPECT_EQ(w.video.view.sel_end, 19);
  // The scroll width follows from the number of entries: 3 * 84 = 252 for the 20 video entries,
  // and 30 * 40 = 1200 for the audio.
  EXPECT_EQ(w.video.view.scroll_width, 3 * (20 + 64));
  EXPECT_EQ(w.audio.view.scroll_width, 30 * 40);
  EXPECT_EQ(g_slot_table[0].y, 1);
}

TEST_F(Slots, AVideoIndexEndsAtItsFirstImplausibleTime) {
  const int f = add_flv("a", 20, 30);
  struct row {
    std::vector<std::int32_t> times;
    std::size_t kept;
  };
  // Entries 0 and 1 may lie at 0 ms; from entry 2 on 0 ms or more than 9000000 ms end the reading.
  const row rows[] = {{{0, 0, 80, 120}, 4}, {{0, 0, 0, 120}, 2}, {{0, 40, 9000001, 120}, 2}, {{0, 40, 9000000}, 3}};
  // The limit itself still passes: 9000000 keeps all three entries, while 9000001 stops at entry 2
  // and keeps two. Reading ends there for good, so the plausible 120 after a bad time is not
  // picked up.
  for (const row& r : rows) {
    bytes b;
    for (std::int32_t v : {320, 240, 0, 0}) put_i32(b, v);
    put_i32(b, std::int32_t(r.times.size()));
    for (std::int32_t t : r.times) put_entry(b, t, 0);
    put_i32(b, 0);
    zarvtest::write_file(g_infile_table[f].video_index_path, b);
    // The rows share one table. The release drops the previous row's entries, and the count and
    // states are then cleared by hand so that open gives slot 0 again, the slot whose view is
    // checked.
    slot_release_all();
    g_slot_count = 0;
    for (editslot_rec& s : g_slot_table) s.state = 0;
    ASSERT_EQ(open(f), 0);
    EXPECT_EQ(video_view(0).video.size(), r.kept);
  }
}

TEST_F(Slots, AThumbnailLengthOutOfRangeIsNoThumbnail) {
  const int f = add_flv("a", 20, 30);
  bytes b;
  for (std::int32_t v : {320, 240, 0, 0}) put_i32(b, v);
  put_i32(b, 3);
  put_entry(b, 0, 4);
  // These are the four bytes the first entry announced, A0 to A3. Finding A3 at index 3 below
  // shows that the block was read to its end.
  for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(0xA0 + i));
  put_entry(b, 40, 900000);  // no thumbnail: the next entry follows at once
  put_entry(b, 80, 0);
  put_i32(b, 0);
  zarvtest::write_file(g_infile_table[f].video_index_path, b);
  ASSERT_EQ(open(f), 0);
  const auto& v = video_view(0).video;
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v[0].thumb_len, 4);
  ASSERT_NE(v[0].thumb, nullptr);
  EXPECT_EQ(v[0].thumb[3], 0xA3);
  EXPECT_EQ(v[1].thumb_len, 0);
  EXPECT_EQ(v[1].thumb, nullptr);
  // The time shows that the reader stayed in step. Had it skipped 900000 bytes for the second
  // entry, or taken the third entry's bytes as a thumbnail, 80 would not be found here.
  EXPECT_EQ(v[2].time_ms, 80);
}

TEST_F(Slots, AnIndexThatCannotBeOpenedLeavesTheSlotWithoutEntries) {
  const int f = add_flv("a", 20, 30);
  std::remove(g_infile_table[f].video_index_path);
  std::remove(g_infile_table[f].audio_index_path);
  ASSERT_EQ(open(f), 0);
  EXPECT_TRUE(video_view(0).video.empty());
  EXPECT_TRUE(audio_view(0).audio.empty());
  // Opening tolerates a missing index and still gives a slot, whereas importing the audio on its
  // own reports the failure.
  EXPECT_EQ(slot_import_audio(f, 0, progress), -1);
}

TEST_F(Slots, ACloneHasItsOwnCopyOfTheEntriesAndTheirBlocks) {
  const int f = add_flv("a", 20, 30);
  ASSERT_EQ(open(f), 0);
  // References into slot 0's entries, valid only until that slot is released at the end of the
  // test. The blocks stored through them belong to the slot from then on, which is why the test
  // never deletes them.
  vidx_entry_rec& e = video_view(0).video[3];
  e.thumb_len = 5;
  e.thumb = new std::uint8_t[5]{1, 2, 3, 4, 5};
  aidx_entry_rec& a = audio_view(0).audio[2];
  a.level_count = 1;
  a.levels_left = new std::int16_t[1]{300};
  a.levels_right = new std::int16_t[1]{-300};
  select(0, 4, 9);
  ASSERT_EQ(slot_clone(0, progress), 1);
  EXPECT_EQ(g_slot_count, 2);
  const vidx_entry_rec& c = video_view(1).video[3];
  ASSERT_NE(c.thumb, nullptr);
  // The pointers must differ while the contents agree; equal pointers would mean that both slots
  // own one block.
  EXPECT_NE(c.thumb, e.thumb);
  EXPECT_EQ(c.thumb[4], 5);
  EXPECT_NE(audio_view(1).audio[2].levels_left, a.levels_left);
  EXPECT_EQ(audio_view(1).audio[2].levels_right[0], -300);
  EXPECT_EQ(video_view(1).sel_start, 4);
  EXPECT_EQ(video_view(1).sel_end, 9);
  EXPECT_TRUE(g_slot_windows[1].video.selected);
  slot_release(0);  // the copy keeps its blocks (ASan sees a shared one)
  EXPECT_EQ(video_view(1).video[3].thumb[0], 1);
}

TEST_F(Slots, SilenceLastsTheVideoRangeIn30MsSteps) {
  const int f = add_flv("a", 300, 30);
  ASSERT_EQ(open(f), 0);
  unit_rec& u = g_unit_table[0];
  u = unit_rec{};
  u.video_start_ms = 1000;
  u.video_end_ms = 10990;
  u.aeffect_count = 1;
  // The effects and their extra data come from calloc, unlike the index entries' blocks, which
  // come from new[]. Code that frees either has to keep to the matching call.
  u.aeffects = static_cast<aeffect_rec*>(std::calloc(1, sizeof(aeffect_rec)));
  u.aeffects[0].extra_len = 8;
  u.aeffects[0].extra = std::calloc(1, 8);
  g_unit_count = 1;
  ASSERT_EQ(unit_sound_silence(0, 0), 0);
  EXPECT_EQ(u.sound_kind, AUDIOSRC_SILENCE);
  EXPECT_EQ(u.audio_start, 0);
  // The range lasts 10990 - 1000 = 9990 ms, and 9990 / 30 gives 333 steps. Here the steps fit
  // exactly, so the end time equals the full length.
  EXPECT_EQ(u.audio_end, 333);
  EXPECT_EQ(u.audio_end_ms, 9990);
  // Turning a unit silent also drops its audio effects: both the count and the pointer are
  // cleared, so nothing is left pointing at the old array.
  EXPECT_EQ(u.aeffect_count, 0);
  EXPECT_EQ(u.aeffects, nullptr);
  EXPECT_EQ(audio_view(0).sound_kind, AUDIOSRC_SILENCE);
  EXPECT_EQ(g_slot_windows[0].audio.title, "FLV编辑单元[0] 静音作为声音");
  EXPECT_EQ(unit_sound_silence(2, 0), -1);   // no such unit
  EXPECT_EQ(unit_sound_silence(0, 12), -1);  // no such slot
}

TEST_F(Slots, AnMp3OfFiveFramesOrAsLongAsTheRangeCannotBeTheSound) {
  const int f = add_flv("a", 300, 400);
  const int five = add_mp3("five", 5);
  // The length is counted between frame times, so 101 frames at 40 ms span 100 * 40 = 4000 ms, and
  // the 102 frames of the next file span 4040 ms.
  const int exact = add_mp3("exact", 101, 40);  // 4000 ms from its first to its last frame
  const int longer = add_mp3("longer", 102, 40);
  ASSERT_EQ(open(f), 0);
  select(0, 100, 200);  // 4 s
  ASSERT_EQ(unit_add_range(0, progress), 0);
  struct row {
    int mp3;
    int kind;
  };
  // The file must be strictly longer than the 4000 ms range: 4000 falls back to silence and 4040
  // is accepted. The accepted file has to stay last, because the checks after the loop look at the
  // state it leaves.
  for (const row& r : {row{five, AUDIOSRC_SILENCE}, row{exact, AUDIOSRC_SILENCE}, row{longer, AUDIOSRC_MP3}}) {
    // The request for MP3 sound is set up anew in each round, so that a fallback to silence in one
    // round cannot decide the next.
    g_slot_windows[0].video.sound_kind = AUDIOSRC_MP3;
    std::strcpy(g_slot_windows[0].video.mp3_path, g_infile_table[r.mp3].path);
    g_slot_table[0].sound_kind = AUDIOSRC_SOURCE;
    unit_sound_update(SOUND_UPDATE_VIDEO_RANGE, 0, f, 0, progress);
    EXPECT_EQ(g_unit_table[0].sound_kind, r.kind) << g_infile_table[r.mp3].path;
  }
  EXPECT_EQ(g_unit_table[0].audio_start, 0);
  // Frames 0 to 100 span 100 * 40 = 4000 ms, the length of the video range, so the last frame of
  // the longer file is left out.
  EXPECT_EQ(g_unit_table[0].audio_end, 100);
  EXPECT_EQ(g_slot_windows[0].audio.title,
            std::string("FLV编辑单元[0] ") + g_infile_table[longer].path + "文件声音编辑窗口[MP3文件]");
}

TEST_F(Slots, AUnitOpenedInAReusedSlotTakesThatSlotsNumber) {
  const int f = add_flv("a", 100, 200);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(open(f), i);
  // Frees the middle slot, so the number expected below is neither the first slot nor the one
  // after the last.
  slot_release(1);
  unit_rec& u = g_unit_table[0];
  u = unit_rec{};
  std::strcpy(u.source_path, g_infile_table[f].path);
  u.video_start = 10;
  u.video_end = 30;
  u.audio_start = 15;
  u.audio_end = 40;
  u.sound_kind = AUDIOSRC_SILENCE;
  g_unit_count = 1;
  // The slot number is both returned and stored in the unit. The slot count stays at 3, since a
  // slot below it is reused.
  EXPECT_EQ(slot_open_for_unit(0, f, progress), 1);
  EXPECT_EQ(u.slot, 1);
  EXPECT_EQ(g_slot_count, 3);
  // The unit's own ranges become the selections of the two windows, in place of the whole file
  // that a plain open selects.
  EXPECT_EQ(video_view(1).sel_start, 10);
  EXPECT_EQ(video_view(1).sel_end, 30);
  EXPECT_EQ(audio_view(1).sel_start, 15);
  EXPECT_EQ(audio_view(1).sound_kind, AUDIOSRC_SILENCE);
  EXPECT_EQ(g_slot_windows[1].audio.title, "使用静音作为该单元声音");
}

TEST_F(Slots, AProjectResetFreesEveryWindowsData) {
  const int f = add_flv("a", 100, 200);
  ASSERT_EQ(open(f), 0);
  ASSERT_EQ(open(f), 1);
  project_reset();
  EXPECT_EQ(g_slot_count, 0);
  for (int s = 0; s < 2; ++s) {
    EXPECT_TRUE(video_view(s).video.empty());
    EXPECT_TRUE(audio_view(s).audio.empty());
  }
  // Slot 0 comes back, so the reset also left no slot marked as in use.
  EXPECT_EQ(open(f), 0);
}

}  // namespace
