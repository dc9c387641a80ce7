// Private-profile settings files. The file is read whole, its lines decoded
// from GBK, edited in memory and written back through a new file beside it
// that replaces the old one, so a reader never sees a half-written file.
// Lines the edit does not touch keep their bytes, comments included; a line
// that is not GBK is kept as it is and never matches a section or key.
#include "platform/profile.h"

#include "error.h"
#include "file_detail.h"
#include "platform/gbk.h"
#include "text_copy.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platform_detail::fail_with;

// Reads and writes of one process do not interleave: a write rewrites the
// whole file, so two unserialised writers would lose each other's keys.
std::mutex profile_mutex;

struct ini_line {
  std::string raw;                  // the bytes in the file, without the line end
  std::string eol;                  // "\r\n", "\n" or "" (last line without one)
  std::optional<std::string> text;  // raw in UTF-8; nullopt when raw is not GBK
  bool edited = false;              // raw is to be made anew from text
};

struct ini_file {
  std::vector<ini_line> lines;
  std::string eol = "\r\n";  // the settings file's own convention, kept for new lines
};

std::string_view trim(std::string_view s) {
  const char* blanks = " \t";
  std::size_t first = s.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

bool same_name(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

// "[name]" gives the section name, nullopt for any other line.
std::optional<std::string_view> section_of(const ini_line& line) {
  if (!line.text) return std::nullopt;
  std::string_view t = trim(*line.text);
  if (t.empty() || t.front() != '[') return std::nullopt;
  t.remove_prefix(1);
  return trim(t.substr(0, t.find(']')));
}

struct key_value {
  std::string_view key;
  std::string_view value;
};

std::optional<key_value> key_of(const ini_line& line) {
  if (!line.text) return std::nullopt;
  std::string_view t = trim(*line.text);
  std::size_t eq = t.find('=');
  if (t.empty() || t.front() == ';' || t.front() == '[' || eq == std::string_view::npos) return std::nullopt;
  return key_value{trim(t.substr(0, eq)), trim(t.substr(eq + 1))};
}

enum class load_result { ok, missing, unreadable };

load_result load(const char* path, ini_file& file) {
  struct stat st;
  if (::stat(path, &st) != 0) return errno == ENOENT ? load_result::missing : load_result::unreadable;
  if (!S_ISREG(st.st_mode)) return load_result::unreadable;
  std::ifstream in(path, std::ios::binary);
  if (!in) return load_result::unreadable;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return load_result::unreadable;
  bool eol_seen = false;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t nl = bytes.find('\n', start);
    ini_line line;
    if (nl == std::string::npos) {
      line.raw = bytes.substr(start);
      start = bytes.size();
    } else {
      std::size_t end = nl > start && bytes[nl - 1] == '\r' ? nl - 1 : nl;
      line.raw = bytes.substr(start, end - start);
      line.eol = bytes.substr(end, nl + 1 - end);
      start = nl + 1;
      if (!eol_seen) file.eol = line.eol;
      eol_seen = true;
    }
    line.text = gbk::to_utf8(line.raw);
    file.lines.push_back(std::move(line));
  }
  return load_result::ok;
}

constexpr std::size_t npos = std::string::npos;

std::size_t find_section(const ini_file& file, std::string_view section) {
  for (std::size_t i = 0; i < file.lines.size(); ++i) {
    auto name = section_of(file.lines[i]);
    if (name && same_name(*name, trim(section))) return i;
  }
  return npos;
}

// One past the last line of the section whose header is at `header`.
std::size_t section_end(const ini_file& file, std::size_t header) {
  std::size_t i = header + 1;
  while (i < file.lines.size() && !section_of(file.lines[i])) ++i;
  return i;
}

std::size_t find_key(const ini_file& file, std::size_t header, std::string_view key) {
  for (std::size_t i = header + 1, end = section_end(file, header); i < end; ++i) {
    auto kv = key_of(file.lines[i]);
    if (kv && same_name(kv->key, trim(key))) return i;
  }
  return npos;
}

std::optional<std::string> lookup(const char* path, const char* section, const char* key) {
  ini_file file;
  if (path == nullptr || load(path, file) != load_result::ok) return std::nullopt;
  std::size_t header = find_section(file, section);
  if (header == npos) return std::nullopt;
  std::size_t at = find_key(file, header, key);
  if (at == npos) return std::nullopt;
  std::string_view value = key_of(file.lines[at])->value;
  // Windows drops one pair of quotes around a whole value.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return std::string(value);
}

// The names of all sections (section null) or of all keys of a section, each
// followed by a zero byte, the list ended by one more zero byte.
DWORD copy_name_list(const char* path, const char* section, LPSTR buffer, DWORD size) {
  std::string list;
  ini_file file;
  if (path != nullptr && load(path, file) == load_result::ok) {
    std::size_t first = 0, end = file.lines.size();
    if (section != nullptr) {
      first = find_section(file, section);
      end = first == npos ? 0 : section_end(file, first);
    }
    for (std::size_t i = first == npos ? 0 : first; i < end; ++i) {
      if (section == nullptr) {
        if (auto name = section_of(file.lines[i])) list.append(*name).push_back('\0');
      } else if (auto kv = key_of(file.lines[i])) {
        list.append(kv->key).push_back('\0');
      }
    }
  }
  if (size == 1) {
    buffer[0] = '\0';
    return 0;
  }
  if (list.size() + 1 <= size) {
    std::memcpy(buffer, list.data(), list.size());
    buffer[list.size()] = '\0';
    return static_cast<DWORD>(list.size());
  }
  // Cut: as on Windows, the result is size-2 and ends in two zero bytes.
  std::memcpy(buffer, list.data(), size - 2);
  buffer[size - 2] = buffer[size - 1] = '\0';
  return size - 2;
}

bool has_any(std::string_view s, std::string_view chars) { return s.find_first_of(chars) != std::string_view::npos; }

// Names and values that would change the file's structure when written.
bool writable(const char* section, const char* key, const char* value) {
  if (has_any(section, "]\r\n")) return false;
  if (key != nullptr) {
    std::string_view k = trim(key);
    if (k.empty() || has_any(k, "=\r\n") || k.front() == '[' || k.front() == ';') return false;
  }
  return value == nullptr || !has_any(value, "\r\n");
}

ini_line new_line(std::string text) {
  ini_line line;
  line.text = std::move(text);
  line.edited = true;
  return line;
}

void insert_lines(ini_file& file, std::size_t at, std::vector<ini_line> lines) {
  if (at > 0 && file.lines[at - 1].eol.empty()) file.lines[at - 1].eol = file.eol;
  for (auto& l : lines) l.eol = file.eol;
  file.lines.insert(file.lines.begin() + static_cast<std::ptrdiff_t>(at), std::make_move_iterator(lines.begin()),
                    std::make_move_iterator(lines.end()));
}

// Applies the write to `file`; false when there was nothing to change.
bool edit(ini_file& file, const char* section, const char* key, const char* value) {
  std::size_t header = find_section(file, section);
  if (key == nullptr) {
    if (header == npos) return false;
    file.lines.erase(file.lines.begin() + static_cast<std::ptrdiff_t>(header),
                     file.lines.begin() + static_cast<std::ptrdiff_t>(section_end(file, header)));
    return true;
  }
  std::size_t at = header == npos ? npos : find_key(file, header, key);
  if (value == nullptr) {
    if (at == npos) return false;
    file.lines.erase(file.lines.begin() + static_cast<std::ptrdiff_t>(at));
    return true;
  }
  std::string entry = std::string(trim(key)) + "=" + value;
  if (at != npos) {
    std::string eol = file.lines[at].eol;
    file.lines[at] = new_line(std::move(entry));
    file.lines[at].eol = eol;
  } else if (header == npos) {
    std::vector<ini_line> added;
    added.push_back(new_line("[" + std::string(trim(section)) + "]"));
    added.push_back(new_line(std::move(entry)));
    insert_lines(file, file.lines.size(), std::move(added));
  } else {
    // After the section's last non-blank line, before the blank lines that
    // separate it from the next one.
    std::size_t after = header + 1;
    for (std::size_t i = header + 1, end = section_end(file, header); i < end; ++i)
      if (!file.lines[i].text || !trim(*file.lines[i].text).empty()) after = i + 1;
    std::vector<ini_line> added;
    added.push_back(new_line(std::move(entry)));
    insert_lines(file, after, std::move(added));
  }
  return true;
}

bool save(const char* path, ini_file& file) {
  std::string bytes;
  for (ini_line& line : file.lines) {
    if (line.edited) {
      auto raw = gbk::from_utf8(*line.text);
      if (!raw) return fail_with(ERROR_INVALID_PARAMETER);  // the text has no GBK form
      line.raw = std::move(*raw);
    }
    bytes += line.raw;
    bytes += line.eol;
  }
  fs::path target = path;
  std::error_code ec;
  if (fs::is_symlink(fs::symlink_status(target, ec))) {
    target = fs::canonical(target, ec);  // rewrite the file the link names, keep the link
    if (ec) return fail_with(ERROR_PATH_NOT_FOUND);
  }
  // A file rewritten keeps its mode; a new one gets what the user's umask leaves of 0666.
  struct stat old;
  const bool existed = ::stat(target.c_str(), &old) == 0;
  const mode_t mode = existed ? (old.st_mode & 07777) : 0666;

  std::string dir = target.has_parent_path() ? target.parent_path().string() : ".";
  std::string temp;
  int fd = platform_detail::create_unique_file(dir, "." + target.filename().string() + ".", mode, temp);
  if (fd < 0) return platform_detail::fail_with_errno();
  bool ok = !existed || ::fchmod(fd, mode) == 0;  // the old file's mode, not the umask's
  for (std::size_t done = 0; ok && done < bytes.size();) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  ok = ::close(fd) == 0 && ok;
  if (ok) ok = ::rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) {
    int err = errno;
    ::unlink(temp.c_str());
    errno = err;
    return platform_detail::fail_with_errno();
  }
  return true;
}

}  // namespace

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR fallback, LPSTR buffer, DWORD size, LPCSTR path) {
  if (buffer == nullptr || size == 0) return 0;
  std::lock_guard lock(profile_mutex);
  if (section == nullptr || key == nullptr) return copy_name_list(path, section, buffer, size);
  auto value = lookup(path, section, key);
  if (value) return platform_detail::copy_to_buffer(*value, buffer, size);
  std::string_view fallback_text = fallback == nullptr ? "" : fallback;
  // Windows drops the trailing blanks of the default.
  fallback_text = fallback_text.substr(0, fallback_text.find_last_not_of(" \t") + 1);
  return platform_detail::copy_to_buffer(fallback_text, buffer, size);
}

UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT fallback, LPCSTR path) {
  if (section == nullptr || key == nullptr) return static_cast<UINT>(fallback);
  std::optional<std::string> value;
  {
    std::lock_guard lock(profile_mutex);
    value = lookup(path, section, key);
  }
  if (!value || value->empty()) return static_cast<UINT>(fallback);
  // Leading decimal digits after an optional sign; no digits read as 0.
  // The value wraps around in 32 bits, as it does on Windows.
  std::string_view digits = *value;
  bool negative = digits.front() == '-';
  if (negative || digits.front() == '+') digits.remove_prefix(1);
  UINT result = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') break;
    result = result * 10u + static_cast<UINT>(c - '0');
  }
  return negative ? 0u - result : result;
}

BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR path) {
  if (section == nullptr || path == nullptr || !writable(section, key, value))
    return fail_with(ERROR_INVALID_PARAMETER);
  std::lock_guard lock(profile_mutex);
  ini_file file;
  if (load(path, file) == load_result::unreadable) return fail_with(ERROR_ACCESS_DENIED);
  if (!edit(file, section, key, value)) return TRUE;
  return save(path, file) ? TRUE : FALSE;
}
