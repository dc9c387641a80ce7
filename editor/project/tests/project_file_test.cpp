/*
 * Checks that editing projects survive saving and reopening, and that damaged or outdated ones are
 * handled without loss. The fixture fills the global file list and unit table with a small
 * project; the tests save it with project_write, read it back with project_read and compare the
 * global tables, the message boxes shown or the raw bytes on disk. Because those tables are
 * process-wide, project_reset has to empty the unit table before another project is built in the
 * same test. Clips exist only as list entries with short index files, so no media is ever decoded
 * here.
 */
#include "project/project_file.h"
#include "project/record_layout.h"

#include "stored_record_bytes.h"

#include "platform/msgbox.h"
#include "zarvtest/bytes.h"
#include "zarvtest/files.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using zarvtest::bytes;
using zarvtest::read_file;
using zarvtest::write_file;

// Appends the value in little-endian order, the order in which the index file heads below are laid
// out.
void put_i32(bytes& b, std::int32_t v) { zarvtest::append_le32(b, static_cast<std::uint32_t>(v)); }

// Allocates with malloc because the block is handed to an effect record, and one test later grows
// such a block with realloc. The content counts up from the seed and wraps at 256, so the same
// size and seed give the same bytes again; that is how a test rebuilds the block it expects to
// read back.
void* block_of(std::size_t n, std::uint8_t seed) {
  auto* p = static_cast<std::uint8_t*>(std::malloc(n));
  for (std::size_t i = 0; i < n; ++i) p[i] = static_cast<std::uint8_t>(seed + i);
  return p;
}

// Frame numbers start at 0, so the last frame a unit may use is 99.
constexpr int FRAMES = 100;
// Likewise the last usable audio entry is 199.
constexpr int CHUNKS = 200;

