// Hot keys: a registered key combination is posted to its window as
// WM_HOTKEY instead of reaching the focused window. On an X11 session the
// combination is also grabbed on the X server, so that it works whichever
// program has the keyboard; elsewhere it works while ours has it.
#include "hot_keys.h"

#include "qt/desktop.h"

#include <mutex>
#include <vector>

namespace {

struct hot_key {
  HWND hwnd;
  int id;
  UINT modifiers, key;
  bool grabbed;  // held on the X server too
};

std::mutex mutex;
std::vector<hot_key> keys;

namespace x11 = ui_detail::x11_hot_keys;

void release(const hot_key& k) {
  if (k.grabbed) x11::ungrab(k.modifiers, k.key);
}

// Whether the combination could be made system-wide; false when another
// program holds it. The registry's mutex is held.
bool claim(UINT modifiers, UINT key, bool& grabbed) {
  grabbed = false;
  if (!x11::available()) return true;
  static std::once_flag handler_set;
  std::call_once(handler_set, [] { x11::set_press_handler([](UINT m, UINT k) { platform_hot_key_pressed(m, k); }); });
  switch (x11::grab(modifiers, key)) {
    case x11::grab_result::grabbed: grabbed = true; return true;
    case x11::grab_result::taken: return false;
    case x11::grab_result::in_program_only: return true;
  }
  return true;
}

}  // namespace

BOOL RegisterHotKey(HWND hwnd, int id, UINT modifiers, UINT key) {
  if (key == 0) return FALSE;
  modifiers &= MOD_ALT | MOD_CONTROL | MOD_SHIFT | MOD_WIN;
  std::lock_guard lock(mutex);
  for (auto& k : keys)
    if (k.modifiers == modifiers && k.key == key) return k.hwnd == hwnd && k.id == id ? TRUE : FALSE;
  bool grabbed = false;
  if (!claim(modifiers, key, grabbed)) return FALSE;
  for (auto& k : keys)
    if (k.hwnd == hwnd && k.id == id) {
      release(k);
      k = {hwnd, id, modifiers, key, grabbed};
      return TRUE;
    }
  keys.push_back({hwnd, id, modifiers, key, grabbed});
  return TRUE;
}

BOOL UnregisterHotKey(HWND hwnd, int id) {
  std::lock_guard lock(mutex);
  auto n = std::erase_if(keys, [&](const hot_key& k) {
    if (k.hwnd != hwnd || k.id != id) return false;
    release(k);
    return true;
  });
  return n > 0 ? TRUE : FALSE;
}

void ui_detail::drop_hot_keys_of(HWND hwnd) {
  std::lock_guard lock(mutex);
  std::erase_if(keys, [&](const hot_key& k) {
    if (k.hwnd != hwnd) return false;
    release(k);
    return true;
  });
}

BOOL platform_hot_key_pressed(UINT modifiers, UINT key) {
  hot_key found{};
  {
    std::lock_guard lock(mutex);
    bool any = false;
    for (auto& k : keys)
      if (k.modifiers == modifiers && k.key == key && IsWindow(k.hwnd)) {
        found = k;
        any = true;
      }
    if (!any) return FALSE;
  }
  PostMessageA(found.hwnd, WM_HOTKEY, static_cast<WPARAM>(found.id),
               MAKELPARAM(static_cast<int>(modifiers), static_cast<int>(key)));
  return TRUE;
}
