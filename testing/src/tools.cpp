/*
 * Runs command-line tools through the shell and turns their output into values a test can check.
 * Captured output comes through one pipe reader, and the variants differ in how they report
 * failure: by the text alone, an exit code or an empty optional. The ffmpeg, ffprobe and Python
 * helpers build on these, and the two decoders return RGB pixels from programs independent of the
 * code under test.
 */
#include "zarvtest/tools.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include <sys/wait.h>

#include "zarvtest/files.h"

namespace zarvtest {

namespace {

// The standard output of the command and its status as pclose gives it
// (-1 when it could not be started).
int read_output(const std::string& command, std::string& out) {
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
  // pclose waits for the command to end, so the output is complete by then.
  return pclose(pipe);
}

}  // namespace

bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

bool run_quiet(const std::string& command) { return run(command + " >/dev/null 2>&1"); }

// `command -v` is built into the shell, so this finds a tool without running it; a full path works
// too.
bool have_tool(const char* name) { return run_quiet(std::string("command -v ") + name); }

// Output written before a failure is returned all the same, and the failure isn't reported.
std::string capture(const std::string& command) {
  std::string out;
  read_output(command, out);
  return out;
}

std::string capture(const std::string& command, int& exit_code) {
  std::string out;
  const int status = read_output(command, out);
  // A command killed by a signal has no exit code and gives -1, like one that couldn't be started.
  exit_code = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

// Any status but 0 discards the output, so an optional holding an empty string means success
// without output.
std::optional<std::string> capture_if_ok(const std::string& command) {
  std::string out;
  if (read_output(command, out) != 0) return std::nullopt;
  return out;
}

// -y overwrites an existing file instead of asking, and -nostdin keeps ffmpeg from reading the
// test's input.
bool run_ffmpeg(const std::string& args) { return run("ffmpeg -hide_banner -loglevel error -nostdin -y " + args); }

// The output path follows `args`, so options at their end apply to the output. Returns the path in
// the process's temporary folder, or an empty string on failure.
std::string ffmpeg_make(const std::string& name, const std::string& args) {
  const std::string path = temp_path(name);
  return run_ffmpeg(args + " '" + path + "'") ? path : std::string();
}

// One row per non-empty line, split at commas: "320,240" gives {"320", "240"}. A failing ffprobe
// that prints nothing gives no rows.
std::vector<std::vector<std::string>> ffprobe_rows(const std::string& path, const std::string& args) {
  const std::string out = capture("ffprobe -v error " + args + " -of csv=p=0 '" + path + "'");
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty()) continue;
    std::vector<std::string> fields;
    std::istringstream f(line);
    std::string field;
    while (std::getline(f, field, ',')) fields.push_back(field);
    rows.push_back(fields);
  }
  return rows;
}

const char* pil_python() {
  // Debian's python3-PIL belongs to Debian's interpreter, which a python3
  // earlier on PATH may hide.
  static const char* const python = have_tool("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
  return python;
}

decoded_picture pil_decode(const std::string& path) {
  // The size and mode on the first line, then the pixels.
  const char* script =
      "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\nim.load()\n"
      "sys.stdout.write('%d %d %s\\n' % (im.width, im.height, im.mode))\nsys.stdout.flush()\n"
      "sys.stdout.buffer.write(im.convert('RGB').tobytes())\n";
  decoded_picture out;
  // The script stands between double quotes in the shell command, so it may use only single quotes
  // itself.
  const std::optional<std::string> bytes =
      capture_if_ok(std::string(pil_python()) + " -c \"" + std::string(script) + "\" '" + path + "' 2>/dev/null");
  if (!bytes) return out;
  const std::size_t end = bytes->find('\n');
  if (end == std::string::npos) return out;
  std::istringstream head(bytes->substr(0, end));
  head >> out.width >> out.height >> out.mode;
  const std::size_t size = std::size_t(out.width) * out.height * 3;
  // Exactly three bytes per pixel must follow the first line, 12 for a 2 x 2 picture. Otherwise a
  // fresh result is returned, dropping the size already read into `out`.
  if (bytes->size() - end - 1 != size) return decoded_picture{};
  out.rgb.assign(bytes->begin() + long(end) + 1, bytes->end());
  return out;
}

// Decodes the first video frame only. Raw video carries no size, so ffprobe is asked for it first.
decoded_picture ffmpeg_decode(const std::string& path) {
  decoded_picture out;
  const auto rows = ffprobe_rows(path, "-select_streams v:0 -show_entries stream=width,height");
  if (rows.empty() || rows[0].size() < 2) return out;
  const int width = std::atoi(rows[0][0].c_str()), height = std::atoi(rows[0][1].c_str());
  const std::optional<std::string> bytes = capture_if_ok("ffmpeg -hide_banner -loglevel error -nostdin -i '" + path +
                                                         "' -frames:v 1 -f rawvideo -pix_fmt rgb24 - 2>/dev/null");
  // The size is stored only after the byte count matches, so a failed decode returns an untouched
  // result.
  if (!bytes || bytes->size() != std::size_t(width) * height * 3) return out;
  out.width = width;
  out.height = height;
  out.rgb.assign(bytes->begin(), bytes->end());
  return out;
}

}  // namespace zarvtest
