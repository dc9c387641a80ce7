/*
 * Checks that windows, menus and dialogs really show on an X server's screen. A look finds the X
 * window that fits a window of the layer, checks its place in the server's stacking order, and
 * compares up to 256 points of the screen with the picture the window draws of itself. Opening a
 * modal window or a menu blocks the caller, so those checks run from a 20 ms timer inside the
 * blocking loop and end it when they pass or after 30 seconds. open_display must succeed before
 * the calls that talk to the server, which share its connection, root window and screen size.
 */
#include "zarvtest/x11_look.h"

#include "zarvtest/files.h"
#include "zarvtest/ui_test.h"

#include "platform/kernel.h"
#include "platform/msgbox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <sstream>

// After the platform's headers: Xlib's macros would change what they declare.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace zarvtest {

// Only the presence of the two variables counts; an empty value is enough.
bool under_x_server() { return std::getenv("ZARV_TEST_X_SERVER") != nullptr && std::getenv("DISPLAY") != nullptr; }

namespace {

// On the server the windows are Qt's X11 windows, chosen before the test main starts the UI.
const bool X11_PLATFORM = [] {
  // This overwrites an earlier choice, and it holds because the test main sets "offscreen" without
  // overwriting.
  if (under_x_server()) setenv("QT_QPA_PLATFORM", "xcb", 1);
  return true;
}();

// The watch of the modal window or menu being looked at, polled by a timer
// of the UI thread from inside the modal loop.
struct watch {
  std::function<HWND()> current;  // the window to look at now, or null
  // Asked again at each tick until it returns true, so it may refuse a window that is not fully
  // drawn yet.
  std::function<bool(HWND)> check;
  // Runs at every tick once `done` is set and `current` still gives a window, so it must bear
  // being called more than once.
  std::function<void(HWND)> end;
  // The last window checked; it stays null when none came up, which is how the callers learn of
  // that.
  HWND window = nullptr;
  DWORD started = 0;
  // `busy` is set while a tick is at work and keeps a nested tick out.
  bool done = false, busy = false;
};
// The timer callback gets no pointer of ours, so the one active watch is kept here. A check must
// not start another watch, which would replace this one and then clear it.
watch* watching = nullptr;

void CALLBACK watch_tick(HWND, UINT, UINT_PTR, DWORD) {
  watch* w = watching;
  // Handling events or running the check can pump messages and so fire this timer again. Without
  // `busy` the check would be entered a second time before the first had finished.
  if (w == nullptr || w->busy) return;
  w->busy = true;
  HWND now = w->current();
  if (now != nullptr) {
    if (!w->done) {
      w->window = now;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      // After 30 seconds the watch counts as done even though the check failed, so that the
      // blocking loop ends instead of hanging the test. The unsigned difference stays right when
      // the tick count wraps.
      w->done = w->check(now) || GetTickCount() - w->started > 30000;
    }
    if (w->done) w->end(now);
  }
  w->busy = false;
}

// Runs `open` with the watch polled every 20 ms.
void watched(watch& w, const std::function<void()>& open) {
  w.started = GetTickCount();
  watching = &w;
  const UINT_PTR timer = SetTimer(nullptr, 0, 20, watch_tick);
  // Returns only when the window or menu has closed. The timer must exist before this call, and
  // the pointer is cleared after it because the watch is a local of the caller.
  open();
  KillTimer(nullptr, timer);
  watching = nullptr;
}

}  // namespace

// Text beyond 511 characters is cut. That still works in x_window_of, which compares only the
// start of the X title.
std::string window_text(HWND h) {
  char text[512] = {};
  GetWindowTextA(h, text, sizeof text);
  return text;
}

RECT window_rect(HWND h) {
  RECT r{};
  GetWindowRect(h, &r);
  return r;
}