// A file list of one clip whose index files hold FRAMES frames and CHUNKS
// audio chunks, and a project of two units cut from it.
class ProjectFile : public ::testing::Test {
protected:
  // The order matters: the tables are initialised before clips are added, and the clips are listed
  // before the units that refer to them. The message record is cleared last so that tests can
  // count boxes from zero.
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    project_tables_init();
    g_infile_count = 0;
    add_clip("/clips/片段.flv", FRAMES, CHUNKS);
    add_clip("/clips/歌.mp3", 0, CHUNKS);
    make_project();
    msgbox_record::clear();
  }
  // The unit table is global and outlives the fixture object, so it is emptied here for the next
  // test.
  void TearDown() override { project_reset(); }

  std::string at(const char* name) const { return dir_.file(name); }

  // Lists a clip and writes its two index files, named after its place in the list: the first gets
  // v0.dat and a0.dat. A test that sets g_infile_count back to 0 therefore overwrites those files
  // with the new figures. The ASSERT at the end leaves only this function, so a caller carries on
  // after a failure.
  void add_clip(const char* path, int frames, int chunks) {
    infile_rec f{};
    std::strcpy(f.path, path);
    const std::string name = std::to_string(g_infile_count);
    const std::string vidx = at(("v" + name + ".dat").c_str()), aidx = at(("a" + name + ".dat").c_str());
    std::snprintf(f.video_index_path, sizeof f.video_index_path, "%s", vidx.c_str());
    std::snprintf(f.audio_index_path, sizeof f.audio_index_path, "%s", aidx.c_str());
    // Only the head is written: width, height, eight zero bytes and the frame count, with no frame
    // entries after it. The count alone is what the range checks in these tests depend on.
    bytes v;
    put_i32(v, 320);
    put_i32(v, 240);
    for (int i = 0; i < 8; ++i) v.push_back(0);
    put_i32(v, frames);
    write_file(vidx, v);
    bytes a;
    // The chunk count is the fifth and last of these fields; again no entries follow, whatever
    // number it announces.
    for (int field : {2, 44100, 2, 16, chunks}) put_i32(a, field);
    write_file(aidx, a);
    f.frame_rate = 25.0;
    ASSERT_GE(infile_table_add(f), 0);
  }

  // Appends a unit cut from the first clip and returns it in place in the global table, so callers
  // can go on changing it. Its ranges fit that clip: pictures 10 to 60 of 0 to 99, sound 3 to 150
  // of 0 to 199.
  unit_rec& add_unit(int slot) {
    unit_rec& u = g_unit_table[g_unit_count++];
    u = unit_rec{};
    u.width = 320;
    u.height = 240;
    u.frame_rate = 25.0;  // the file's rate, as opening sets it
    u.file_index = 0;
    std::strcpy(u.source_path, "/clips/片段.flv");
    u.slot = slot;
    u.video_start = 10;
    u.video_end = 60;
    u.audio_start = 3;
    u.audio_end = 150;
    u.unit_valid = 1;
    return u;
  }

  // Appends two units without clearing the table first, so a test that calls it again must call
  // project_reset before. The first unit mixes effects with and without extra blocks; the second
  // has none and takes its sound from the MP3, which lets tests recognise it when the first one is
  // dropped.
  void make_project() {
    unit_rec& first = add_unit(0);
    first.veffect_count = 4;
    first.veffects = static_cast<veffect_rec*>(std::calloc(4, sizeof(veffect_rec)));
    const std::int32_t kinds[] = {VEFFECT_MOSAIC, VEFFECT_PICTURE, VEFFECT_TEXT, VEFFECT_FADE_OUT};
    for (int i = 0; i < 4; ++i) {
      veffect_rec& e = first.veffects[i];
      e.kind = kinds[i];
      e.start_frame = 10 + i;
      e.end_frame = 60;
      e.param1 = 100 * i;
      // Puts a different value into the reserved bytes of each effect, so that they are not all
      // zero when two saves are compared byte by byte.
      e.reserved_4[3] = static_cast<std::uint8_t>(i);
    }
    first.veffects[1].extra_len = 64 * 48 * 3;
    first.veffects[1].extra = block_of(64 * 48 * 3, 1);
    first.veffects[2].extra_len = 40;
    first.veffects[2].extra = block_of(40, 9);
    first.aeffect_count = 3;
    first.aeffects = static_cast<aeffect_rec*>(std::calloc(3, sizeof(aeffect_rec)));
    first.aeffects[0].kind = AEFFECT_FADE_IN;
    first.aeffects[0].p1 = 88200;
    first.aeffects[1].kind = AEFFECT_LOW_PASS;
    first.aeffects[1].p3 = 31;
    // The block length follows p3: 31 values of 8 bytes make 248 bytes.
    first.aeffects[1].extra_len = 8 * 31;
    first.aeffects[1].extra = block_of(8 * 31, 3);
    first.aeffects[2].kind = AEFFECT_SOUND_FX;
    first.aeffects[2].extra_len = 528;
    first.aeffects[2].extra = block_of(528, 5);

    unit_rec& second = add_unit(1);
    second.sound_kind = AUDIOSRC_MP3;
    std::strcpy(second.mp3_path, "/clips/歌.mp3");
  }

  zarvtest::temp_dir dir_;
};

}  // namespace

TEST_F(ProjectFile, SavedOpenedAndSavedAgainIsByteIdentical) {
  const std::string first = at("a.ZRJ"), second = at("b.ZRJ");
  ASSERT_EQ(project_write(first.c_str()), PROJECT_OK);
  // Set beforehand so that the 0 expected after reading proves that opening the project cleared
  // it.
  g_dirty = 1;
  ASSERT_EQ(project_read(first.c_str()), PROJECT_OK);
  EXPECT_EQ(g_dirty, 0);
  ASSERT_EQ(g_unit_count, 2);
  EXPECT_EQ(g_unit_table[0].file_index, 0);
  EXPECT_EQ(g_unit_table[0].veffect_count, 4);
  // Same size and seed as the sound effect's block in make_project, so it holds the same bytes.
  void* expected = block_of(528, 5);
  EXPECT_EQ(std::memcmp(g_unit_table[0].aeffects[2].extra, expected, 528), 0);
  std::free(expected);
  EXPECT_EQ(g_unit_table[1].sound_kind, AUDIOSRC_MP3);
  ASSERT_EQ(project_write(second.c_str()), PROJECT_OK);
  EXPECT_EQ(read_file(first), read_file(second));
  EXPECT_TRUE(msgbox_record::shown().empty());
}

