// The file table and its cache file "mpgfileinfo.dat": records stored
// field by field, drive items left out, and damaged files refused whole.
#include "app/file_list.h"

#include "shared/playback_state.h"

#include "player_records.h"

#include "zarvtest/files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

namespace {

using player_test::record_of;

// Every field with a value of its own.
player_file_rec full_record() {
  // The type code comes to 4000 + 512 + 3 = 4515, the same number the other tests write out.
  player_file_rec r = record_of("/media/影片/a.flv", "FLV", 4000 + 2 * 256 + 3);
  r.list_number = 7;
  r.audio_figure = 16;
  r.audio_bit_rate = 128;
  r.reserved0 = 0x11223344;
  r.sample_rate = 22050.5;
  r.audio_mode = 2;
  r.play_unit = 811;
  r.file_size = 1234567;
  r.begin = 44;
  r.video_frames = 1525;
  r.audio_entries = 812;
  r.reserved1 = -5;
  // The bytes run 1 to 40, none of them zero, so a shifted or shortened copy changes what is
  // stored.
  for (int i = 0; i < 40; ++i) r.avi_video.bitmap_info[i] = BYTE(i + 1);
  r.avi_video.width = 352;
  r.avi_video.height = 288;
  r.avi_video.fps = 29.97;
  std::memcpy(r.avi_video.compressor, "XVID", 4);
  r.avi_video.stream_number = 0;
  r.avi_video.chunk_count = 900;
  std::memcpy(r.avi_video.chunk_tag, "00dc", 4);
  r.avi_video.movi_position = 2048;
  for (int i = 0; i < 32; ++i) r.avi_audio.wave_format[i] = BYTE(100 + i);
  r.avi_audio.stream_number = 1;
  r.avi_audio.bytes = 99999;
  r.avi_audio.chunk_count = 450;
  std::memcpy(r.avi_audio.chunk_tag, "01wb", 4);
  r.avi_audio.format_tag_high = 0x5500;
  r.avi_audio.channels = 2;
  r.avi_audio.sample_rate = 44100;
  r.avi_audio.bits = 16;
  r.video_bit_rate = 300000;
  r.reserved2 = 9;
  r.frame_rate = 23.976;
  r.vbv_size = 112;
  r.aspect = 1;
  r.reserved3 = 3;
  return r;
}

// Puts the number together byte by byte, so neither the host's byte order nor the alignment of p
// matters. The top byte is widened to unsigned first, because shifting it into the sign bit of an
// int could overflow. FF FF FF FF gives -1.
std::int32_t le32_at(const std::uint8_t* p) {
  return std::int32_t(p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24);
}

TEST(FileCacheRecord, EveryFieldKeepsItsPlaceAndValue) {
  const player_file_rec r = full_record();
  std::uint8_t bytes[PLAYER_RECORD_BYTES];
  encode_player_record(r, bytes);
  // The offsets are written out as numbers because they are the file format: a moved field would
  // make existing cache files unreadable even if encoder and decoder still agreed with each other.
  EXPECT_EQ(le32_at(bytes + 0), 7);
  EXPECT_STREQ(reinterpret_cast<const char*>(bytes + 4), "/media/影片/a.flv");
  EXPECT_EQ(le32_at(bytes + 300), 4000 + 2 * 256 + 3);
  // The type code is stored twice, at 300 and at 532. The decoder's side of this rule is tested
  // below, where a record whose two codes differ is refused.
  EXPECT_EQ(le32_at(bytes + 532), 4000 + 2 * 256 + 3);
  EXPECT_EQ(le32_at(bytes + 360), 352);  // the AVI video record's width
  EXPECT_EQ(le32_at(bytes + 452), 2);    // the AVI audio record's channels
  EXPECT_STREQ(reinterpret_cast<const char*>(bytes + 464), "FLV");
  double rate;
  // Collects the eight bytes from the highest address down, which reads them as little-endian,
  // then copies the bit pattern into a double. The comparison can be exact because no arithmetic
  // touches the value.
  std::uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = bits << 8 | bytes[272 + i];
  std::memcpy(&rate, &bits, 8);
  EXPECT_EQ(rate, 22050.5);

  // The round trip is compared in encoded form. Comparing the structs with memcmp would also
  // compare any padding between their fields, which has no defined content.
  player_file_rec back{};
  ASSERT_TRUE(decode_player_record(bytes, &back));
  std::uint8_t again[PLAYER_RECORD_BYTES];
  encode_player_record(back, again);
  EXPECT_EQ(std::memcmp(bytes, again, PLAYER_RECORD_BYTES), 0);
}

// The file table is global to the program, so it is cleared before and after each test; rows left
// by one test would otherwise be written into the next one's cache. The cache path lies in the
// fixture's own temporary folder.
class PlayerFileCache : public testing::Test {
protected:
  void SetUp() override {
    file_table_clear();
    path = folder.file("mpgfileinfo.dat");
  }
  void TearDown() override { file_table_clear(); }

