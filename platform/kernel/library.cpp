// The program's own folder and run-time library loading over dlopen.
//
// Libraries are asked for by their Windows file names; the one mapping from
// such a name to a shared object is platform_library_path. The program's
// folder is the only place searched for our own libraries: the current
// directory never is, so a stray file there cannot be loaded in their place.
#include "error.h"
#include "text_copy.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace {

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

bool has_dll_extension(std::string_view name) {
  constexpr std::string_view ext = ".dll";
  return name.size() > ext.size() && equals_ignoring_case(name.substr(name.size() - ext.size()), ext);
}

const std::string& program_path() {
  static const std::string path = [] {
    std::error_code ec;
    auto target = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : target.string();
  }();
  return path;
}

bool is_file(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

link_map* link_map_of(HMODULE module) {
  link_map* map = nullptr;
  if (dlinfo(module, RTLD_DI_LINKMAP, &map) != 0) return nullptr;
  return map;
}

}  // namespace

std::string platform_program_dir() {
  const std::string& path = program_path();
  return path.substr(0, path.rfind('/'));
}

std::string platform_library_path(const char* name) {
  if (name == nullptr || *name == '\0') return "";
  std::string_view given(name);
  if (given.find('/') != std::string_view::npos) return std::string(given);
  const std::string dir = platform_program_dir();
  if (!has_dll_extension(given)) return dir + "/" + std::string(given);

  std::string base(given.substr(0, given.size() - 4));
  // The one Dependency loaded by name comes from the system, not from us.
  if (equals_ignoring_case(base, "xvidcore")) return "libxvidcore.so.4";
  std::string with_prefix = dir + "/lib" + base + ".so";
  if (is_file(with_prefix)) return with_prefix;
  std::string plain = dir + "/" + base + ".so";
  if (is_file(plain)) return plain;
  return with_prefix;
}

HMODULE LoadLibraryA(LPCSTR name) {
  const std::string path = platform_library_path(name);
  void* handle = path.empty() ? nullptr : dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  return static_cast<HMODULE>(handle);
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
  if (module == nullptr || name == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  void* symbol = dlsym(module, name);
  // dlsym also searches the library's own dependencies; a Windows library
  // only answers for what it exports itself, and callers rely on a null
  // result to recognise a library of the wrong version.
  Dl_info info;
  link_map* owner = nullptr;
  if (symbol == nullptr || dladdr1(symbol, &info, reinterpret_cast<void**>(&owner), RTLD_DL_LINKMAP) == 0 ||
      owner != link_map_of(module)) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(symbol);
}

BOOL FreeLibrary(HMODULE module) {
  if (module == nullptr || dlclose(module) != 0) return platform_detail::fail_with(ERROR_INVALID_HANDLE);
  return TRUE;
}

HMODULE platform_module_of(const void* address) {
  Dl_info info;
  link_map* map = nullptr;
  if (dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0 || map == nullptr) return nullptr;
  // In glibc a dlopen handle is the library's link map, so this is the
  // same handle LoadLibraryA gave for the library.
  return reinterpret_cast<HMODULE>(map);
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size) {
  std::string path = program_path();
  if (module != nullptr) {
    link_map* map = link_map_of(module);
    if (map == nullptr) {
      SetLastError(ERROR_INVALID_HANDLE);
      return 0;
    }
    // The program's own map has an empty name.
    if (map->l_name != nullptr && map->l_name[0] != '\0') path = map->l_name;
  }
  if (path.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
  }
  DWORD copied = platform_detail::copy_to_buffer(path, buffer, size);
  if (copied < path.size()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  return copied;
}

HMODULE GetModuleHandleA(LPCSTR name) {
  if (name == nullptr) return static_cast<HMODULE>(dlopen(nullptr, RTLD_NOW));
  const std::string path = platform_library_path(name);
  void* handle = path.empty() ? nullptr : dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  dlclose(handle);  // NOLOAD took a reference; the library stays as it was
  return static_cast<HMODULE>(handle);
}
