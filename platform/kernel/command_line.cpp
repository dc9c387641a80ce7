// The command line as one text, quoted by the rules that Windows programs
// use to split it again (CommandLineToArgvW's).
#include "platform/command_line.h"

#include <mutex>

namespace {

struct command_line {
  std::mutex mutex;
  std::string line;
  std::size_t arguments_at = 0;  // where the arguments start in line
};

command_line& the_line() {
  static command_line c;
  return c;
}

}  // namespace

std::string platform_quote_argument(const std::string& argument) {
  if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
  std::string out = "\"";
  std::size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled, and the quote escaped.
    out.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    out += c;
  }
  // Backslashes before the closing quote are doubled too.
  out.append(2 * backslashes, '\\');
  return out + "\"";
}

void platform_set_command_line(int argc, char** argv) {
  std::string line;
  std::size_t arguments_at = 0;
  for (int i = 0; i < argc; ++i) {
    if (i > 0) line += ' ';
    if (i == 1) arguments_at = line.size();
    line += platform_quote_argument(argv[i] == nullptr ? "" : argv[i]);
  }
  if (argc <= 1) arguments_at = line.size();
  command_line& c = the_line();
  std::lock_guard lock(c.mutex);
  c.line = line;
  c.arguments_at = arguments_at;
}

LPSTR GetCommandLineA() {
  command_line& c = the_line();
  std::lock_guard lock(c.mutex);
  return c.line.data();
}

LPCSTR platform_command_arguments() {
  command_line& c = the_line();
  std::lock_guard lock(c.mutex);
  return c.line.c_str() + c.arguments_at;
}
