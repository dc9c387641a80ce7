// A window as it would be shown: the windows' own surfaces composed
// (children over their parent in z-order), so it works on any thread and
// without a display. The tests take whole windows; a transparent control
// takes what lies under it.
#include "platform/ui_test_hooks.h"

#include "gdi.h"
#include "window_surface.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <iterator>
#include <mutex>

namespace {

using namespace ui_detail;

// Sends WM_PAINT to the window and its children that wait for it; hidden
// windows too unless `shown_only` (the picture of a hidden top-level window
// is taken as if it were shown).
void paint_pending(HWND hwnd, bool shown_only) {
  auto w = find_window(hwnd);
  if (w == nullptr || (shown_only && (w->style & WS_VISIBLE) == 0)) return;
  UpdateWindow(hwnd);
  std::vector<HWND> children;
  {
    std::lock_guard lock(w->mutex);
    children = w->children;
  }
  for (HWND c : children) paint_pending(c, shown_only);
}

void compose_into(HWND hwnd, QPainter& p, QPoint at) {
  auto w = find_window(hwnd);
  if (w == nullptr || (w->style & WS_VISIBLE) == 0) return;
  std::vector<HWND> children;
  RECT client = client_area(*w);
  {
    std::lock_guard lock(w->mutex);
    fit_surface(*w);
    p.drawImage(at, w->surface->pixels);
    children = w->children;
  }
  for (auto c = children.rbegin(); c != children.rend(); ++c) {
    auto cw = find_window(*c);
    if (cw == nullptr) continue;
    RECT r;
    {
      std::lock_guard lock(cw->mutex);
      r = cw->rect;
    }
    p.save();
    p.setClipRect(
        QRect(at.x() + client.left, at.y() + client.top, client.right - client.left, client.bottom - client.top),
        Qt::IntersectClip);
    compose_into(*c, p, at + QPoint(client.left + r.left, client.top + r.top));
    p.restore();
  }
}

QImage composed(HWND hwnd) {
  paint_pending(hwnd, false);
  auto w = find_window(hwnd);
  if (w == nullptr) return {};
  RECT r = window_rect_local(*w);
  QImage image(std::max<LONG>(r.right, 1), std::max<LONG>(r.bottom, 1), QImage::Format_RGB32);
  image.fill(Qt::black);
  QPainter p(&image);
  bool was_visible = (w->style & WS_VISIBLE) != 0;
  w->style |= WS_VISIBLE;  // a hidden top-level window renders as if shown
  compose_into(hwnd, p, QPoint(0, 0));
  if (!was_visible) w->style &= ~WS_VISIBLE;
  return image;
}

}  // namespace

BOOL platform_paint_under(HWND child, HDC dc) {
  auto cw = find_window(child);
  auto pw = find_window(GetParent(child));
  if (cw == nullptr || pw == nullptr) return FALSE;
  std::vector<HWND> siblings;
  {
    std::lock_guard lock(pw->mutex);
    siblings = pw->children;
  }
  auto me = std::find(siblings.begin(), siblings.end(), child);
  if (me == siblings.end()) return FALSE;
  // The siblings under the child in z-order, bottom first, each painted
  // now if it waits for a paint: what they show is what lies under it.
  std::vector<HWND> below(siblings.rbegin(), std::make_reverse_iterator(me + 1));
  UpdateWindow(pw->handle);
  for (HWND s : below) paint_pending(s, true);
  RECT child_rect, child_client = client_area(*cw);
  {
    std::lock_guard lock(cw->mutex);
    child_rect = cw->rect;
  }
  const RECT client = client_area(*pw);
  // The child's client origin in the parent's surface.
  const QPoint origin(client.left + child_rect.left + child_client.left,
                      client.top + child_rect.top + child_client.top);
  QImage under(std::max<LONG>(child_client.right - child_client.left, 1),
               std::max<LONG>(child_client.bottom - child_client.top, 1), QImage::Format_RGB32);
  under.fill(Qt::white);
  {
    QPainter p(&under);
    {
      std::lock_guard lock(pw->mutex);
      fit_surface(*pw);
      p.drawImage(-origin, pw->surface->pixels);
    }
    p.setClipRect(
        QRect(QPoint(client.left, client.top) - origin, QSize(client.right - client.left, client.bottom - client.top)));
    for (HWND s : below) {
      auto sw = find_window(s);
      if (sw == nullptr) continue;
      RECT r;
      {
        std::lock_guard lock(sw->mutex);
        r = sw->rect;
      }
      compose_into(s, p, QPoint(client.left + r.left, client.top + r.top) - origin);
    }
  }
  return draw_on(dc, [&](QPainter& p) { p.drawImage(0, 0, under); }) ? TRUE : FALSE;
}

namespace ui_test_hooks {

picture compose(HWND hwnd) {
  QImage image = composed(hwnd);
  picture out;
  out.width = image.width();
  out.height = image.height();
  out.pixels.reserve(std::size_t(out.width) * out.height);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) out.pixels.push_back(from_qrgb(image.pixel(x, y)));
  return out;
}

bool save_png(const picture& p, const std::string& png_path) {
  if (p.width <= 0 || p.height <= 0) return false;
  QImage image(p.width, p.height, QImage::Format_RGB32);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) image.setPixel(x, y, to_qcolor(p.at(x, y)).rgb());
  return image.save(QString::fromStdString(png_path), "PNG");
}

}  // namespace ui_test_hooks
