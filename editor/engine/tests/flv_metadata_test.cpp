// The metadata injector on hand-made sources: what it writes, parsed back
// from the target and checked against the target and the source themselves.
#include "engine/flv_metadata.h"
#include "flv_reading.h"
#include "zarvtest/files.h"
#include "zarvtest/tools.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>

namespace {

using flvtest::flv_builder;
using zarvtest::read_file;
using zarvtest::write_file;

struct source_case {
  const char* name;
  std::function<flv_builder()> make;
  int width, height;  // in the metadata; 0 where the key is left out
};

void PrintTo(const source_case& c, std::ostream* os) { *os << c.name; }

// 4 s of Sorenson pictures every 200 ms, a key picture each second (the last
// picture one too), and stereo 44.1 kHz 16-bit MP3 tags between them.
flv_builder long_audio_and_video() {
  flv_builder b(5);
  for (int i = 0; i <= 20; ++i) {
    b.video(i * 200, i % 5 == 0, 5);
    b.tag(8, i * 200 + 100, {0x2F, 0xFF, 0xFB, 0x90, 0x44});
  }
  return b;
}

// Mono 44.1 kHz audio; the last picture is no key picture, and a script tag
// later than every other tag closes the source.
flv_builder trailing_script_tag() {
  flv_builder b(5);
  for (int i = 0; i < 10; ++i) {
    b.tag(8, i * 400, {0x2E, 0xFF, 0xFB});
    b.video(i * 400, i % 5 == 0, 6);
  }
  b.tag(18, 6000, {2, 0, 3, 'c', 'u', 'e', 5});
  return b;
}

// A 13-byte header, an old onMetaData, mono 22 kHz 8-bit sound and a last
// tag cut short.
flv_builder old_metadata_long_header_truncated() {
  flv_builder b(5, 13);
  b.tag(18, 0, {2, 0, 10, 'o', 'n', 'M', 'e', 't', 'a', 'D', 'a', 't', 'a', 5});
  for (int i = 0; i < 10; ++i) {
    b.video(i * 400, i % 4 == 0, 2);
    b.tag(8, i * 400 + 20, {0x28, 0xFF, 0xF3, 0x10});
  }
  b.tag(9, 4000, {0x12, 0, 0, 0, 0, 0});
  b.d.resize(b.d.size() - 5);
  return b;
}

flv_builder audio_only() {
  flv_builder b(4);
  for (int i = 0; i < 40; ++i) b.tag(8, i * 26, {0x2A, 0xFF, 0xFB, 0x50});
  return b;
}

// 2 s of video: too short for onLastSecond.
flv_builder short_video() {
  flv_builder b(1);
  for (int i = 0; i < 5; ++i) b.video(i * 500, i == 0, 3);
  return b;
}

flv_builder video_without_key_pictures() {
  flv_builder b(1);
  for (int i = 0; i < 20; ++i) b.video(i * 250, false, 4);
  return b;
}

class InjectedFile : public ::testing::TestWithParam<source_case> {
protected:
  const zarvtest::temp_dir dir;
};

TEST_P(InjectedFile, MetadataDescribesTheWrittenFile) {
  const source_case& c = GetParam();
  const std::vector<unsigned char> source = c.make().d;
  const std::string src = dir.file("source.flv"), dst = dir.file("target.flv");
  write_file(src, source);
  ASSERT_EQ(flv_inject_metadata(src.c_str(), dst.c_str()), 0);
  flvtest::expect_injected(read_file(dst), source, c.width, c.height);

  int status = -1;
  const std::string report = zarvtest::capture("flvmeta --check --level=error '" + dst + "' 2>&1", status);
  EXPECT_EQ(status, 0) << report;
}

INSTANTIATE_TEST_SUITE_P(
    Sources, InjectedFile,
    ::testing::Values(source_case{"long_audio_and_video", long_audio_and_video, 320, 240},
                      source_case{"trailing_script_tag", trailing_script_tag, 160, 120},
                      source_case{"old_metadata_long_header_truncated", old_metadata_long_header_truncated, 352, 288},
                      source_case{"audio_only", audio_only, 0, 0}, source_case{"short_video", short_video, 176, 144},
                      source_case{"video_without_key_pictures", video_without_key_pictures, 128, 96}),
    [](const auto& info) { return std::string(info.param.name); });

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// With too little address space left for the keyframe index the injection
// fails with the message, and the process goes on. (Not under Address- or
// ThreadSanitizer, whose shadow memory needs the address space.) Exits
// with 0 when it did.
[[noreturn]] void inject_with_little_address_space(const std::string& src, const std::string& dst,
                                                   std::size_t source_bytes) {
  long pages = 0;
  std::ifstream("/proc/self/statm") >> pages;
  const rlim_t now = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
  // Room for the mapped source, not for the two arrays of the index.
  const rlim_t limit = now + source_bytes + 256 * 1024;
  const rlimit r{limit, limit};
  setrlimit(RLIMIT_AS, &r);
  const int result = flv_inject_metadata(src.c_str(), dst.c_str());
  std::_Exit(result < 0 ? 0 : 1);
}

TEST(InjectorDeathTest, NoMemoryForTheKeyframeIndexFailsTheJobWithTheMessage) {
  const zarvtest::temp_dir dir;
  flv_builder b(1);
  for (int i = 0; i < 200000; ++i) b.tag(9, i * 40, {0x12});  // 1.6 MB of positions, and as much of times
  const std::string src = dir.file("keys.flv"), dst = dir.file("out.flv");
  write_file(src, b.d);
  EXPECT_EXIT(inject_with_little_address_space(src, dst, b.d.size()), ::testing::ExitedWithCode(0),
              "Not enough memory for the keyframe index\\.");
}
#endif

}  // namespace