// Right and bottom edges are exclusive, so windows that only touch do not intersect: (0,0)-(10,10)
// and (10,0)-(20,10) fail at 10 < 10.
bool intersect(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Shared edges count as inside, so a window that fills the screen exactly passes.
bool inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

std::string describe(const RECT& r) {
  std::ostringstream out;
  out << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
  return out.str();
}

std::string x_look::why() const {
  std::ostringstream out;
  out << "found " << found << ", viewable " << viewable << ", at " << describe(where) << " inside the screen "
      << inside_screen << ", above its owners " << on_top << ", covered by " << over.size() << " window(s)";
  for (const auto& o : over) out << " [" << o << "]";
  out << ", " << matching << " of " << pixels << " pixels as the window draws them";
  return out.str();
}

// ---- the connection --------------------------------------------------------------------------

bool x11_screen::open_display() {
  x = XOpenDisplay(nullptr);
  if (x == nullptr) return false;
  root = DefaultRootWindow(x);
  XWindowAttributes a;
  XGetWindowAttributes(x, root, &a);
  // The origin is 0,0, so `right` and `bottom` serve elsewhere as the screen's width and height.
  screen = RECT{0, 0, a.width, a.height};
  return true;
}

void x11_screen::close_display() {
  if (x != nullptr) XCloseDisplay(x);
  x = nullptr;
}

// pump_until handles only the layer's messages; Qt's events are processed before each question
// too, since the X server's news reaches the windows through them.
bool x11_screen::wait_for(const std::function<bool()>& done, int milliseconds) {
  return ui_test::pump_until(
      [&] {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
      },
      milliseconds);
}

// ---- the server's windows -------------------------------------------------------------------

std::string x11_screen::x_title(Window w) {
  Atom utf8 = XInternAtom(x, "UTF8_STRING", False), net_name = XInternAtom(x, "_NET_WM_NAME", False);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  std::string title;
  // The length is in 32-bit units, so up to 4096 bytes of title are read. A window without the
  // property leaves `data` null and gives an empty title.
  if (XGetWindowProperty(x, w, net_name, 0, 1024, False, utf8, &type, &format, &count, &after, &data) == Success &&
      data != nullptr) {
    title.assign(reinterpret_cast<char*>(data), count);
    XFree(data);
  }
  return title;
}

RECT x11_screen::x_rect(Window w) {
  XWindowAttributes a;
  if (XGetWindowAttributes(x, w, &a) == 0) return RECT{};
  int ax = 0, ay = 0;
  Window child;
  // The attributes give a position relative to the parent, which may be a window manager's frame,
  // so the origin is translated to the root's coordinates.
  XTranslateCoordinates(x, w, root, 0, 0, &ax, &ay, &child);
  return RECT{ax, ay, ax + a.width, ay + a.height};
}

// Viewable means that the window and all its ancestors are mapped; a covered window still passes,
// which is why look_at checks the stack as well.
bool x11_screen::x_viewable(Window w) {
  XWindowAttributes a;
  return XGetWindowAttributes(x, w, &a) != 0 && a.map_state == IsViewable;
}

// The server lists children from the bottom of the stack to the top, and look_at relies on that
// order. A failed query gives an empty list.
std::vector<x11_screen::Window> x11_screen::x_children(Window w) {
  Window parent_of, root_of, *children = nullptr;
  unsigned int n = 0;
  std::vector<Window> out;
  if (XQueryTree(x, w, &root_of, &parent_of, &children, &n) == 0) return out;
  out.assign(children, children + n);
  if (children != nullptr) XFree(children);
  return out;
}

// Finds the X window of a layer window by walking the tree: it must be viewable, have exactly the
// same size and a title that starts with the window's own. Position only ranks the candidates, so
// a window that was moved a little is still found. The pair holds the window itself and the root's
// child it sits in, which is the one that has a place in the stack.
x11_screen::x_pair x11_screen::x_window_of(HWND h) {
  const std::string title = window_text(h);
  const RECT want = window_rect(h);
  x_pair best;
  long best_distance = -1;
  std::function<void(Window, Window)> walk = [&](Window w, Window top) {
    for (Window c : x_children(w)) {
      // A child of the root is its own top; everything deeper inherits it.
      const Window t = top == 0 ? c : top;
      if (x_viewable(c)) {
        const RECT r = x_rect(c);
        const bool same_size = r.right - r.left == want.right - want.left && r.bottom - r.top == want.bottom - want.top;
        if (same_size && (title.empty() || x_title(c).rfind(title, 0) == 0)) {
          // With offsets of (10,0) and (2,1) the distances are 10 and 3, so the second wins; on a
          // tie the first one found stays.
          const long d = std::labs(r.left - want.left) + std::labs(r.top - want.top);
          if (best_distance < 0 || d < best_distance) {
            best = {c, t};
            best_distance = d;
          }
        }
      }
      // The root's children are always entered, but deeper windows only when they have fewer than
      // 8 children, which keeps the number of server queries down. Nothing below a fuller window
      // is found.
      if (top == 0 || x_children(c).size() < 8) walk(c, t);
    }
  };
  walk(root, 0);
  return best;
}

// Takes the first viewable window whose title starts with `title`, parents before their children.
// An empty title would fit any window.
x11_screen::x_pair x11_screen::x_window_titled(const std::string& title) {
  x_pair found;
  std::function<void(Window, Window)> walk = [&](Window w, Window top) {
    for (Window c : x_children(w)) {
      // The return after a match leaves only the innermost call; this test stops the loops of the
      // outer ones.
      if (found.client != 0) return;
      const Window t = top == 0 ? c : top;
      if (x_viewable(c) && x_title(c).rfind(title, 0) == 0) {
        found = {c, t};
        return;
      }
      if (top == 0 || x_children(c).size() < 8) walk(c, t);
    }
  };
  walk(root, 0);
  return found;
}

// Fills in all but the pixel counts, which compare_pixels adds. The caller must have found the
// window already, and `where` may be just a part of it, as for a child control.
x_look x11_screen::look_at(const x_pair& p, const RECT& where, const std::vector<HWND>& above) {
  x_look l;
  l.found = true;
  l.viewable = x_viewable(p.client);
  l.where = where;
  l.inside_screen = inside(l.where, screen);
  const std::vector<Window> stack = x_children(root);
  auto index_of = [&](Window w) {
    for (std::size_t i = 0; i < stack.size(); ++i)
      if (stack[i] == w) return int(i);
    return -1;
  };
  // The index is -1 when the window left the stack since it was found; it then does not count as
  // on top.
  const int mine_index = index_of(p.top);
  l.on_top = mine_index >= 0;
  for (HWND below : above) {
    const x_pair b = x_window_of(below);
    // The stack runs upwards, so an owner at 3 below a window at 5 is right, while an owner that
    // cannot be found or shares the same top window fails the look.
    if (b.top == 0 || index_of(b.top) >= mine_index) l.on_top = false;
  }
  // Starts just above the window: index 4 begins at 5. Only viewable windows that overlap `where`
  // count as covering it.
  for (std::size_t i = std::size_t(std::max(0, mine_index + 1)); i < stack.size(); ++i)
    if (x_viewable(stack[i]) && intersect(x_rect(stack[i]), l.where)) {
      std::ostringstream o;
      o << "0x" << std::hex << stack[i] << std::dec << " \"" << x_title(stack[i]) << "\" at "
        << describe(x_rect(stack[i]));
      l.over.push_back(o.str());
    }
  return l;
}

x_look x11_screen::look(HWND h, const std::vector<HWND>& above) {
  HWND top_hwnd = h;
  // Child windows are looked at through their top-level window, the one that is searched for on
  // the server.
  while ((GetWindowLongA(top_hwnd, GWL_STYLE) & WS_CHILD) != 0 && GetParent(top_hwnd) != nullptr)
    top_hwnd = GetParent(top_hwnd);
  const x_pair p = x_window_of(top_hwnd);
  if (p.client == 0) return x_look{};
  // The child's place in its top-level window, as the layer keeps them.
  const RECT top_layer = window_rect(top_hwnd), mine = window_rect(h), top_x = x_rect(p.client);
  // If the layer has the top-level window at 100 and the child at 120, and the server has the
  // top-level window at 104, the child is looked for at 104 + 120 - 100 = 124.
  x_look l = look_at(p,
                     RECT{top_x.left + mine.left - top_layer.left, top_x.top + mine.top - top_layer.top,
                          top_x.left + mine.right - top_layer.left, top_x.top + mine.bottom - top_layer.top},
                     above);
  const ui_test::picture own = ui_test::capture(h);
  compare_pixels(l, own.width, own.height, [&](int px, int py) { return own.at(px, py); });
  // A window outside the screen shows none of what lies off it.
  if (l.pixels < 256) l.pixels = 256;
  return l;
}

// What the screen shows against the window's own picture: a 16 x 16 grid
// over it, inside the screen.
void x11_screen::compare_pixels(x_look& l, int width, int height, const std::function<COLORREF(int, int)>& own) {
  XImage* image = XGetImage(x, root, 0, 0, unsigned(screen.right), unsigned(screen.bottom), AllPlanes, ZPixmap);
  if (image == nullptr) return;
  for (int gy = 0; gy < 16; ++gy)
    for (int gx = 0; gx < 16; ++gx) {
      // The grid includes both edges: at a width of 301, gx 0 gives 0, gx 1 gives 20 and gx 15
      // gives 300.
      const int px = (width - 1) * gx / 15, py = (height - 1) * gy / 15;
      const int sx = l.where.left + px, sy = l.where.top + py;
      if (sx < 0 || sy < 0 || sx >= screen.right || sy >= screen.bottom) continue;
      const unsigned long s = XGetPixel(image, sx, sy);
      ++l.pixels;
      // The server's pixel is read as 0xRRGGBB, while COLORREF keeps red in the lowest byte, so
      // the channels are taken apart first. The match must be exact.
      if (RGB((s >> 16) & 0xFF, (s >> 8) & 0xFF, s & 0xFF) == own(px, py)) ++l.matching;
    }
  XDestroyImage(image);
}

// Looks again until the window is seen whole or the wait runs out, since drawing and stacking take
// time. The last look is kept for the failure message, and the failure does not stop the test.
bool x11_screen::seen(HWND h, const std::vector<HWND>& above, const char* what) {
  if (h == nullptr) {
    ADD_FAILURE() << what << ": no window";
    return false;
  }
  x_look last;
  if (wait_for([&] { return (last = look(h, above)).seen(); })) return true;
  ADD_FAILURE() << what << " \"" << window_text(h) << "\" is not seen whole: " << last.why();
  return false;
}

COLORREF x11_screen::screen_pixel(int px, int py) {
  XImage* image = XGetImage(x, root, px, py, 1, 1, AllPlanes, ZPixmap);
  // No RGB value equals this, as RGB leaves the top byte zero.
  if (image == nullptr) return 0xFFFFFFFFu;
  const unsigned long s = XGetPixel(image, 0, 0);
  XDestroyImage(image);
  return RGB((s >> 16) & 0xFF, (s >> 8) & 0xFF, s & 0xFF);
}

void x11_screen::keep_screenshot(const std::string& name) {
  XImage* image = XGetImage(x, root, 0, 0, unsigned(screen.right), unsigned(screen.bottom), AllPlanes, ZPixmap);
  // A failure here leaves only this function; the caller goes on without a screenshot.
  ASSERT_NE(image, nullptr);
  QImage out(screen.right, screen.bottom, QImage::Format_RGB32);
  // QRgb has the same channel order as the server's pixel, so only the alpha byte is filled in.
  for (int py = 0; py < screen.bottom; ++py)
    for (int px = 0; px < screen.right; ++px) out.setPixel(px, py, QRgb(XGetPixel(image, px, py) | 0xFF000000u));
  XDestroyImage(image);
  // Under a window manager the screenshots carry its name.
  const char* wm = std::getenv("ZARV_TEST_WINDOW_MANAGER");
  const std::string shot = name + (wm != nullptr ? std::string("_") + wm : std::string());
  EXPECT_TRUE(out.save(QString::fromStdString(artefact_folder() + shot + ".png")));
}

// ---- modal windows and menus ----------------------------------------------------------------

HWND x11_screen::in_modal(const std::vector<HWND>& before, const std::function<void()>& open,
                          const std::function<bool(HWND)>& check) {
  watch w;
  // The new window is the active, visible one that is not in `before`; without that list an owner
  // that is still active would be checked and closed instead.
  w.current = [&]() -> HWND {
    HWND active = GetActiveWindow();
    if (active == nullptr || !IsWindowVisible(active)) return nullptr;
    for (HWND b : before)
      if (b == active) return nullptr;
    return active;
  };
  w.check = check;
  bool closed = false;
  w.end = [&](HWND h) {
    // Ticks go on until the window is gone, but the cancel is posted once only. Posting lets the
    // tick return before the dialog handles it.
    if (!closed) ::PostMessageA(h, WM_COMMAND, IDCANCEL, 0);
    closed = true;
  };
  watched(w, open);
  // The window has had its cancel by now, so the handle is good only for telling whether one came
  // up.
  return w.window;
}

bool x11_screen::in_menu(const std::function<void()>& open, const std::function<bool(HWND)>& check) {
  watch w;
  w.current = [] { return ui_test::active_menu(); };
  w.check = check;
  // Escape, straight to the menu's window: the menu loop takes it, one
  // level of the menu at a time.
  w.end = [](HWND menu) { ::PostMessageA(menu, WM_KEYDOWN, VK_ESCAPE, 1); };
  watched(w, open);
  // Handles what is still queued after the menu loop. The wait below then makes sure that no menu
  // is left for a later active_menu call to find.
  ui_test::pump();
  const bool came_up = w.window != nullptr;
  EXPECT_TRUE(wait_for([] { return ui_test::active_menu() == nullptr; })) << "the menu stays open";
  return came_up;
}

RECT x11_screen::modal_seen(const std::string& name, const std::vector<HWND>& before,
                           const std::function<void()>& open, const std::vector<HWND>& above,
                           const std::function<void(HWND)>& then) {
  x_look last;
  bool shot = false;
  const HWND opened = in_modal(before, open, [&](HWND w) {
    last = look(w, above);
    if (!last.seen()) return false;
    // The screenshot comes before `then`, which may change the window. Returning true afterwards
    // makes sure that both happen once.
    keep_screenshot(name);
    shot = true;
    if (then) then(w);
    return true;
  });
  EXPECT_NE(opened, nullptr) << "no window came up";
  EXPECT_TRUE(shot) << "the window is not seen whole: " << last.why();
  // The place from the last look, even when that look failed; the failures above tell the cases
  // apart.
  return last.where;
}

bool x11_screen::menu_seen(const std::string& name, const std::function<void()>& open,
                           const std::vector<HWND>& above) {
  x_look last;
  bool shot = false;
  const bool came_up = in_menu(open, [&](HWND menu) {
    last = look(menu, above);
    if (!last.seen()) return false;
    keep_screenshot(name);
    shot = true;
    return true;
  });
  EXPECT_TRUE(came_up) << "no menu came up";
  EXPECT_TRUE(shot) << "the menu is not seen whole: " << last.why();
  // True only when the menu was seen whole, not merely when it came up.
  return shot;
}

bool x11_screen::in_desktop_dialog(const std::string& title, const std::vector<HWND>& above,
                                   const std::function<void()>& open, const std::function<bool(const x_look&)>& check) {
  // The dialog runs Qt's own loop, not the layer's: a Qt timer looks at it.
  bool came_up = false, done = false;
  const DWORD started = GetTickCount();
  QTimer timer;
  timer.setInterval(20);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    const x_pair p = x_window_titled(title);
    // Nothing to do before the dialog shows or after it has closed.
    if (p.client == 0) return;
    came_up = true;
    if (!done) {
      x_look l = look_at(p, x_rect(p.client), above);
      // The dialog's own picture, as Qt paints it.
      QWidget* dialog = QApplication::activeModalWidget();
      // grab() paints the widget afresh instead of reading the screen, so a window that covers the
      // dialog does not get into the picture.
      const QImage own = dialog != nullptr ? dialog->grab().toImage() : QImage();
      compare_pixels(l, own.width(), own.height(), [&](int px, int py) {
        const QRgb c = own.pixel(px, py);
        return RGB(qRed(c), qGreen(c), qBlue(c));
      });
      // Points off the screen were not counted; raising the total makes them mismatches, so 200
      // matches of 200 become 200 of 256.
      if (l.pixels < 256) l.pixels = 256;
      done = check(l) || GetTickCount() - started > 30000;
    }
    if (!done) return;
    // As by its close button.
    XEvent e{};
    // The request is sent at each tick after `done` until the window can no longer be found.
    e.xclient.type = ClientMessage;
    e.xclient.window = p.client;
    e.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(x, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(x, p.client, False, NoEventMask, &e);
    XSync(x, False);
  });
  timer.start();
  // Blocks until the dialog has closed, so the timer must be running already. It is stopped
  // afterwards, while the locals its handler refers to still exist.
  open();
  timer.stop();
  return came_up;
}

