// What the Win32 core asks of the desktop, which Qt 6 Widgets (and, for the
// system-wide hot keys, the X server) provide. Every shown window is backed
// by a QWidget on the UI thread that shows the window's surface and turns
// Qt's input into the window's messages; the calls below may come from any
// thread and queue the widget work to the UI thread. Nothing of Qt shows
// here: the layers below the desktop speak in handles, rectangles and sizes.
#pragma once

#include "platform/winuser.h"

#include <functional>
#include <vector>

namespace ui_detail {

// ---- the UI thread ----------------------------------------------------------
// The thread of the QApplication. Every QWidget lives and is touched there
// only; other threads hand work to it with run_on_ui.

bool ui_started();
bool on_ui_thread();
DWORD ui_thread_id();
// Makes the QApplication when none exists yet and the caller is the
// program's main thread.
void ensure_ui();
// Runs `job` on the UI thread: at once when already there, else queued.
void run_on_ui(std::function<void()> job);
// The calls run_on_ui queued that the UI thread has not run yet.
int queued_ui_calls();

// The UI thread's GetMessage waits in Qt's event loop; the dispatcher leaves
// posted messages to it while it runs, and dispatches them itself otherwise.
void ui_wait_for_events();
struct ui_get_message_scope {
  ui_get_message_scope();
  ~ui_get_message_scope();
};

// ---- the windows' widgets -----------------------------------------------------

void bridge_sync(HWND hwnd);     // create, move, size, show, hide, enable and shape the widget as the window is
void bridge_repaint(HWND hwnd);  // the surface changed
void bridge_destroy(HWND hwnd);
// Raises the top-level windows' widgets in this order (the lowest first).
void bridge_restack(std::vector<HWND> lowest_first);
void bridge_start_move(HWND hwnd);  // the user drags the window by its caption
void bridge_focus(HWND hwnd);       // keyboard input goes to this window

// ---- the screen ---------------------------------------------------------------

// The screen's size in pixels.
SIZE screen_size();
// The part of the screen windows may use (without a desktop's panels).
RECT work_area();

// ---- the mouse, the keys and the user's attention (UI thread only) --------------

POINT cursor_position();
void move_cursor(int x, int y);
// Whether VK_SHIFT, VK_CONTROL, VK_MENU or a mouse button (VK_LBUTTON,
// VK_RBUTTON, VK_MBUTTON) is held down now; false for any other key.
bool key_down(int virtual_key);
// Shows standard cursor `id` (IDC_IBEAM, IDC_WAIT, ...) over the program's
// windows; the arrow for 0 or a shape the desktop lacks.
void show_cursor_shape(UINT id);
void beep();
// Whether the windows are drawn nowhere anybody sees (the offscreen
// platform the tests run on), so that nobody can answer a modal box.
bool desktop_offscreen();

// The standard picture 32513 to 32516 (error, question, warning,
// information), made anew for each call; null for another id.
HICON standard_icon(UINT id);

}  // namespace ui_detail

// ---- system-wide hot keys -------------------------------------------------------
// On an X11 session: passive key grabs on the root window, held by a
// connection of our own to the program's X server. The hot-key registry
// (user/hot_keys.cpp) decides what is registered; this only grabs and
// reports presses. Elsewhere (offscreen, Wayland) it is absent and hot keys
// reach the program only while it has the keyboard.
namespace ui_detail::x11_hot_keys {

// Whether the session is X11 and its server answers (decided once, when
// first asked after the application object exists).
bool available();

enum class grab_result {
  grabbed,
  taken,            // another X client holds the combination
  in_program_only,  // not an X11 session, or no key of the keyboard makes it
};
// Grabs modifiers (MOD_...) + virtual key, with every combination of the
// lock modifiers, or nothing of it.
grab_result grab(UINT modifiers, UINT virtual_key);
void ungrab(UINT modifiers, UINT virtual_key);

// Called on the UI thread for each press of a grabbed key.
using press_handler = void (*)(UINT modifiers, UINT virtual_key);
void set_press_handler(press_handler handler);

}  // namespace ui_detail::x11_hot_keys
