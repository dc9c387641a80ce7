// Replacing an index file: the new file is complete when it takes the old
// one's name, and a write that fails on the way keeps the old file whole
// and leaves no temporary file behind.
#include "project/index_files.h"

#include "zarvtest/files.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <filesystem>

namespace {

std::vector<vidx_entry_rec> frames_with_thumbs(int n, int thumb_bytes) {
  std::vector<vidx_entry_rec> e(std::size_t(n), vidx_entry_rec{});
  for (int i = 0; i < n; ++i) {
    e[std::size_t(i)].frame_type = i % 10 == 0 ? 1 : 2;
    e[std::size_t(i)].offset = 100 + i * 50;
    e[std::size_t(i)].length = 50;
    e[std::size_t(i)].time_ms = i * 40;
    if (e[std::size_t(i)].frame_type == 1) {
      e[std::size_t(i)].thumb = new std::uint8_t[std::size_t(thumb_bytes)];
      std::memset(e[std::size_t(i)].thumb, i, std::size_t(thumb_bytes));
      e[std::size_t(i)].thumb_len = thumb_bytes;
    }
  }
  return e;
}

void free_thumbs(std::vector<vidx_entry_rec>& e) {
  for (vidx_entry_rec& v : e) delete[] v.thumb;
}

int files_in(const std::string& folder) {
  int n = 0;
  for ([[maybe_unused]] const auto& f : std::filesystem::directory_iterator(folder)) ++n;
  return n;
}

TEST(IndexReplace, TheNewIndexReadsBackWithItsThumbnails) {
  zarvtest::temp_dir dir;
  const std::string path = dir.file("flv20261227000000.dat");
  zarvtest::write_file(path, zarvtest::bytes(40, 0x55));  // the old index
  std::vector<vidx_entry_rec> e = frames_with_thumbs(30, 700);
  const std::uint8_t avc[] = {1, 2, 3};
  ASSERT_EQ(vidx_replace(path.c_str(), vidx_header_rec{160, 120, 25, 0}, e.data(), 30, avc, 3), INDEX_REPLACE_OK);
  vidx_file back;
  ASSERT_EQ(vidx_read(path.c_str(), true, back), INDEX_READ_OK);
  EXPECT_EQ(back.header.width, 160);
  EXPECT_EQ(back.header.entry_count, 30);
  ASSERT_EQ(back.entries.size(), 30u);
  EXPECT_EQ(back.entries[20].thumb_len, 700);
  EXPECT_EQ(back.entries[20].thumb[699], 20);
  EXPECT_EQ(back.entries[21].thumb_len, 0);
  EXPECT_EQ(back.avc_config, (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(files_in(dir.path()), 1);  // no temporary left
  free_thumbs(e);
}

TEST(IndexReplace, AFailedWriteKeepsTheOldIndexWhole) {
  zarvtest::temp_dir dir;
  const std::string path = dir.file("fau20261227000000.dat");
  const zarvtest::bytes old(64, 0x33);
  zarvtest::write_file(path, old);
  std::vector<aidx_entry_rec> chunks(2000, aidx_entry_rec{});
  // Files may not grow past 16 KiB: the write of the new index fails on the way.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 16384;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const int result = aidx_replace(path.c_str(), aidx_header_rec{2, 22050, 1, 32, 0}, chunks.data(), 2000, nullptr, 0);
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_EQ(result, INDEX_REPLACE_FAILED);
  EXPECT_EQ(zarvtest::read_file(path), old);
  EXPECT_EQ(files_in(dir.path()), 1);
  // A folder that does not exist: refused, nothing made.
  EXPECT_EQ(aidx_replace(dir.file("missing/x.dat").c_str(), aidx_header_rec{}, chunks.data(), 1, nullptr, 0),
            INDEX_REPLACE_FAILED);
}

}  // namespace
