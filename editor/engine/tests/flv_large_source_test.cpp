// The injector on a source of several gigabytes: positions beyond 4 GiB
// stay exact and memory stays bounded. The source is a sparse file (its
// big tags are holes), the target the null device.
#include "zarvtest/output_harness.h"

#include "engine/flv_metadata.h"
#include "zarvtest/files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

namespace {

constexpr std::uint32_t TAG_DATA = 0xFFFFFF;  // the largest tag
constexpr int TAGS = 300;                     // about 4.7 GiB

// Writes at an absolute offset, so the stretches passed over become holes that read as zeros. A
// short write counts as a failure.
bool write_at(int fd, off_t at, const void* data, std::size_t n) {
  return ::pwrite(fd, data, n, at) == static_cast<ssize_t>(n);
}

// Video tags of 16 MiB, every tenth a key picture, 40 ms apart.
bool make_sparse_flv(const std::string& path) {
  const int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
  if (fd < 0) return false;
  // The 9-byte file header, marked as video only, and the zero size field that stands before the
  // first tag.
  const unsigned char header[13] = {'F', 'L', 'V', 1, 1, 0, 0, 0, 9, 0, 0, 0, 0};
  bool ok = write_at(fd, 0, header, sizeof header);
  off_t at = sizeof header;
  for (int i = 0; ok && i < TAGS; ++i) {
    const int ms = i * 40;
    // The 11 bytes of the tag header and the first data byte, whose high four bits are 1 for a key
    // picture and 2 for another. The rest of the data is never written.
    const unsigned char h[12] = {9,
                                 0xFF,
                                 0xFF,
                                 0xFF,
                                 static_cast<unsigned char>(ms >> 16),
                                 static_cast<unsigned char>(ms >> 8),
                                 static_cast<unsigned char>(ms),
                                 0,
                                 0,
                                 0,
                                 0,
                                 static_cast<unsigned char>(i % 10 == 0 ? 0x12 : 0x22)};
    const std::uint32_t size = TAG_DATA + 11;
    const unsigned char tail[4] = {static_cast<unsigned char>(size >> 24), static_cast<unsigned char>(size >> 16),
                                   static_cast<unsigned char>(size >> 8), static_cast<unsigned char>(size)};
    // The size field after the data also fixes the file's length: the last one ends it at 13 + 300
    // * 16,777,230 = 5,033,169,013 bytes.
    ok = write_at(fd, at, h, sizeof h) && write_at(fd, at + 11 + TAG_DATA, tail, 4);
    at += 15 + TAG_DATA;
  }
  // close stands first in the condition so that the file is closed even after a failed write.
  return ::close(fd) == 0 && ok;
}

TEST(FlvLargeSource, SeveralGigabytesWithBoundedMemory) {
  const zarvtest::temp_dir folder;
  const std::string source = folder.file("big.flv");
  ASSERT_TRUE(make_sparse_flv(source));
  ASSERT_GT(std::filesystem::file_size(source), 4ull << 30);
  // In a process of its own the memory peak is not that of earlier tests. The child reports by
  // exit code, since a failed expectation there would not reach the parent.
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int result = flv_inject_metadata(source.c_str(), "/dev/null");
    const auto& m = g_flvmeta;
    bool exact = m.keyframe_count == TAGS / 10;
    for (std::uint32_t k = 0; exact && k < m.keyframe_count; ++k) {
      // Key picture k is tag 10 * k, behind the file header and the metadata tag; 38 bytes more
      // count from the onlastsecond point on, if there is one. The last, k = 29, has 4,865,396,700
      // bytes of tags before it, beyond 32 bits, while a double holds such integers exactly and
      // can be compared with ==.
      const double expected = 13.0 + m.onmetadata_data_size + 15 + static_cast<double>(k) * 10 * (15.0 + TAG_DATA) +
                              (m.onlastsecond_point && k * 10 >= m.onlastsecond_point ? 38 : 0);
      exact = m.keyframe_positions[k] == expected;
    }
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const bool bounded = usage.ru_maxrss < 400 * 1024;  // KiB
    ::_exit(result != 0 ? 1 : !exact ? 2 : !bounded ? 3 : 0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child ended by a signal has no exit code to read.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1 failed, 2 positions wrong, 3 memory not bounded";
}

}  // namespace
