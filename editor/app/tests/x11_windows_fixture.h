// What the editor's checks on a real X server share: the program run on
// Qt's X11 platform when CTest started it inside xvfb-run, an FLV made by
// ffmpeg, and the fixture that looks at a window on the server itself (its
// X window mapped, above the windows it opens over in the server's stacking
// order, inside the screen, showing what the window draws), watches a modal
// window or a menu from inside its loop and keeps screenshots. Included by
// one test program each (hence the unnamed namespace).
#pragma once

#include "shared/command_codes.h"
#include "main_window_test.h"
#include "views/color_dlg.h"
#include "views/flv_video_wnd.h"
#include "views/my_scroll_view.h"

#include "controls/window_skin.h"
#include "platform/kernel.h"
#include "zarvtest/tools.h"

#include <QCoreApplication>
#include <QImage>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

// After the platform's headers: Xlib's macros would change what they declare.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

bool under_x_server() { return std::getenv("ZARV_TEST_X_SERVER") != nullptr && std::getenv("DISPLAY") != nullptr; }

// On the server the windows are Qt's X11 windows, chosen before the test main starts the UI.
const bool X11_PLATFORM = [] {
  if (under_x_server()) setenv("QT_QPA_PLATFORM", "xcb", 1);
  return true;
}();

std::string clip_flv;

std::string text_of(HWND h) {
  char text[512] = {};
  GetWindowTextA(h, text, sizeof text);
  return text;
}

RECT rect_of(HWND h) {
  RECT r{};
  GetWindowRect(h, &r);
  return r;
}

