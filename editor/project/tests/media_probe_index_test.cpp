// The index files: their byte layout, both forms read back by one rule, the
// refusal of counts and lengths beyond the file, and unique names.
#include <gtest/gtest.h>

#include <filesystem>

#include "media_probe_support.h"
#include "project/index_files.h"

using namespace probe_test;
using namespace zarvtest;

namespace {

// Reads four bytes as a little-endian number whatever the host's byte order. The top byte is
// widened to unsigned before its shift, since 0x80 or more moved up 24 bits would not fit an int.
// There is no bounds check: the caller must have at + 4 bytes.
std::uint32_t le32_at(const bytes& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24;
}

// The writer is a plain function pointer, so only lambdas without captures can be passed. The file
// is closed before the path is returned, so that the buffered bytes are on disk when the test
// reads them back.
std::string write_with(const char* name, bool (*writer)(std::FILE*)) {
  const std::string path = temp_path(name);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  EXPECT_TRUE(writer(f));
  std::fclose(f);
  return path;
}

}  // namespace

// Checks the stored bytes at fixed offsets rather than by a round trip, which would miss a mistake
// made alike in storing and reading. A value such as 0x01020304 has four different bytes, so a
// swapped order shows.
TEST(IndexFiles, EntryLayoutsAreFieldByField) {
  vidx_entry_rec v{};
  v.frame_type = 1;
  v.offset = 0x01020304;
  v.length = 0x11121314;
  v.time_ms = -2;
  v.thumb_len = 77;  // without a thumbnail pointer nothing follows: stored as 0
  std::uint8_t vb[VIDX_ENTRY_SIZE];
  vidx_entry_store(v, vb);
  const bytes vs(vb, vb + VIDX_ENTRY_SIZE);
  EXPECT_EQ(vs[0], 1);
  EXPECT_EQ(le32_at(vs, 4), 0x01020304u);
  EXPECT_EQ(le32_at(vs, 8), 0x11121314u);
  // The time stamp is signed; -2 is stored as its two's complement pattern.
  EXPECT_EQ(le32_at(vs, 12), 0xFFFFFFFEu);
  EXPECT_EQ(le32_at(vs, 20), 0u);
  EXPECT_EQ(le32_at(vs, 24), 0u);

  aidx_entry_rec a{};
  a.sound_format = 3;
  a.offset = 100;
  a.length = 200;
  a.time_ms = 300;
  a.sample_rate = 44100;
  a.channels = 2;
  a.sample_bits = 16;
  a.pcm_start = 5;
  a.pcm_end = 9;
  std::uint8_t ab[AIDX_ENTRY_SIZE];
  aidx_entry_store(a, ab);
  const bytes as(ab, ab + AIDX_ENTRY_SIZE);
  EXPECT_EQ(as[0], 3);
  EXPECT_EQ(le32_at(as, 4), 100u);
  EXPECT_EQ(le32_at(as, 8), 200u);
  EXPECT_EQ(le32_at(as, 12), 300u);
  EXPECT_EQ(le32_at(as, 16), 44100u);
  EXPECT_EQ(as[20], 2);
  EXPECT_EQ(as[21], 16);
  EXPECT_EQ(le32_at(as, 24), 5u);
  EXPECT_EQ(le32_at(as, 28), 9u);
  for (std::size_t at : {32u, 36u, 40u, 44u, 48u}) EXPECT_EQ(le32_at(as, at), 0u) << at;
}