// The paths are GBK in the file, as the format holds its texts, and UTF-8
// in memory; a project that an earlier version wrote with UTF-8 paths opens
// with the same paths.
TEST_F(ProjectFile, PathsAreStoredInGbkAndEarlierUtf8PathsStillOpen) {
  const std::string path = at("gbk.ZRJ");
  ASSERT_EQ(project_write(path.c_str()), PROJECT_OK);
  const bytes stored = read_file(path);
  // Searches for the text together with its closing zero, so a longer path that merely begins the
  // same way does not match. When nothing is found the result is the size of the data, which the
  // checks below rely on.
  const auto find = [](const bytes& b, const std::string& s) {
    const bytes with_zero(s.c_str(), s.c_str() + s.size() + 1);
    return std::search(b.begin(), b.end(), with_zero.begin(), with_zero.end()) - b.begin();
  };
  const std::string source_gbk = "/clips/\xC6\xAC\xB6\xCE.flv", mp3_gbk = "/clips/\xB8\xE8.mp3";
  const std::string source_utf8 = "/clips/片段.flv", mp3_utf8 = "/clips/歌.mp3";
  const auto source_at = find(stored, source_gbk), mp3_at = find(stored, mp3_gbk);
  ASSERT_LT(source_at, static_cast<long>(stored.size()));
  ASSERT_LT(mp3_at, static_cast<long>(stored.size()));
  EXPECT_EQ(find(stored, source_utf8), static_cast<long>(stored.size()));
  project_reset();
  ASSERT_EQ(project_read(path.c_str()), PROJECT_OK);
  ASSERT_EQ(g_unit_count, 2);
  EXPECT_STREQ(g_unit_table[0].source_path, source_utf8.c_str());
  EXPECT_STREQ(g_unit_table[1].source_path, source_utf8.c_str());
  EXPECT_STREQ(g_unit_table[1].mp3_path, mp3_utf8.c_str());

  // The same project with every path in UTF-8 (the rest of each field is zero).
  bytes old = stored;
  // Each replacement removes one GBK match, so the loop ends once both units are changed. The
  // UTF-8 name is two bytes longer (17 against 15), and the extra bytes fall into the zero padding
  // of the field.
  for (long at = find(old, source_gbk); at < static_cast<long>(old.size()); at = find(old, source_gbk))
    std::memcpy(&old[std::size_t(at)], source_utf8.c_str(), source_utf8.size() + 1);
  for (long at = find(old, mp3_gbk); at < static_cast<long>(old.size()); at = find(old, mp3_gbk))
    std::memcpy(&old[std::size_t(at)], mp3_utf8.c_str(), mp3_utf8.size() + 1);
  const std::string earlier = at("utf8.ZRJ");
  write_file(earlier, old);
  project_reset();
  ASSERT_EQ(project_read(earlier.c_str()), PROJECT_OK);
  ASSERT_EQ(g_unit_count, 2);
  EXPECT_STREQ(g_unit_table[0].source_path, source_utf8.c_str());
  EXPECT_STREQ(g_unit_table[1].mp3_path, mp3_utf8.c_str());
  EXPECT_EQ(g_unit_table[0].file_index, 0) << "the unit finds its file in the list";
  // Saved again, it is GBK.
  ASSERT_EQ(project_write(earlier.c_str()), PROJECT_OK);
  // Equality with the first save also shows that the padding behind the shorter GBK paths is zero
  // again.
  EXPECT_EQ(read_file(earlier), stored);
}

