#include "video_window.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/msgbox.h"
#include "platform/wingdi.h"
#include "psvideo_state.h"

namespace {

constexpr UINT CLASS_DOUBLE_CLICKS = 0x0008;  // CS_DBLCLKS
constexpr DWORD CAPTION_BITS = 0x00C00000u;

// One video window per process.
struct window_state {
  RECT restore{};  // x, y, w, h of the display rectangle
  RECT win{};      // left, top, right, bottom as last placed
  int size_state = 0, border_state = 0, win_mode = 0;
  int own_window = 0;
  LONG_PTR saved_style = 0;
  HWND last_wnd = nullptr;
  std::string ov_text;
  int ov_len = 0, ov_period = 0, ov_count = 0, ov_show = 0;
  HFONT ov_font = nullptr;
  // Covering the screen: the style it had before, given back when it leaves.
  bool full_screen = false;
  LONG_PTR style_before_full = 0;
  // Counted by the decoding thread, read by the host's timer.
  std::atomic<int> pictures{0};
  std::string registered_class;  // the class this library registered, if any
};

window_state g_win;

dx_driver_data* driver_of(HWND wnd) {
  auto* rec = reinterpret_cast<display_driver_rec*>(GetWindowLongPtrA(wnd, GWLP_USERDATA));
  return rec ? static_cast<dx_driver_data*>(rec->data) : nullptr;
}

int picture_width(HWND wnd) {
  dx_driver_data* d = driver_of(wnd);
  return d ? d->width : g_win.restore.right;
}
int picture_height(HWND wnd) {
  dx_driver_data* d = driver_of(wnd);
  return d ? d->height : g_win.restore.bottom;
}

// The window's frame (caption and borders) around a client area of w x h.
SIZE frame_around(HWND wnd) {
  RECT window{}, client{};
  GetWindowRect(wnd, &window);
  GetClientRect(wnd, &client);
  return SIZE{std::max<LONG>(0, (window.right - window.left) - client.right),
              std::max<LONG>(0, (window.bottom - window.top) - client.bottom)};
}

void leave_full_screen(HWND wnd) {
  if (!g_win.full_screen) return;
  g_win.full_screen = false;
  SetWindowLongPtrA(wnd, GWL_STYLE, g_win.style_before_full);
  SetWindowPos(wnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_FRAMECHANGED);
}

// Places the window so that its client area, where the picture is shown,
// is w x h at (x, y).
void place(HWND wnd, int x, int y, int w, int h) {
  leave_full_screen(wnd);
  const SIZE frame = frame_around(wnd);
  SetWindowPos(wnd, HWND_TOPMOST, x, y, w + frame.cx, h + frame.cy, SWP_SHOWWINDOW);
  g_win.win = RECT{x, y, x + w + frame.cx, y + h + frame.cy};
}

// The whole screen without caption or borders; the picture fills it at its
// aspect.
void place_full_screen(HWND wnd) {
  if (!g_win.full_screen) {
    g_win.style_before_full = GetWindowLongPtrA(wnd, GWL_STYLE);
    g_win.full_screen = true;
  }
  SetWindowLongPtrA(wnd, GWL_STYLE, WS_POPUP | WS_VISIBLE);
  const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  SetWindowPos(wnd, HWND_TOPMOST, 0, 0, w, h, SWP_SHOWWINDOW | SWP_FRAMECHANGED);
  g_win.win = RECT{0, 0, w, h};
}

// Sizes by kind: 0 the display rectangle, 1 half the picture, 2 the
// picture, 3 the whole screen.
void place_size_kind(HWND wnd, int kind) {
  const RECT& r = g_win.restore;
  switch (kind) {
    case 0: place(wnd, r.left, r.top, r.right, r.bottom); break;
    case 1: place(wnd, r.left, r.top, picture_width(wnd) / 2, picture_height(wnd) / 2); break;
    case 2: place(wnd, r.left, r.top, picture_width(wnd), picture_height(wnd)); break;
    default: place_full_screen(wnd); break;
  }
}

void apply_border_kind(HWND wnd, int kind) {
  const RECT w = g_win.win;
  switch (kind) {
    case 0:
      SetWindowLongPtrA(wnd, GWL_STYLE, g_win.saved_style & ~static_cast<LONG_PTR>(CAPTION_BITS));
      SetWindowPos(wnd, HWND_TOPMOST, w.left, w.top, w.right - w.left, w.bottom - w.top, SWP_FRAMECHANGED);
      break;
    case 1:
      SetWindowLongPtrA(wnd, GWL_STYLE, g_win.saved_style & 1);
      SetWindowPos(wnd, HWND_TOPMOST, w.left - 2, w.top - 2, w.right - w.left + 4, w.bottom - w.top + 4,
                   SWP_FRAMECHANGED | SWP_SHOWWINDOW);
      break;
    default:
      SetWindowLongPtrA(wnd, GWL_STYLE, g_win.saved_style);
      SetWindowPos(wnd, HWND_TOPMOST, w.left, w.top, w.right - w.left, w.bottom - w.top, SWP_FRAMECHANGED);
      break;
  }
}

void update_destination(HWND wnd) {
  dx_driver_data* d = driver_of(wnd);
  g_win.last_wnd = wnd;
  if (!d) return;
  RECT client{};
  GetClientRect(wnd, &client);
  POINT origin{0, 0};
  ClientToScreen(wnd, &origin);
  // The whole picture at its aspect, centred; the black background shows
  // beside it where the client area has another shape.
  long w = client.right, h = client.bottom;
  if (d->width > 0 && d->height > 0 && w > 0 && h > 0) {
    if (w * d->height > h * d->width)
      w = std::max(1L, h * d->width / d->height);
    else
      h = std::max(1L, w * d->height / d->width);
  }
  const long left = origin.x + (client.right - w) / 2, top = origin.y + (client.bottom - h) / 2;
  d->dest = RECT{LONG(left), LONG(top), LONG(left + w), LONG(top + h)};
  if (d->overlay) video_window_show_overlay(*d);
}

void on_timer() {
  if (g_win.ov_len == 0) {
    g_win.ov_show = 0;
  } else if (g_win.ov_period == 0) {
    g_win.ov_show = 1;
  } else if (++g_win.ov_count > g_win.ov_period) {
    g_win.ov_count = 0;
    g_win.ov_show ^= 1;
  }
}

void on_left_click(HWND wnd) {
  if (g_win.win_mode >= 3) {
    g_win.restore.left = g_win.restore.top = 10;
    place(wnd, 10, 10, g_win.restore.right, g_win.restore.bottom);
    update_destination(wnd);
    return;
  }
  place_size_kind(wnd, g_win.size_state);
  g_win.size_state = (g_win.size_state + 1) % 4;
}

// Escape while the picture covers the screen, as a user leaves full screen
// anywhere: the picture at its own size again, where the next click's size
// cycle goes on from.
void leave_full_screen_by_key(HWND wnd) {
  place_size_kind(wnd, 2);
  g_win.size_state = 2;
  update_destination(wnd);
}

void on_right_click(HWND wnd) {
  if (g_win.win_mode >= 1 && g_win.win_mode <= 3) return;
  apply_border_kind(wnd, g_win.border_state);
  g_win.border_state = (g_win.border_state + 1) % 3;
}

LRESULT CALLBACK video_window_proc(HWND wnd, UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    // A change made on the window's own thread arrives as the position
    // change; one made from another thread (the host's size menu, the
    // desktop placing the window) arrives as the move and size it posts.
    case WM_WINDOWPOSCHANGED:
    case WM_MOVE:
    case WM_SIZE: update_destination(wnd); return 0;
    case WM_TIMER: on_timer(); return 0;
    case WM_KEYDOWN:
      if (w == VK_ESCAPE && g_win.full_screen) {
        leave_full_screen_by_key(wnd);
        return 0;
      }
      return DefWindowProcA(wnd, msg, w, l);
    case WM_LBUTTONDOWN: on_left_click(wnd); return 0;
    case WM_RBUTTONDOWN: on_right_click(wnd); return 0;
    default: return DefWindowProcA(wnd, msg, w, l);
  }
}

