// System-wide hot keys on a real X server (CTest starts the program inside
// xvfb-run, which sets ZARV_TEST_X_SERVER): another X client holds the
// keyboard focus and presses keys through XTest, as the user would in
// another program; the registering window must still get WM_HOTKEY. That
// client also grabs keys itself, as a program holding a key would.
#include "platform/kernel.h"
#include "zarvtest/ui_test.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>
#include <vector>

// After the platform's headers: Xlib's macros would change what they declare.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libSDL2\n"; }

namespace {

bool under_x_server() { return std::getenv("ZARV_TEST_X_SERVER") != nullptr && std::getenv("DISPLAY") != nullptr; }

std::vector<std::pair<WPARAM, LPARAM>> received;

LRESULT CALLBACK note_hot_keys(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_HOTKEY) received.emplace_back(w, l);
  return DefWindowProcA(hwnd, msg, w, l);
}

// What the server answered a grab of `peer`, the other client.
int peer_error = Success;
int note_peer_error(Display*, XErrorEvent* e) {
  peer_error = e->error_code;
  return 0;
}

constexpr int SENTINEL = 99;  // a key pressed last: once it arrives, every earlier key has been read
constexpr UINT SENTINEL_MODS = MOD_CONTROL | MOD_SHIFT;
constexpr UINT SENTINEL_KEY = VK_F9;

class SystemWideHotKeys : public ::testing::Test {
protected:
  void SetUp() override {
    if (!under_x_server()) GTEST_SKIP() << "needs an X server: run through CTest, which starts xvfb-run";
    peer = XOpenDisplay(nullptr);
    ASSERT_NE(peer, nullptr);
    root = DefaultRootWindow(peer);
    // The other program's window, shown and with the keyboard focus.
    focus = XCreateSimpleWindow(peer, root, 300, 300, 120, 80, 0, 0, 0);
    XSelectInput(peer, focus, StructureNotifyMask | KeyPressMask);
    XMapWindow(peer, focus);
    XEvent e;
    do XWindowEvent(peer, focus, StructureNotifyMask, &e);
    while (e.type != MapNotify);
    XSetInputFocus(peer, focus, RevertToPointerRoot, CurrentTime);
    XSync(peer, False);
    // Ours: never shown, so never focused.
    owner = ui_test::make_window("x11_hot_key_owner", note_hot_keys, WS_OVERLAPPEDWINDOW, {0, 0, 200, 100});
    ASSERT_NE(owner, nullptr);
    ASSERT_TRUE(RegisterHotKey(owner, SENTINEL, SENTINEL_MODS, SENTINEL_KEY));
    received.clear();
  }

  void TearDown() override {
    if (owner != nullptr) DestroyWindow(owner);
    if (peer != nullptr) XCloseDisplay(peer);
  }

  KeyCode code(KeySym sym) { return XKeysymToKeycode(peer, sym); }

  void tap(KeySym sym) {
    XTestFakeKeyEvent(peer, code(sym), True, CurrentTime);
    XTestFakeKeyEvent(peer, code(sym), False, CurrentTime);
  }

  // The user presses modifiers + key in the focused program.
  void press(UINT mods, KeySym key) {
    const std::pair<UINT, KeySym> modifier_keys[] = {
        {MOD_CONTROL, XK_Control_L}, {MOD_ALT, XK_Alt_L}, {MOD_SHIFT, XK_Shift_L}, {MOD_WIN, XK_Super_L}};
    for (auto [m, sym] : modifier_keys)
      if ((mods & m) != 0) XTestFakeKeyEvent(peer, code(sym), True, CurrentTime);
    tap(key);
    for (auto [m, sym] : modifier_keys)
      if ((mods & m) != 0) XTestFakeKeyEvent(peer, code(sym), False, CurrentTime);
    XSync(peer, False);
  }

  // Presses the sentinel and waits for it: the hot keys pressed before it
  // have all been delivered by then.
  void settle() {
    press(SENTINEL_MODS, XK_F9);
    ASSERT_TRUE(wait_for_sentinel(20000)) << "the sentinel key never arrived";
  }

  // Waits in GetMessage as a program's message loop does: that is where
  // the X server's events are read (ui_test::pump only takes what is
  // queued). A timer wakes the loop to look at the clock.
  bool wait_for_sentinel(int milliseconds) {
    const DWORD start = GetTickCount();
    SetTimer(owner, 1, 50, nullptr);
    MSG m;
    while (count(SENTINEL) == 0 && GetTickCount() - start < DWORD(milliseconds) && GetMessageA(&m, nullptr, 0, 0))
      DispatchMessageA(&m);
    KillTimer(owner, 1);
    return count(SENTINEL) > 0;
  }

  static int count(int id) {
    int n = 0;
    for (auto& r : received) n += r.first == WPARAM(id) ? 1 : 0;
    return n;
  }

  // A grab by the other client: whether the server allowed it.
  bool peer_grabs(KeySym key, unsigned x_mods) {
    peer_error = Success;
    auto previous = XSetErrorHandler(note_peer_error);
    XGrabKey(peer, code(key), x_mods, root, False, GrabModeAsync, GrabModeAsync);
    XSync(peer, False);
    XSetErrorHandler(previous);
    return peer_error == Success;
  }

