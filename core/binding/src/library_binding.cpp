/*
 * Resolves libraries and their entry points from table rows and records a failure for later
 * display. A caller holds lock() over load and look_up, which take no lock themselves, and calls
 * show after releasing it. The redirect map that load reads is changed under the same lock.
 */
#include "binding/library_binding.h"

#include "platform/kernel.h"
#include "platform/msgbox.h"

#include <map>

namespace library_binding {

namespace {

std::map<std::string, std::string>& redirects() {
  static std::map<std::string, std::string> paths;
  return paths;
}

}  // namespace

std::string load_text(const char* file_name) { return std::string("装载动态库") + file_name + "错误"; }

std::string numbered_text(const std::string& number) { return "取函数" + number + "错误，请检查是否该版本动态库"; }

std::string audiofx_text(const char* two_digits) {
  return std::string("取zarvaudiofx.dll函数") + two_digits + "错误，请检查是否该版本动态库";
}

std::mutex& lock() {
  static std::mutex binding_lock;
  return binding_lock;
}

HMODULE load(const library_row& library, failure& out) {
  const auto it = redirects().find(library.file_name);
  HMODULE module = LoadLibraryA(it == redirects().end() ? library.file_name : it->second.c_str());
  if (module == nullptr) out = {library.load_result, library.load_message, library.shown, library.caption};
  return module;
}

bool look_up(HMODULE module, const library_row& library, const std::vector<entry_row>& entries, bool store,
             failure& out) {
  // Stops at the first missing name. An empty message still reports the entry's result, but
  // without a box.
  for (const entry_row& e : entries) {
    FARPROC proc = GetProcAddress(module, e.name);
    if (proc == nullptr) {
      out.result = e.result;
      out.message = e.message;
      if (e.message.empty())
        out.shown = box::none;
      else if (e.shown == box::as_library)
        out = {e.result, e.message, library.shown, library.caption};
      else
        out = {e.result, e.message, e.shown, ""};
      return false;
    }
    // With store false the loop only checks that the names exist.
    if (store) e.store(e.pointer, proc);
  }
  return true;
}

void show(const failure& f) {
  // Result 0 means no failure, so a row whose own result is 0 never shows its message.
  if (f.result == 0) return;
  if (f.shown == box::application)
    AfxMessageBox(f.message.c_str(), MB_OK);
  else if (f.shown == box::plain)
    MessageBoxA(nullptr, f.message.c_str(), f.caption, MB_OK);
}

void redirect(const char* file_name, const char* path) {
  // The mutex is not recursive: calling this while holding lock() would deadlock.
  std::lock_guard hold(lock());
  if (path == nullptr)
    redirects().erase(file_name);
  else
    redirects()[file_name] = path;
}

}  // namespace library_binding
