// Hot keys within the program: a registered key combination is posted to
// its window as WM_HOTKEY instead of reaching the focused window.
#include "platform/winuser.h"

#include <mutex>
#include <vector>

namespace {

// One registration; hwnd and id together name it, and a second registration under the same pair
// replaces its combination.
struct hot_key {
  HWND hwnd;
  int id;
  UINT modifiers, key;
};

std::mutex mutex;
std::vector<hot_key> keys;

}  // namespace

BOOL RegisterHotKey(HWND hwnd, int id, UINT modifiers, UINT key) {
  if (key == 0) return FALSE;
  // Other flag bits are dropped, since a press is matched by comparing the modifiers exactly.
  modifiers &= MOD_ALT | MOD_CONTROL | MOD_SHIFT | MOD_WIN;
  std::lock_guard lock(mutex);
  // This check runs before any change, so a refused call leaves the old registration as it was.
  for (auto& k : keys)
    if (k.modifiers == modifiers && k.key == key && (k.hwnd != hwnd || k.id != id)) return FALSE;
  for (auto& k : keys)
    if (k.hwnd == hwnd && k.id == id) {
      k.modifiers = modifiers;
      k.key = key;
      return TRUE;
    }
  keys.push_back({hwnd, id, modifiers, key});
  return TRUE;
}

BOOL UnregisterHotKey(HWND hwnd, int id) {
  std::lock_guard lock(mutex);
  auto n = std::erase_if(keys, [&](const hot_key& k) { return k.hwnd == hwnd && k.id == id; });
  return n > 0 ? TRUE : FALSE;
}

BOOL platform_hot_key_pressed(UINT modifiers, UINT key) {
  // A copy, so that the message is posted after the mutex is released.
  hot_key found{};
  {
    std::lock_guard lock(mutex);
    std::erase_if(keys, [](const hot_key& k) { return !IsWindow(k.hwnd); });
    bool any = false;
    for (auto& k : keys)
      if (k.modifiers == modifiers && k.key == key) {
        found = k;
        any = true;
      }
    if (!any) return FALSE;
  }
  // The low word holds the modifiers, the high word the key: modifiers 2 with key 0x41 give
  // 0x00410002.
  PostMessageA(found.hwnd, WM_HOTKEY, static_cast<WPARAM>(found.id),
               MAKELPARAM(static_cast<int>(modifiers), static_cast<int>(key)));
  return TRUE;
}
