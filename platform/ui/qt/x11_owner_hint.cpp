// The owner hint (WM_TRANSIENT_FOR) of a window already on an X11 screen.
// Qt writes the hint only when it maps a window, so a window shown before
// its owner (the player's file manager, made and shown while the main
// window starts) would stay without it: a window manager would then let a
// click on the owner raise the owner over it.
#include "x11_owner_hint.h"

#include <QGuiApplication>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

// After every Qt header: Xlib's macros (None, Bool, Status...) would
// change what those declare.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace ui_detail {

void x11_update_owner_hint(QWindow* window, QWindow* owner) {
  if (window == nullptr || !window->isVisible() || QGuiApplication::platformName() != QLatin1String("xcb")) return;
  auto app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  auto native = app == nullptr ? nullptr : app->nativeInterface<QNativeInterface::QX11Application>();
  Display* display = native == nullptr ? nullptr : native->display();
  if (display == nullptr) return;
  if (owner != nullptr)
    XSetTransientForHint(display, window->winId(), owner->winId());
  else
    XDeleteProperty(display, window->winId(), XA_WM_TRANSIENT_FOR);
  XFlush(display);
}

}  // namespace ui_detail
