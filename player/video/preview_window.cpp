// The overlay behind the player's video window and the window procedure it
// runs while an engine shows pictures. DirectDraw lives on the engine's
// thread; the window itself is the UI thread's, so every change of the
// window (style, size, visibility) is made there, through the video
// output's agent window.
#include "preview_window.h"

#include "shared/command_codes.h"
#include "shared/playback_state.h"
#include "video_output_agent.h"

#include <cstdlib>
#include <mutex>

namespace {

constexpr DWORD FOURCC_YUY2 = MAKEFOURCC('Y', 'U', 'Y', '2');
constexpr DWORD FOURCC_UYVY = MAKEFOURCC('U', 'Y', 'V', 'Y');

struct overlay_state {
  IDirectDraw7* dd = nullptr;
  IDirectDrawSurface7* primary = nullptr;
  IDirectDrawSurface7* overlay = nullptr;
  IDirectDrawClipper* clipper = nullptr;
  HWND wnd = nullptr;
  DWORD fourcc = 0;
  int primary_bits = 0;
  SIZE screen{};
  unsigned char* work = nullptr;  // width x height x 4 bytes for the engines' conversions
};
overlay_state g_overlay;
// The overlay is shown from the engine's thread and shown again when the
// window repaints on the UI thread: the two never meet a released overlay.
std::mutex g_overlay_mutex;
RECT g_shown_src{}, g_shown_dst{};
bool g_overlay_shown = false;

// The window procedure's state: the procedure it replaced, the picture's
// placement and the right button's border toggle.
WNDPROC g_previous_proc = nullptr;
pvw_placement g_placement{};
int g_click_state = 0;
int g_border_state = 0;

template <typename T>
void release(T*& p) {
  if (p != nullptr) p->Release();
  p = nullptr;
}

void release_all() {
  std::lock_guard lock(g_overlay_mutex);
  g_overlay_shown = false;
  release(g_overlay.overlay);
  if (g_overlay.primary != nullptr) g_overlay.primary->SetClipper(nullptr);
  release(g_overlay.clipper);
  release(g_overlay.primary);
  release(g_overlay.dd);
  std::free(g_overlay.work);
  g_overlay.work = nullptr;
}

IDirectDrawSurface7* make_overlay(int width, int height, DWORD fourcc) {
  DDSURFACEDESC2 desc;
  desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
  desc.ddsCaps.dwCaps = DDSCAPS_OVERLAY | DDSCAPS_VIDEOMEMORY;
  desc.dwWidth = DWORD(width);
  desc.dwHeight = DWORD(height);
  desc.ddpfPixelFormat.dwFlags = DDPF_FOURCC;
  desc.ddpfPixelFormat.dwFourCC = fourcc;
  IDirectDrawSurface7* surface = nullptr;
  return g_overlay.dd->CreateSurface(&desc, &surface, nullptr) == DD_OK ? surface : nullptr;
}

SIZE client_size(HWND hwnd) {
  RECT c{};
  GetClientRect(hwnd, &c);
  return SIZE{c.right - c.left, c.bottom - c.top};
}

// Sizes the window so that its client area is cx x cy at (x, y).
void place_client(HWND hwnd, int x, int y, int cx, int cy) {
  RECT outer{};
  GetWindowRect(hwnd, &outer);
  const SIZE inner = client_size(hwnd);
  const int frame_x = (outer.right - outer.left) - inner.cx, frame_y = (outer.bottom - outer.top) - inner.cy;
  MoveWindow(hwnd, x, y, cx + frame_x, cy + frame_y, TRUE);
}

DWORD style_of(LPARAM code) {
  switch (code) {
    case 1: return WS_POPUP | WS_CAPTION | WS_THICKFRAME;
    case 2: return WS_POPUP;
    default: return WS_POPUP | WS_BORDER;
  }
}

// A new frame style; the picture keeps its size on screen.
void set_style(HWND hwnd, LPARAM code) {
  const SIZE keep = client_size(hwnd);
  RECT outer{};
  GetWindowRect(hwnd, &outer);
  const DWORD visible = DWORD(GetWindowLongPtrA(hwnd, GWL_STYLE)) & WS_VISIBLE;
  SetWindowLongPtrA(hwnd, GWL_STYLE, LONG_PTR(style_of(code) | visible));
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  place_client(hwnd, outer.left, outer.top, keep.cx, keep.cy);
}

void set_size(HWND hwnd, LPARAM code) {
  const pvw_placement& p = g_placement;
  switch (code) {
    case 1:
    case 3: place_client(hwnd, p.x, p.y, p.width, p.height); break;
    case 2: place_client(hwnd, p.x, p.y, p.width / 2, p.height / 2); break;
    // The window covers the screen, its frame too: the picture lies inside.
    default: MoveWindow(hwnd, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), TRUE); break;
  }
}

LRESULT call_previous(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  return g_previous_proc != nullptr ? CallWindowProcA(g_previous_proc, hwnd, msg, w, l)
                                    : DefWindowProcA(hwnd, msg, w, l);
}

}  // namespace

