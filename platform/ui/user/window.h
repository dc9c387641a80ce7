// The layer's window object behind an HWND. A handle is a number looked up in
// one table, never followed as a pointer, so a stale handle is refused and an
// object stays alive while a call uses it even if its window is destroyed.
#pragma once

#include "platform/winuser.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ui_detail {

struct thread_queue;
// The window's pixels and the part of them waiting for WM_PAINT, kept by
// GDI, which draws them (gdi/window_surface.h).
struct window_surface;

struct window {
  window();  // with an empty surface
  ~window();

  HWND handle = nullptr;
  std::string class_name;
  std::shared_ptr<thread_queue> queue;  // of the thread that created it
  DWORD thread_id = 0;

  std::atomic<WNDPROC> proc{nullptr};
  HBRUSH background = nullptr;  // of the class
  HCURSOR cursor = nullptr;     // of the class
  std::atomic<DWORD> style{0};
  std::atomic<DWORD> ex_style{0};
  std::atomic<LONG_PTR> user_data{0};
  std::atomic<LONG_PTR> id{0};
  std::atomic<bool> destroyed{false};
  std::atomic<bool> maximised{false};
  std::atomic<bool> minimised{false};
  std::atomic<bool> topmost{false};
  std::atomic<void*> font{nullptr};  // WM_SETFONT's handle
  std::atomic<void*> icon_small{nullptr};
  std::atomic<void*> icon_big{nullptr};
  std::atomic<bool> tracking_leave{false};
  std::atomic<bool> centre_when_shown{false};  // a dialog without its own place, until it is moved
  std::atomic<unsigned> paints{0};             // BeginPaint calls, to tell whether a WM_PAINT handler validated

  // Guarded by mutex: what several threads read and change.
  mutable std::recursive_mutex mutex;
  std::string text;
  RECT rect;                   // window rectangle, in the parent's client coordinates (screen for top-level windows)
  HWND parent = nullptr;       // a child's parent, or a top-level window's owner
  std::vector<HWND> children;  // the topmost first
  std::unique_ptr<window_surface> surface;  // drawn by any thread under `mutex`
  bool erase_pending = false;
  bool nc_pending = false;
  std::vector<std::pair<int, LONG_PTR>> extra;  // other SetWindowLong fields
  RECT normal_rect;                             // while maximised: the rectangle to restore
  struct scroll_bar {
    int min = 0, max = 0, page = 0, pos = 0, track = 0;
    bool hidden = false;  // ShowScrollBar(FALSE)
    UINT disabled = 0;    // ESB_DISABLE_* arrows
  };
  scroll_bar bars[2];      // SB_HORZ, SB_VERT
  bool flat_bars = false;  // InitializeFlatSB
};

using window_ptr = std::shared_ptr<window>;

window_ptr find_window(HWND hwnd);
HWND add_window(const window_ptr& w);
void remove_window(HWND hwnd);
std::vector<window_ptr> all_windows();

bool is_child_style(DWORD style);
// The client area inside the window rectangle, in window coordinates: the
// frame and caption that the window's style asks for are the non-client area.
RECT client_area(const window& w);
// Whether a window's SB_HORZ (0) or SB_VERT (1) bar takes room now.
bool scroll_bar_shown(const window& w, int bar);
constexpr int SCROLL_BAR_SIZE = 16;
RECT window_rect_local(const window& w);  // (0, 0, width, height)
// Top-left corner of the window in screen coordinates.
POINT window_origin_on_screen(const window& w);
// Centres a top-level window on its owner (on the work area when it has no
// visible owner), kept inside the work area.
void centre_on_owner(HWND hwnd);
// Moves a top-level rectangle into the work area (its top-left corner first).
RECT keep_on_work_area(RECT r);

}  // namespace ui_detail
