// Outside programs that make and check fixtures: ffmpeg, ffprobe, and any
// other command run through the shell.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zarvtest {

// Whether the program is on PATH (or, for a path, is there).
bool have_tool(const char* name);

// Runs a shell command; true when it exits with 0.
bool run(const std::string& command);
// The same with its output and errors thrown away.
bool run_quiet(const std::string& command);
// What a shell command writes to its standard output, however it ends.
std::string capture(const std::string& command);
// The same, also giving the command's exit code (-1 when it did not exit
// normally or could not be started).
std::string capture(const std::string& command, int& exit_code);
// Its standard output, or nothing when the command does not exit with 0.
std::optional<std::string> capture_if_ok(const std::string& command);

// Runs ffmpeg quietly, overwriting, never reading the terminal; true on
// success.
bool run_ffmpeg(const std::string& args);
// Makes temp_path(name) with ffmpeg (args come before the output); returns
// its path, or "" when ffmpeg failed.
std::string ffmpeg_make(const std::string& name, const std::string& args);
// ffprobe's csv rows about the file (one vector of fields per line).
std::vector<std::vector<std::string>> ffprobe_rows(const std::string& path, const std::string& args);

// A picture file as an outside decoder reads it: red, green, blue bytes,
// rows top first, not padded. Empty (width 0) when the decoder refuses it.
struct decoded_picture {
  int width = 0, height = 0;
  std::string mode;  // PIL's mode of the file ("RGB", "L", "P", "1"), "" from ffmpeg
  std::vector<std::uint8_t> rgb;
};
decoded_picture pil_decode(const std::string& path);  // python3-PIL
// The python3 that has Debian's PIL.
const char* pil_python();
decoded_picture ffmpeg_decode(const std::string& path);  // ffmpeg, the first picture

}  // namespace zarvtest

// Skips the test where ffmpeg or ffprobe is not installed.
#define ZARVTEST_REQUIRE_FFMPEG()                                          \
  do {                                                                     \
    if (!zarvtest::have_tool("ffmpeg") || !zarvtest::have_tool("ffprobe")) \
      GTEST_SKIP() << "ffmpeg/ffprobe not installed";                      \
  } while (0)