int pvw_overlay_open(HWND wnd, int width, int height) {
  if (wnd == nullptr || width == 0 || height == 0) return 1;
  release_all();
  void* dd = nullptr;
  if (DirectDrawCreateEx(nullptr, &dd, IID_IDirectDraw7, nullptr) != DD_OK) return 1;
  g_overlay.dd = static_cast<IDirectDraw7*>(dd);
  DDCAPS caps;
  const bool can = g_overlay.dd->GetCaps(&caps, nullptr) == DD_OK && (caps.dwCaps & DDCAPS_OVERLAY) &&
                   (caps.dwCaps & DDCAPS_OVERLAYSTRETCH);
  DDSURFACEDESC2 primary;
  primary.dwFlags = DDSD_CAPS;
  primary.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
  if (!can || g_overlay.dd->SetCooperativeLevel(wnd, DDSCL_NORMAL) != DD_OK ||
      g_overlay.dd->CreateSurface(&primary, &g_overlay.primary, nullptr) != DD_OK ||
      g_overlay.dd->CreateClipper(0, &g_overlay.clipper, nullptr) != DD_OK ||
      g_overlay.clipper->SetHWnd(0, wnd) != DD_OK || g_overlay.primary->SetClipper(g_overlay.clipper) != DD_OK) {
    release_all();
    return 1;
  }
  for (DWORD fourcc : {FOURCC_YUY2, FOURCC_UYVY}) {
    g_overlay.overlay = make_overlay(width, height, fourcc);
    if (g_overlay.overlay != nullptr) {
      g_overlay.fourcc = fourcc;
      break;
    }
  }
  DDPIXELFORMAT format;
  if (g_overlay.overlay == nullptr || g_overlay.primary->GetPixelFormat(&format) != DD_OK ||
      format.dwRGBBitCount <= 8) {
    release_all();
    return 1;
  }
  g_overlay.primary_bits = int(format.dwRGBBitCount);
  g_overlay.screen = SIZE{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  g_overlay.work = static_cast<unsigned char*>(std::calloc(std::size_t(width) * std::size_t(height), 4));
  g_overlay.wnd = wnd;
  return g_overlay.work == nullptr ? (release_all(), 1) : 0;
}

int pvw_overlay_close() {
  const HWND wnd = g_video_hwnd.load();
  if (wnd == nullptr) {
    release_all();
    return 0;
  }
  if (g_overlay.dd != nullptr) g_overlay.dd->SetCooperativeLevel(wnd, DDSCL_NORMAL);
  release_all();
  video_agent_hide();
  g_video_hwnd = nullptr;
  return 0;
}

IDirectDrawSurface7* pvw_overlay_surface() { return g_overlay.overlay; }
IDirectDrawSurface7* pvw_primary_surface() { return g_overlay.primary; }
IDirectDraw7* pvw_directdraw() { return g_overlay.dd; }
bool pvw_overlay_is_uyvy() { return g_overlay.fourcc == FOURCC_UYVY; }
unsigned char* pvw_work_buffer() { return g_overlay.work; }
SIZE pvw_screen_size() { return g_overlay.screen; }

bool pvw_overlay_write(const std::function<void(const DDSURFACEDESC2&)>& write) {
  std::lock_guard lock(g_overlay_mutex);
  if (g_overlay.overlay == nullptr) return false;
  DDSURFACEDESC2 desc;
  if (g_overlay.overlay->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr) != DD_OK) return false;
  write(desc);
  g_overlay.overlay->Unlock(nullptr);
  return true;
}

bool pvw_overlay_show(RECT src, RECT dst) {
  std::lock_guard lock(g_overlay_mutex);
  if (g_overlay.overlay == nullptr || g_overlay.primary == nullptr) return false;
  g_shown_src = src;
  g_shown_dst = dst;
  g_overlay_shown = g_overlay.overlay->UpdateOverlay(&src, g_overlay.primary, &dst, DDOVER_SHOW, nullptr) == DD_OK;
  return g_overlay_shown;
}

void pvw_overlay_redraw() {
  std::lock_guard lock(g_overlay_mutex);
  if (!g_overlay_shown || g_overlay.overlay == nullptr) return;
  RECT src = g_shown_src, dst = g_shown_dst;
  g_overlay.overlay->UpdateOverlay(&src, g_overlay.primary, &dst, DDOVER_SHOW, nullptr);
}

LRESULT pvw_wndproc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_PAINT: {
      // An overlay stays above what the window paints: the picture is
      // shown again over the fresh background (while paused too).
      const LRESULT r = call_previous(hwnd, msg, w, l);
      pvw_overlay_redraw();
      return r;
    }
    case WM_SIZE:
    case WM_LBUTTONUP: InvalidateRect(hwnd, nullptr, TRUE); return call_previous(hwnd, msg, w, l);
    case WM_RBUTTONUP:
      g_click_state = 1;
      g_border_state = g_border_state == 0 ? 1 : 0;
      set_style(hwnd, g_border_state == 1 ? 2 : 1);
      return 0;
    case WM_PLAYERCMD:
      if (w == VIDEO_WINDOW_STYLE) {
        set_style(hwnd, l);
        return 0;
      }
      if (w == VIDEO_WINDOW_SIZE) {
        set_size(hwnd, l);
        return 0;
      }
      return call_previous(hwnd, msg, w, l);
    case WM_CLOSE: return 0;  // the window lives as long as the main window
    default: return call_previous(hwnd, msg, w, l);
  }
}

void pvw_subclass(HWND hwnd, const pvw_placement& placement) {
  g_placement = placement;
  g_click_state = 0;
  g_border_state = 0;
  const auto current = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(hwnd, GWLP_WNDPROC));
  if (current == &pvw_wndproc) return;
  if (g_previous_proc == nullptr) g_previous_proc = current;
  SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&pvw_wndproc));
}

void message_pump() {
  const HWND wnd = g_video_hwnd.load();
  if (wnd == nullptr) return;
  MSG msg;
  while (PeekMessageA(&msg, wnd, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}