  void peer_ungrabs(KeySym key, unsigned x_mods) {
    XUngrabKey(peer, code(key), x_mods, root);
    XSync(peer, False);
  }

  unsigned locked_modifiers() {
    XkbStateRec state;
    XkbGetState(peer, XkbUseCoreKbd, &state);
    return state.locked_mods;
  }

  Display* peer = nullptr;
  Window root = 0, focus = 0;
  HWND owner = nullptr;
};

struct key_case {
  const char* name;
  UINT mods, vk;
  KeySym key;
  KeySym lock;      // on while the key is pressed (0: none)
  unsigned locked;  // the modifier bit the lock shows
};

TEST_F(SystemWideHotKeys, ReachTheirWindowWhileAnotherProgramHasTheKeyboardWithTheLocksOnOrOff) {
  const key_case cases[] = {
      {"Ctrl+Alt+K", MOD_CONTROL | MOD_ALT, 'K', XK_k, 0, 0},
      {"Alt+B with Caps Lock", MOD_ALT, 'B', XK_b, XK_Caps_Lock, LockMask},
      {"Shift+Win+F5 with Num Lock", MOD_SHIFT | MOD_WIN, VK_F5, XK_F5, XK_Num_Lock, Mod2Mask},
      {"Ctrl+7", MOD_CONTROL, '7', XK_7, 0, 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    received.clear();
    ASSERT_TRUE(RegisterHotKey(owner, 5, c.mods, c.vk));
    if (c.lock != 0) {
      tap(c.lock);
      XSync(peer, False);
      ASSERT_NE(locked_modifiers() & c.locked, 0u) << "the lock did not come on";
    }
    press(c.mods, c.key);
    settle();
    if (c.lock != 0) {
      tap(c.lock);
      XSync(peer, False);
    }
    // Exactly one, before the sentinel: not also delivered a second way.
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].first, 5u);
    EXPECT_EQ(LOWORD(received[0].second), c.mods);
    EXPECT_EQ(HIWORD(received[0].second), c.vk);
    EXPECT_TRUE(UnregisterHotKey(owner, 5));
  }
}

TEST_F(SystemWideHotKeys, AKeyAnotherProgramHoldsIsRefusedAndNothingOfItStaysGrabbed) {
  const unsigned ctrl_alt = ControlMask | Mod1Mask;
  ASSERT_TRUE(peer_grabs(XK_l, ctrl_alt));
  EXPECT_FALSE(RegisterHotKey(owner, 6, MOD_CONTROL | MOD_ALT, 'L'));
  peer_ungrabs(XK_l, ctrl_alt);
  // The refused registration holds none of the lock combinations either.
  for (unsigned locks : {unsigned(LockMask), unsigned(Mod2Mask), unsigned(LockMask | Mod2Mask)}) {
    EXPECT_TRUE(peer_grabs(XK_l, ctrl_alt | locks)) << "left grabbed with locks " << locks;
    peer_ungrabs(XK_l, ctrl_alt | locks);
  }
  // Once the other program lets go, the key is ours and works.
  ASSERT_TRUE(RegisterHotKey(owner, 6, MOD_CONTROL | MOD_ALT, 'L'));
  EXPECT_FALSE(peer_grabs(XK_l, ctrl_alt));
  press(MOD_CONTROL | MOD_ALT, XK_l);
  settle();
  EXPECT_EQ(count(6), 1);
}

TEST_F(SystemWideHotKeys, UnregisteringOrDestroyingTheWindowGivesTheKeyBack) {
  ASSERT_TRUE(RegisterHotKey(owner, 7, MOD_ALT, 'J'));
  EXPECT_TRUE(UnregisterHotKey(owner, 7));
  press(MOD_ALT, XK_j);
  settle();
  EXPECT_EQ(count(7), 0);
  EXPECT_TRUE(peer_grabs(XK_j, Mod1Mask)) << "still grabbed after UnregisterHotKey";
  peer_ungrabs(XK_j, Mod1Mask);

  HWND other = ui_test::make_window("x11_hot_key_owner", note_hot_keys, WS_OVERLAPPEDWINDOW, {0, 0, 200, 100});
  ASSERT_TRUE(RegisterHotKey(other, 8, MOD_ALT, 'G'));
  DestroyWindow(other);
  EXPECT_TRUE(peer_grabs(XK_g, Mod1Mask)) << "still grabbed after the window was destroyed";
  peer_ungrabs(XK_g, Mod1Mask);
  EXPECT_TRUE(RegisterHotKey(owner, 8, MOD_ALT, 'G'));
}

}  // namespace

int main(int argc, char** argv) {
  // On the X server xvfb-run started, through Qt's X11 platform; without
  // one the tests skip.
  setenv("QT_QPA_PLATFORM", under_x_server() ? "xcb" : "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  ::testing::InitGoogleTest(&argc, argv);
  platform_ui_start(argc, argv);
  return RUN_ALL_TESTS();
}
