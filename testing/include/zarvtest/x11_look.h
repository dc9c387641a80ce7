// The programs' windows as a user sees them on a real X server: a test
// started inside xvfb-run (platform/tests/ui/under_x_server.sh, or
// under_window_manager.sh with openbox) looks for each window on the server
// itself: its X window mapped, above the windows it opens over in the
// server's stacking order (XQueryTree), lying inside the screen and showing
// what the window draws (the screen's pixels against the window's own
// picture). Screenshots of the screen go into the artefact folder. Linking
// zarv_x11_test_support makes the test program's windows Qt's X11 windows
// when it runs under an X server (ZARV_TEST_X_SERVER and DISPLAY set).
#pragma once

#include "platform/winuser.h"

#include <functional>
#include <string>
#include <vector>

struct _XDisplay;  // Xlib's Display: its macros stay out of the tests' sources

namespace zarvtest {

// Whether the program runs under the X server the wrappers started.
bool under_x_server();
// In a test's SetUp: skips it when there is no such server.
#define ZARVTEST_REQUIRE_X_SERVER()                                                                                 \
  do {                                                                                                              \
    if (!zarvtest::under_x_server()) GTEST_SKIP() << "needs an X server: run through CTest, which starts xvfb-run"; \
  } while (0)

std::string window_text(HWND h);
RECT window_rect(HWND h);
bool intersect(const RECT& a, const RECT& b);
bool inside(const RECT& inner, const RECT& outer);
std::string describe(const RECT& r);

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
  std::string why() const;
};

// A connection to the server and what the tests ask of it.
class x11_screen {
public:
  using Window = unsigned long;  // Xlib's XID

  // Connects (false when there is no server); `screen` is then its size.
  bool open_display();
  void close_display();
  ~x11_screen() { close_display(); }

  // Qt paints the widgets and reads the server's events from its own event
  // loop, as the program's message loops let it: a wait runs both.
  static bool wait_for(const std::function<bool()>& done, int milliseconds = 30000);

  // Looks at the window `h` (top-level, or a child inside one) on the
  // server: `above` are the top-level windows it must lie above.
  x_look look(HWND h, const std::vector<HWND>& above = {});
  // Waits until the server shows the window whole; a failure says what it saw.
  bool seen(HWND h, const std::vector<HWND>& above, const char* what);
  // The whole screen to <artefact folder>/<name>[_<window manager>].png.
  void keep_screenshot(const std::string& name);
  // The screen's pixel at (x, y), as COLORREF.
  COLORREF screen_pixel(int x, int y);

  // A modal window the program opens: `open` starts it, and as soon as a
  // new top-level window (none of `before`) is the active one, `check`
  // looks at it (polling from the modal loop, never blocking it) until it
  // says it has seen what it looks for (or 30 s pass); the window is then
  // closed with IDCANCEL. The window that came up, or null.
  HWND in_modal(const std::vector<HWND>& before, const std::function<void()>& open,
                const std::function<bool(HWND)>& check);
  // A popup menu `open` tracks: `check` looks at its innermost window as
  // above, and may open a submenu and return false to look at that next;
  // the menu is then ended with Escape. Whether a menu came up.
  bool in_menu(const std::function<void()>& open, const std::function<bool(HWND)>& check);
  // The two above as a test uses them most: the window (or menu) that
  // `open` starts must be seen whole above `above`; once it is, its
  // screenshot `name` is kept (and `then` acts in the modal window, from
  // inside its loop) before it is closed. A failure says what was seen.
  // Where the server showed the modal window; whether the menu was seen.
  RECT modal_seen(const std::string& name, const std::vector<HWND>& before, const std::function<void()>& open,
                  const std::vector<HWND>& above, const std::function<void(HWND)>& then = {});
  bool menu_seen(const std::string& name, const std::function<void()>& open, const std::vector<HWND>& above);
  // A dialog the desktop shows for the program (the file, colour and font
  // dialogs: Qt's own windows, not the layer's): `open` starts it; once a
  // window titled `title` is on the server, `check` gets what is seen of it
  // (above the windows `above`?) until it says it has seen what it looks
  // for (or 30 s pass); the dialog is then closed as by its close button.
  // Whether it came up.
  bool in_desktop_dialog(const std::string& title, const std::vector<HWND>& above, const std::function<void()>& open,
                         const std::function<bool(const x_look&)>& check);
  // Moves the mouse to the screen point and waits until the layer sees it there.
  void move_mouse(POINT at);
  // A left click of the server's own pointer (XTest) at the screen point.
  void click_screen(POINT at);

  // The X window of a top-level window (matched by its title and size
  // among the viewable ones) and the root's child that holds it (itself,
  // or the window manager's frame around it); 0 when there is none.
  struct x_pair {
    Window client = 0, top = 0;
  };
  x_pair x_window_of(HWND h);
  x_pair x_window_titled(const std::string& title);  // the first viewable one
  // What the server shows of the X window `p` lying at `where`: all of
  // x_look but the comparison of pixels.
  x_look look_at(const x_pair& p, const RECT& where, const std::vector<HWND>& above);
  std::string x_title(Window w);
  RECT x_rect(Window w);
  bool x_viewable(Window w);
  std::vector<Window> x_children(Window w);  // bottom first
  Window x_owner_hint(Window w);             // its WM_TRANSIENT_FOR, or 0
  // Asks the window manager to activate and raise the window, as a task
  // bar does (_NET_ACTIVE_WINDOW).
  void activate_from_task_bar(Window w);
  Window x_active_window();  // the window manager's active window, or 0

  // Counts in `l` the screen's pixels over it that match the window's own
  // picture (width x height, `own` at a point of it).
  void compare_pixels(x_look& l, int width, int height, const std::function<COLORREF(int, int)>& own);

  _XDisplay* x = nullptr;
  Window root = 0;
  RECT screen{};
};

}  // namespace zarvtest
