// The file list file and the file table's removals: the list read back as
// written, a damaged list read as far as it is sound, the files kept at
// start-up, the renumbering after a removal, and the index files that a
// removal may delete.
#include "project/file_list_file.h"
#include "project/index_files.h"
#include "project/record_layout.h"

#include "slot_fixture.h"

#include "zarvtest/bytes.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace {

using zarvtest::bytes;

infile_rec file_named(const std::string& path) {
  // The record starts zeroed, so the listed flag is 0 until a write sets it. The snprintf calls
  // below cut a text that is too long and still end it inside its field.
  infile_rec f{};
  std::snprintf(f.path, sizeof f.path, "%s", path.c_str());
  std::snprintf(f.format_name, sizeof f.format_name, "FLV");
  f.media_kind = 4515;
  f.width = 320;
  f.frame_rate = 25;
  return f;
}

class FileList : public SlotTables {
protected:
  std::string list_path() const { return dir.file("zarvflvinfo.dat"); }
  // Only the size matters to the callers; the content is a filler byte.
  void write_bytes(const std::string& path, std::size_t n) { zarvtest::write_file(path, bytes(n, 7)); }
};

TEST_F(FileList, IsReadBackAsWrittenWithEveryRecordListed) {
  infile_rec files[3] = {file_named("/a/一.flv"), file_named("/a/二.mp3"), file_named("/a/三.flv")};
  files[1].media_kind = MEDIAKIND_MP3;
  files[2].duration_s = 61;
  ASSERT_TRUE(file_list_write(list_path().c_str(), files, 3));
  // Writing also changes the caller's array: each record is marked as listed, which is why the
  // array is not const.
  for (const infile_rec& f : files) EXPECT_EQ(f.listed, 1);
  const std::vector<infile_rec> back = file_list_read(list_path().c_str());
  ASSERT_EQ(back.size(), 3u);
  EXPECT_STREQ(back[1].path, "/a/二.mp3");
  EXPECT_EQ(back[1].media_kind, MEDIAKIND_MP3);
  EXPECT_EQ(back[2].duration_s, 61);
  EXPECT_EQ(back[0].listed, 1);
  // The file is a 4-byte count followed by records of one fixed size, with nothing after them.
  EXPECT_EQ(zarvtest::read_file(list_path()).size(), 4 + 3 * INFILE_REC_SIZE);
}

TEST_F(FileList, ADamagedListGivesItsSoundRecordsOnly) {
  infile_rec files[2] = {file_named("/a/一.flv"), file_named("/a/二.flv")};
  ASSERT_TRUE(file_list_write(list_path().c_str(), files, 2));
  bytes b = zarvtest::read_file(list_path());

  bytes claims_more = b;  // a count beyond the records there are
  // The count is stored with its low byte first, so these four bytes make it 2147483647. The
  // reader has to go by the bytes that are there and gives the two real records.
  claims_more[0] = 0xFF;
  claims_more[1] = 0xFF;
  claims_more[2] = 0xFF;
  claims_more[3] = 0x7F;
  EXPECT_EQ(file_list_parse(claims_more.data(), claims_more.size()).size(), 2u);

  bytes negative = b;
  // Sets the sign bit of the count, which turns 2 into -2147483646. A negative count gives no
  // records at all, although two whole ones follow.
  negative[3] = 0x80;
  EXPECT_TRUE(file_list_parse(negative.data(), negative.size()).empty());

  bytes cut = b;  // the second record cut short
  // Leaves the count, one whole record and the first 100 bytes of the second. A partial record is
  // dropped, not filled up with zeros.
  cut.resize(4 + INFILE_REC_SIZE + 100);
  EXPECT_EQ(file_list_parse(cut.data(), cut.size()).size(), 1u);

  bytes unterminated = b;  // the first record's path fills its field without an end
  // The first 4 skips the count and the second 4 the bytes that precede the path within the
  // record. All 512 bytes of the path are overwritten, leaving no terminator in the field.
  std::fill(unterminated.begin() + 4 + 4, unterminated.begin() + 4 + 4 + 512, std::uint8_t('x'));
  const auto kept = file_list_parse(unterminated.data(), unterminated.size());
  // Only the bad record is dropped. Since the records have a fixed size, the reader still finds
  // the second one at its place.
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_STREQ(kept[0].path, "/a/二.flv");

  // Three bytes cannot even hold the count. That input and a file that does not exist both read as
  // an empty list.
  EXPECT_TRUE(file_list_parse(b.data(), 3).empty());
  EXPECT_TRUE(file_list_read(dir.file("none.dat").c_str()).empty());
}

TEST_F(FileList, AFileIsKeptWhileItsSourceAndAnIndexAreThere) {
  infile_rec f = file_named(dir.file("clip.flv"));
  std::snprintf(f.video_index_path, sizeof f.video_index_path, "%s", dir.file("v.dat").c_str());
  std::snprintf(f.audio_index_path, sizeof f.audio_index_path, "%s", dir.file("a.dat").c_str());
  // The sizes sit right at the limits: a source needs more than 1000 bytes and an index more than
  // 10. So 1001 and 11 are kept, while 1000 or 10 is too small.
  write_bytes(f.path, 1001);
  write_bytes(f.video_index_path, 11);
  EXPECT_TRUE(file_list_keeps(f));
  write_bytes(f.video_index_path, 10);
  EXPECT_FALSE(file_list_keeps(f));
  // One good index is enough: the video index still has its 10 bytes, and the audio index alone
  // now keeps the file.
  write_bytes(f.audio_index_path, 11);
  EXPECT_TRUE(file_list_keeps(f));
  write_bytes(f.path, 1000);
  EXPECT_FALSE(file_list_keeps(f));
  std::remove(f.path);
  EXPECT_FALSE(file_list_keeps(f));
}