bool intersect(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

std::string describe(const RECT& r) {
  std::ostringstream out;
  out << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
  return out.str();
}

// What the server shows of a window: found, where, and whether it is seen whole.
struct x_look {
  bool found = false;
  bool viewable = false;
  bool inside_screen = false;
  bool on_top = false;            // above every window it was asked to be above
  std::vector<std::string> over;  // viewable windows above it that cover part of it
  int pixels = 0, matching = 0;   // screen pixels compared with the window's own picture
  RECT where{};                   // on the screen, as the server has it
  bool seen() const {
    return found && viewable && inside_screen && on_top && over.empty() && matching * 10 >= pixels * 9;
  }
  std::string why() const {
    std::ostringstream out;
    out << "found " << found << ", viewable " << viewable << ", at " << describe(where) << " inside the screen "
        << inside_screen << ", above its owners " << on_top << ", covered by " << over.size() << " window(s)";
    for (const auto& o : over) out << " [" << o << "]";
    out << ", " << matching << " of " << pixels << " pixels as the window draws them";
    return out.str();
  }
};

class EditorOnXServer : public main_window_test {
protected:
  static void SetUpTestSuite() {
    if (!under_x_server() || !zarvtest::have_tool("ffmpeg")) return;
    clip_flv = zarvtest::ffmpeg_make(
        "源片段.flv",
        "-f lavfi -i testsrc=size=160x120:rate=25 -f lavfi -i sine=frequency=440:sample_rate=22050 -t 4 "
        "-c:v flv -g 10 -q:v 3 -c:a libmp3lame -ar 22050 -ac 1 -b:a 32k -f flv");
  }

  void SetUp() override {
    if (!under_x_server()) GTEST_SKIP() << "needs an X server: run through CTest, which starts xvfb-run";
    ZARVTEST_REQUIRE_FFMPEG();
    ASSERT_FALSE(clip_flv.empty());
    x = XOpenDisplay(nullptr);
    ASSERT_NE(x, nullptr);
    root = DefaultRootWindow(x);
    XWindowAttributes a;
    XGetWindowAttributes(x, root, &a);
    screen = RECT{0, 0, a.width, a.height};
    start_clean();
  }

  void TearDown() override {
    end_clean();
    if (x != nullptr) XCloseDisplay(x);
  }

  // Qt paints the widgets and reads the server's events from its own event
  // loop, as the program's message loops let it: a wait runs both.
  static bool wait_for(const std::function<bool()>& done, int milliseconds = 30000) {
    return ui_test::pump_until(
        [&] {
          QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
          return done();
        },
        milliseconds);
  }

  std::string x_title(Window w) {
    Atom utf8 = XInternAtom(x, "UTF8_STRING", False), net_name = XInternAtom(x, "_NET_WM_NAME", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(x, w, net_name, 0, 1024, False, utf8, &type, &format, &count, &after, &data) == Success &&
        data != nullptr) {
      title.assign(reinterpret_cast<char*>(data), count);
      XFree(data);
    }
    return title;
  }

  RECT x_rect(Window w) {
    XWindowAttributes a;
    if (XGetWindowAttributes(x, w, &a) == 0) return RECT{};
    int ax = 0, ay = 0;
    Window child;
    XTranslateCoordinates(x, w, root, 0, 0, &ax, &ay, &child);
    return RECT{ax, ay, ax + a.width, ay + a.height};
  }

  bool x_viewable(Window w) {
    XWindowAttributes a;
    return XGetWindowAttributes(x, w, &a) != 0 && a.map_state == IsViewable;
  }

  std::vector<Window> x_children(Window w) {
    Window parent_of, root_of, *children = nullptr;
    unsigned int n = 0;
    std::vector<Window> out;
    if (XQueryTree(x, w, &root_of, &parent_of, &children, &n) == 0) return out;
    out.assign(children, children + n);  // bottom first
    if (children != nullptr) XFree(children);
    return out;
  }

  // The X window of a top-level window (matched by its title and place
  // among the viewable ones) and the root's child that holds it (itself,
  // or the window manager's frame around it); 0 when there is none.
  struct x_pair {
    Window client = 0, top = 0;
  };
  x_pair x_window_of(HWND h) {
    const std::string title = text_of(h);
    const RECT want = rect_of(h);
    x_pair best;
    long best_distance = -1;
    std::function<void(Window, Window)> walk = [&](Window w, Window top) {
      for (Window c : x_children(w)) {
        const Window t = top == 0 ? c : top;
        if (x_viewable(c)) {
          const RECT r = x_rect(c);
          const bool same_size =
              r.right - r.left == want.right - want.left && r.bottom - r.top == want.bottom - want.top;
          if (same_size && (title.empty() || x_title(c).rfind(title, 0) == 0)) {
            const long d = std::labs(r.left - want.left) + std::labs(r.top - want.top);
            if (best_distance < 0 || d < best_distance) {
              best = {c, t};
              best_distance = d;
            }
          }
        }
        if (top == 0 || x_children(c).size() < 8) walk(c, t);
      }
    };
    walk(root, 0);
    return best;
  }

  // Looks at the window `h` (top-level, or a child inside one) on the
  // server: `above` are the top-level windows it must lie above.
  x_look look(HWND h, const std::vector<HWND>& above = {}) {
    x_look l;
    HWND top_hwnd = h;
    while ((GetWindowLongA(top_hwnd, GWL_STYLE) & WS_CHILD) != 0 && GetParent(top_hwnd) != nullptr)
      top_hwnd = GetParent(top_hwnd);
    const x_pair p = x_window_of(top_hwnd);
    if (p.client == 0) return l;
    l.found = true;
    l.viewable = x_viewable(p.client);
    // The child's place in its top-level window, as the layer keeps them.
    const RECT top_layer = rect_of(top_hwnd), mine = rect_of(h), top_x = x_rect(p.client);
    l.where = RECT{top_x.left + mine.left - top_layer.left, top_x.top + mine.top - top_layer.top,
                   top_x.left + mine.right - top_layer.left, top_x.top + mine.bottom - top_layer.top};
    l.inside_screen = l.where.left >= screen.left && l.where.top >= screen.top && l.where.right <= screen.right &&
                      l.where.bottom <= screen.bottom;
    const std::vector<Window> stack = x_children(root);
    auto index_of = [&](Window w) {
      for (std::size_t i = 0; i < stack.size(); ++i)
        if (stack[i] == w) return int(i);
      return -1;
    };
    const int mine_index = index_of(p.top);
    l.on_top = mine_index >= 0;
    for (HWND below : above) {
      const x_pair b = x_window_of(below);
      if (b.top == 0 || index_of(b.top) >= mine_index) l.on_top = false;
    }
    for (std::size_t i = std::size_t(std::max(0, mine_index + 1)); i < stack.size(); ++i)
      if (x_viewable(stack[i]) && intersect(x_rect(stack[i]), l.where)) {
        std::ostringstream o;
        o << "0x" << std::hex << stack[i] << std::dec << " \"" << x_title(stack[i]) << "\" at "
          << describe(x_rect(stack[i]));
        l.over.push_back(o.str());
      }
    // What the screen shows against the window's own picture: a 16 x 16
    // grid over it, inside the screen.
    const ui_test::picture own = ui_test::capture(h);
    XImage* image = XGetImage(x, root, 0, 0, unsigned(screen.right), unsigned(screen.bottom), AllPlanes, ZPixmap);
    if (image == nullptr) return l;
    for (int gy = 0; gy < 16; ++gy)
      for (int gx = 0; gx < 16; ++gx) {
        const int px = (own.width - 1) * gx / 15, py = (own.height - 1) * gy / 15;
        const int sx = l.where.left + px, sy = l.where.top + py;
        if (sx < 0 || sy < 0 || sx >= screen.right || sy >= screen.bottom) continue;
        const unsigned long s = XGetPixel(image, sx, sy);
        ++l.pixels;
        if (RGB((s >> 16) & 0xFF, (s >> 8) & 0xFF, s & 0xFF) == own.at(px, py)) ++l.matching;
      }
    XDestroyImage(image);
    // A window outside the screen shows none of what lies off it.
    if (l.pixels < 256) l.pixels = 256;
    return l;
  }

  // Waits until the server shows the window whole; a failure says what it saw.
  bool seen(HWND h, const std::vector<HWND>& above, const char* what) {
    if (h == nullptr) {
      ADD_FAILURE() << what << ": no window";
      return false;
    }
    x_look last;
    if (wait_for([&] { return (last = look(h, above)).seen(); })) return true;
    ADD_FAILURE() << what << " \"" << text_of(h) << "\" is not seen whole: " << last.why();
    return false;
  }

  void keep_screenshot(const std::string& name) {
    XImage* image = XGetImage(x, root, 0, 0, unsigned(screen.right), unsigned(screen.bottom), AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    QImage out(screen.right, screen.bottom, QImage::Format_RGB32);
    for (int py = 0; py < screen.bottom; ++py)
      for (int px = 0; px < screen.right; ++px) out.setPixel(px, py, QRgb(XGetPixel(image, px, py) | 0xFF000000u));
    XDestroyImage(image);
    // Under a window manager the screenshots carry its name.
    const char* wm = std::getenv("ZARV_TEST_WINDOW_MANAGER");
    const std::string shot = name + (wm != nullptr ? std::string("_") + wm : std::string());
    EXPECT_TRUE(out.save(QString::fromStdString(zarvtest::artefact_folder() + shot + ".png")));
  }

  // A modal window the main window opens: `open` starts it, and as soon
  // as a new top-level window is the active one, `check` looks at it on
  // the server (polling from the modal loop, never blocking it) and the
  // window is closed with Escape. Whether it came up.
  struct modal_watch {
    EditorOnXServer* test;
    std::function<bool(HWND)> check;  // true once it has seen what it looks for
    std::vector<HWND> before;
    HWND window = nullptr;
    DWORD started = 0;
    bool done = false, busy = false;
  };
  static inline modal_watch* watching = nullptr;
  static void CALLBACK modal_tick(HWND, UINT, UINT_PTR, DWORD) {
    modal_watch* w = watching;
    if (w == nullptr || w->done || w->busy) return;
    w->busy = true;
    HWND active = GetActiveWindow();
    bool known = false;
    for (HWND b : w->before) known = known || b == active;
    if (active != nullptr && !known && IsWindowVisible(active)) {
      w->window = active;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      if (w->check(active) || GetTickCount() - w->started > 30000) {
        w->done = true;
        ::PostMessageA(active, WM_COMMAND, IDCANCEL, 0);
      }
    }
    w->busy = false;
  }
  HWND in_modal(const std::vector<HWND>& before, const std::function<void()>& open,
                const std::function<bool(HWND)>& check) {
    modal_watch w{this, check, before};
    w.started = GetTickCount();
    watching = &w;
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, modal_tick);
    open();
    KillTimer(nullptr, timer);
    watching = nullptr;
    return w.window;
  }

  // A modal window that `open` starts, seen whole above `above` (its
  // screenshot `name` kept) before it is closed: where the server showed it.
  // `then` acts in the window once it is seen, from inside its loop.
  RECT modal_seen(const std::string& name, const std::vector<HWND>& before, const std::function<void()>& open,
                  const std::vector<HWND>& above, const std::function<void(HWND)>& then = {}) {
    x_look last;
    bool shot = false;
    const HWND opened = in_modal(before, open, [&](HWND w) {
      last = look(w, above);
      if (!last.seen()) return false;
      keep_screenshot(name);
      shot = true;
      if (then) then(w);
      return true;
    });
    EXPECT_NE(opened, nullptr) << "no window came up";
    EXPECT_TRUE(shot) << "the window is not seen whole: " << last.why();
    return last.where;
  }

  // A menu that `open` tracks (its loop runs inside the open): a timer of
  // this thread looks at it from the loop on the server, above `above`,
  // keeps the screenshot `name` once it is seen whole and closes it with
  // Escape. Whether it was seen whole.
  bool menu_seen(const std::string& name, const std::function<void()>& open, const std::vector<HWND>& above) {
    x_look last;
    bool shot = false;
    HWND menu = nullptr;
    modal_watch w{this,
                  [&](HWND) {
                    menu = ui_test::active_menu();
                    if (menu == nullptr) return false;
                    last = look(menu, above);
                    if (!last.seen()) return false;
                    keep_screenshot(name);
                    shot = true;
                    return true;
                  },
                  {}};
    w.started = GetTickCount();
    static modal_watch* menu_watch = nullptr;
    menu_watch = &w;
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR, DWORD) {
      modal_watch* mw = menu_watch;
      if (mw == nullptr || mw->done || mw->busy || ui_test::active_menu() == nullptr) return;
      mw->busy = true;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      if (mw->check(nullptr) || GetTickCount() - mw->started > 30000) {
        mw->done = true;
        // Escape, straight to the menu's window: the menu loop takes it.
        ::PostMessageA(ui_test::active_menu(), WM_KEYDOWN, VK_ESCAPE, 1);
      }
      mw->busy = false;
    });
    open();
    ui_test::pump();
    KillTimer(nullptr, timer);
    menu_watch = nullptr;
    EXPECT_NE(menu, nullptr) << "no menu came up";
    EXPECT_TRUE(shot) << "the menu is not seen whole: " << last.why();
    EXPECT_TRUE(wait_for([] { return ui_test::active_menu() == nullptr; }));
    return shot;
  }

  // The mouse moved to `at` on the screen, waited for until the layer sees it there.
  void move_pointer(POINT at) {
    XWarpPointer(x, None, root, 0, 0, 0, 0, at.x, at.y);
    XSync(x, False);
    wait_for([&] {
      POINT now{};
      GetCursorPos(&now);
      return now.x == at.x && now.y == at.y;
    });
  }

  // The main window run as the program runs it: the application's main
  // window while it is up, so the windows made without an owner (the file
  // manager) belong to it; `user` acts in it, the exit button ends it.
  static void as_the_program(const std::function<void(Cmaindialog&)>& user) {
    Cmaindialog dialog;
    run_as_the_program(dialog, [&] {
      struct leave {
        Cmaindialog& d;
        ~leave() {
          g_playing = 0;
          g_dirty = 0;
          ui_test::click_control(d.m_hWnd, IDC_MAIN_EXIT);
        }
      } const at_end{dialog};
      user(dialog);
    });
  }

  Display* x = nullptr;
  Window root = 0;
  RECT screen{};
};

}  // namespace