TEST(IndexFiles, AnalysedFormReadsBackWithItsExtras) {
  // Static, because the capture-free lambdas below can name static locals but not automatic ones.
  static std::uint8_t thumb[5] = {9, 8, 7, 6, 5};
  static std::uint8_t pcm[3] = {1, 2, 3};
  static std::int16_t left[2] = {100, -100}, right[2] = {7, 0};
  const std::string vpath = write_with("v.dat", [](std::FILE* f) {
    vidx_entry_rec e[2]{};
    e[0].frame_type = 1, e[0].offset = 16, e[0].length = 10, e[0].thumb_len = 5, e[0].thumb = thumb;
    e[1].frame_type = 2, e[1].offset = 40, e[1].length = 3, e[1].time_ms = 40;
    const std::uint8_t avc[6] = {0, 0, 0, 1, 0x67, 0x42};
    return vidx_write(f, vidx_header_rec{64, 48, 25.0, 99}, e, 2, avc, 6);
  });
  const bytes vraw = read_file(vpath);
  // With a 20-byte header and 28-byte entries this is 20 + 56 + 5 + 4 + 6 = 91: the thumbnail, the
  // configuration's length field and the configuration add to the fixed records.
  EXPECT_EQ(vraw.size(), VIDX_HEADER_SIZE + 2 * VIDX_ENTRY_SIZE + 5 + 4 + 6);
  EXPECT_EQ(le32_at(vraw, 16), 2u);  // the count written is the entries'

  vidx_file v;
  ASSERT_EQ(vidx_read(vpath.c_str(), true, v), INDEX_READ_OK);
  EXPECT_EQ(v.header.width, 64);
  EXPECT_EQ(v.header.height, 48);
  EXPECT_EQ(v.header.frame_rate, 25.0);
  ASSERT_EQ(v.entries.size(), 2u);
  EXPECT_EQ(v.entries[0].thumb_len, 5);
  ASSERT_NE(v.entries[0].thumb, nullptr);
  EXPECT_EQ(bytes(v.entries[0].thumb, v.entries[0].thumb + 5), bytes(thumb, thumb + 5));
  EXPECT_EQ(v.entries[1].offset, 40);
  EXPECT_EQ(v.entries[1].thumb, nullptr);
  EXPECT_EQ(v.avc_config, (bytes{0, 0, 0, 1, 0x67, 0x42}));
  // Read without asking for the configuration, the same file is still accepted, although its last
  // 10 bytes (length field and configuration) are left over.
  vidx_file without_config;
  ASSERT_EQ(vidx_read(vpath.c_str(), false, without_config), INDEX_READ_OK);
  EXPECT_TRUE(without_config.avc_config.empty());

  const std::string apath = write_with("a.dat", [](std::FILE* f) {
    aidx_entry_rec e{};
    // level_count is per side: 2 goes with two left and two right levels.
    e.offset = 5, e.length = 6, e.data_len = 3, e.data = pcm, e.level_count = 2, e.levels_left = left,
    e.levels_right = right;
    const std::uint8_t asc[2] = {0x12, 0x10};
    return aidx_write(f, aidx_header_rec{10, 44100, 2, 16, 0}, &e, 1, asc, 2);
  });
  aidx_file a;
  ASSERT_EQ(aidx_read(apath.c_str(), a), INDEX_READ_OK);
  EXPECT_EQ(a.header.sound_format, 10);
  ASSERT_EQ(a.entries.size(), 1u);
  EXPECT_EQ(bytes(a.entries[0].data, a.entries[0].data + 3), bytes(pcm, pcm + 3));
  EXPECT_EQ(a.entries[0].levels_left[1], -100);
  EXPECT_EQ(a.entries[0].levels_right[0], 7);
  EXPECT_EQ(a.aac_config, (bytes{0x12, 0x10}));
}

