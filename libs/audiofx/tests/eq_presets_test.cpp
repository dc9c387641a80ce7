// The equaliser presets and their file: the built-ins, what a list of one
// band count holds, names that can and cannot be saved, and a file that is
// missing, damaged, cut short, overlong or cannot be replaced.
#include "eq_presets.h"

#include "zarvtest/files.h"

#include "platform/gbk.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace {

using namespace audiofx;

constexpr std::size_t RECORD = EQ_PRESET_BYTES;

// Lays a record out byte by byte, so the tests check the file format and not the struct against
// itself: name at 0, band count at 64, gains from 68, built-in mark at 192, numbers low byte
// first. Gains after the first stay 0. A name of 64 bytes fills its field and leaves no
// terminator.
zarvtest::bytes record_bytes(const std::string& name_bytes, int bands, int first_gain, int builtin) {
  zarvtest::bytes r(RECORD, 0);
  std::memcpy(r.data(), name_bytes.data(), std::min<std::size_t>(name_bytes.size(), 64));
  for (int i = 0; i < 4; ++i) {
    // The cast to unsigned gives negative values their two's complement bytes: -7 becomes F9 FF FF
    // FF.
    r[std::size_t(64 + i)] = std::uint8_t(std::uint32_t(bands) >> (8 * i));
    r[std::size_t(68 + i)] = std::uint8_t(std::uint32_t(first_gain) >> (8 * i));
  }
  r[192] = std::uint8_t(builtin);
  return r;
}

// The file is bare records end to end, with no header or count, so its size alone tells how many
// there are.
zarvtest::bytes joined(const std::vector<zarvtest::bytes>& records) {
  zarvtest::bytes all;
  for (const auto& r : records) all.insert(all.end(), r.begin(), r.end());
  return all;
}

std::int32_t flat_gains[EQ_MAX_BANDS] = {};

class PresetFile : public testing::Test {
protected:
  std::string path() const { return dir.file(EQ_PRESET_FILE_NAME); }
  // `add` and `remove` take no path, so a table from here goes on writing to the file it was
  // loaded from.
  eq_preset_table loaded(const zarvtest::bytes& content) {
    zarvtest::write_file(path(), content);
    eq_preset_table t;
    t.load(path());
    return t;
  }
  zarvtest::temp_dir dir;
};