TEST_F(ProjectFile, SecondVideoCacheIsSkippedAndRebuiltLater) {
  unit_rec& u = g_unit_table[1];
  u.veffect_count = 1;
  u.veffects = static_cast<veffect_rec*>(std::calloc(1, sizeof(veffect_rec)));
  u.veffects[0].kind = VEFFECT_SECOND_VIDEO;
  u.veffects[0].start_frame = 10;
  u.veffects[0].end_frame = 20;
  std::strcpy(u.veffects[0].second_video_path, "/clips/片段.flv");
  u.veffects[0].extra_len = 12;
  u.veffects[0].extra = block_of(12, 0);
  const std::string path = at("cache.ZRJ");
  ASSERT_EQ(project_write(path.c_str()), PROJECT_OK);
  ASSERT_EQ(project_read(path.c_str()), PROJECT_OK);
  ASSERT_EQ(g_unit_count, 2);
  const veffect_rec& e = g_unit_table[1].veffects[0];
  EXPECT_EQ(e.kind, VEFFECT_SECOND_VIDEO);
  // Length and pointer have to be cleared together; a length left at 12 beside a null pointer
  // would describe a block that is not there.
  EXPECT_EQ(e.extra_len, 0);
  EXPECT_EQ(e.extra, nullptr);
  EXPECT_STREQ(e.second_video_path, "/clips/片段.flv");
}

TEST_F(ProjectFile, UnitsThatNoLongerFitTheFileListAreDropped) {
  const std::string path = at("drop.ZRJ");
  // No clip of this path is in the list. The unit still carries four video effects, three audio
  // effects and their extra blocks, all of which the reader must step over to reach the second
  // unit.
  std::strcpy(g_unit_table[0].source_path, "/clips/gone.flv");
  ASSERT_EQ(project_write(path.c_str()), PROJECT_OK);
  ASSERT_EQ(project_read(path.c_str()), PROJECT_OK);
  ASSERT_EQ(g_unit_count, 1);
  EXPECT_EQ(g_unit_table[0].sound_kind, AUDIOSRC_MP3) << "the unit after the dropped one is read from its own place";
  EXPECT_TRUE(msgbox_record::shown().empty()) << "dropping is silent";

  project_reset();
  make_project();
  g_unit_table[1].video_end = FRAMES;  // beyond the index's last frame
  ASSERT_EQ(project_write(path.c_str()), PROJECT_OK);
  ASSERT_EQ(project_read(path.c_str()), PROJECT_OK);
  EXPECT_EQ(g_unit_count, 1);

  // The ranges against the last frame and the last audio entry: the source's
  // own sound one entry past the audio index's end goes as the pictures do.
  struct range_case {
    const char* what;
    int video_end, audio_end, units_kept;
  };
  // With 100 frames and 200 entries, 99 and 199 are the last that fit and both units stay. Raising
  // either end by one, to 200 for the sound or 100 for the pictures, costs the first unit while
  // the MP3 unit remains.
  const range_case cases[] = {{"last frame and last entry", FRAMES - 1, CHUNKS - 1, 2},
                              {"sound one entry past the index", 60, CHUNKS, 1},
                              {"pictures one frame past the index", FRAMES, 150, 1}};
  for (const range_case& c : cases) {
    // Reading has replaced the table with whatever was kept, so each case starts again from a full
    // project.
    project_reset();
    make_project();
    g_unit_table[0].video_end = c.video_end;
    g_unit_table[0].audio_end = c.audio_end;
    ASSERT_EQ(g_unit_table[0].sound_kind, AUDIOSRC_SOURCE);
    ASSERT_EQ(project_write(path.c_str()), PROJECT_OK) << c.what;
    ASSERT_EQ(project_read(path.c_str()), PROJECT_OK) << c.what;
    EXPECT_EQ(g_unit_count, c.units_kept) << c.what;
    if (c.units_kept == 1) EXPECT_EQ(g_unit_table[0].sound_kind, AUDIOSRC_MP3) << c.what;
  }
}

