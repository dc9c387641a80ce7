// Finding files by a Windows wildcard pattern in one folder.
#include "error.h"
#include "handle.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

// '*' is any run of characters and '?' any one character; nothing else is
// special ('[' included, unlike shell patterns).
bool matches(std::string_view pattern, std::string_view name) {
  // A greedy scan with one point of return: star is the index of the last '*' seen and resume is
  // where in the name the text after it was last tried.
  std::size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (star != std::string_view::npos) {
      // On a mismatch the last '*' takes one more character and the rest of the pattern is tried
      // again. For "*ab" on "aab", 'b' fails against the second 'a', so n goes back to 1 and "ab"
      // then matches.
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// Holds the complete result of one search, so files added or removed after FindFirstFileA do not
// change what later calls return.
class find_object : public platform_detail::kernel_object {
public:
  explicit find_object(std::vector<WIN32_FIND_DATAA> found) : found_(std::move(found)) {}
  bool next(WIN32_FIND_DATAA* data) {
    if (at_ == found_.size()) return false;
    *data = found_[at_++];
    return true;
  }

private:
  std::vector<WIN32_FIND_DATAA> found_;
  std::size_t at_ = 0;
};

WIN32_FIND_DATAA describe(const fs::directory_entry& entry) {
  WIN32_FIND_DATAA data;
  std::error_code ec;
  const bool is_dir = entry.is_directory(ec);
  data.dwFileAttributes = is_dir ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
  // If the size cannot be read, as for a link whose target is gone, the entry is still listed and
  // its size fields are not filled in. A file of 5 GiB gives high 1 and low 0x40000000.
  const std::uint64_t size = is_dir ? 0 : entry.file_size(ec);
  if (!ec) {
    data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data.nFileSizeLow = static_cast<DWORD>(size);
  }
  const std::string name = entry.path().filename().string();
  std::strncpy(data.cFileName, name.c_str(), MAX_PATH - 1);
  return data;
}

}  // namespace

HANDLE FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA* data) {
  if (pattern == nullptr || data == nullptr || *pattern == '\0') {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  const std::string_view whole(pattern);
  const std::size_t slash = whole.rfind('/');
  const std::string dir = slash == std::string_view::npos ? "."
                          : slash == 0                    ? "/"
                                                          : std::string(whole.substr(0, slash));
  std::string_view name_pattern = slash == std::string_view::npos ? whole : whole.substr(slash + 1);
  if (name_pattern == "*.*") name_pattern = "*";  // on Windows "*.*" also matches names without a dot

  std::error_code ec;
  std::vector<WIN32_FIND_DATAA> found;
  // An error while opening or advancing ends the loop with ec set, and the entries gathered so far
  // are then dropped instead of being returned as a complete list.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (matches(name_pattern, it->path().filename().string())) found.push_back(describe(*it));
  if (ec) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  if (found.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  // Name order, as NTFS lists a folder; the folder's own order is arbitrary.
  std::ranges::sort(found, [](const auto& a, const auto& b) { return std::strcmp(a.cFileName, b.cFileName) < 0; });
  auto object = std::make_shared<find_object>(std::move(found));
  // The list is not empty here, so this always fills data, and it moves the position on so that
  // the first FindNextFileA gives the second match.
  object->next(data);
  return platform_detail::open_handle(std::move(object));
}

BOOL FindNextFileA(HANDLE find, WIN32_FIND_DATAA* data) {
  auto object = platform_detail::handle_as<find_object>(find);
  if (object == nullptr || data == nullptr) return FALSE;
  return object->next(data) ? TRUE : platform_detail::fail_with(ERROR_NO_MORE_FILES);
}

BOOL FindClose(HANDLE find) {
  // CloseHandle would accept a handle of any kind; this check keeps a file or mapping handle open
  // when it is passed here by mistake.
  if (platform_detail::handle_as<find_object>(find) == nullptr) return FALSE;
  return CloseHandle(find);
}
