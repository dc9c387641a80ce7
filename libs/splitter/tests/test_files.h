// Fixture helpers of the stream probe tests: a temporary folder per test
// program, reference tools run through the shell, byte-level file edits.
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

namespace test_files {

using bytes = std::vector<std::uint8_t>;

// A folder of its own per test process, removed when the process ends.
class scratch_dir {
 public:
  // mkdtemp writes the unique suffix over the six X's in place, so the template has to be a
  // writable array, not a literal. On failure path_ stays empty.
  scratch_dir() {
    char tmpl[] = "/tmp/zarvsplitter-test-XXXXXX";
    if (const char* d = mkdtemp(tmpl)) path_ = d;
  }
  ~scratch_dir() {
    // The error_code overload keeps remove_all from throwing out of a destructor. An empty path_
    // means no folder was made, so nothing is removed.
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

inline const std::string& temp_dir() {
  // A function-local static: the folder is made on the first call and removed at normal program
  // exit, and the returned reference stays good until then.
  static const scratch_dir dir;
  return dir.path();
}

inline std::string temp_path(const std::string& name) { return temp_dir() + "/" + name; }

inline bool have_tool(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs a shell command; returns its standard output.
inline std::string run(const std::string& cmd) {
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    // The loop appends the n bytes just read, so NUL bytes and output longer than one buffer
    // survive. A failed popen gives an empty string, and the command's exit status is dropped.
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

// Makes name with ffmpeg (arguments between the input and the output);
// returns its path, or "" when ffmpeg failed.
inline std::string ffmpeg_make(const std::string& name, const std::string& args) {
  const std::string path = temp_path(name);
  const std::string cmd = "ffmpeg -nostdin -hide_banner -loglevel error -y " + args + " '" + path + "'";
  return std::system(cmd.c_str()) == 0 ? path : std::string();
}

inline bytes read_file(const std::string& path) {
  // A file that cannot be opened gives an empty vector, the same as an empty file.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string write_file(const std::string& name, const bytes& data) {
  const std::string path = temp_path(name);
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the caller gets the path.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()),
                                              static_cast<std::streamsize>(data.size()));
  return path;
}

// Overwrites four existing bytes, low byte first: 0x11223344 is stored as 44 33 22 11. The buffer
// must already hold at + 4 bytes.
inline void put_le32(bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = std::uint8_t(v >> (8 * i));
}
inline std::uint32_t get_le32(const bytes& b, std::size_t at) {
  // The top byte is widened to unsigned first; as an int, 0x80 or more shifted by 24 would run
  // into the sign bit.
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24;
}
inline void append_le32(bytes& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
}
inline void append_le16(bytes& b, std::uint16_t v) {
  b.push_back(std::uint8_t(v));
  b.push_back(std::uint8_t(v >> 8));
}
inline void append_str(bytes& b, const char* s) {
  for (; *s; ++s) b.push_back(std::uint8_t(*s));
}

inline std::size_t find(const bytes& b, const std::string& what, std::size_t from = 0) {
  for (std::size_t i = from; i + what.size() <= b.size(); ++i)
    if (std::equal(what.begin(), what.end(), b.begin() + static_cast<long>(i))) return i;
  return std::string::npos;
}

// ffprobe's csv rows (one vector of fields per line).
inline std::vector<std::vector<std::string>> ffprobe_rows(const std::string& path, const std::string& args) {
  const std::string out = run("ffprobe -v error " + args + " -of csv=p=0 '" + path + "'");
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty()) continue;
    std::vector<std::string> fields;
    // An empty field in the middle is kept, but one after a trailing comma is not: "a,,b" gives
    // three fields and "a," gives one.
    std::istringstream f(line);
    std::string field;
    while (std::getline(f, field, ',')) fields.push_back(field);
    rows.push_back(fields);
  }
  return rows;
}

}  // namespace test_files

// GTEST_SKIP returns from the enclosing function, so this belongs in the test body itself; inside
// a helper it would end just the helper.
#define REQUIRE_FFMPEG()                                                        \
  do {                                                                          \
    if (!test_files::have_tool("ffmpeg") || !test_files::have_tool("ffprobe")) \
      GTEST_SKIP() << "ffmpeg/ffprobe not installed";                           \
  } while (0)