bool fail(const char* text) {
  std::fputs(text, stderr);
  return false;
}

bool register_class(const char* name) {
  // A class this library registered before is used again (a second
  // sequence header of a stream shown in the library's own window).
  if (g_win.registered_class == name) return true;
  WNDCLASSA wc;
  wc.style = CLASS_DOUBLE_CLICKS;
  wc.lpfnWndProc = video_window_proc;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  wc.lpszClassName = name;
  if (!RegisterClassA(&wc)) return false;
  g_win.registered_class = name;
  return true;
}

void start_window(HWND wnd, display_driver_rec* self) {
  SetForegroundWindow(wnd);
  SetWindowLongPtrA(wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  g_win.saved_style = GetWindowLongPtrA(wnd, GWL_STYLE);
  g_win.ov_count = 0;
  SetTimer(wnd, VIDEO_OVERLAY_TIMER, 1000, nullptr);
}

bool setup_directdraw(dx_driver_data& d) {
  IDirectDraw* first = nullptr;
  if (DirectDrawCreate(nullptr, &first, nullptr) != DD_OK || !first)
    return fail("Can not initialize directDraw interface\n");
  void* second = nullptr;
  if (first->QueryInterface(IID_IDirectDraw2, &second) != DD_OK || !second) {
    first->Release();
    return fail("Can not initialize directDraw interface\n");
  }
  d.dd = static_cast<IDirectDraw2*>(second);
  first->Release();
  if (d.dd->SetCooperativeLevel(d.wnd, DDSCL_NORMAL) != DD_OK) return fail("Can not initialize directDraw interface\n");
  DDSURFACEDESC desc;
  desc.dwFlags = DDSD_CAPS;
  desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
  if (d.dd->CreateSurface(&desc, &d.primary, nullptr) != DD_OK || !d.primary) {
    std::fputs("Can not create directDraw frame surface\n", stderr);
    return fail("Can not create directDraw display surface\n");
  }
  if (d.dd->CreateClipper(0, &d.clipper, nullptr) != DD_OK || !d.clipper || d.clipper->SetHWnd(0, d.wnd) != DD_OK ||
      d.primary->SetClipper(d.clipper) != DD_OK)
    return fail("Can not initialize directDraw clipper\n");
  return true;
}

void release_directdraw(dx_driver_data& d) {
  // The back buffer was handed out with a reference of its own.
  if (d.overlay_back && d.overlay_back != d.overlay) d.overlay_back->Release();
  if (d.overlay) d.overlay->Release();
  d.overlay = d.overlay_back = nullptr;
  for (IDirectDrawSurface2* f : d.frames) f->Release();
  d.frames.clear();
  d.frame_count = 0;
  if (d.clipper) d.clipper->Release();
  if (d.primary) d.primary->Release();
  if (d.dd) d.dd->Release();
  d.clipper = nullptr;
  d.primary = nullptr;
  d.dd = nullptr;
}

}  // namespace