TEST(Presets, TheElevenBuiltInsComeFirstAndAListHoldsOneBandCount) {
  eq_preset_table t;
  // The built-ins are there before any `load`, which only appends the file's records after them.
  ASSERT_EQ(t.count(), EQ_BUILTIN_PRESETS);
  EXPECT_EQ(t.name(0), "10频段缺省模式");
  EXPECT_EQ(t.name(4), "Normal自然模式");
  EXPECT_EQ(t.name(10), "SoftRock柔和模式");
  for (int i = 0; i < EQ_BUILTIN_PRESETS; ++i) EXPECT_EQ(t.record(i).builtin, 1) << i;
  const eq_preset_rec& metal = t.record(7);
  EXPECT_EQ(metal.band_count, 10);
  const int metal_gains[] = {-10, -10, -10, -4, -4, 12, 16, 16, 16, 16};
  for (int b = 0; b < 10; ++b) EXPECT_EQ(metal.gain[b], metal_gains[b]) << b;
  for (int b = 10; b < EQ_MAX_BANDS; ++b) EXPECT_EQ(metal.gain[b], 0) << b;
  // The default presets of the four band counts take indexes 0 to 3, so the 10-band list jumps
  // from 0 to 4. A list item is therefore not a table index, and `index_of_item` must translate
  // it: item 1 of the 10-band list is record 4.
  EXPECT_EQ(t.of_band_count(10), (std::vector<int>{0, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(t.of_band_count(25), (std::vector<int>{2}));
  EXPECT_EQ(t.index_of_item(10, 1), 4);
  // The 10-band list has items 0 to 7, so 8 is past its end. Item -1, which a combo box reports
  // when nothing is selected, also finds no record.
  EXPECT_EQ(t.index_of_item(10, 8), -1);
  EXPECT_EQ(t.index_of_item(31, -1), -1);
  // The names are stored in GBK, as the file holds them.
  EXPECT_EQ(std::string(metal.name), gbk::from_utf8("重金属模式").value());
}

TEST(Presets, NamesAreCheckedAgainstEveryPresetAndWhatTheFileCanHold) {
  eq_preset_table t;
  EXPECT_EQ(t.check_name(""), preset_name_check::empty);
  EXPECT_EQ(t.check_name("Normal自然模式"), preset_name_check::exists);
  // Names are unique across all band counts, not just within one list.
  EXPECT_EQ(t.check_name("25频段缺省模式"), preset_name_check::exists);
  EXPECT_EQ(t.check_name("normal自然模式"), preset_name_check::ok);
  // 63 bytes of GBK fit: 31 Chinese characters and one letter; one more does not.
  std::string longest;
  // The limit counts GBK bytes, not UTF-8: 31 x 2 + 1 = 63 fits with its terminator in the 64-byte
  // field, though the same name takes 94 bytes in UTF-8.
  for (int i = 0; i < 31; ++i) longest += "音";
  EXPECT_EQ(t.check_name(longest + "a"), preset_name_check::ok);
  EXPECT_EQ(t.check_name(longest + "ab"), preset_name_check::too_long);
  EXPECT_EQ(t.check_name("\xF0\x9F\x8E\xB5"), preset_name_check::not_storable);  // a character GBK lacks
  // `add` checks the name itself, so a caller that skips `check_name` still cannot store a bad
  // one.
  EXPECT_EQ(t.add("", 10, flat_gains), preset_change::bad_name);
}

TEST(Presets, GainsOutsideTheSlidersAreHeldAtTheirEnds) {
  eq_preset_rec r;
  r.gain[0] = 1000;
  r.gain[1] = -21;
  r.gain[2] = 7;
  EXPECT_EQ(eq_preset_table::gain(r, 0), 20);
  EXPECT_EQ(eq_preset_table::gain(r, 1), -20);
  EXPECT_EQ(eq_preset_table::gain(r, 2), 7);
  // Bands run from 0 to 30; an index past the last one reads as 0 dB.
  EXPECT_EQ(eq_preset_table::gain(r, 31), 0);
}

TEST_F(PresetFile, AMissingFileGivesTheBuiltInsAlone) {
  eq_preset_table t;
  t.load(path());
  EXPECT_EQ(t.count(), EQ_BUILTIN_PRESETS);
}

TEST_F(PresetFile, SavingWritesTheUserPresetsOnlyAndDeletingRewritesThem) {
  eq_preset_table t;
  t.load(path());
  std::int32_t gains[EQ_MAX_BANDS] = {};
  gains[0] = 5;
  // Band 30 is the last gain, at bytes 188 to 191, right before the built-in mark at 192.
  gains[30] = -7;
  ASSERT_EQ(t.add("第一个", 31, gains), preset_change::done);
  ASSERT_EQ(t.add("second", 10, flat_gains), preset_change::done);
  zarvtest::bytes file = zarvtest::read_file(path());
  ASSERT_EQ(file.size(), 2 * RECORD);
  const std::string gbk_name = gbk::from_utf8("第一个").value();
  EXPECT_EQ(std::memcmp(file.data(), gbk_name.data(), gbk_name.size()), 0);
  EXPECT_EQ(file[gbk_name.size()], 0);
  EXPECT_EQ(file[64], 31);
  EXPECT_EQ(file[68], 5);
  EXPECT_EQ(file[68 + 4 * 30], std::uint8_t(-7));
  EXPECT_EQ(file[68 + 4 * 30 + 3], 0xFF);
  EXPECT_EQ(file[192], 0);
  // Item 0 of the 31-band list is the built-in default, so item 1 is the preset just saved.
  // Removing it moves "second" down from index 12 to 11, where the reloaded table finds it too.
  EXPECT_EQ(t.remove(t.index_of_item(31, 1)), preset_change::done);
  EXPECT_EQ(zarvtest::read_file(path()).size(), RECORD);  // two saved, one deleted
  EXPECT_EQ(t.remove(3), preset_change::builtin);
  EXPECT_EQ(t.remove(99), preset_change::no_record);

  eq_preset_table again;
  again.load(path());
  ASSERT_EQ(again.count(), EQ_BUILTIN_PRESETS + 1);
  EXPECT_EQ(again.name(EQ_BUILTIN_PRESETS), "second");
  EXPECT_EQ(again.of_band_count(10).back(), EQ_BUILTIN_PRESETS);
}

TEST_F(PresetFile, ADamagedFileKeepsItsWholeRecordsAsTheyCame) {
  const zarvtest::bytes odd_count = record_bytes("odd", 999, 3, 0);
  const zarvtest::bytes marked = record_bytes(gbk::from_utf8("内置的").value(), 10, 4, 1);
  zarvtest::bytes unterminated = record_bytes(std::string(64, 'x'), 15, 1000, 0);
  unterminated[193] = 0x7E;  // the padding, as another program left it
  // 0x81 opens a two-byte GBK character but 0x20 cannot close it, so the lead byte turns into "?",
  // the space stands for itself, and 0xFF gives the second "?".
  const zarvtest::bytes not_gbk = record_bytes("\x81\x20\xFF", 10, 0, 0);
  zarvtest::bytes content = joined({odd_count, marked, unterminated, not_gbk});
  content.insert(content.end(), 150, std::uint8_t(0xA5));  // a cut record
  eq_preset_table t = loaded(content);
  ASSERT_EQ(t.count(), EQ_BUILTIN_PRESETS + 4);
  EXPECT_TRUE(t.index_of_item(999, 0) == EQ_BUILTIN_PRESETS);
  EXPECT_EQ(t.name(EQ_BUILTIN_PRESETS + 2), std::string(63, 'x'));
  EXPECT_EQ(t.name(EQ_BUILTIN_PRESETS + 3), "? ?");
  // The limit applies only on reading: the record still holds 1000, which the byte comparison
  // below relies on.
  EXPECT_EQ(eq_preset_table::gain(t.record(EQ_BUILTIN_PRESETS + 2), 0), 20);
  // The file's built-in record stays, and so does every record on a rewrite.
  EXPECT_EQ(t.remove(EQ_BUILTIN_PRESETS + 1), preset_change::builtin);
  ASSERT_EQ(t.add("新的", 10, flat_gains), preset_change::done);
  const zarvtest::bytes after = zarvtest::read_file(path());
  // Four whole records in their old order plus the new one; the 150 cut bytes are shorter than a
  // record and are gone.
  ASSERT_EQ(after.size(), 5 * RECORD);
  EXPECT_TRUE(std::equal(content.begin(), content.begin() + 4 * RECORD, after.begin()));
}

TEST_F(PresetFile, AFileLongerThanTheTableIsReadUpToTheTablesEnd) {
  std::vector<zarvtest::bytes> records;
  for (int i = 0; i < 400; ++i) records.push_back(record_bytes("p" + std::to_string(i), 25, i % 41 - 20, 0));
  eq_preset_table t = loaded(joined(records));
  EXPECT_EQ(t.count(), EQ_PRESET_CAPACITY);
  EXPECT_TRUE(t.full());
  // The 11 built-ins and records p0 to p243 fill the table, so p243 sits at index 254.
  EXPECT_EQ(t.name(EQ_PRESET_CAPACITY - 1), "p243");
  EXPECT_EQ(t.add("再一个", 25, flat_gains), preset_change::table_full);
  // A refused `add` must not touch the file: a rewrite from the table would lose the 156 records
  // that did not fit.
  EXPECT_EQ(zarvtest::read_file(path()), joined(records));
}

TEST_F(PresetFile, ARewriteThatCannotBeMadeLeavesTheOldFileWhole) {
  const zarvtest::bytes old = record_bytes("旧", 10, 2, 0);
  eq_preset_table t = loaded(old);
  // Something else lies where the new content is written first.
  std::filesystem::create_directory(path() + ".tmp");
  // New content goes to the ".tmp" path before the old file is replaced, so the folder there stops
  // the save early. The table has already taken the preset by then.
  EXPECT_EQ(t.add("新", 10, flat_gains), preset_change::not_written);
  EXPECT_EQ(zarvtest::read_file(path()), old);
  EXPECT_EQ(t.count(), EQ_BUILTIN_PRESETS + 2);  // kept for the session
  std::filesystem::remove(path() + ".tmp");
  // With the folder gone the rewrite succeeds. Index 12 is the unsaved preset, so removing it
  // leaves just the old record.
  EXPECT_EQ(t.remove(EQ_BUILTIN_PRESETS + 1), preset_change::done);
  EXPECT_EQ(zarvtest::read_file(path()), old);
  EXPECT_FALSE(std::filesystem::exists(path() + ".tmp"));
}

}  // namespace