// Each damage is refused with a message, and the open project stays whole.
TEST_F(ProjectFile, DamagedFilesAreRefusedAndTheProjectIsKept) {
  const std::string good = at("good.ZRJ");
  ASSERT_EQ(project_write(good.c_str()), PROJECT_OK);
  const bytes original = read_file(good);
  // The file begins with an 8-byte head, followed by the first unit's record and then its video
  // effect records. The offsets below are counted from there and must move with the record
  // layouts.
  const std::size_t first_veffects = 8 + UNIT_REC_SIZE;
  const std::size_t picture_extra_len = first_veffects + VEFFECT_REC_SIZE + 624;
  const std::size_t first_aeffect_count = 8 + 1116;

  // Each damage pokes single bytes of little-endian fields. Setting byte 6 to 0x10 turns the unit
  // count 2 into 1048578, and setting the top byte of the picture's extra length to 0x20 turns
  // 9216 into more than 500 million, far beyond the file's end.
  struct damage {
    const char* what;
    std::function<void(bytes&)> apply;
    int result;
  } damages[] = {
      {"not a project", [](bytes& b) { b[0] = 'x'; }, PROJECT_BAD_MAGIC},
      {"another version", [](bytes& b) { b[3] = 2; }, PROJECT_BAD_VERSION},
      {"negative unit count", [](bytes& b) { b[7] = 0x80; }, PROJECT_CORRUPT},
      {"more units than the file holds", [](bytes& b) { b[4] = 3; }, PROJECT_CORRUPT},
      {"huge unit count", [](bytes& b) { b[6] = 0x10; }, PROJECT_CORRUPT},
      {"negative effect count", [](bytes& b) { b[8 + 567] = 0xFF; }, PROJECT_CORRUPT},
      {"huge effect count", [](bytes& b) { b[8 + 566] = 0x7F; }, PROJECT_CORRUPT},
      {"huge audio effect count", [=](bytes& b) { b[first_aeffect_count + 3] = 0x40; }, PROJECT_CORRUPT},
      {"extra block longer than the file", [=](bytes& b) { b[picture_extra_len + 3] = 0x20; }, PROJECT_CORRUPT},
      {"negative extra length", [=](bytes& b) { b[picture_extra_len + 3] = 0xFF; }, PROJECT_CORRUPT},
      {"path without its zero", [](bytes& b) { std::memset(&b[8 + 16], 'a', 512); }, PROJECT_CORRUPT},
      {"truncated", [](bytes& b) { b.resize(b.size() - 7); }, PROJECT_CORRUPT},
      {"trailing bytes", [](bytes& b) { b.push_back(0); }, PROJECT_CORRUPT},
      {"effect beyond the source's frames", [=](bytes& b) { b[first_veffects + 88] = 200; }, PROJECT_CORRUPT},
      {"range start after its end", [](bytes& b) { b[8 + 544] = 61; }, PROJECT_CORRUPT},
      {"unknown sound kind", [](bytes& b) { b[8 + 576] = 7; }, PROJECT_CORRUPT},
  };
  for (const damage& d : damages) {
    SCOPED_TRACE(d.what);
    bytes b = original;
    d.apply(b);
    const std::string path = at("damaged.ZRJ");
    write_file(path, b);
    msgbox_record::clear();
    // A successful read clears this flag, so finding it still at 1 shows that the refusal came
    // before the open project was replaced.
    g_dirty = 1;
    EXPECT_EQ(project_read(path.c_str()), d.result);
    ASSERT_EQ(msgbox_record::shown().size(), 1u);
    EXPECT_EQ(g_unit_count, 2);
    EXPECT_EQ(g_unit_table[0].veffect_count, 4);
    EXPECT_EQ(g_dirty, 1) << "the open project is untouched";
  }
  EXPECT_EQ(project_read(at("missing.ZRJ").c_str()), PROJECT_CANNOT_OPEN);
}

