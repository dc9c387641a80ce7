// The mouse cursor, the keys' state, the bell and the platform's name as
// Qt's application object knows them.
#include "desktop.h"

#include <QApplication>
#include <QCursor>

namespace ui_detail {

POINT cursor_position() {
  const QPoint q = QCursor::pos();
  return POINT{q.x(), q.y()};
}

void move_cursor(int x, int y) { QCursor::setPos(x, y); }

bool key_down(int virtual_key) {
  // This asks the window system for the modifiers at this moment, while mouseButtons() below tells
  // what Qt knows from the mouse events it has received.
  const Qt::KeyboardModifiers m = QGuiApplication::queryKeyboardModifiers();
  const Qt::MouseButtons b = QGuiApplication::mouseButtons();
  switch (virtual_key) {
    case VK_SHIFT: return (m & Qt::ShiftModifier) != 0;
    case VK_CONTROL: return (m & Qt::ControlModifier) != 0;
    case VK_MENU: return (m & Qt::AltModifier) != 0;
    case VK_LBUTTON: return (b & Qt::LeftButton) != 0;
    case VK_RBUTTON: return (b & Qt::RightButton) != 0;
    case VK_MBUTTON: return (b & Qt::MiddleButton) != 0;
    default: return false;
  }
}

void show_cursor_shape(UINT id) {
  // Cursors need the application object, so a call made before it exists does nothing.
  if (QGuiApplication::instance() == nullptr) return;
  Qt::CursorShape shape = Qt::ArrowCursor;
  switch (id) {
    case 32513: shape = Qt::IBeamCursor; break;
    case 32514: shape = Qt::WaitCursor; break;
    case 32515: shape = Qt::CrossCursor; break;
    case 32642: shape = Qt::SizeFDiagCursor; break;
    case 32643: shape = Qt::SizeBDiagCursor; break;
    case 32644: shape = Qt::SizeHorCursor; break;
    case 32645: shape = Qt::SizeVerCursor; break;
    case 32646: shape = Qt::SizeAllCursor; break;
    case 32648: shape = Qt::ForbiddenCursor; break;
    case 32649: shape = Qt::PointingHandCursor; break;
    default: break;
  }
  // Qt stacks override cursors, and each one set needs its own restore. Changing the top one keeps
  // the stack one deep however often the shape changes; only the first call pushes. An override
  // wins over the cursors set on single widgets, so the shape holds for the whole program.
  if (QGuiApplication::overrideCursor() != nullptr)
    QGuiApplication::changeOverrideCursor(QCursor(shape));
  else
    QGuiApplication::setOverrideCursor(QCursor(shape));
}

void beep() {
  // Without an application object the call is silently dropped.
  if (QApplication::instance() != nullptr) QApplication::beep();
}

bool desktop_offscreen() { return QGuiApplication::platformName() == QLatin1String("offscreen"); }

}  // namespace ui_detail
