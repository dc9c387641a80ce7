/*
 * Maps window handles to shared window objects and works out where a window and its client area
 * lie. add_window gives a window its handle, and find_window hands out a shared pointer, so an
 * object in use outlives remove_window. One mutex guards the table, while each window's own mutex
 * guards its rectangle, parent and scroll bars. The geometry functions release one lock before
 * they take the next.
 */
#include "window.h"

#include <algorithm>
#include <unordered_map>

namespace ui_detail {
namespace {

struct registry {
  std::mutex mutex;
  std::unordered_map<HWND, window_ptr> windows;
  std::uintptr_t next = 0x10000;
};

registry& table() {
  static registry r;
  return r;
}

}  // namespace

window_ptr find_window(HWND hwnd) {
  if (hwnd == nullptr) return nullptr;
  registry& r = table();
  std::lock_guard lock(r.mutex);
  auto it = r.windows.find(hwnd);
  return it == r.windows.end() ? nullptr : it->second;
}

HWND add_window(const window_ptr& w) {
  registry& r = table();
  std::lock_guard lock(r.mutex);
  // Handles are never reused, so a stale one cannot reach a newer window.
  HWND h = reinterpret_cast<HWND>(r.next);
  r.next += 4;
  // The handle is set under the table's lock and before the entry exists, so whoever finds the
  // window sees its handle filled in.
  w->handle = h;
  r.windows.emplace(h, w);
  return h;
}

void remove_window(HWND hwnd) {
  registry& r = table();
  std::lock_guard lock(r.mutex);
  r.windows.erase(hwnd);
}

// A snapshot in no particular order. Callers walk it without the lock, and a window removed
// meanwhile stays alive in it.
std::vector<window_ptr> all_windows() {
  registry& r = table();
  std::lock_guard lock(r.mutex);
  std::vector<window_ptr> out;
  out.reserve(r.windows.size());
  for (auto& [h, w] : r.windows) out.push_back(w);
  return out;
}

// WS_POPUP wins when a style carries both bits.
bool is_child_style(DWORD style) { return (style & WS_CHILD) != 0 && (style & WS_POPUP) == 0; }

namespace {

struct frame_sizes {
  int border, caption;
};

frame_sizes frame_of(DWORD style, DWORD ex_style) {
  frame_sizes f{0, 0};
  // The first match wins, thickest frame first. WS_CAPTION consists of two bits, one of them
  // WS_BORDER, so it is compared as a whole; testing for nonzero would take a plain border for a
  // caption.
  if ((style & WS_THICKFRAME) != 0)
    f.border = 4;
  else if ((style & WS_CAPTION) == WS_CAPTION || (style & WS_DLGFRAME) != 0 || (ex_style & WS_EX_DLGMODALFRAME) != 0)
    f.border = 3;
  else if ((style & WS_BORDER) != 0)
    f.border = 1;
  if ((ex_style & (WS_EX_CLIENTEDGE)) != 0)
    f.border += 2;
  else if ((ex_style & WS_EX_STATICEDGE) != 0)
    f.border += 1;
  if ((style & WS_CAPTION) == WS_CAPTION) f.caption = (ex_style & WS_EX_TOOLWINDOW) != 0 ? 15 : 19;
  return f;
}

}  // namespace

RECT window_rect_local(const window& w) {
  std::lock_guard lock(w.mutex);
  return RECT{0, 0, w.rect.right - w.rect.left, w.rect.bottom - w.rect.top};
}

bool scroll_bar_shown(const window& w, int bar) {
  DWORD style = w.style.load();
  if ((style & (bar == 0 ? WS_HSCROLL : WS_VSCROLL)) == 0) return false;
  std::lock_guard lock(w.mutex);
  const auto& b = w.bars[bar];
  // The range includes both ends. For 0..99 a page of 10 shows the bar and a page of 100 hides it;
  // a page of 0 counts as 1.
  return !b.hidden && b.max - b.min + 1 > std::max(b.page, 1) && b.max > b.min;
}

RECT client_area(const window& w) {
  RECT r = window_rect_local(w);
  frame_sizes f = frame_of(w.style.load(), w.ex_style.load());
  // In window coordinates: a 200 by 100 window with a thick frame and a normal caption has border
  // 4 and caption 19, giving {4, 23, 196, 96} before scroll bars.
  RECT c{r.left + f.border, r.top + f.border + f.caption, r.right - f.border, r.bottom - f.border};
  if (scroll_bar_shown(w, 1)) c.right -= SCROLL_BAR_SIZE;
  if (scroll_bar_shown(w, 0)) c.bottom -= SCROLL_BAR_SIZE;
  // A window smaller than its frame gets an empty client area instead of a negative one.
  if (c.right < c.left) c.right = c.left;
  if (c.bottom < c.top) c.bottom = c.top;
  return c;
}

POINT window_origin_on_screen(const window& w) {
  RECT r;
  HWND parent;
  {
    std::lock_guard lock(w.mutex);
    r = w.rect;
    parent = w.parent;
  }
  POINT p{r.left, r.top};
  if (!is_child_style(w.style.load())) return p;
  // A child's rectangle is relative to its parent's client area, so the walk climbs until it meets
  // a window that is no child. With the parent at (100, 100) and its client area at (4, 23), a
  // child at (10, 10) lies at (114, 133).
  if (auto pw = find_window(parent)) {
    POINT o = window_origin_on_screen(*pw);
    RECT c = client_area(*pw);
    p.x += o.x + c.left;
    p.y += o.y + c.top;
  }
  return p;
}

}  // namespace ui_detail
