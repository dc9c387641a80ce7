#include "app/command_line.h"

namespace {

std::string trimmed(const std::string& s) {
  const std::size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// Where the text after the program's path starts: at the first blank, or
// at the first blank after the closing quote of a quoted program path (a
// program in a folder with blanks in its name).
std::size_t first_blank(const std::string& line) {
  std::size_t from = 0;
  if (!line.empty() && line[0] == '"') {
    const std::size_t close = line.find('"', 1);
    if (close == std::string::npos) return std::string::npos;
    from = close + 1;
  }
  return line.find(' ', from);
}

}  // namespace

std::string command_line_file(const std::string& line, std::size_t capacity) {
  const std::size_t blank = first_blank(line);
  if (blank == std::string::npos || blank == 0) return {};
  std::string text = trimmed(line.substr(blank));
  // A closing quote drops the first character as well, whatever it is.
  if (!text.empty() && (text.back() == '"' || text.back() == '\''))
    text = text.size() >= 2 ? text.substr(1, text.size() - 2) : "";
  if (text.size() <= 3 || text.size() >= capacity) return {};
  return text;
}
