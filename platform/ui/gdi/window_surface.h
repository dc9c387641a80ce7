// A window's surface: the pixels GDI draws the window in and the desktop
// side shows, and the part of them waiting to be painted. Guarded by the
// window's mutex.
#pragma once

#include <QImage>
#include <QRegion>

namespace ui_detail {

struct window_surface {
  QImage pixels;    // the whole window's
  QRegion invalid;  // client coordinates
};

}  // namespace ui_detail
