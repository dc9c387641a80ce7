// Host widgets: one QWidget per shown window, on the UI thread. The widget
// paints the window's surface and turns Qt's mouse and keyboard events into
// the window's messages (sent when the window is the UI thread's, posted to
// its thread otherwise).
#include "desktop.h"
#include "owner_widget.h"
#include "x11_owner_hint.h"

#include "platform/ui_test_hooks.h"

#include "user/message_queue.h"
#include "user/z_order.h"
#include "gdi/window_shape.h"
#include "gdi/window_surface.h"

#include "platform/kernel.h"
#include "platform/ui_test_hooks.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <mutex>
#include <unordered_map>
#include <unordered_set>

namespace ui_detail {
namespace {

class host_widget;
std::unordered_map<HWND, QPointer<host_widget>> widgets;  // UI thread only

// Input goes through the window thread's queue, as on Windows, so that the
// message loops' PreTranslateMessage sees it.
void deliver(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) { PostMessageA(hwnd, msg, wp, lp); }

WPARAM key_state(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
  WPARAM k = 0;
  if (buttons & Qt::LeftButton) k |= MK_LBUTTON;
  if (buttons & Qt::RightButton) k |= MK_RBUTTON;
  if (buttons & Qt::MiddleButton) k |= MK_MBUTTON;
  if (mods & Qt::ShiftModifier) k |= MK_SHIFT;
  if (mods & Qt::ControlModifier) k |= MK_CONTROL;
  return k;
}

int virtual_key(int qt_key) {
  if (qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z) return 'A' + (qt_key - Qt::Key_A);
  if (qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9) return '0' + (qt_key - Qt::Key_0);
  if (qt_key >= Qt::Key_F1 && qt_key <= Qt::Key_F12) return VK_F1 + (qt_key - Qt::Key_F1);
  switch (qt_key) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    default: return 0;
  }
}

class host_widget : public QWidget {
public:
  host_widget(HWND hwnd, QWidget* parent, bool transparent) : QWidget(parent), hwnd_(hwnd) {
    // A transparent window lets the mouse and the picture through to what is under it.
    if (transparent)
      setAttribute(Qt::WA_TransparentForMouseEvents);
    else
      setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    // Text composed by an input method (Chinese input) arrives as WM_CHAR too.
    setAttribute(Qt::WA_InputMethodEnabled);
  }

protected:
  void paintEvent(QPaintEvent*) override {
    auto w = find_window(hwnd_);
    if (w == nullptr) return;
    QPainter p(this);
    std::lock_guard lock(w->mutex);
    if (!w->surface->pixels.isNull()) p.drawImage(0, 0, w->surface->pixels);
  }

  void mousePressEvent(QMouseEvent* e) override { mouse(e, e->type() == QEvent::MouseButtonDblClick ? 2 : 0); }
  void mouseDoubleClickEvent(QMouseEvent* e) override { mouse(e, 2); }
  void mouseReleaseEvent(QMouseEvent* e) override { mouse(e, 1); }
  void mouseMoveEvent(QMouseEvent* e) override { mouse(e, 3); }

