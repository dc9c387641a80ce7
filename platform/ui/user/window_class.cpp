/*
 * Keeps one table of window classes, keyed by lower-cased name, from which windows are created.
 * Programs add classes through the Register functions, which refuse a name already present, while
 * register_builtin_class replaces an existing entry. find_class has the standard controls
 * registered before it searches and returns a copy, so a class can be removed later without
 * affecting what a caller holds. One mutex guards the table.
 */
#include "window_class.h"

#include "comctl/standard_controls.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace ui_detail {
namespace {

std::string folded(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

struct class_table {
  std::mutex mutex;
  std::map<std::string, window_class> classes;
};

class_table& classes() {
  static class_table t;
  return t;
}

void ensure_standard_controls() {
  // A static initialiser runs once, and other threads arriving meanwhile wait until it has
  // finished.
  static const bool done = [] {
    register_standard_controls();
    return true;
  }();
  (void)done;
}

}  // namespace

std::optional<window_class> find_class(const std::string& name) {
  // Must stay ahead of the lock: the controls register through register_builtin_class, which takes
  // the same mutex, and locking a std::mutex twice on one thread is not allowed.
  ensure_standard_controls();
  class_table& t = classes();
  std::lock_guard lock(t.mutex);
  auto it = t.classes.find(folded(name));
  if (it == t.classes.end()) return std::nullopt;
  return it->second;
}

void register_builtin_class(const char* name, WNDPROC proc, HBRUSH background) {
  class_table& t = classes();
  std::lock_guard lock(t.mutex);
  t.classes[folded(name)] = window_class{name, 0, proc, background, nullptr, nullptr};
}

}  // namespace ui_detail

using namespace ui_detail;

ATOM RegisterClassA(const WNDCLASSA* wc) {
  if (wc == nullptr || wc->lpszClassName == nullptr || wc->lpfnWndProc == nullptr) return 0;
  class_table& t = classes();
  std::lock_guard lock(t.mutex);
  auto key = folded(wc->lpszClassName);
  if (t.classes.count(key) != 0) return 0;  // ERROR_CLASS_ALREADY_EXISTS
  t.classes[key] =
      window_class{wc->lpszClassName, wc->style, wc->lpfnWndProc, wc->hbrBackground, wc->hCursor, wc->hIcon};
  // The size is taken after the insertion, so the first entry in an empty table gets 0xC001 and a
  // success is never 0.
  return static_cast<ATOM>(0xC000 + t.classes.size());
}

ATOM RegisterClassExA(const WNDCLASSEXA* wc) {
  if (wc == nullptr || wc->cbSize < sizeof(WNDCLASSEXA)) return 0;
  WNDCLASSA plain;
  plain.style = wc->style;
  plain.lpfnWndProc = wc->lpfnWndProc;
  plain.cbClsExtra = wc->cbClsExtra;
  plain.cbWndExtra = wc->cbWndExtra;
  plain.hInstance = wc->hInstance;
  plain.hIcon = wc->hIcon;
  plain.hCursor = wc->hCursor;
  plain.hbrBackground = wc->hbrBackground;
  plain.lpszMenuName = wc->lpszMenuName;
  plain.lpszClassName = wc->lpszClassName;
  return RegisterClassA(&plain);
}

BOOL UnregisterClassA(LPCSTR name, HINSTANCE) {
  if (name == nullptr) return FALSE;
  class_table& t = classes();
  std::lock_guard lock(t.mutex);
  // Existing windows keep working, as each took its own copy of the procedure, brush and cursor
  // when it was created.
  return t.classes.erase(folded(name)) > 0 ? TRUE : FALSE;
}

BOOL GetClassInfoA(HINSTANCE, LPCSTR name, WNDCLASSA* wc) {
  if (name == nullptr || wc == nullptr) return FALSE;
  auto c = find_class(name);
  if (!c) return FALSE;
  *wc = WNDCLASSA{};
  wc->style = c->style;
  wc->lpfnWndProc = c->proc;
  wc->hbrBackground = c->background;
  wc->hCursor = c->cursor;
  wc->hIcon = c->icon;
  // Points to the caller's own string, because the class copy found above is gone once this
  // returns.
  wc->lpszClassName = name;
  return TRUE;
}
