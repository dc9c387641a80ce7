// Fixtures of the media probe tests: ffprobe's packets, a guard that
// removes the index files a probe created, and byte builders. Temporary
// files and the reference tools come from the shared test support.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/msgbox.h"
#include "project/project_tables.h"
#include "zarvtest/files.h"
#include "zarvtest/tools.h"

namespace probe_test {

struct packet {
  std::string type;  // "video" or "audio"
  long long dts;     // ms
  long long pos;
  long long size;
  bool key;
};

inline std::vector<packet> ffprobe_packets(const std::string& path) {
  const std::string out = zarvtest::capture(
      "ffprobe -v error -show_entries packet=codec_type,dts,pos,size,flags -of csv=p=0 '" + path + "'");
  std::vector<packet> rows;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    std::vector<std::string> f;
    std::istringstream fields(line);
    std::string field;
    while (std::getline(fields, field, ',')) f.push_back(field);
    if (f.size() < 5) continue;
    // ffprobe prints the fields in its own order: type, dts, size, pos, flags.
    const auto number = [](const std::string& v) { return v == "N/A" ? -1LL : std::stoll(v); };
    rows.push_back({f[0], number(f[1]), number(f[3]), number(f[2]), f[4].find('K') != std::string::npos});
  }
  return rows;
}

// Removes the index files named in a probed record when the test ends.
struct index_cleanup {
  const infile_rec& file;
  ~index_cleanup() {
    std::error_code ec;
    if (file.video_index_path[0]) std::filesystem::remove(file.video_index_path, ec);
    if (file.audio_index_path[0]) std::filesystem::remove(file.audio_index_path, ec);
  }
};

// The one message box a refusal showed.
inline void expect_one_box(const char* text_prefix, const char* caption) {
  const auto boxes = msgbox_record::shown();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text.rfind(text_prefix, 0), 0u) << boxes[0].text;
  EXPECT_EQ(boxes[0].caption, caption);
}

inline void append_be(zarvtest::bytes& b, std::uint32_t v, int n) {
  for (int i = n - 1; i >= 0; --i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline void append_le(zarvtest::bytes& b, std::uint32_t v, int n) {
  for (int i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

}  // namespace probe_test

#define REQUIRE_TOOL(tool)                                                    \
  do {                                                                        \
    if (!zarvtest::have_tool(tool)) GTEST_SKIP() << tool << " not installed"; \
  } while (0)
