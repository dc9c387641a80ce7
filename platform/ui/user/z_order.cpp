#include "z_order.h"

#include "window.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace ui_detail {
namespace {

struct stacking {
  std::mutex mutex;
  std::vector<HWND> top_first;
};

stacking& order() {
  static auto* s = new stacking;
  return *s;
}

HWND parent_field(const window_ptr& w) {
  std::lock_guard lock(w->mutex);
  return w->parent;
}

bool is_topmost(HWND hwnd) {
  auto w = find_window(hwnd);
  return w != nullptr && w->topmost.load();
}

// hwnd and the windows it owns, directly or through others, in their
// present order (top first), each owner below what it owns.
void collect_group(HWND hwnd, const std::vector<HWND>& now, const std::multimap<HWND, HWND>& owned,
                   std::vector<HWND>& group) {
  for (HWND o : now) {
    if (std::find(group.begin(), group.end(), o) != group.end()) continue;
    auto [first, last] = owned.equal_range(hwnd);
    if (std::any_of(first, last, [o](const auto& e) { return e.second == o; })) collect_group(o, now, owned, group);
  }
  group.push_back(hwnd);
}

}  // namespace

HWND owner_of(HWND hwnd) {
  auto w = find_window(hwnd);
  if (w == nullptr) return nullptr;
  HWND owner = parent_field(w);
  // A popup made with a child as parent is owned by that child's top-level window.
  for (auto o = find_window(owner); o != nullptr && is_child_style(o->style); o = find_window(owner))
    owner = parent_field(o);
  return owner;
}

void z_order_add(HWND hwnd) {
  const bool topmost = is_topmost(hwnd);
  std::lock_guard lock(order().mutex);
  auto& list = order().top_first;
  auto at = list.begin();
  if (!topmost)
    while (at != list.end() && is_topmost(*at)) ++at;
  list.insert(at, hwnd);
}

void z_order_remove(HWND hwnd) {
  std::lock_guard lock(order().mutex);
  std::erase(order().top_first, hwnd);
}

std::vector<HWND> z_order_top_first() {
  std::lock_guard lock(order().mutex);
  return order().top_first;
}

std::vector<HWND> z_order_bring_to_top(HWND hwnd) {
  // What is read of the windows is read before the order's lock is taken.
  std::vector<HWND> now = z_order_top_first();
  if (std::find(now.begin(), now.end(), hwnd) == now.end()) return {};
  std::multimap<HWND, HWND> owned;
  std::map<HWND, bool> topmost;
  for (HWND h : now) {
    owned.emplace(owner_of(h), h);
    topmost[h] = is_topmost(h);
  }
  std::vector<HWND> group;
  collect_group(hwnd, now, owned, group);
  std::vector<HWND> rest;
  for (HWND h : now)
    if (std::find(group.begin(), group.end(), h) == group.end()) rest.push_back(h);
  // Topmost windows outside the group stay above it, unless it is topmost itself.
  auto at = rest.begin();
  if (!topmost[hwnd])
    while (at != rest.end() && topmost[*at]) ++at;
  const std::size_t first = static_cast<std::size_t>(at - rest.begin());
  rest.insert(at, group.begin(), group.end());
  {
    std::lock_guard lock(order().mutex);
    // Windows made or destroyed meanwhile keep their own place.
    std::vector<HWND>& list = order().top_first;
    std::vector<HWND> merged;
    for (HWND h : rest)
      if (std::find(list.begin(), list.end(), h) != list.end()) merged.push_back(h);
    for (std::size_t i = 0; i < list.size(); ++i)
      if (std::find(merged.begin(), merged.end(), list[i]) == merged.end())
        merged.insert(merged.begin() + static_cast<std::ptrdiff_t>(std::min(i, merged.size())), list[i]);
    list = std::move(merged);
  }
  // The group and everything above it, the lowest first.
  std::vector<HWND> changed(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(first + group.size()));
  std::reverse(changed.begin(), changed.end());
  return changed;
}

}  // namespace ui_detail
