// System-wide hot keys on X11. A connection of our own (not Qt's) holds the
// grabs: its errors are ours to catch (a taken key is a BadAccess of its
// XGrabKey), its events are only the grabbed presses, and a socket notifier
// on the UI thread reads them while the program waits in its event loop.
#include "desktop.h"

#include <QGuiApplication>
#include <QSocketNotifier>
#include <QThread>
#include <QtGui/qguiapplication_platform.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

// After every Qt header: Xlib's macros (None, Bool, Status...) would
// change what those declare.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace ui_detail::x11_hot_keys {
namespace {

struct grabbed_key {
  KeyCode code;
  unsigned x_modifiers;
  UINT modifiers, virtual_key;
};

struct session {
  Display* display = nullptr;
  Window root = 0;
  unsigned alt = Mod1Mask, win = Mod4Mask;  // what Alt and the Windows key set
  unsigned num_lock = 0, scroll_lock = 0;   // 0: no such lock on this keyboard
  std::vector<grabbed_key> keys;
};

std::mutex mutex;
bool decided = false;
session* x = nullptr;  // lives until the process ends, as its grabs do
std::atomic<press_handler> on_press{nullptr};

KeySym keysym_of(UINT vk) {
  if (vk >= 'A' && vk <= 'Z') return XK_a + (vk - 'A');
  if (vk >= '0' && vk <= '9') return XK_0 + (vk - '0');
  if (vk >= VK_F1 && vk <= VK_F1 + 23) return XK_F1 + (vk - VK_F1);
  if (vk >= 0x60 && vk <= 0x69) return XK_KP_0 + (vk - 0x60);  // the keypad's digits
  switch (vk) {
    case VK_BACK: return XK_BackSpace;
    case VK_TAB: return XK_Tab;
    case VK_RETURN: return XK_Return;
    case VK_PAUSE: return XK_Pause;
    case VK_ESCAPE: return XK_Escape;
    case VK_SPACE: return XK_space;
    case VK_PRIOR: return XK_Prior;
    case VK_NEXT: return XK_Next;
    case VK_END: return XK_End;
    case VK_HOME: return XK_Home;
    case VK_LEFT: return XK_Left;
    case VK_UP: return XK_Up;
    case VK_RIGHT: return XK_Right;
    case VK_DOWN: return XK_Down;
    case 0x2C: return XK_Print;  // VK_SNAPSHOT
    case VK_INSERT: return XK_Insert;
    case VK_DELETE: return XK_Delete;
    case 0x6A: return XK_KP_Multiply;
    case 0x6B: return XK_KP_Add;
    case 0x6D: return XK_KP_Subtract;
    case 0x6E: return XK_KP_Decimal;
    case 0x6F: return XK_KP_Divide;
    default: return NoSymbol;
  }
}

unsigned x_modifiers(const session& s, UINT mods) {
  return ((mods & MOD_ALT) != 0 ? s.alt : 0) | ((mods & MOD_CONTROL) != 0 ? ControlMask : 0) |
         ((mods & MOD_SHIFT) != 0 ? ShiftMask : 0) | ((mods & MOD_WIN) != 0 ? s.win : 0);
}

UINT win_modifiers(const session& s, unsigned state) {
  return ((state & s.alt) != 0 ? MOD_ALT : 0) | ((state & ControlMask) != 0 ? MOD_CONTROL : 0) |
         ((state & ShiftMask) != 0 ? MOD_SHIFT : 0) | ((state & s.win) != 0 ? MOD_WIN : 0);
}

// A key grab is exact about modifiers: with Caps Lock or Num Lock on, a
// press reports them too, so each combination of the locks is grabbed.
std::vector<unsigned> with_locks(const session& s, unsigned base) {
  std::vector<unsigned> locks;
  for (unsigned m : {unsigned(LockMask), s.num_lock, s.scroll_lock})
    if (m != 0 && (m & (s.alt | s.win)) == 0 && std::find(locks.begin(), locks.end(), m) == locks.end())
      locks.push_back(m);
  std::vector<unsigned> all;
  for (unsigned subset = 0; subset < (1u << locks.size()); ++subset) {
    unsigned m = base;
    for (size_t i = 0; i < locks.size(); ++i)
      if ((subset & (1u << i)) != 0) m |= locks[i];
    all.push_back(m);
  }
  return all;
}

// Which of Mod1..Mod5 the Alt, Windows and lock keys set on this server.
void read_modifier_map(session& s) {
  XModifierKeymap* map = XGetModifierMapping(s.display);
  if (map == nullptr) return;
  unsigned alt = 0, win = 0;
  for (int mod = Mod1MapIndex; mod <= Mod5MapIndex; ++mod)
    for (int i = 0; i < map->max_keypermod; ++i) {
      KeyCode code = map->modifiermap[mod * map->max_keypermod + i];
      if (code == 0) continue;
      KeySym sym = XkbKeycodeToKeysym(s.display, code, 0, 0);
      unsigned bit = 1u << mod;
      if (sym == XK_Alt_L || sym == XK_Alt_R) alt |= bit;
      if (sym == XK_Super_L || sym == XK_Super_R) win |= bit;
      if (sym == XK_Num_Lock) s.num_lock = bit;
      if (sym == XK_Scroll_Lock) s.scroll_lock = bit;
    }
  XFreeModifiermap(map);
  if (alt != 0) s.alt = alt & -alt;  // the lowest, should Alt share its bit list
  if (win != 0) s.win = win & -win;
}

// Reads what the server sent (only the grabbed keys' events come to this
// connection) and hands each press to the registry, outside the lock.
void read_events() {
  std::vector<grabbed_key> pressed;
  {
    std::lock_guard lock(mutex);
    if (x == nullptr) return;
    while (XPending(x->display) > 0) {
      XEvent e;
      XNextEvent(x->display, &e);
      if (e.type != KeyPress) continue;
      UINT mods = win_modifiers(*x, e.xkey.state);
      for (auto& k : x->keys)
        if (k.code == e.xkey.keycode && k.modifiers == mods) {
          pressed.push_back(k);
          break;
        }
    }
  }
  if (auto handler = on_press.load())
    for (auto& k : pressed) handler(k.modifiers, k.virtual_key);
}

// Xlib reads events into its queue during any round trip, where the socket
// notifier no longer sees them: after each one the queue is read on the UI
// thread.
void read_events_later() {
  if (auto app = QCoreApplication::instance()) QMetaObject::invokeMethod(app, read_events, Qt::QueuedConnection);
}

void watch_connection(int fd) {
  auto app = QCoreApplication::instance();
  auto make = [app, fd] {
    auto notifier = new QSocketNotifier(fd, QSocketNotifier::Read, app);
    QObject::connect(notifier, &QSocketNotifier::activated, read_events);
  };
  if (QThread::currentThread() == app->thread())
    make();
  else
    QMetaObject::invokeMethod(app, make, Qt::QueuedConnection);
}

session* open_session() {
  auto app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (app == nullptr || QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  // The server Qt shows our windows on (its -display option or $DISPLAY).
  auto native = app->nativeInterface<QNativeInterface::QX11Application>();
  const char* name = native != nullptr && native->display() != nullptr ? DisplayString(native->display()) : nullptr;
  Display* display = XOpenDisplay(name);
  if (display == nullptr) return nullptr;
  auto s = new session;
  s->display = display;
  s->root = DefaultRootWindow(display);
  read_modifier_map(*s);
  watch_connection(ConnectionNumber(display));
  return s;
}

// XGrabKey's failure arrives as an error event; while a grab is checked,
// errors of our connection are noted here instead of ending the program.
Display* checked_display = nullptr;
unsigned char first_error = Success;
XErrorHandler previous_handler = nullptr;

int note_error(Display* display, XErrorEvent* e) {
  if (display != checked_display) return previous_handler != nullptr ? previous_handler(display, e) : 0;
  if (first_error == Success) first_error = e->error_code;
  return 0;
}

// Runs `requests` and waits for the server's answer to all of them; the
// first error among them, or Success.
template <class Requests>
unsigned char checked(session& s, Requests requests) {
  checked_display = s.display;
  first_error = Success;
  previous_handler = XSetErrorHandler(note_error);
  requests();
  XSync(s.display, False);
  XSetErrorHandler(previous_handler);
  checked_display = nullptr;
  read_events_later();
  return first_error;
}

void ungrab_all(session& s, KeyCode code, unsigned x_mods) {
  checked(s, [&] {
    for (unsigned m : with_locks(s, x_mods)) XUngrabKey(s.display, code, m, s.root);
  });
}

}  // namespace

bool available() {
  std::lock_guard lock(mutex);
  if (!decided && QCoreApplication::instance() != nullptr) {
    decided = true;
    x = open_session();
  }
  return x != nullptr;
}

grab_result grab(UINT modifiers, UINT virtual_key) {
  if (!available()) return grab_result::in_program_only;
  std::lock_guard lock(mutex);
  KeySym sym = keysym_of(virtual_key);
  KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(x->display, sym);
  if (code == 0) return grab_result::in_program_only;
  unsigned x_mods = x_modifiers(*x, modifiers);
  unsigned char error = checked(*x, [&] {
    for (unsigned m : with_locks(*x, x_mods))
      XGrabKey(x->display, code, m, x->root, False, GrabModeAsync, GrabModeAsync);
  });
  if (error != Success) {
    // Some combinations may have been ours before the taken one failed.
    ungrab_all(*x, code, x_mods);
    return grab_result::taken;
  }
  x->keys.push_back({code, x_mods, modifiers, virtual_key});
  return grab_result::grabbed;
}

void ungrab(UINT modifiers, UINT virtual_key) {
  if (!available()) return;
  std::lock_guard lock(mutex);
  for (auto k = x->keys.begin(); k != x->keys.end(); ++k)
    if (k->modifiers == modifiers && k->virtual_key == virtual_key) {
      ungrab_all(*x, k->code, k->x_modifiers);
      x->keys.erase(k);
      return;
    }
}

void set_press_handler(press_handler handler) { on_press = handler; }

}  // namespace ui_detail::x11_hot_keys