TEST_F(FileList, RemovingARecordRenumbersTheUnitsAndSlotsAfterIt) {
  const int a = add_flv("a", 20, 30), b = add_flv("b", 20, 30), c = add_mp3("c", 30);
  ASSERT_EQ(open(b), 0);
  unit_rec& u = g_unit_table[0];
  u = unit_rec{};
  std::strcpy(u.source_path, g_infile_table[b].path);
  std::strcpy(u.mp3_path, g_infile_table[c].path);
  u.sound_kind = AUDIOSRC_MP3;
  u.file_index = b;
  u.sound_file_index = c;
  u.slot = 0;
  g_unit_count = 1;
  // A file counts as used both as a unit's source and as its MP3 sound. Only the first file is
  // unused, and that is the one removed below.
  EXPECT_TRUE(infile_used_by_units(g_infile_table[b].path));
  EXPECT_TRUE(infile_used_by_units(g_infile_table[c].path));
  EXPECT_FALSE(infile_used_by_units(g_infile_table[a].path));
  // Removing record 0 moves the others down by one: b goes from 1 to 0 and c from 2 to 1. Each
  // stored index has to follow, in the unit, the slot and its window.
  infile_table_remove(a);
  EXPECT_EQ(g_infile_count, 2);
  EXPECT_EQ(u.file_index, 0);
  EXPECT_EQ(u.sound_file_index, 1);
  EXPECT_EQ(g_slot_table[0].file_index, 0);
  EXPECT_EQ(g_slot_windows[0].video.file_index, 0);
  // Checks the records together with the numbers: the index must lead to the same file as before.
  EXPECT_STREQ(g_infile_table[u.file_index].path, u.source_path);
}

TEST_F(FileList, AnIndexFileThatTwoRecordsNameIsShared) {
  const int a = add_flv("a", 20, 30), b = add_flv("b", 20, 30);
  // A record's own use of its index file does not count as sharing.
  EXPECT_FALSE(infile_index_shared(a, g_infile_table[a].video_index_path));
  // The name is put into the other kind of field on purpose: a video index named as another
  // record's audio index is shared too.
  std::strcpy(g_infile_table[b].audio_index_path, g_infile_table[a].video_index_path);
  EXPECT_TRUE(infile_index_shared(a, g_infile_table[a].video_index_path));
  EXPECT_FALSE(infile_index_shared(a, g_infile_table[a].audio_index_path));
}

// Files the list names, inside and outside the dat folder.
class IndexFileRemoval : public ::testing::Test {
protected:
  void TearDown() override {
    // The dat folder is not a temporary one, so the files made there are removed here even when an
    // assertion ended the test early. For a file the test has already deleted, the call just
    // fails.
    for (const std::string& p : made) std::remove(p.c_str());
  }
  std::string make(const std::string& path) {
    zarvtest::write_file(path, bytes(16, 1));
    made.push_back(path);
    return path;
  }
  static bool exists(const std::string& p) {
    struct stat st {};
    // lstat looks at the link itself, where stat would follow it and report on the target.
    return ::lstat(p.c_str(), &st) == 0;
  }
  std::vector<std::string> made;
  zarvtest::temp_dir outside;
};

TEST_F(IndexFileRemoval, DeletesOnlyTheProbesOwnFilesInTheDatFolder) {
  const std::string dat = index_dat_folder();
  const std::string ours = make(dat + "/flv20300102030405.dat");
  const std::string ours_numbered = make(dat + "/fau20300102030405_12.dat");
  const std::string other_name = make(dat + "/notes20300102030405.dat");
  const std::string short_name = make(dat + "/flv2030.dat");
  const std::string elsewhere = make(outside.file("flv20300102030405.dat"));
  const std::string precious = make(outside.file("precious.txt"));
  const std::string link = dat + "/fau20300102030406.dat";
  // The link has a fitting name inside the dat folder, but it points at a file outside. It is
  // added to the list by hand because make would write a regular file.
  ASSERT_EQ(::symlink(precious.c_str(), link.c_str()), 0);
  made.push_back(link);
  // This path begins with the dat folder and ends in a fitting name, yet it resolves to the folder
  // above. Comparing the start of the text would not be enough to refuse it.
  const std::string dotted = dat + "/../dat/../" + std::filesystem::path(elsewhere).filename().string();

  // The last entry ends in a slash and so has no file name at all.
  for (const std::string& p : {other_name, short_name, elsewhere, link, dotted, outside.path() + "/"}) {
    EXPECT_FALSE(index_file_is_ours(p.c_str())) << p;
    EXPECT_FALSE(index_file_remove(p.c_str())) << p;
  }
  EXPECT_TRUE(exists(other_name));
  EXPECT_TRUE(exists(elsewhere));
  // The target must survive as well as the link, so a refused removal neither deletes the link nor
  // follows it.
  EXPECT_TRUE(exists(precious));
  EXPECT_TRUE(exists(link));
  EXPECT_FALSE(index_file_remove(nullptr));

  EXPECT_TRUE(index_file_remove(ours.c_str()));
  EXPECT_TRUE(index_file_remove(ours_numbered.c_str()));
  EXPECT_FALSE(exists(ours));
  EXPECT_FALSE(exists(ours_numbered));
}

}  // namespace