int video_window_setup(display_driver_rec* self, const display_setup_args& a) {
  auto& d = *static_cast<dx_driver_data*>(self->data);
  d.width = a.width;
  d.height = a.height;
  d.frame_count = 0;
  g_win.ov_text.assign(a.overlay_text ? a.overlay_text : "");
  g_win.ov_len = std::min(a.overlay_packed / 256, static_cast<int>(g_win.ov_text.size()));
  g_win.ov_period = a.overlay_packed % 256;
  g_win.win_mode = a.window_mode;
  int x = a.x, y = a.y, w = a.w, h = a.h;
  g_win.restore = RECT{x, y, w, h};
  if (a.window_mode == 1) {
    x = y = 0;
    w = GetSystemMetrics(SM_CXSCREEN);
    h = GetSystemMetrics(SM_CYSCREEN);
    g_win.size_state = 1;
  } else {
    g_win.size_state = 0;
  }
  g_win.border_state = 0;
  g_win.ov_show = 0;
  g_win.win = RECT{x, y, x + w, y + h};
  if (g_win.ov_font) DeleteObject(reinterpret_cast<HGDIOBJ>(g_win.ov_font));
  g_win.ov_font = CreateFontA(20, 10, 0, 10, 900, 1, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, "SimHei");

  // A window this library made for an earlier sequence is used again, also
  // when reset_video handed it back as the host's window: it stays the
  // library's to destroy when the stream closes.
  const bool reuse_own = g_win.own_window && d.wnd && IsWindow(d.wnd) && (!a.host_wnd || a.host_wnd == d.wnd);
  release_directdraw(d);
  if (a.host_wnd || reuse_own) {
    HWND wnd = reuse_own ? d.wnd : a.host_wnd;
    SetWindowLongPtrA(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(video_window_proc));
    d.wnd = wnd;
    g_win.own_window = reuse_own ? 1 : 0;
    start_window(wnd, self);
  } else {
    if (!register_class(a.class_name)) {
      std::fputs("Can not register window class\n", stderr);
      psvideo_error_box("登记窗口错误，应用将退出");
      return 1;
    }
    const DWORD style = (a.window_mode == 2 || a.window_mode == 4) ? WS_POPUP : WS_OVERLAPPEDWINDOW;
    HWND wnd = CreateWindowExA(0, a.class_name, a.class_name, style, x, y, w, h, nullptr, nullptr, nullptr, nullptr);
    if (!wnd) {
      fail("Can not create window\n");
      return 1;
    }
    d.wnd = wnd;
    g_win.own_window = 1;
    g_win.full_screen = false;
    start_window(wnd, self);
    // The display rectangle is the picture's area: the frame goes around it.
    const SIZE frame = a.window_mode == 1 ? SIZE{0, 0} : frame_around(wnd);
    SetWindowPos(wnd, HWND_TOPMOST, 0, 0, w + frame.cx, h + frame.cy, SWP_NOMOVE);
    g_win.win = RECT{x, y, x + w + frame.cx, y + h + frame.cy};
    ShowWindow(wnd, SW_SHOW);
    g_win.saved_style = GetWindowLongPtrA(wnd, GWL_STYLE);
  }
  if (!setup_directdraw(d)) return 1;
  update_destination(d.wnd);
  g_win.pictures = 0;
  return 0;
}