TEST_F(ProjectFile, FailedSaveIsReportedAndLeavesTheOldFileWhole) {
  const std::string path = at("keep.ZRJ");
  ASSERT_EQ(project_write(path.c_str()), PROJECT_OK);
  const bytes before = read_file(path);
  EXPECT_EQ(project_write(at("no/such/folder/x.ZRJ").c_str()), PROJECT_CANNOT_OPEN);
  ASSERT_EQ(msgbox_record::shown().size(), 1u);
  EXPECT_EQ(msgbox_record::shown()[0].text, "保存FLV编辑工程文件失败");

  // The disk fills up half-way through saving over the same file.
  unit_rec& u = g_unit_table[0];
  // The block grows to 1 MiB so that the save cannot fit under the 64 KiB limit set below. The
  // added bytes stay unset, which does not matter because this save is meant to fail.
  u.veffects[1].extra = std::realloc(u.veffects[1].extra, 1 << 20);
  u.veffects[1].extra_len = 1 << 20;
  // By default this signal ends the process when a write passes the size limit. Ignored, it lets
  // the write fail with an error that project_write can report.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit old_limit{};
  getrlimit(RLIMIT_FSIZE, &old_limit);
  rlimit small = old_limit;
  // Only the soft limit is lowered, so the process may raise it again afterwards.
  small.rlim_cur = 64 * 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const int result = project_write(path.c_str());
  // The limit holds for the whole process, so it is lifted before any check that could fail and
  // leave the test early.
  setrlimit(RLIMIT_FSIZE, &old_limit);
  EXPECT_EQ(result, PROJECT_CANNOT_OPEN);
  EXPECT_EQ(msgbox_record::shown().size(), 2u);
  EXPECT_EQ(read_file(path), before) << "the old project is still there, whole";
  // Counts names with lower-case ".zrj", as temporaries have; the saved project ends in upper-case
  // ".ZRJ" and is not counted.
  std::size_t leftovers = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
    if (entry.path().filename().string().find(".zrj") != std::string::npos) ++leftovers;
  EXPECT_EQ(leftovers, 0u) << "no temporary file is left behind";
}

