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
  return pclose(pipe);
}

}  // namespace

bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

bool run_quiet(const std::string& command) { return run(command + " >/dev/null 2>&1"); }

bool have_tool(const char* name) { return run_quiet(std::string("command -v ") + name); }

std::string capture(const std::string& command) {
  std::string out;
  read_output(command, out);
  return out;
}

std::string capture(const std::string& command, int& exit_code) {
  std::string out;
  const int status = read_output(command, out);
  exit_code = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

std::optional<std::string> capture_if_ok(const std::string& command) {
  std::string out;
  if (read_output(command, out) != 0) return std::nullopt;
  return out;
}

bool run_ffmpeg(const std::string& args) { return run("ffmpeg -hide_banner -loglevel error -nostdin -y " + args); }

std::string ffmpeg_make(const std::string& name, const std::string& args) {
  const std::string path = temp_path(name);
  return run_ffmpeg(args + " '" + path + "'") ? path : std::string();
}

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

}  // namespace zarvtest