  // Builds a cache image without write_file_cache: a 4-byte little-endian count, then the encoded
  // records end to end. Only the lowest count byte is filled in, so it serves for at most 255
  // records.
  zarvtest::bytes cache_of(const std::vector<player_file_rec>& records) {
    zarvtest::bytes b(4 + records.size() * PLAYER_RECORD_BYTES);
    b[0] = BYTE(records.size());
    for (std::size_t i = 0; i < records.size(); ++i)
      encode_player_record(records[i], b.data() + 4 + i * PLAYER_RECORD_BYTES);
    return b;
  }

  zarvtest::temp_dir folder;
  std::string path;
};

// Of five rows only the two plain files may be stored. The VCD item and /m/b.mpg both have type
// code 6, so the code alone cannot tell a drive item from a file on disk. The kept records close
// up and stay in order.
TEST_F(PlayerFileCache, KeepsTheFilesAndLeavesTheDriveItemsOut) {
  file_table_append(record_of("CD曲目1", "CD", 10001));
  file_table_append(record_of("/m/a.flv", "FLV", 4515));
  file_table_append(record_of("/cd/mpegav/AVSEQ01.DAT", "VCD", 6));
  file_table_append(record_of("/m/b.mpg", "MPEG1/2 PS", 6));
  file_table_append(record_of("/cd/VIDEO_TS/VTS_01_1.VOB", "DVD", 5));
  ASSERT_TRUE(write_file_cache(path, g_file_table, g_file_count));

  const zarvtest::bytes stored = zarvtest::read_file(path);
  ASSERT_EQ(stored.size(), 4 + 2 * PLAYER_RECORD_BYTES);
  EXPECT_EQ(le32_at(stored.data()), 2);
  const cache_contents back = read_file_cache(path);
  ASSERT_EQ(back.status, cache_status::read);
  ASSERT_EQ(back.records.size(), 2u);
  EXPECT_STREQ(back.records[0].path, "/m/a.flv");
  EXPECT_STREQ(back.records[1].path, "/m/b.mpg");
  EXPECT_EQ(back.records[1].type, 6);
}

// An empty list is still written, as four zero bytes, and reads back as a valid cache. A file that
// does not exist has a status of its own, so callers can tell the two apart.
TEST_F(PlayerFileCache, AnEmptyListIsACountOfZero) {
  ASSERT_TRUE(write_file_cache(path, g_file_table, 0));
  EXPECT_EQ(zarvtest::read_file(path), (zarvtest::bytes{0, 0, 0, 0}));
  const cache_contents back = read_file_cache(path);
  EXPECT_EQ(back.status, cache_status::read);
  EXPECT_TRUE(back.records.empty());
  EXPECT_EQ(read_file_cache(folder.file("none.dat")).status, cache_status::missing);
}

TEST_F(PlayerFileCache, AFileThatCannotBeWrittenLeavesTheOldOne) {
  file_table_append(record_of("/m/a.flv", "FLV", 4515));
  ASSERT_TRUE(write_file_cache(path, g_file_table, g_file_count));
  const zarvtest::bytes before = zarvtest::read_file(path);
  // The folder in this path does not exist, so the write must report failure, and the cache
  // written before must keep its bytes.
  EXPECT_FALSE(write_file_cache(folder.file("no such folder/mpgfileinfo.dat"), g_file_table, g_file_count));
  EXPECT_EQ(zarvtest::read_file(path), before);
}

TEST_F(PlayerFileCache, DamagedFilesAreRefusedWhole) {
  const std::vector<player_file_rec> good = {record_of("/m/a.flv", "FLV", 4515),
                                             record_of("/m/b.mp3", "MPEG1/2 ES", 10)};
  const zarvtest::bytes intact = cache_of(good);
  // The undamaged image has to parse first. Without this check the cases below could all be
  // refused for a reason that has nothing to do with their damage.
  ASSERT_EQ(parse_file_cache(intact.data(), intact.size()).status, cache_status::read);

  struct damage {
    const char* what;
    std::function<void(zarvtest::bytes&)> apply;
  };
  // Position of a field in the whole file: past the 4-byte count and the records before it. Field
  // 4 of record 1 is at 4 + PLAYER_RECORD_BYTES + 4.
  auto field = [](std::size_t record, std::size_t offset) { return 4 + record * PLAYER_RECORD_BYTES + offset; };
  // Writes little-endian, like the format. Negative values are given as their two's complement:
  // 0xFFFFFFFF reads back as -1, 0xFFFFFFF0 as -16.
  auto put32 = [](zarvtest::bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = BYTE(v >> (8 * i));
  };
  // Each entry breaks one thing in an otherwise good file of two records. The counts cover one
  // record too many, -1, and the largest positive number, for which count times record size no
  // longer fits 32 bits. The rest cover the length, strings without a terminator and numbers
  // outside their range.
  const damage damages[] = {
      {"a count above the records held", [&](zarvtest::bytes& b) { b[0] = 3; }},
      {"a negative count", [&](zarvtest::bytes& b) { put32(b, 0, 0xFFFFFFFFu); }},
      {"a huge count", [&](zarvtest::bytes& b) { put32(b, 0, 0x7FFFFFFFu); }},
      {"a cut record", [&](zarvtest::bytes& b) { b.resize(b.size() - 100); }},
      {"bytes after the records", [&](zarvtest::bytes& b) { b.push_back(0); }},
      {"a path without its end", [&](zarvtest::bytes& b) { std::memset(b.data() + field(1, 4), 'a', 256); }},
      {"an empty path", [&](zarvtest::bytes& b) { b[field(0, 4)] = 0; }},
      {"an unknown type name", [&](zarvtest::bytes& b) { std::memcpy(b.data() + field(0, 464), "EXE", 4); }},
      {"a type name without its end", [&](zarvtest::bytes& b) { std::memset(b.data() + field(0, 464), 'F', 32); }},
      {"a type code unlike its copy", [&](zarvtest::bytes& b) { put32(b, field(1, 532), 11); }},
      {"a picture too wide", [&](zarvtest::bytes& b) { put32(b, field(0, 496), 100000); }},
      {"a negative height", [&](zarvtest::bytes& b) { put32(b, field(0, 500), 0xFFFFFFF0u); }},
      {"a frame rate that is not a number",
       [&](zarvtest::bytes& b) {
         // Every ordered comparison with NaN is false, so a check of the form "below minimum or
         // above maximum" would let it pass. It needs a test of its own.
         const double nan = std::numeric_limits<double>::quiet_NaN();
         std::memcpy(b.data() + field(0, 512), &nan, 8);
       }},
      {"a sample rate out of range",
       [&](zarvtest::bytes& b) {
         const double huge = 1e300;
         std::memcpy(b.data() + field(1, 272), &huge, 8);
       }},
      {"too many channels", [&](zarvtest::bytes& b) { put32(b, field(1, 304), 200); }},
      {"an AVI picture too high", [&](zarvtest::bytes& b) { put32(b, field(0, 364), 70000); }},
      {"negative seconds", [&](zarvtest::bytes& b) { put32(b, field(1, 292), 0xFFFFFFFFu); }},
      {"a negative count of video frames", [&](zarvtest::bytes& b) { put32(b, field(0, 308), 0x80000000u); }},
      {"a negative count of audio entries", [&](zarvtest::bytes& b) { put32(b, field(1, 312), 0xFFFFFFFEu); }},
  };
  for (const damage& d : damages) {
    // Each damage works on a fresh copy, so the cases do not add up.
    zarvtest::bytes b = intact;
    d.apply(b);
    const cache_contents c = parse_file_cache(b.data(), b.size());
    EXPECT_EQ(c.status, cache_status::damaged) << d.what;
    // No record may be handed out, not even a good one that stands before the damaged one.
    EXPECT_TRUE(c.records.empty()) << d.what;
    // The same bytes go through a real file, so reading from disk must refuse what parsing in
    // memory refuses.
    zarvtest::write_file(path, b);
    EXPECT_EQ(read_file_cache(path).status, cache_status::damaged) << d.what;
  }
  // Fewer than four bytes cannot hold the count. Even a file of length 0 is damaged, unlike an
  // empty list, which has its four zero bytes.
  for (std::size_t size : {0, 1, 3}) EXPECT_EQ(parse_file_cache(intact.data(), size).status, cache_status::damaged);
}

TEST(PlayerFileTable, HoldsAtMostItsCapacity) {
  file_table_clear();
  for (int i = 0; i < PLAYER_FILE_CAPACITY; ++i) {
    const std::string p = "/m/" + std::to_string(i) + ".flv";
    // Appending returns the index of the new row, so the numbers must run from 0 without gaps.
    ASSERT_EQ(file_table_append(record_of(p.c_str(), "FLV", 4515)), i);
  }
  // A full table answers -1 and stays as it was: the count does not grow and the refused path
  // cannot be found.
  EXPECT_EQ(file_table_append(record_of("/m/one more.flv", "FLV", 4515)), -1);
  EXPECT_EQ(g_file_count, PLAYER_FILE_CAPACITY);
  EXPECT_EQ(file_table_find("/m/one more.flv"), -1);
  file_table_clear();
}

TEST(PlayerFileTable, FindsExactPathsAndClosesTheGapOfARemovedOne) {
  file_table_clear();
  file_table_append(record_of("/m/A.flv", "FLV", 4515));
  file_table_append(record_of("/m/b.flv", "FLV", 4515));
  file_table_append(record_of("/m/c.flv", "FLV", 4515));
  EXPECT_EQ(file_table_find("/m/b.flv"), 1);
  EXPECT_EQ(file_table_find("/m/a.flv"), -1);  // another letter case is another file
  // The rows after the removed one move down by one, so an index kept from before the call now
  // names another file: /m/b.flv goes from 1 to 0.
  file_table_remove(0);
  EXPECT_EQ(g_file_count, 2);
  EXPECT_STREQ(g_file_table[0].path, "/m/b.flv");
  EXPECT_STREQ(g_file_table[1].path, "/m/c.flv");
  // An index past the last row is ignored and leaves the count alone.
  file_table_remove(5);
  EXPECT_EQ(g_file_count, 2);
  file_table_clear();
}

}  // namespace
