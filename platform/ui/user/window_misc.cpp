// Rectangles, system metrics, the cursor and the key state.
#include "qt/desktop.h"

#include <algorithm>
#include <atomic>

using namespace ui_detail;

BOOL SetRect(LPRECT r, int l, int t, int rr, int b) {
  // A null rectangle fails without being touched; SetRectEmpty relies on this check too.
  if (r == nullptr) return FALSE;
  *r = RECT{l, t, rr, b};
  return TRUE;
}
BOOL SetRectEmpty(LPRECT r) { return SetRect(r, 0, 0, 0, 0); }
BOOL CopyRect(LPRECT to, LPCRECT from) {
  if (to == nullptr || from == nullptr) return FALSE;
  *to = *from;
  return TRUE;
}
// Right and bottom are exclusive, so {5, 0, 5, 10} holds no pixel and is empty. Null counts as
// empty as well.
BOOL IsRectEmpty(LPCRECT r) { return r == nullptr || r->right <= r->left || r->bottom <= r->top ? TRUE : FALSE; }
BOOL PtInRect(LPCRECT r, POINT p) {
  // The half-open test keeps adjoining rectangles from sharing a point: in {0, 0, 10, 10} the
  // point (9, 9) is inside and (10, 9) is not.
  return r != nullptr && p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom ? TRUE : FALSE;
}
BOOL OffsetRect(LPRECT r, int dx, int dy) {
  if (r == nullptr) return FALSE;
  r->left += dx;
  r->right += dx;
  r->top += dy;
  r->bottom += dy;
  return TRUE;
}
BOOL InflateRect(LPRECT r, int dx, int dy) {
  if (r == nullptr) return FALSE;
  // Both sides move, so the width changes by twice dx. Negative amounts shrink and may turn the
  // rectangle inside out: {0, 0, 10, 10} by -6 gives {6, 6, 4, 4}, which IsRectEmpty reports as
  // empty.
  r->left -= dx;
  r->right += dx;
  r->top -= dy;
  r->bottom += dy;
  return TRUE;
}
BOOL IntersectRect(LPRECT out, LPCRECT a, LPCRECT b) {
  if (out == nullptr || a == nullptr || b == nullptr) return FALSE;
  // Built in a local, so out may be the same rectangle as a or b. Rectangles that only touch do
  // not intersect: {0, 0, 10, 10} and {10, 0, 20, 10} give left 10 and right 10.
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
         std::min(a->bottom, b->bottom)};
  if (IsRectEmpty(&r)) {
    *out = RECT{};
    return FALSE;
  }
  *out = r;
  return TRUE;
}
BOOL UnionRect(LPRECT out, LPCRECT a, LPCRECT b) {
  if (out == nullptr || a == nullptr || b == nullptr) return FALSE;
  // An empty rectangle is left out; otherwise {0, 0, 0, 0} would stretch the union of {50, 50, 60,
  // 60} back to the origin.
  if (IsRectEmpty(a)) {
    *out = *b;
  } else if (IsRectEmpty(b)) {
    *out = *a;
  } else {
    *out = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                std::max(a->bottom, b->bottom)};
  }
  return IsRectEmpty(out) ? FALSE : TRUE;
}
BOOL EqualRect(LPCRECT a, LPCRECT b) {
  return a != nullptr && b != nullptr && a->left == b->left && a->top == b->top && a->right == b->right &&
                 a->bottom == b->bottom
             ? TRUE
             : FALSE;
}

int GetSystemMetrics(int index) {
  SIZE s = screen_size();
  switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN: return s.cx;
    case SM_CYSCREEN: return s.cy;
    // The screen height less the 19 pixels that SM_CYCAPTION reports, so the two must change
    // together.
    case SM_CYFULLSCREEN: return s.cy - 19;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL: return 16;
    case SM_CYCAPTION: return 19;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CYMENU: return 19;
    case SM_CXSIZE:
    case SM_CYSIZE: return 18;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_CYSMCAPTION: return 15;
    default: return 0;
  }
}

namespace {
std::atomic<LONG> cursor_x{0}, cursor_y{0};
}

BOOL GetCursorPos(LPPOINT p) {
  if (p == nullptr) return FALSE;
  // Only the UI thread asks for the real position and refreshes the stored pair. Other threads get
  // what was stored last, or (0, 0) before anything was.
  if (on_ui_thread()) {
    const POINT q = cursor_position();
    cursor_x = q.x;
    cursor_y = q.y;
  }
  *p = POINT{cursor_x.load(), cursor_y.load()};
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  cursor_x = x;
  cursor_y = y;
  if (on_ui_thread()) move_cursor(x, y);
  return TRUE;
}

SHORT GetKeyState(int vk) {
  // Off the UI thread every key reads as up.
  if (!on_ui_thread()) return 0;
  // 0x8000 makes the SHORT negative, so callers can test the sign or the bit. The low toggle bit
  // stays 0.
  return static_cast<SHORT>(key_down(vk) ? 0x8000 : 0);
}

SHORT GetAsyncKeyState(int vk) { return GetKeyState(vk); }
