/*
 * Keeps resource bytes in a process-wide map, filled by registration and searched by module, type
 * and id.
 */
#include "controls/resources.h"

#include <map>
#include <string>
#include <tuple>

namespace {

// Numeric types (below 0x10000, as MAKEINTRESOURCE makes them) by number,
// named ones by name.
using resource_key = std::tuple<HINSTANCE, std::uintptr_t, std::string, UINT>;

resource_key key_of(HINSTANCE module, LPCSTR type, UINT id) {
  auto number = reinterpret_cast<std::uintptr_t>(type);
  // Type 10 gives {module, 10, "", id} and "PNG" gives {module, 0, "PNG", id}, so the two kinds
  // cannot collide. A null type counts as number 0.
  if (number < 0x10000) return {module, number, std::string(), id};
  return {module, 0, std::string(type), id};
}

std::map<resource_key, std::vector<BYTE>>& table() {
  // Built on first use, so static initialisers elsewhere can already register.
  static std::map<resource_key, std::vector<BYTE>> resources;
  return resources;
}

}  // namespace

void skin_register_resource(HINSTANCE module, LPCSTR type, UINT id, std::vector<BYTE> data) {
  table()[key_of(module, type, id)] = std::move(data);
}

const std::vector<BYTE>* skin_find_resource(HINSTANCE module, LPCSTR type, UINT id) {
  auto it = table().find(key_of(module, type, id));
  // The pointer survives later insertions, but registering the same key again replaces the bytes
  // behind it.
  return it == table().end() ? nullptr : &it->second;
}
