// The registry's shell folders, answered from the user's XDG folders.
#include "platform/winreg.h"

#include "platform/kernel.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <set>
#include <string>

namespace {

// Answers registry reads for a small fixed set of keys, taking each value from the environment and
// the user's user-dirs.dirs file instead of stored data. RegOpenKeyExA joins a root or open key
// and a subkey into one normalized path, checks it against the known keys and hands out a heap
// record as the HKEY. RegQueryValueExA finds the folder for a value name through
// platform_xdg_folder, and RegCloseKey frees the record. Live records are kept in a set under a
// mutex, and handles are checked against it. Both roots lead to the same keys, because a root adds
// nothing to the path.
std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v == nullptr ? std::string() : std::string(v);
}

std::string home() {
  const std::string h = env("HOME");
  return h.empty() ? std::string("/") : h;
}

// XDG_<NAME>_DIR of user-dirs.dirs: a line XDG_DESKTOP_DIR="$HOME/Desktop",
// the value quoted, "$HOME/" or an absolute path.
std::string user_dir(const char* name, const char* fallback) {
  std::string config = env("XDG_CONFIG_HOME");
  if (config.empty() || config[0] != '/') config = home() + "/.config";
  std::ifstream dirs(config + "/user-dirs.dirs");
  const std::string key = std::string("XDG_") + name + "_DIR=";
  std::string line, found;
  // The loop does not stop at a match, so the last usable line wins. A file that cannot be opened
  // ends it at once, with found still empty.
  while (std::getline(dirs, line)) {
    if (line.rfind(key, 0) != 0) continue;
    std::string value = line.substr(key.size());
    // The size test is needed because a lone quote would be front and back at once.
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') continue;
    value = value.substr(1, value.size() - 2);
    if (value.rfind("$HOME/", 0) == 0)
      found = home() + value.substr(5);
    else if (value == "$HOME")
      found = home();
    else if (!value.empty() && value[0] == '/')
      found = value;
  }
  std::string dir = found.empty() ? home() + "/" + fallback : found;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

std::string lower(std::string s) {
  // Taking the byte as unsigned char keeps values above 0x7F from reaching tolower as negative
  // numbers, which is undefined.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

// An open key: the path below its root, in lower case with single backslashes.
struct HKEY_open {
  std::string path;
};

// Brings a subkey into the form that key_exists compares: from a root, "/Software/Microsoft/"
// gives "software\microsoft". A null or empty subkey yields the base itself.
std::string join(const std::string& base, const char* sub) {
  std::string s = sub == nullptr ? "" : sub;
  std::replace(s.begin(), s.end(), '/', '\\');
  while (!s.empty() && s.front() == '\\') s.erase(s.begin());
  while (!s.empty() && s.back() == '\\') s.pop_back();
  if (base.empty()) return lower(s);
  return s.empty() ? base : base + "\\" + lower(s);
}

bool is_root(HKEY key) { return key == HKEY_LOCAL_MACHINE || key == HKEY_CURRENT_USER; }

constexpr const char* EXPLORER = "software\\microsoft\\windows\\currentversion\\explorer";

// The keys that exist: the Explorer key's ancestors and its shell-folder keys.
bool key_exists(const std::string& path) {
  static const std::set<std::string> keys = [] {
    std::set<std::string> k;
    std::string p = EXPLORER;
    // Each backslash ends one ancestor: cut is 8 for "software", then 18 for "software\microsoft".
    // The ++cut steps past the backslash just found.
    for (std::size_t cut = 0; (cut = p.find('\\', cut)) != std::string::npos; ++cut) k.insert(p.substr(0, cut));
    k.insert(p);
    k.insert(p + "\\shell folders");
    k.insert(p + "\\user shell folders");
    return k;
  }();
  return keys.contains(path);
}

std::mutex open_keys_mutex;
std::set<HKEY_open*> open_keys;

// Looks the pointer up by value and does not dereference it, so a closed handle gives null. The
// lock covers only the lookup: the key must stay open while the caller uses the result.
HKEY_open* opened(HKEY key) {
  std::lock_guard lock(open_keys_mutex);
  auto* k = reinterpret_cast<HKEY_open*>(key);
  return open_keys.contains(k) ? k : nullptr;
}

}  // namespace

std::string platform_xdg_folder(xdg_folder which) {
  switch (which) {
    case xdg_folder::desktop: return user_dir("DESKTOP", "Desktop");
    case xdg_folder::templates: return user_dir("TEMPLATES", "Templates");
    case xdg_folder::applications: {
      std::string data = env("XDG_DATA_HOME");
      if (data.empty() || data[0] != '/') data = home() + "/.local/share";
      while (data.size() > 1 && data.back() == '/') data.pop_back();
      return data + "/applications";
    }
  }
  return home();
}

LONG RegOpenKeyExA(HKEY key, LPCSTR subkey, DWORD, REGSAM, PHKEY result) {
  if (result == nullptr) return LONG(ERROR_INVALID_PARAMETER);
  *result = nullptr;
  std::string base;
  if (!is_root(key)) {
    HKEY_open* parent = opened(key);
    if (parent == nullptr) return LONG(ERROR_FILE_NOT_FOUND);
    base = parent->path;
  }
  const std::string path = join(base, subkey);
  if (!key_exists(path)) return LONG(ERROR_FILE_NOT_FOUND);
  auto* k = new HKEY_open{path};
  std::lock_guard lock(open_keys_mutex);
  open_keys.insert(k);
  *result = reinterpret_cast<HKEY>(k);
  return LONG(ERROR_SUCCESS);
}

// Sizes count the terminating zero, so "/home/u" needs 8. Null data asks for the size alone; a
// buffer that is too small gets ERROR_MORE_DATA and the needed size, with no bytes written.
LONG RegQueryValueExA(HKEY key, LPCSTR name, DWORD*, DWORD* type, BYTE* data, DWORD* size) {
  HKEY_open* k = opened(key);
  if (k == nullptr || name == nullptr) return LONG(ERROR_FILE_NOT_FOUND);
  const std::string explorer = EXPLORER;
  if (k->path != explorer + "\\shell folders" && k->path != explorer + "\\user shell folders")
    return LONG(ERROR_FILE_NOT_FOUND);
  std::string value = lower(name);
  // "Common Desktop" and "Desktop" give the same folder, the user's own.
  if (value.rfind("common ", 0) == 0) value = value.substr(7);
  std::string folder;
  if (value == "desktop")
    folder = platform_xdg_folder(xdg_folder::desktop);
  else if (value == "programs")
    folder = platform_xdg_folder(xdg_folder::applications);
  else if (value == "templates")
    folder = platform_xdg_folder(xdg_folder::templates);
  else
    return LONG(ERROR_FILE_NOT_FOUND);
  if (type != nullptr) *type = REG_SZ;
  const DWORD needed = DWORD(folder.size() + 1);
  if (size == nullptr) return data == nullptr ? LONG(ERROR_SUCCESS) : LONG(ERROR_INVALID_PARAMETER);
  if (data == nullptr) {
    *size = needed;
    return LONG(ERROR_SUCCESS);
  }
  if (*size < needed) {
    *size = needed;
    return LONG(ERROR_MORE_DATA);
  }
  std::memcpy(data, folder.c_str(), needed);
  *size = needed;
  return LONG(ERROR_SUCCESS);
}

LONG RegCloseKey(HKEY key) {
  if (is_root(key)) return LONG(ERROR_SUCCESS);
  std::lock_guard lock(open_keys_mutex);
  auto* k = reinterpret_cast<HKEY_open*>(key);
  // The erase under the lock decides who deletes: a second close finds nothing and cannot free the
  // record twice.
  if (!open_keys.erase(k)) return LONG(ERROR_INVALID_HANDLE);
  delete k;
  return LONG(ERROR_SUCCESS);
}