TEST_F(ProjectFile, ASaveTakesAwayTheTemporaryAKilledSaveOfTheSameProjectLeft) {
  project_reset();
  g_infile_count = 0;
  // This clip has no sound, so the unit's audio range does not fit it. That has no effect here,
  // since the project is only saved and never read back.
  add_clip("/clips/片段.flv", FRAMES, 0);
  add_unit(0);
  const std::string path = at("剪辑.ZRJ");
  ASSERT_EQ(project_write(path.c_str()), PROJECT_OK);
  // What a save killed between writing and renaming leaves, and another project's.
  const std::string stale = at(".zrj.剪辑.ZRJ.Ab3dE5gH7jK9"), other = at(".zrj.其他.ZRJ.Ab3dE5gH7jK9");
  // Both files are empty, so only their names can tell the save which one belongs to this project.
  for (const std::string& p : {stale, other}) {
    std::FILE* f = std::fopen(p.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
  }
  ASSERT_EQ(project_write(path.c_str()), PROJECT_OK);
  EXPECT_FALSE(std::filesystem::exists(stale));
  EXPECT_TRUE(std::filesystem::exists(other)) << "another project's save may still run";
  std::size_t temporaries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
    if (entry.path().filename().string().starts_with(".zrj.剪辑")) ++temporaries;
  EXPECT_EQ(temporaries, 0u);
}

TEST_F(ProjectFile, UnitOfASourceWithoutSoundIsKept) {
  project_reset();
  g_infile_count = 0;
  add_clip("/clips/片段.flv", FRAMES, 0);  // no audio tags: an empty audio index
  unit_rec& u = add_unit(0);
  // An empty audio index has no last entry, so even 0 lies past its end. The reader must accept
  // this empty range instead of dropping the unit as it does for sound beyond the index.
  u.audio_start = u.audio_end = 0;
  const std::string path = at("silent_source.ZRJ");
  ASSERT_EQ(project_write(path.c_str()), PROJECT_OK);
  ASSERT_EQ(project_read(path.c_str()), PROJECT_OK);
  EXPECT_EQ(g_unit_count, 1);
}

TEST_F(ProjectFile, UnitWhoseMp3IsGoneKeepsItsPicturesInSilence) {
  unit_rec& u = g_unit_table[0];
  u.sound_kind = AUDIOSRC_MP3;
  std::strcpy(u.mp3_path, "/clips/removed.mp3");
  // The picture range lasts 2500 - 400 = 2100 ms, and the silence that replaces the lost MP3 has
  // to cover exactly that: it runs from 0 to 2100 ms, and its end entry is 2100 / 30 = 70.
  u.video_start_ms = 400;
  u.video_end_ms = 2500;
  const std::string path = at("lost_mp3.ZRJ");
  ASSERT_EQ(project_write(path.c_str()), PROJECT_OK);
  ASSERT_EQ(project_read(path.c_str()), PROJECT_OK);
  ASSERT_EQ(g_unit_count, 2);
  const unit_rec& back = g_unit_table[0];
  EXPECT_EQ(back.sound_kind, AUDIOSRC_SILENCE);
  EXPECT_STREQ(back.mp3_path, "");
  EXPECT_EQ(back.audio_start, 0);
  EXPECT_EQ(back.audio_end, 2100 / 30);
  EXPECT_EQ(back.audio_end_ms, 2100);
  EXPECT_EQ(back.aeffect_count, 0) << "the sound's effects go with it";
  EXPECT_EQ(back.veffect_count, 4) << "the pictures keep theirs";
}

TEST_F(ProjectFile, ReleaseNeverTouchesThePointerOfAnEmptyArray) {
  // The count of 0 is what marks the array as empty, while the pointer is deliberately not null.
  // Freeing or following address 1 would crash, so release must go by the count and only then
  // clear the pointer.
  unit_rec u{};
  u.veffect_count = 0;
  u.veffects = reinterpret_cast<veffect_rec*>(0x1);  // as a 32-bit file left it
  unit_release_effects(u);
  EXPECT_EQ(u.veffects, nullptr);
}

// The saved file against the layout built field by field: the head, then
// per unit its record, its video effect records, their extra blocks, its
// audio effect records and theirs.
TEST_F(ProjectFile, SavedFileHoldsTheRecordsAtTheirPublishedLayout) {
  using namespace stored_records;
  project_reset();
  unit_rec& first = g_unit_table[g_unit_count++];
  first = full_unit(1000);
  first.veffect_count = 2;
  first.veffects = static_cast<veffect_rec*>(std::calloc(2, sizeof(veffect_rec)));
  first.veffects[0] = full_veffect(VEFFECT_PICTURE);
  first.veffects[0].extra_len = 48;
  first.veffects[0].extra = block_of(48, 11);
  first.veffects[1] = full_veffect(VEFFECT_TEXT);
  // An effect with length 0 contributes its record but no block, so nothing is appended for it in
  // the expected bytes.
  first.veffects[1].extra_len = 0;
  first.aeffect_count = 2;
  first.aeffects = static_cast<aeffect_rec*>(std::calloc(2, sizeof(aeffect_rec)));
  first.aeffects[0] = full_aeffect(AEFFECT_SOUND_FX);
  first.aeffects[0].extra_len = 528;
  first.aeffects[0].extra = block_of(528, 77);
  first.aeffects[1] = full_aeffect(AEFFECT_LOW_PASS);
  first.aeffects[1].extra_len = 0;
  unit_rec& second = g_unit_table[g_unit_count++];
  second = full_unit(2000);

  const std::string path = at("layout.ZRJ");
  ASSERT_EQ(project_write(path.c_str()), PROJECT_OK);

  // The expected file is put together by the stored_records helpers and not by the writer under
  // test, so a field that moved in the writer shows up as a difference.
  bytes expected = proj_header_bytes(2);
  auto append = [&](const bytes& part) { expected.insert(expected.end(), part.begin(), part.end()); };
  auto append_block = [&](const void* p, std::size_t n) {
    append(bytes(static_cast<const std::uint8_t*>(p), static_cast<const std::uint8_t*>(p) + n));
  };
  append(unit_bytes(first));
  append(veffect_bytes(first.veffects[0]));
  append(veffect_bytes(first.veffects[1]));
  // The block comes after both video effect records, not directly behind the record it belongs to.
  append_block(first.veffects[0].extra, 48);
  append(aeffect_bytes(first.aeffects[0]));
  append(aeffect_bytes(first.aeffects[1]));
  append_block(first.aeffects[0].extra, 528);
  append(unit_bytes(second));
  EXPECT_EQ(read_file(path), expected);
}
