// Fixtures of the media probe tests: a scratch folder per test program,
// files made by the reference tools, ffprobe's packets, and a guard that
// removes the index files a probe created.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/msgbox.h"
#include "project/project_tables.h"

namespace probe_test {

using bytes = std::vector<std::uint8_t>;

inline const std::string& scratch() {
  struct dir {
    std::string path;
    dir() {
      char tmpl[] = "/tmp/zarv-probe-test-XXXXXX";
      if (const char* d = mkdtemp(tmpl)) path = d;
    }
    ~dir() {
      std::error_code ec;
      if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
  };
  static const dir d;
  return d.path;
}

inline std::string temp_path(const std::string& name) { return scratch() + "/" + name; }

inline bool have_tool(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

inline std::string run(const std::string& cmd) {
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

// Makes name with ffmpeg; "" when ffmpeg failed.
inline std::string ffmpeg_make(const std::string& name, const std::string& args) {
  const std::string path = temp_path(name);
  const std::string cmd = "ffmpeg -nostdin -hide_banner -loglevel error -y " + args + " '" + path + "'";
  return std::system(cmd.c_str()) == 0 ? path : std::string();
}

inline bytes read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string write_file(const std::string& name, const bytes& data) {
  const std::string path = temp_path(name);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()),
                                              static_cast<std::streamsize>(data.size()));
  return path;
}

struct packet {
  std::string type;  // "video" or "audio"
  long long dts;     // ms
  long long pos;
  long long size;
  bool key;
};

inline std::vector<packet> ffprobe_packets(const std::string& path) {
  const std::string out =
      run("ffprobe -v error -show_entries packet=codec_type,dts,pos,size,flags -of csv=p=0 '" + path + "'");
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

inline void append_be(bytes& b, std::uint32_t v, int n) {
  for (int i = n - 1; i >= 0; --i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline void append_le(bytes& b, std::uint32_t v, int n) {
  for (int i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

}  // namespace probe_test

#define REQUIRE_TOOL(tool) \
  do {                     \
    if (!probe_test::have_tool(tool)) GTEST_SKIP() << tool << " not installed"; \
  } while (0)
