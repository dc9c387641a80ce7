// What the window library shows the tests beyond the Win32 calls: the
// composed picture of a window, and the answers that stand in for a user
// where nobody can answer (message boxes, menus, common dialogs on the
// offscreen platform). Only the tests' support library (testing/) uses
// this; the programs never do.
#pragma once

#include "platform/wingdi.h"
#include "platform/winuser.h"

#include <cstddef>
#include <string>
#include <vector>

namespace ui_test_hooks {

// A window with its children as it would be shown, one COLORREF per pixel.
struct picture {
  int width = 0, height = 0;
  std::vector<COLORREF> pixels;  // rows top to bottom
  COLORREF at(int x, int y) const {
    return x < 0 || y < 0 || x >= width || y >= height ? 0xFFFFFFFFu : pixels[std::size_t(y) * width + x];
  }
};
// Paints what is pending (WM_PAINT of the window and its children) and
// composes the window's surface with its children's, in z-order. A hidden
// top-level window is composed as if shown. Empty for no window.
picture compose(HWND hwnd);
// Writes the picture to a PNG file; false when it cannot.
bool save_png(const picture& p, const std::string& png_path);

// Message boxes are real windows on the offscreen platform too while this
// is on (the test then answers them itself).
void show_real_message_boxes(bool on);
// The innermost popup window of the menu being tracked, or null, and the
// row of that popup under the mouse (-1 for none).
HWND active_menu_window();
int active_menu_hot_row(HWND popup);

// Answers of the common dialogs, oldest first: the next file dialog takes
// a path ("" cancels), the next colour dialog a colour, the next font
// dialog a face and a size in tenths of a point.
void queue_file_answer(const std::string& path);
void queue_colour_answer(COLORREF colour);
void queue_font_answer(const std::string& face, int tenths_of_point);
// What the file dialogs were asked with: open (true) or save, the filter and
// the name field as the dialog starts with them.
struct file_dialog_request {
  bool open;
  std::string filter;
  std::string initial;
};
std::vector<file_dialog_request> file_dialogs_shown();

// The desktop's request to close a top-level window (its taskbar's or its
// window manager's close), as the window's widget receives it.
void close_from_desktop(HWND hwnd);

// The notification-area icons, whether or not the desktop shows them, and
// a mouse action on one as the desktop's tray reports it to the window.
struct tray_icon {
  HWND hwnd;
  UINT id;
  UINT callback;
  std::string tip;
  bool has_picture;
};
std::vector<tray_icon> tray_icons();
enum class tray_click { left, double_left, right };
void click_tray_icon(HWND hwnd, UINT id, tray_click click);

// What the desktop sends a shown window's widget: a key press (a Qt::Key
// value, with or without Alt) and a close request of the window manager.
// False when the window has no widget.
bool press_desktop_key(HWND hwnd, int qt_key, bool alt);
bool request_desktop_close(HWND hwnd);

// The calls other threads handed to the UI thread (repaints, widget
// updates) that it has not run yet.
int queued_ui_calls();

}  // namespace ui_test_hooks
