// Resources registered by number, and the cursor.
#include "platform/resources.h"

#include "qt/desktop.h"

#include "platform/kernel.h"

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Resource data by module, type and id: numeric types (below 0x10000, as
// MAKEINTRESOURCE makes them) by number, named ones by name.
using data_key = std::tuple<HINSTANCE, std::uintptr_t, std::string, UINT>;

// Named types are copied into the key, so the caller's string need not last. A null type counts as
// number 0 and is never read as a string. For example, type 10 with id 5 is filed under number 10,
// and a type given as text under number 0 with its name.
data_key data_key_of(HINSTANCE module, LPCSTR type, UINT id) {
  auto number = reinterpret_cast<std::uintptr_t>(type);
  if (number < 0x10000) return {module, number, std::string(), id};
  return {module, 0, std::string(type), id};
}

// One mutex guards all the maps. It is not recursive, so nothing that may come back here can be
// called while it is held.
struct resource_table {
  std::mutex mutex;
  std::map<data_key, std::vector<BYTE>> data;
  std::map<UINT, platform_bitmap_builder> bitmaps;
  std::map<UINT, std::string> bitmap_files;
  std::map<UINT, platform_icon_builder> icons;
  std::map<UINT, std::string> strings;
  std::map<std::uintptr_t, HCURSOR> standard_cursors;
};

resource_table& resources() {
  // Created at the first use, so other files may register during static initialisation in whatever
  // order, and never deleted, so it still serves while statics are destroyed.
  static auto* t = new resource_table;
  return *t;
}

// A name whose pointer value fits in 16 bits is a number in disguise and must not be read as text;
// null counts as number 0.
bool is_number(LPCSTR name) { return reinterpret_cast<std::uintptr_t>(name) <= 0xFFFF; }
UINT number_of(LPCSTR name) { return static_cast<UINT>(reinterpret_cast<std::uintptr_t>(name)); }

std::atomic<HCURSOR> current_cursor{nullptr};

}  // namespace

void platform_register_bitmap(UINT id, platform_bitmap_builder build) {
  std::lock_guard lock(resources().mutex);
  resources().bitmaps[id] = build;
}

void platform_register_bitmap_file(UINT id, const char* path) {
  std::lock_guard lock(resources().mutex);
  resources().bitmap_files[id] = path == nullptr ? "" : path;
}

void platform_register_icon(UINT id, platform_icon_builder build) {
  std::lock_guard lock(resources().mutex);
  resources().icons[id] = build;
}

void platform_register_resource(HINSTANCE module, LPCSTR type, UINT id, std::vector<BYTE> data) {
  std::lock_guard lock(resources().mutex);
  resources().data[data_key_of(module, type, id)] = std::move(data);
}

// The pointer outlives the lock. Map nodes stay where they are when others are added, and entries
// are not removed, but registering the same key again replaces the bytes under whoever holds the
// pointer.
const std::vector<BYTE>* platform_find_resource(HINSTANCE module, LPCSTR type, UINT id) {
  std::lock_guard lock(resources().mutex);
  auto it = resources().data.find(data_key_of(module, type, id));
  return it == resources().data.end() ? nullptr : &it->second;
}

void platform_register_string(UINT id, const char* text) {
  std::lock_guard lock(resources().mutex);
  resources().strings[id] = text == nullptr ? "" : text;
}

HBITMAP LoadBitmapA(HINSTANCE, LPCSTR id) {
  if (!is_number(id)) return nullptr;
  platform_bitmap_builder build = nullptr;
  std::string file;
  {
    std::lock_guard lock(resources().mutex);
    auto it = resources().bitmaps.find(number_of(id));
    if (it != resources().bitmaps.end()) build = it->second;
    auto f = resources().bitmap_files.find(number_of(id));
    if (f != resources().bitmap_files.end()) file = f->second;
  }
  // The builder runs after the lock is released, so it may itself load or register resources. It
  // is preferred when a file is registered under the same number.
  if (build != nullptr) return build();
  return file.empty() ? nullptr : platform_load_bmp_file(file.c_str());
}

HICON LoadIconA(HINSTANCE, LPCSTR id) {
  if (!is_number(id)) return nullptr;
  platform_icon_builder build = nullptr;
  {
    std::lock_guard lock(resources().mutex);
    auto it = resources().icons.find(number_of(id));
    if (it != resources().icons.end()) build = it->second;
  }
  if (build == nullptr) return ui_detail::standard_icon(number_of(id));
  return build();
}

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR id) {
  if (instance == nullptr && number_of(id) >= 32512) {
    // A standard cursor: a handle of its own per shape.
    std::lock_guard lock(resources().mutex);
    // The first request makes an empty slot, which is filled under the lock, so later and
    // concurrent calls share one handle. SetCursor relies on this to find the shape from the
    // handle.
    auto& slot = resources().standard_cursors[reinterpret_cast<std::uintptr_t>(id)];
    if (slot == nullptr) {
      // One pixel is enough: what the user sees is chosen by id in show_cursor_shape, not taken
      // from this image.
      HBITMAP mask = CreateBitmap(1, 1, 1, 1, nullptr);
      ICONINFO info;
      info.fIcon = FALSE;
      info.hbmMask = mask;
      info.hbmColor = CreateCompatibleBitmap(nullptr, 1, 1);
      slot = CreateIconIndirect(&info);
      DeleteObject(reinterpret_cast<HGDIOBJ>(info.hbmColor));
      DeleteObject(reinterpret_cast<HGDIOBJ>(mask));
    }
    return slot;
  }
  return LoadIconA(instance, id);
}

HANDLE LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int, int, UINT flags) {
  // With this flag the name is a path, and only bitmaps can be read that way.
  if ((flags & LR_LOADFROMFILE) != 0) return type == IMAGE_BITMAP ? platform_load_bmp_file(name) : nullptr;
  switch (type) {
    case IMAGE_BITMAP: return LoadBitmapA(instance, name);
    case IMAGE_ICON: return LoadIconA(instance, name);
    case IMAGE_CURSOR: return LoadCursorA(instance, name);
    default: return nullptr;
  }
}

int LoadStringA(HINSTANCE, UINT id, LPSTR buffer, int size) {
  std::string text;
  {
    std::lock_guard lock(resources().mutex);
    auto it = resources().strings.find(id);
    if (it == resources().strings.end()) return 0;
    text = it->second;
  }
  if (buffer == nullptr || size <= 0) return 0;
  // Room is kept for the closing zero, and a cut inside a UTF-8 character moves back to its start.
  // The bytes 61 C3 A9 with a size of 3 give n = 2; byte 2 is a continuation, so n becomes 1 and
  // only the 61 is copied.
  std::size_t n = std::min<std::size_t>(size - 1, text.size());
  while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;  // whole characters
  std::memcpy(buffer, text.data(), n);
  buffer[n] = 0;
  return static_cast<int>(n);
}

HCURSOR SetCursor(HCURSOR cursor) {
  // The handle changes on whatever thread calls, but the visible shape only on the UI thread.
  HCURSOR old = current_cursor.exchange(cursor);
  if (ui_detail::on_ui_thread()) {
    UINT standard_id = 0;  // the arrow for a cursor of the program's own
    std::lock_guard lock(resources().mutex);
    for (auto& [id, handle] : resources().standard_cursors)
      if (handle == cursor) standard_id = static_cast<UINT>(id);
    ui_detail::show_cursor_shape(standard_id);
  }
  return old;
}

HCURSOR GetCursor() { return current_cursor.load(); }
