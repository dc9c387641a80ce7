/*
 * Keeps the region of a window still waiting to be painted: rectangles come in cut to the client
 * area, leave when validated, and are reported as one bounding box.
 */
#include "update_region.h"
#include "window_surface.h"

namespace ui_detail {
namespace {

// RECT's right and bottom lie just outside, QRect's corner just inside: 0 to 10 becomes 0 to 9,
// still 10 wide.
QRect qrect_of(const RECT& r) { return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)); }

}  // namespace

window::window() : surface(std::make_unique<window_surface>()) {}
window::~window() = default;

bool invalidate_client(window& w, const RECT* rect) {
  std::lock_guard lock(w.mutex);
  RECT c = client_area(w);
  QRect whole(0, 0, c.right - c.left, c.bottom - c.top);
  QRect part = rect == nullptr ? whole : qrect_of(*rect);
  part &= whole;
  // A rectangle wholly outside adds nothing, but earlier invalid parts still make the result true.
  if (!part.isEmpty()) w.surface->invalid += part;
  return !w.surface->invalid.isEmpty();
}

void invalidate_for_frame(window& w) {
  std::lock_guard lock(w.mutex);
  w.surface->invalid += QRect(0, 0, 1, 1);
}

bool validate_client(window& w, const RECT* rect) {
  std::lock_guard lock(w.mutex);
  if (rect == nullptr)
    w.surface->invalid = QRegion();
  else
    w.surface->invalid -= qrect_of(*rect);
  return w.surface->invalid.isEmpty();
}

bool update_bounds(window& w, RECT* bounds) {
  std::lock_guard lock(w.mutex);
  QRect b = w.surface->invalid.boundingRect();
  if (bounds != nullptr) *bounds = RECT{b.left(), b.top(), b.right() + 1, b.bottom() + 1};
  return !w.surface->invalid.isEmpty();
}

}  // namespace ui_detail