void x11_screen::move_mouse(POINT at) {
  XWarpPointer(x, None, root, 0, 0, 0, 0, at.x, at.y);
  XSync(x, False);
  // The pointer moves on the server at once, but the layer learns of it through later events; code
  // that reads the cursor must wait until both agree. Running out of time is not reported.
  wait_for([&] {
    POINT now{};
    GetCursorPos(&now);
    return now.x == at.x && now.y == at.y;
  });
}

x11_screen::Window x11_screen::x_owner_hint(Window w) {
  Window owner = 0;
  return XGetTransientForHint(x, w, &owner) != 0 ? owner : 0;
}

void x11_screen::activate_from_task_bar(Window w) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(x, "_NET_ACTIVE_WINDOW", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = 2;  // from a pager or task bar: the manager does it without asking
  e.xclient.data.l[1] = CurrentTime;
  // Sent to the root window with these masks, the message reaches the window manager, which does
  // the activating.
  XSendEvent(x, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  XSync(x, False);
}

x11_screen::Window x11_screen::x_active_window() {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  Window active = 0;
  if (XGetWindowProperty(x, root, XInternAtom(x, "_NET_ACTIVE_WINDOW", False), 0, 1, False, XA_WINDOW, &type, &format,
                         &count, &after, &data) == Success &&
      data != nullptr) {
    // Xlib hands out 32-bit properties as an array of longs, so reading a whole Window is right on
    // 64-bit systems too.
    if (count == 1) active = *reinterpret_cast<Window*>(data);
    XFree(data);
  }
  return active;
}

// The server treats these as real input and picks the window under the pointer itself, unlike
// ui_test::click, which sends messages to a window. The move must come first, or the button would
// act at the old place. No messages are pumped here, so the caller has to wait for the effect.
void x11_screen::click_screen(POINT at) {
  XTestFakeMotionEvent(x, -1, at.x, at.y, CurrentTime);
  XTestFakeButtonEvent(x, 1, True, CurrentTime);
  XTestFakeButtonEvent(x, 1, False, CurrentTime);
  XSync(x, False);
}

}  // namespace zarvtest
