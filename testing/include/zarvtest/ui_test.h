// Helpers for the tests of windows: render a window (with its children) to
// a PNG as it would be shown, and act on a window as a user or its owner
// would: click, type, send a message to a control by its id. Link
// zarv_ui_test_main (a main that starts the UI) or zarv_ui_test_support.
#pragma once

#include "platform/ui_test_hooks.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"

#include <functional>
#include <string>
#include <vector>

class CDialog;
class CGdiObject;

namespace ui_test {

// Paints what is pending (WM_PAINT of the window and its children) and
// writes the composed window to `png_path` (a bare file name goes into the
// artefact folder of the run). False when it cannot.
bool render_to_png(HWND hwnd, const std::string& png_path);
// The composed window's pixel at window coordinates (x, y), as COLORREF;
// 0xFFFFFFFF outside.
COLORREF pixel_at(HWND hwnd, int x, int y);
// The whole composed window at once, for tests that read many pixels.
using ui_test_hooks::picture;
picture capture(HWND hwnd);
// The composed window's pixel at client coordinates of one of its children.
COLORREF child_pixel(HWND hwnd, HWND child, int x, int y);
// Handles everything that is waiting for this thread's windows: sent and
// posted messages, timers that are due, paints.
void pump();
// Pumps until `done` or the time is up; whether it came true.
bool pump_until(const std::function<bool()>& done, int milliseconds);
// Left click at client coordinates of the window: button down and up, as
// the mouse would give them (through WM_NCHITTEST and WM_SETCURSOR).
void click(HWND hwnd, int x, int y);
void click_control(HWND dialog, int id);  // in the middle of the control
// Types UTF-8 text into the window that has the focus (or `hwnd`): WM_CHAR per character.
void type_text(HWND hwnd, const std::string& text);
void press_key(HWND hwnd, int virtual_key);
LRESULT send_to_control(HWND dialog, int id, UINT msg, WPARAM w, LPARAM l);
// Message boxes are real windows on the offscreen platform too while this
// is on (a test then answers them itself: the box is the active window).
using ui_test_hooks::show_real_message_boxes;
// The box being shown (the active message box window), or null.
HWND active_message_box();
// The innermost popup window of the menu being tracked, or null; clicking
// its item at `index` chooses it (or opens its submenu).
HWND active_menu();
void click_menu_item(int index);
// The "user" of the menu about to be tracked: while a menu is shown, each
// tick of its own loop runs the next of `steps`.
void act_in_menu(std::vector<std::function<void()>> steps);
// Runs the dialog's DoModal; as soon as the dialog is shown, `user` acts on
// it from inside the modal loop (clicks, types, checks, closes it). DoModal's
// result. A user may run a further modal dialog the same way.
INT_PTR run_modal(CDialog& dialog, std::function<void()> user);
// The same with the dialog the application's main window meanwhile, as a
// program runs its own: the windows made without an owner belong to it.
INT_PTR run_as_main_window(CDialog& dialog, std::function<void()> user);

// The common dialogs' queued answers, and what the file dialogs were asked
// with (platform/ui_test_hooks.h).
using ui_test_hooks::file_dialog_request;
using ui_test_hooks::file_dialogs_shown;
using ui_test_hooks::queue_colour_answer;
using ui_test_hooks::queue_file_answer;
using ui_test_hooks::queue_font_answer;

// The desktop's close request on a top-level window.
using ui_test_hooks::close_from_desktop;
// The notification-area icons and the desktop's mouse actions on them.
using ui_test_hooks::click_tray_icon;
using ui_test_hooks::tray_click;
using ui_test_hooks::tray_icon;
using ui_test_hooks::tray_icons;

// A top-level window (of `style`) of the class `class_name`, registered
// on its first use with `proc` and `background`; null when it cannot be made.
HWND make_window(const char* class_name, WNDPROC proc, DWORD style, RECT where, HBRUSH background = nullptr);

// A picture for the tests (toolbar strips): `width` x `height` in the
// colour `back`, then each rectangle filled in its own colour.
struct coloured_rect {
  RECT rect;
  COLORREF colour;
};
HBITMAP make_bitmap(int width, int height, COLORREF back, const std::vector<coloured_rect>& fills);
// The pixel (x, y) of a bitmap object.
COLORREF bitmap_pixel(const CGdiObject& bitmap, int x, int y);
// The window's width, and what it answers WM_NCHITTEST for the point
// (x, y) of its window rectangle.
int window_width(HWND window);
LRESULT hit_test_at(HWND window, int x, int y);
// A 16 x 16 opaque icon of one colour, its hot spot in the middle.
HICON solid_icon(COLORREF colour);
// A size x size icon of `pixels` (taken over: deleted here) and a mask of
// 1-bit rows (a set bit is see-through), its hot spot in the middle.
HICON icon_from(HBITMAP pixels, const std::vector<BYTE>& mask_bits, int size);

// The demo dialog: one of every standard control, filled with sample
// content, modeless (DestroyWindow ends it). Its controls' ids:
enum demo_control {
  demo_button = 100,
  demo_check,
  demo_radio,
  demo_group,
  demo_label,
  demo_edit,
  demo_combo,
  demo_list,
  demo_slider,
  demo_progress,
  demo_tabs,
  demo_report
};
HWND create_demo_dialog(HWND parent = nullptr);

}  // namespace ui_test
