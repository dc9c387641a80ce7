// Regions, clipping and window regions.
#include "gdi.h"
#include "qt/desktop.h"
#include "window_shape.h"

#include <QPainterPath>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

using namespace ui_detail;

namespace {

// Wraps QRegion in GDI region handles and applies such regions to DCs and windows. The creating
// calls turn rectangles, shapes, polygons or bitmaps into a QRegion and register it through
// make_region; the other region calls look the object up and change or read it in place. A DC's
// clip is a copy stored relative to the viewport origin, and a window's shape is a copy in a table
// guarded by a mutex. Setting a clip leaves the region with the caller, while SetWindowRgn takes
// it over and deletes it.
std::shared_ptr<region_object> region(HRGN h) { return object_as<region_object>(reinterpret_cast<HGDIOBJ>(h)); }

// Registers a new region object; the caller has to delete the handle.
HRGN make_region(const QRegion& r) {
  auto o = std::make_shared<region_object>();
  o->type = OBJ_REGION;
  o->region = r;
  return reinterpret_cast<HRGN>(add_object(o));
}

// GDI leaves out the right and bottom edges while a QRect built from two points includes them,
// hence the - 1: 0, 0, 10, 10 becomes points (0, 0) to (9, 9), 10 pixels wide. Empty or reversed
// edges give an empty rectangle.
QRect qrect(int l, int t, int r, int b) {
  if (r <= l || b <= t) return QRect();
  return QRect(QPoint(l, t), QPoint(r - 1, b - 1));
}

int kind_of(const QRegion& r) {
  if (r.isEmpty()) return NULLREGION;
  return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Scans the box row by row and adds each run of inside pixels as a rectangle one row high. An
// empty box gives an empty region.
QRegion shape_region(const QPainterPath& path, const QRect& box) {
  // The pixels whose centres lie inside the shape.
  QRegion out;
  for (int y = box.top(); y <= box.bottom(); ++y) {
    int start = -1;
    // Goes one column past the box, where in is false, so that a run reaching the right edge is
    // closed too.
    for (int x = box.left(); x <= box.right() + 1; ++x) {
      bool in = x <= box.right() && path.contains(QPointF(x + 0.5, y + 0.5));
      if (in && start < 0) start = x;
      if (!in && start >= 0) {
        out += QRect(start, y, x - start, 1);
        start = -1;
      }
    }
  }
  return out;
}

}  // namespace

HRGN CreateRectRgn(int l, int t, int r, int b) { return make_region(QRegion(qrect(l, t, r, b))); }

HRGN CreateRectRgnIndirect(const RECT* rect) {
  return rect == nullptr ? nullptr : CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

HRGN CreateEllipticRgn(int l, int t, int r, int b) {
  QPainterPath path;
  path.addEllipse(QRectF(l, t, r - l, b - t));
  return make_region(shape_region(path, qrect(l, t, r, b)));
}

// cx and cy are the full width and height of the corner ellipse, while Qt expects radii, hence the
// halves.
HRGN CreateRoundRectRgn(int l, int t, int r, int b, int cx, int cy) {
  QPainterPath path;
  path.addRoundedRect(QRectF(l, t, r - l, b - t), cx / 2.0, cy / 2.0);
  return make_region(shape_region(path, qrect(l, t, r, b)));
}

namespace {

// floor(n / d) for d > 0.
std::int64_t floor_div(std::int64_t n, std::int64_t d) { return n >= 0 ? n / d : -((-n + d - 1) / d); }

}  // namespace

// Fewer than three points still give a valid handle, to an empty region; null means bad arguments.
// The last point is joined to the first.
HRGN CreatePolygonRgn(const POINT* points, int count, int fill_mode) {
  if (points == nullptr || count <= 0 || (fill_mode != ALTERNATE && fill_mode != WINDING)) return nullptr;
  if (count < 3) return make_region(QRegion());
  int top = points[0].y, bottom = points[0].y;
  for (int i = 1; i < count; ++i) {
    top = std::min<int>(top, points[i].y);
    bottom = std::max<int>(bottom, points[i].y);
  }
  // Each row is sampled through its pixel centres (y + 0.5). With integer
  // corners no centre line passes through a corner, so every edge that spans
  // the line crosses it exactly once. A crossing at x = c makes pixel
  // boundary ceil(c - 0.5): the pixels from a left crossing up to, not
  // including, a right crossing have their centres inside; worked out in
  // integers so that a centre lying exactly on an edge always goes the same way.
  QRegion out;
  std::vector<std::pair<std::int64_t, int>> crossings;  // pixel boundary, winding direction
  // The bottom row is left out, as in rectangles: corners from y = 0 to y = 10 cover rows 0 to 9.
  for (int y = top; y < bottom; ++y) {
    crossings.clear();
    // Doubling keeps the half pixel in integers. The value is odd and a doubled corner is even, so
    // the two cannot be equal.
    const std::int64_t yc2 = 2 * std::int64_t(y) + 1;  // twice the centre line
    for (int i = 0; i < count; ++i) {
      POINT a = points[i], b = points[(i + 1) % count];
      // A horizontal edge never crosses a centre line and would make dy zero below.
      if (a.y == b.y) continue;
      // 1 for an edge running down, -1 for one running up. The swap puts the upper end in a, so
      // that dy is positive as floor_div needs.
      int direction = 1;
      if (a.y > b.y) {
        std::swap(a, b);
        direction = -1;
      }
      if (yc2 < 2 * std::int64_t(a.y) || yc2 > 2 * std::int64_t(b.y)) continue;
      // Crossing c = a.x + (yc - a.y) (b.x - a.x) / dy; with num = 2 c dy the
      // boundary is ceil((num - dy) / (2 dy)).
      const std::int64_t dy = std::int64_t(b.y) - a.y;
      const std::int64_t num = 2 * std::int64_t(a.x) * dy + (yc2 - 2 * std::int64_t(a.y)) * (std::int64_t(b.x) - a.x);
      // The ceiling is the negated floor of the negated value. For the edge (0, 0) to (4, 4) at y
      // = 1: dy = 4, yc2 = 3, num = 12, so the boundary is (12 - 4) / 8 = 1. Pixel 1, whose centre
      // 1.5 lies on the edge, falls to its right.
      const std::int64_t boundary = -floor_div(-(num - dy), 2 * dy);
      crossings.emplace_back(boundary, direction);
    }
    std::sort(crossings.begin(), crossings.end());
    int winding = 0;
    // Between neighbouring crossings the state does not change. Crossings at 2, 5, 8 and 11 with
    // directions 1, 1, -1, -1 fill 2 to 4 and 8 to 10 with ALTERNATE, but 2 to 10 with WINDING,
    // where the sum runs 1, 2, 1. Crossings on the same boundary enclose no pixels and add
    // nothing.
    for (std::size_t k = 0; k + 1 < crossings.size(); ++k) {
      winding += fill_mode == ALTERNATE ? 1 : crossings[k].second;
      const bool inside = fill_mode == ALTERNATE ? (winding & 1) != 0 : winding != 0;
      const std::int64_t from = crossings[k].first, to = crossings[k + 1].first;
      if (inside && to > from) out += QRect(int(from), y, int(to - from), 1);
    }
  }
  return make_region(out);
}

// Builds the union of the rectangles in data. The transform is unnamed and has no effect.
HRGN ExtCreateRegion(const void*, DWORD size, const RGNDATA* data) {
  if (data == nullptr || size < sizeof(RGNDATAHEADER)) return nullptr;
  DWORD count = data->rdh.nCount;
  // The count comes with the data, so it is checked against the bytes given. Dividing the size
  // avoids a product of count and rectangle size that could overflow.
  if (count > (size - sizeof(RGNDATAHEADER)) / sizeof(RECT)) return nullptr;
  QRegion r;
  for (DWORD i = 0; i < count; ++i) {
    RECT rc;
    // Buffer is an array of bytes; copying avoids relying on its alignment for a RECT.
    std::memcpy(&rc, data->Buffer + i * sizeof(RECT), sizeof rc);
    r += qrect(rc.left, rc.top, rc.right, rc.bottom);
  }
  return make_region(r);
}

// dst must be an existing region and may also be a or b, since the result is worked out before it
// is stored. An unknown mode returns ERROR and leaves dst as it was.
int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode) {
  auto d = region(dst), ra = region(a);
  if (d == nullptr || ra == nullptr) return ERROR;
  // A copy needs just a, so it is handled before b is looked up and b may be null.
  if (mode == RGN_COPY) {
    d->region = ra->region;
    return kind_of(d->region);
  }
  auto rb = region(b);
  if (rb == nullptr) return ERROR;
  switch (mode) {
    case RGN_AND: d->region = ra->region & rb->region; break;
    case RGN_OR: d->region = ra->region | rb->region; break;
    case RGN_XOR: d->region = ra->region ^ rb->region; break;
    case RGN_DIFF: d->region = ra->region - rb->region; break;
    default: return ERROR;
  }
  return kind_of(d->region);
}

BOOL PtInRegion(HRGN h, int x, int y) {
  auto r = region(h);
  return r != nullptr && r->region.contains(QPoint(x, y)) ? TRUE : FALSE;
}

// Gives right and bottom as exclusive edges, one past the last pixel, and a zero rectangle for an
// empty region.
int GetRgnBox(HRGN h, RECT* rect) {
  auto r = region(h);
  if (r == nullptr || rect == nullptr) return ERROR;
  QRect b = r->region.boundingRect();
  *rect = b.isEmpty() ? RECT{} : RECT{b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
  return kind_of(r->region);
}

int OffsetRgn(HRGN h, int dx, int dy) {
  auto r = region(h);
  if (r == nullptr) return ERROR;
  r->region.translate(dx, dy);
  return kind_of(r->region);
}

BOOL EqualRgn(HRGN a, HRGN b) {
  auto ra = region(a), rb = region(b);
  return ra != nullptr && rb != nullptr && ra->region == rb->region ? TRUE : FALSE;
}

BOOL SetRectRgn(HRGN h, int l, int t, int r, int b) {
  auto o = region(h);
  if (o == nullptr) return FALSE;
  o->region = QRegion(qrect(l, t, r, b));
  return TRUE;
}

// Stores a copy as the clip, so the caller may change or delete the region afterwards. A null
// handle removes the clip; a handle that gives no region returns ERROR and keeps the old one.
int SelectClipRgn(HDC hdc, HRGN h) {
  auto dc = find_dc(hdc);
  if (dc == nullptr) return ERROR;
  if (h == nullptr) {
    dc->state.clip.reset();
    return SIMPLEREGION;
  }
  auto r = region(h);
  if (r == nullptr) return ERROR;
  // Region coordinates are device coordinates: they ignore the viewport origin.
  dc->state.clip = r->region.translated(-dc->state.viewport.x, -dc->state.viewport.y);
  return kind_of(r->region);
}

namespace {

// A DC without a clip is treated as a square from -1048576 to 1048575 in both directions, which
// gives the callers something finite to subtract from or intersect with.
QRegion current_clip(const dc_object& dc) {
  if (dc.state.clip) return *dc.state.clip;
  return QRegion(-(1 << 20), -(1 << 20), 1 << 21, 1 << 21);
}

}  // namespace

// Coordinates are relative to the viewport origin, like the stored clip. From here on the DC has a
// clip even if it had none. The returned kind describes that clip alone, not the edges of the
// surface.
int ExcludeClipRect(HDC hdc, int l, int t, int r, int b) {
  auto dc = find_dc(hdc);
  if (dc == nullptr) return ERROR;
  dc->state.clip = current_clip(*dc) - QRegion(qrect(l, t, r, b));
  return kind_of(*dc->state.clip);
}

int IntersectClipRect(HDC hdc, int l, int t, int r, int b) {
  auto dc = find_dc(hdc);
  if (dc == nullptr) return ERROR;
  dc->state.clip = current_clip(*dc) & QRegion(qrect(l, t, r, b));
  return kind_of(*dc->state.clip);
}

int GetClipBox(HDC hdc, RECT* rect) {
  auto dc = find_dc(hdc);
  if (dc == nullptr || rect == nullptr) return ERROR;
  surface_access s(*dc);
  if (!s.valid()) return ERROR;
  // The surface's clip is in device coordinates; shifting it back gives the caller logical ones.
  QRegion r = s.clip().translated(-s.device_origin());
  QRect b = r.boundingRect();
  *rect = b.isEmpty() ? RECT{} : RECT{b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
  return kind_of(r);
}

// Paints the region rectangle by rectangle. Its coordinates are used as logical ones here, unlike
// in SelectClipRgn.
BOOL FillRgn(HDC hdc, HRGN h, HBRUSH brush) {
  auto r = region(h);
  if (r == nullptr) return FALSE;
  for (const QRect& part : r->region) {
    RECT rc{part.left(), part.top(), part.left() + part.width(), part.top() + part.height()};
    FillRect(hdc, &rc, brush);
  }
  return TRUE;
}

BOOL FrameRgn(HDC hdc, HRGN h, HBRUSH brush, int cx, int cy) {
  auto r = region(h);
  if (r == nullptr) return FALSE;
  // The frame is the region minus itself shrunk by cx, cy from every side.
  QRegion inner = r->region;
  // A pixel stays in inner if the pixels cx to the left and right and cy above and below are also
  // in the region. For a 10 by 10 square with cx = cy = 1 this leaves 8 by 8, so the frame has 100
  // - 64 = 36 pixels.
  inner &= r->region.translated(cx, 0);
  inner &= r->region.translated(-cx, 0);
  inner &= r->region.translated(0, cy);
  inner &= r->region.translated(0, -cy);
  HRGN frame = make_region(r->region - inner);
  FillRgn(hdc, frame, brush);
  DeleteObject(reinterpret_cast<HGDIOBJ>(frame));
  return TRUE;
}

// Builds the region of pixels that differ from the key colour, in runs as in shape_region. The
// lock is held throughout because the rows are read from the bitmap's own image. The caller owns
// the result.
HRGN platform_region_from_bitmap(HBITMAP bitmap, COLORREF key) {
  auto b = object_as<bitmap_object>(reinterpret_cast<HGDIOBJ>(bitmap));
  if (b == nullptr) return nullptr;
  std::lock_guard lock(b->mutex);
  if (b->is_dib()) b->load_from_dib();
  QRegion out;
  QRgb k = to_qcolor(key).rgb() & 0xFFFFFF;
  for (int y = 0; y < b->image.height(); ++y) {
    auto* row = reinterpret_cast<const QRgb*>(b->image.constScanLine(y));
    int start = -1;
    // The extra step past the last column closes a run that reaches the right edge.
    for (int x = 0; x <= b->image.width(); ++x) {
      bool in = x < b->image.width() && (row[x] & 0xFFFFFF) != k;
      if (in && start < 0) start = x;
      if (!in && start >= 0) {
        out += QRect(start, y, x - start, 1);
        start = -1;
      }
    }
  }
  return make_region(out);
}

namespace ui_detail {
// The shapes of windows with a window region, read by the Qt bridge.
std::mutex window_shapes_mutex;
// Read and written under window_shapes_mutex. A window without an entry has no region of its own.
std::unordered_map<HWND, QRegion> window_shapes;

// Copies the shape out under the lock, so the caller can use it afterwards. Returns false and
// leaves shape untouched if the window has none.
bool window_shape(HWND hwnd, QRegion* shape) {
  std::lock_guard lock(window_shapes_mutex);
  auto it = window_shapes.find(hwnd);
  if (it == window_shapes.end()) return false;
  *shape = it->second;
  return true;
}
}  // namespace ui_detail

// Gives the window the shape of h, or removes its shape if h is null or gives no region. On
// success the caller must not use or delete h any more. Returns 0 if hwnd is no window, and h then
// stays with the caller.
int SetWindowRgn(HWND hwnd, HRGN h, BOOL redraw) {
  if (!IsWindow(hwnd)) return 0;
  {
    std::lock_guard lock(window_shapes_mutex);
    if (auto r = region(h)) {
      window_shapes[hwnd] = r->region;
      // The window owns the region from now on.
      DeleteObject(reinterpret_cast<HGDIOBJ>(h));
    } else {
      window_shapes.erase(hwnd);
    }
  }
  // Called after the lock is released: std::mutex is not recursive, and window_shape takes the
  // same one.
  bridge_sync(hwnd);
  if (redraw) InvalidateRect(hwnd, nullptr, TRUE);
  return 1;
}
