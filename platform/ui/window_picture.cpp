// A window as it would be shown, for the tests: the windows' own surfaces
// composed (children over their parent in z-order), so it works on any
// thread and without a display.
#include "platform/ui_test_hooks.h"

#include "gdi.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <mutex>

namespace {

using namespace ui_detail;

void paint_pending(HWND hwnd) {
  // Painting comes before the lookup because it can run the window's own code, which may destroy
  // the window or change its children. The list is then copied so that no lock is held while the
  // children paint.
  UpdateWindow(hwnd);
  auto w = find_window(hwnd);
  if (w == nullptr) return;
  std::vector<HWND> children;
  {
    std::lock_guard lock(w->mutex);
    children = w->children;
  }
  for (HWND c : children) paint_pending(c);
}

void compose_into(HWND hwnd, QPainter& p, QPoint at) {
  auto w = find_window(hwnd);
  // A hidden window leaves out its whole subtree, even children that are marked visible.
  if (w == nullptr || (w->style & WS_VISIBLE) == 0) return;
  std::vector<HWND> children;
  // client_area locks the window's mutex itself, so it is called before the lock below is taken.
  RECT client = client_area(*w);
  {
    std::lock_guard lock(w->mutex);
    fit_surface(*w);
    p.drawImage(at, w->surface);
    children = w->children;
  }
  // Drawn from the last child to the first, so the first one in the list ends up on top.
  for (auto c = children.rbegin(); c != children.rend(); ++c) {
    auto cw = find_window(*c);
    if (cw == nullptr) continue;
    RECT r;
    {
      std::lock_guard lock(cw->mutex);
      r = cw->rect;
    }
    // Qt::IntersectClip narrows the clip already in force, so a grandchild is cut by the client
    // area of each window above it. Restoring the painter afterwards keeps the clip from reaching
    // the next sibling.
    p.save();
    p.setClipRect(
        QRect(at.x() + client.left, at.y() + client.top, client.right - client.left, client.bottom - client.top),
        Qt::IntersectClip);
    compose_into(*c, p, at + QPoint(client.left + r.left, client.top + r.top));
    p.restore();
  }
}

QImage composed(HWND hwnd) {
  paint_pending(hwnd);
  auto w = find_window(hwnd);
  if (w == nullptr) return {};
  RECT r = window_rect_local(*w);
  // At least one pixel each way, since a QImage without size is null and cannot be painted on.
  QImage image(std::max<LONG>(r.right, 1), std::max<LONG>(r.bottom, 1), QImage::Format_RGB32);
  image.fill(Qt::black);
  QPainter p(&image);
  bool was_visible = (w->style & WS_VISIBLE) != 0;
  w->style |= WS_VISIBLE;  // a hidden top-level window renders as if shown
  compose_into(hwnd, p, QPoint(0, 0));
  // Clears the bit only if it was set here. Children got no such help: a hidden child stays out of
  // the picture.
  if (!was_visible) w->style &= ~WS_VISIBLE;
  return image;
}

}  // namespace

namespace ui_test_hooks {

picture compose(HWND hwnd) {
  QImage image = composed(hwnd);
  picture out;
  out.width = image.width();
  out.height = image.height();
  // Pixels are stored row by row from the top, so (x, y) lands at y * width + x. A window that is
  // gone gives a null image and so a picture of size 0.
  out.pixels.reserve(std::size_t(out.width) * out.height);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) out.pixels.push_back(from_qrgb(image.pixel(x, y)));
  return out;
}

bool save_png(const picture& p, const std::string& png_path) {
  // This refuses the empty picture that compose returns for a missing window.
  if (p.width <= 0 || p.height <= 0) return false;
  QImage image(p.width, p.height, QImage::Format_RGB32);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) image.setPixel(x, y, to_qcolor(p.at(x, y)).rgb());
  return image.save(QString::fromStdString(png_path), "PNG");
}

}  // namespace ui_test_hooks