// Starts from a valid file of 52 bytes (header 20, one entry 28, configuration length 4) and
// spoils one field at a time, so that each refusal has a single cause.
TEST(IndexFiles, CountsAndLengthsBeyondTheFileAreRefused) {
  const std::string good = write_with("good.dat", [](std::FILE* f) {
    vidx_entry_rec e{};
    e.frame_type = 1;
    return vidx_write(f, vidx_header_rec{}, &e, 1, nullptr, 0);
  });
  const bytes base = read_file(good);
  // The entry count is at 16, the thumbnail length at byte 20 of the entry, and the configuration
  // length right behind the entry, at 48. The count 0x7FFFFFFF times 28 bytes overflows 32 bits,
  // so a size check done in int could wrap and let it pass.
  struct row {
    const char* what;
    std::size_t at;
    std::uint32_t value;
  } rows[] = {
      {"huge entry count", 16, 0x7FFFFFFF},
      {"negative entry count", 16, 0x80000000},
      {"thumbnail longer than the file", 20 + 20, 1000},
      {"negative thumbnail length", 20 + 20, 0xFFFFFFFF},
      {"configuration longer than its area", 20 + 28, 5000},
      {"configuration longer than the file", 20 + 28, 100},
  };
  for (const row& r : rows) {
    bytes b = base;
    // Low byte first, as the file stores it: 1000 (0x3E8) becomes E8 03 00 00.
    for (int i = 0; i < 4; ++i) b[r.at + i] = std::uint8_t(r.value >> (8 * i));
    const std::string path = write_temp_file("bad.dat", b);
    vidx_file v;
    EXPECT_EQ(vidx_read(path.c_str(), true, v), INDEX_READ_MALFORMED) << r.what;
  }
  vidx_file v;
  // A file that cannot be opened has its own result, distinct from a malformed one.
  EXPECT_EQ(vidx_read(temp_path("absent.dat").c_str(), true, v), INDEX_READ_OPEN);
  // 30 bytes hold the header and only 10 of the 28 bytes of the entry it counts.
  bytes cut(base.begin(), base.begin() + 30);
  EXPECT_EQ(vidx_read(write_temp_file("cut.dat", cut).c_str(), false, v), INDEX_READ_MALFORMED);

  // An audio entry whose levels lie beyond the end.
  const std::string apath = write_with("alevels.dat", [](std::FILE* f) {
    aidx_entry_rec e{};
    return aidx_write(f, aidx_header_rec{}, &e, 1, nullptr, 0);
  });
  bytes ab = read_file(apath);
  // Sets the level count, at byte 40 of the entry, to 0x0FFFFFFF. That is still positive as an
  // int, so a check for negative counts alone would not catch it.
  ab[20 + 40] = 0xFF, ab[20 + 41] = 0xFF, ab[20 + 42] = 0xFF, ab[20 + 43] = 0x0F;
  aidx_file a;
  EXPECT_EQ(aidx_read(write_temp_file("abad.dat", ab).c_str(), a), INDEX_READ_MALFORMED);
}

// The time is fixed so that the names can be predicted. The first pair has no suffix, and later
// ones take _1, _2 and so on, the same serial for video and audio.
TEST(IndexFiles, NamesOfOneSecondNeverOverwriteEachOther) {
  SYSTEMTIME t{};
  t.wYear = 2031, t.wMonth = 2, t.wDay = 3, t.wHour = 4, t.wMinute = 5, t.wSecond = 6;
  std::vector<index_file_pair> pairs;
  for (int i = 0; i < 3; ++i) pairs.push_back(index_create_files(t, true, true));
  // Someone else's audio file of the next serial: that serial is passed over whole.
  const std::string taken = index_dat_folder() + "/fau20310203040506_3.dat";
  // An empty file is enough: the name counts as taken because it exists, not for what it holds.
  std::fclose(std::fopen(taken.c_str(), "wb"));
  pairs.push_back(index_create_files(t, true, true));
  const std::string dir = index_dat_folder();
  EXPECT_EQ(pairs[0].video_path, dir + "/flv20310203040506.dat");
  EXPECT_EQ(pairs[0].audio_path, dir + "/fau20310203040506.dat");
  EXPECT_EQ(pairs[1].video_path, dir + "/flv20310203040506_1.dat");
  EXPECT_EQ(pairs[2].audio_path, dir + "/fau20310203040506_2.dat");
  EXPECT_EQ(pairs[3].video_path, dir + "/flv20310203040506_4.dat");
  EXPECT_EQ(pairs[3].audio_path, dir + "/fau20310203040506_4.dat");
  // Only the audio name of serial 3 was taken, so no video file may be left there without its
  // partner.
  EXPECT_FALSE(std::filesystem::exists(dir + "/flv20310203040506_3.dat"));
  for (auto& p : pairs) {
    ASSERT_NE(p.video, nullptr);
    ASSERT_NE(p.audio, nullptr);
    std::fclose(p.video);
    std::fclose(p.audio);
    // The files must go, or the next run would find these names taken and get other serials than
    // the ones expected above.
    std::filesystem::remove(p.video_path);
    std::filesystem::remove(p.audio_path);
  }
  std::filesystem::remove(taken);
}