void video_window_pump(dx_driver_data& d) {
  MSG msg;
  while (d.wnd && PeekMessageA(&msg, d.wnd, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

void video_window_count_picture() { g_win.pictures.fetch_add(1); }

void video_window_draw_overlay(dx_driver_data& d) {
  if (!g_win.ov_show || g_win.ov_len <= 0 || !d.wnd) return;
  // The platform's primary surface lends no device context; the window's
  // own, in client coordinates, covers the same pixels of the picture.
  HDC dc = GetDC(d.wnd);
  if (!dc) return;
  SetBkColor(dc, 0x323232);
  SetTextColor(dc, RGB(255, 255, 0));
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(g_win.ov_font));
  SetBkMode(dc, TRANSPARENT);
  SetROP2(dc, R2_XORPEN);
  const int width = static_cast<int>(d.dest.right - d.dest.left);
  const int x = std::max(0, width - 12 * g_win.ov_len - 4);
  TextOutA(dc, x, 2, g_win.ov_text.c_str(), g_win.ov_len);
  SelectObject(dc, old);
  ReleaseDC(d.wnd, dc);
}

void video_window_close(dx_driver_data& d, const char* class_name) {
  release_directdraw(d);
  if (d.wnd) KillTimer(d.wnd, VIDEO_OVERLAY_TIMER);
  if (g_win.ov_font) DeleteObject(reinterpret_cast<HGDIOBJ>(g_win.ov_font));
  g_win.ov_font = nullptr;
  if (g_win.own_window && d.wnd) {
    DestroyWindow(d.wnd);
    UnregisterClassA(class_name, nullptr);
    g_win.registered_class.clear();
  }
  if (g_win.last_wnd == d.wnd) g_win.last_wnd = nullptr;
  d.wnd = nullptr;
}

int video_window_set_mode(int style, int size) {
  HWND wnd = g_win.last_wnd;
  if (!wnd || g_win.win_mode >= 3) return 0;
  if (size != g_win.size_state && size >= 0 && size <= 3) {
    place_size_kind(wnd, size);
    g_win.size_state = size;
  }
  if (style != g_win.border_state && style >= 0 && style <= 2) {
    apply_border_kind(wnd, style);
    g_win.border_state = style;
  }
  return 0;
}

HWND video_window_get() {
  if (!g_win.last_wnd) return nullptr;
  dx_driver_data* d = driver_of(g_win.last_wnd);
  return d ? d->wnd : nullptr;
}

int video_window_picture_count() { return g_win.pictures.load(); }

void video_window_show_overlay(dx_driver_data& d) {
  if (!d.overlay || !d.primary) return;
  DDOVERLAYFX fx;
  fx.dckDestColorkey.dwColorSpaceLowValue = fx.dckDestColorkey.dwColorSpaceHighValue = 0;
  RECT dest = d.dest;
  d.overlay->UpdateOverlay(nullptr, d.primary, &dest, DDOVER_SHOW | DDOVER_KEYDESTOVERRIDE, &fx);
}