  // The user moved a top-level window (a caption drag): the window's
  // rectangle follows, with WM_MOVE to its procedure.
  void moveEvent(QMoveEvent*) override {
    if (parentWidget() != nullptr) return;
    auto w = find_window(hwnd_);
    if (w == nullptr) return;
    RECT r;
    {
      std::lock_guard lock(w->mutex);
      r = w->rect;
    }
    QPoint at = pos();
    if (at.x() == r.left && at.y() == r.top) return;
    SetWindowPos(hwnd_, nullptr, at.x(), at.y(), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  // The desktop asks to close a top-level window (its taskbar, its window
  // manager's close): as on Windows, that is the window's system close
  // command, which the window handles as it does its own close box.
  void closeEvent(QCloseEvent* e) override {
    e->ignore();
    if (parentWidget() == nullptr) deliver(hwnd_, WM_SYSCOMMAND, SC_CLOSE, 0);
  }

  void leaveEvent(QEvent*) override {
    auto w = find_window(hwnd_);
    if (w != nullptr && w->tracking_leave.exchange(false)) deliver(hwnd_, WM_MOUSELEAVE, 0, 0);
  }

  void wheelEvent(QWheelEvent* e) override {
    QPoint g = e->globalPosition().toPoint();
    deliver(focus_or_self(), WM_MOUSEWHEEL,
            MAKEWPARAM(int(key_state(e->buttons(), e->modifiers())), e->angleDelta().y()), MAKELPARAM(g.x(), g.y()));
  }

  void keyPressEvent(QKeyEvent* e) override {
    HWND target = focus_or_self();
    int vk = virtual_key(e->key());
    UINT mods =
        (e->modifiers() & Qt::AltModifier ? MOD_ALT : 0) | (e->modifiers() & Qt::ControlModifier ? MOD_CONTROL : 0) |
        (e->modifiers() & Qt::ShiftModifier ? MOD_SHIFT : 0) | (e->modifiers() & Qt::MetaModifier ? MOD_WIN : 0);
    if (vk != 0 && platform_hot_key_pressed(mods, static_cast<UINT>(vk))) return;
    // Alt+F4 closes the top-level window, as the system menu's close does.
    if (vk == VK_F4 && (mods & MOD_ALT) != 0) {
      deliver(top_level(), WM_SYSCOMMAND, SC_CLOSE, 0);
      return;
    }
    if (vk != 0) deliver(target, WM_KEYDOWN, vk, 1);
    for (QChar c : e->text())
      if (c.unicode() >= 0x20 || c == u'\r' || c == u'\b' || c == u'\t' || c.unicode() == 0x1B)
        deliver(target, WM_CHAR, c.unicode(), 1);
  }

  void inputMethodEvent(QInputMethodEvent* e) override {
    HWND target = focus_or_self();
    for (QChar c : e->commitString()) deliver(target, WM_CHAR, c.unicode(), 1);
    e->accept();
  }

  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override {
    if (query == Qt::ImEnabled) return true;
    return QWidget::inputMethodQuery(query);
  }

  void keyReleaseEvent(QKeyEvent* e) override {
    int vk = virtual_key(e->key());
    if (vk != 0) deliver(focus_or_self(), WM_KEYUP, vk, 0xC0000001);
  }

private:
  static HWND top_level_of(HWND top) {
    for (;;) {
      auto w = find_window(top);
      HWND parent = w != nullptr && is_child_style(w->style) ? GetParent(top) : nullptr;
      if (parent == nullptr) return top;
      top = parent;
    }
  }
  HWND top_level() { return top_level_of(hwnd_); }

  HWND focus_or_self() {
    HWND f = GetFocus();
    return f != nullptr ? f : hwnd_;
  }

  // kind: 0 down, 1 up, 2 double click, 3 move.
  void mouse(QMouseEvent* e, int kind) {
    HWND target = GetCapture() != nullptr ? GetCapture() : hwnd_;
    auto w = find_window(target);
    if (w == nullptr) return;
    QPoint global = e->globalPosition().toPoint();
    RECT wr;
    GetWindowRect(target, &wr);
    // Positions come from our own geometry, which is what the widgets show.
    QPoint local = e->position().toPoint();
    QPoint screen = target == hwnd_ ? QPoint(wr.left, wr.top) + local : global;
    LPARAM screen_lp = MAKELPARAM(screen.x(), screen.y());
    LRESULT hit = target == GetCapture() ? HTCLIENT : SendMessageA(target, WM_NCHITTEST, 0, screen_lp);
    // A window transparent to the mouse passes it to the window under it.
    while (hit == HTTRANSPARENT && is_child_style(w->style)) {
      target = GetParent(target);
      w = find_window(target);
      if (w == nullptr) return;
      hit = SendMessageA(target, WM_NCHITTEST, 0, screen_lp);
    }
    if (hit == HTTRANSPARENT || hit == HTNOWHERE) return;
    WPARAM keys = key_state(e->buttons(), e->modifiers());
    Qt::MouseButton b = e->button();
    int base = b == Qt::RightButton ? 3 : (b == Qt::MiddleButton ? 6 : 0);
    SendMessageA(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target),
                 MAKELPARAM(int(hit), kind == 3 ? WM_MOUSEMOVE : WM_LBUTTONDOWN));
    if (hit != HTCLIENT) {
      UINT msg = kind == 3 ? WM_NCMOUSEMOVE
                           : (kind == 0 ? WM_NCLBUTTONDOWN : (kind == 1 ? WM_NCLBUTTONUP : WM_NCLBUTTONDBLCLK));
      if (kind != 3 && b == Qt::RightButton) msg = kind == 0 ? WM_NCRBUTTONDOWN : WM_NCRBUTTONUP;
      deliver(target, msg, static_cast<WPARAM>(hit), screen_lp);
      return;
    }
    POINT client{screen.x(), screen.y()};
    ScreenToClient(target, &client);
    LPARAM lp = MAKELPARAM(client.x, client.y);
    UINT msg = kind == 3 ? WM_MOUSEMOVE
                         : UINT((kind == 0 ? WM_LBUTTONDOWN : (kind == 1 ? WM_LBUTTONUP : WM_LBUTTONDBLCLK)) + base);
    // A press activates the top-level window it lands in, which raises it.
    if (kind == 0) {
      HWND top = is_child_style(w->style) ? top_level_of(target) : target;
      if (IsWindowEnabled(top)) SetActiveWindow(top);
    }
    deliver(target, msg, keys, lp);
  }

  HWND hwnd_;
};

QWidget* parent_widget_of(const window_ptr& w) {
  if (!is_child_style(w->style)) return nullptr;
  HWND parent;
  {
    std::lock_guard lock(w->mutex);
    parent = w->parent;
  }
  auto it = widgets.find(parent);
  return it == widgets.end() ? nullptr : it->second.data();
}

QWindow* native_window_of(HWND hwnd) {
  auto it = widgets.find(hwnd);
  if (it == widgets.end() || it->second.isNull()) return nullptr;
  it->second->winId();  // makes the native window
  return it->second->windowHandle();
}

// An owned window is the desktop's transient window of its owner (X11's
// WM_TRANSIENT_FOR), so that a window manager keeps it above the owner too.
void link_to_owner(HWND hwnd) {
  QWindow* mine = native_window_of(hwnd);
  if (mine == nullptr) return;
  QWindow* owner = native_window_of(owner_of(hwnd));
  if (mine->transientParent() == owner) return;
  mine->setTransientParent(owner);
  x11_update_owner_hint(mine, owner);
}

// A new top-level widget's windows, once it is shown: a window manager
// reading their hints then finds the owner they name among its windows.
void link_owned_windows(HWND hwnd) {
  for (auto& [h, widget] : widgets)
    if (h != hwnd && !widget.isNull() && widget->parentWidget() == nullptr && owner_of(h) == hwnd) link_to_owner(h);
}

void sync_now(HWND hwnd) {
  auto w = find_window(hwnd);
  if (w == nullptr || w->destroyed) return;
  auto it = widgets.find(hwnd);
  bool visible = (w->style & WS_VISIBLE) != 0;
  bool created = false;
  if (it == widgets.end() || it->second.isNull()) {
    if (!visible) return;
    QWidget* parent = parent_widget_of(w);
    if (is_child_style(w->style) && parent == nullptr) {
      // The parent is shown first; it creates its children's widgets then.
      return;
    }
    auto* widget = new host_widget(hwnd, parent, (w->ex_style & WS_EX_TRANSPARENT) != 0);
    if (parent == nullptr) widget->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    it = widgets.insert_or_assign(hwnd, QPointer<host_widget>(widget)).first;
    created = parent == nullptr;
  }
  host_widget* widget = it->second.data();
  RECT r;
  std::string text;
  std::vector<HWND> children;
  {
    std::lock_guard lock(w->mutex);
    r = w->rect;
    text = w->text;
    children = w->children;
  }
  QRect geometry(r.left, r.top, std::max<LONG>(r.right - r.left, 1), std::max<LONG>(r.bottom - r.top, 1));
  if (is_child_style(w->style)) {
    if (auto pw = find_window(GetParent(hwnd))) {
      RECT c = client_area(*pw);
      geometry.translate(c.left, c.top);
    }
  }
  widget->setGeometry(geometry);
  widget->setEnabled((w->style & WS_DISABLED) == 0);
  if (!is_child_style(w->style)) {
    widget->setWindowTitle(QString::fromUtf8(text.c_str()));
    widget->setWindowFlag(Qt::WindowStaysOnTopHint, w->topmost.load());
  }
  QRegion shape;
  if (window_shape(hwnd, &shape))
    widget->setMask(shape);
  else
    widget->clearMask();
  // Its native window is made here, once its place and size are known.
  if (created) link_to_owner(hwnd);
  widget->setVisible(visible);
  if (created) link_owned_windows(hwnd);
  if (visible) {
    // Children in z-order: the first of the list on top.
    for (auto c = children.rbegin(); c != children.rend(); ++c) {
      sync_now(*c);
      auto cw = widgets.find(*c);
      if (cw != widgets.end() && !cw->second.isNull()) cw->second->raise();
    }
    widget->update();
  }
}

}  // namespace

void bridge_sync(HWND hwnd) {
  run_on_ui([hwnd] { sync_now(hwnd); });
}

void bridge_restack(std::vector<HWND> lowest_first) {
  // The offscreen platform (the tests') has no stacking of its own.
  if (lowest_first.empty() || QGuiApplication::platformName() == QLatin1String("offscreen")) return;
  run_on_ui([order = std::move(lowest_first)] {
    for (HWND h : order) {
      auto it = widgets.find(h);
      if (it != widgets.end() && !it->second.isNull() && it->second->isVisible()) it->second->raise();
    }
  });
}

namespace {

// Windows whose surface changed since the UI thread last asked their
// widgets to repaint. A thread that draws many times a frame (a video
// window drawn from its playback thread) thus queues one call, not one per
// drawing, however long the UI thread is busy elsewhere.
std::mutex repaint_mutex;
std::unordered_set<HWND> repaint_pending;  // under repaint_mutex

void repaint_now(HWND hwnd) {
  auto it = widgets.find(hwnd);
  if (it != widgets.end() && !it->second.isNull()) it->second->update();
}

void repaint_pending_windows() {
  std::unordered_set<HWND> due;
  {
    std::lock_guard lock(repaint_mutex);
    due.swap(repaint_pending);
  }
  for (HWND h : due) repaint_now(h);
}

}  // namespace

void bridge_repaint(HWND hwnd) {
  if (on_ui_thread() || !ui_started()) {
    run_on_ui([hwnd] { repaint_now(hwnd); });
    return;
  }
  bool first;
  {
    std::lock_guard lock(repaint_mutex);
    first = repaint_pending.empty();
    repaint_pending.insert(hwnd);
  }
  if (first) run_on_ui(repaint_pending_windows);
}

void bridge_destroy(HWND hwnd) {
  run_on_ui([hwnd] {
    auto it = widgets.find(hwnd);
    if (it == widgets.end()) return;
    if (!it->second.isNull()) {
      // Children's widgets go with their parent's; their entries are dropped when they are destroyed.
      it->second->hide();
      it->second->deleteLater();
    }
    widgets.erase(it);
  });
}

void bridge_close_from_desktop(HWND hwnd) {
  run_on_ui([hwnd] {
    auto it = widgets.find(hwnd);
    if (it != widgets.end() && !it->second.isNull()) it->second->close();
  });
}

void bridge_start_move(HWND hwnd) {
  run_on_ui([hwnd] {
    auto it = widgets.find(hwnd);
    if (it != widgets.end() && !it->second.isNull() && it->second->windowHandle() != nullptr)
      it->second->windowHandle()->startSystemMove();
  });
}

void bridge_focus(HWND hwnd) {
  run_on_ui([hwnd] {
    auto it = widgets.find(hwnd);
    if (it != widgets.end() && !it->second.isNull()) it->second->setFocus(Qt::OtherFocusReason);
  });
}

SIZE screen_size() {
  if (on_ui_thread() || ui_started()) {
    if (QScreen* s = QGuiApplication::primaryScreen()) {
      QSize z = s->size();
      if (z.width() > 0 && z.height() > 0) return SIZE{z.width(), z.height()};
    }
  }
  return SIZE{1024, 768};
}

QWidget* owner_widget(HWND hwnd) {
  for (auto w = find_window(hwnd); w != nullptr && is_child_style(w->style); w = find_window(hwnd))
    hwnd = GetParent(hwnd);
  auto it = widgets.find(hwnd);
  return it == widgets.end() || it->second.isNull() || !it->second->isVisible() ? nullptr : it->second.data();
}

RECT work_area() {
  if (on_ui_thread() || ui_started()) {
    if (QScreen* s = QGuiApplication::primaryScreen()) {
      QRect a = s->availableGeometry();
      if (a.width() > 0 && a.height() > 0) return RECT{a.left(), a.top(), a.left() + a.width(), a.top() + a.height()};
    }
  }
  SIZE s = screen_size();
  return RECT{0, 0, s.cx, s.cy};
}

}  // namespace ui_detail

void ui_test_hooks::close_from_desktop(HWND hwnd) { ui_detail::bridge_close_from_desktop(hwnd); }
int ui_test_hooks::queued_ui_calls() { return ui_detail::queued_ui_calls(); }

// ---- for the tests: what the desktop itself would send ----------------------------------------

namespace {

// On the UI thread only (the tests' thread).
bool send_to_widget(HWND hwnd, QEvent& e) {
  if (!ui_detail::on_ui_thread()) return false;
  auto it = ui_detail::widgets.find(hwnd);
  if (it == ui_detail::widgets.end() || it->second.isNull()) return false;
  QCoreApplication::sendEvent(it->second.data(), &e);
  return true;
}

}  // namespace

bool ui_test_hooks::press_desktop_key(HWND hwnd, int qt_key, bool alt) {
  QKeyEvent e(QEvent::KeyPress, qt_key, alt ? Qt::AltModifier : Qt::NoModifier);
  return send_to_widget(hwnd, e);
}

bool ui_test_hooks::request_desktop_close(HWND hwnd) {
  QCloseEvent e;
  return send_to_widget(hwnd, e);
}
