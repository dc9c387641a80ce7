/*
 * Shows playback pictures in a topmost window through a stretched DirectDraw overlay. pvw_show and
 * pvw_release send private messages, so that the set-up, the release and the window calls run on
 * the window's thread, while pvw_present_frame copies and places a picture on its caller's thread.
 * Both sides share g_state, and g_overlay_mutex keeps a release from freeing the surfaces in the
 * middle of a picture. A show has to succeed before pictures appear; without a shown window or an
 * overlay, a present returns PVW_PRESENTED and draws nothing. Clicks and WM_PVWCMD end in the same
 * size and frame functions.
 */
#include "engine/preview_popup.h"

#include "shared/command_codes.h"
#include "shared/resource.h"
#include "engine/preview_geometry.h"
#include "project/window_globals.h"

#include "platform/ddraw.h"
#include "platform/dialog_template.h"

#include <cstring>
#include <mutex>
#include <string>

std::atomic<HWND> g_preview_hwnd{nullptr};

namespace {

const dialog_template_registration PREVIEW_TEMPLATE{{IDD_PREVIEW_POPUP, "", WS_POPUP, 0, 0, 0, 0}, {}};

// Messages the playback threads send to the window so that its own work
// runs on its thread.
constexpr UINT WM_PVW_SHOW = WM_USER + 34;  // lparam: show_request*
constexpr UINT WM_PVW_RELEASE = WM_USER + 35;

// Lives on the stack of pvw_show. SendMessage returns after the window has handled the request, so
// the pointer and the text stay valid for that long and neither needs copying.
struct show_request {
  int x, y, width, height;
  const char* text;
};

// The overlay formats tried in turn; the pictures are written in YUY2 byte
// order and swapped for UYVY.
constexpr DWORD OVERLAY_FORMATS[] = {MAKEFOURCC('Y', 'U', 'Y', '2'), MAKEFOURCC('U', 'Y', 'V', 'Y')};

struct preview_state {
  pvw_picture picture;  // g_pvw_x, g_pvw_y, g_pvw_width, g_pvw_height
  // The step that the next left click will apply, not the one now showing: a click applies this
  // value and then stores its successor.
  int size_state = 0;
  int style_state = 0;
  IDirectDraw7* ddraw = nullptr;
  IDirectDrawSurface7* primary = nullptr;
  IDirectDrawClipper* clipper = nullptr;
  IDirectDrawSurface7* overlay = nullptr;
  DWORD overlay_format = 0;
  SIZE screen{0, 0};
  // The last placement, so that a repaint of the window shows the picture again.
  bool placed = false;
  pvw_overlay_rects last;
};
preview_state g_state;
// Held while the overlay is written and placed: the playback thread
// presents, the window's thread repaints and releases.
std::mutex g_overlay_mutex;
std::atomic<int> g_presented{0};
std::atomic<pvw_frame_observer> g_frame_observer{nullptr};

template <typename T>
void release(T*& p) {
  if (p != nullptr) p->Release();
  p = nullptr;
}

// Waits on g_overlay_mutex until a picture being written is finished. The surfaces and the clipper
// go before the DirectDraw object that created them. g_preview_hwnd must still be set here, since
// the cooperative level is put back on that window; release_on_window therefore clears it
// afterwards.
void release_ddraw() {
  std::lock_guard lock(g_overlay_mutex);
  preview_state& s = g_state;
  if (s.ddraw != nullptr) {
    s.ddraw->RestoreDisplayMode();
    if (HWND h = g_preview_hwnd.load()) s.ddraw->SetCooperativeLevel(h, DDSCL_NORMAL);
  }
  release(s.overlay);
  release(s.clipper);
  release(s.primary);
  release(s.ddraw);
  s.placed = false;
}

// Moves the window to the size of `step` (SetWindowPlacement, as a restore).
void apply_size(HWND hwnd, int step) {
  WINDOWPLACEMENT p;
  p.showCmd = SW_SHOWNORMAL;
  p.rcNormalPosition =
      pvw_size_rect(step, g_state.picture, SIZE{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)});
  SetWindowPlacement(hwnd, &p);
  InvalidateRect(hwnd, nullptr, TRUE);
}

void apply_frame(HWND hwnd, pvw_frame frame) {
  Cpreviewpopup* wnd = g_preview_wnd;
  const DWORD saved = wnd != nullptr ? wnd->saved_style : (WS_CAPTION | WS_THICKFRAME);
  RECT r;
  GetWindowRect(hwnd, &r);
  r = pvw_frame_rect(frame, r);
  // The window stays visible: the style keeps WS_VISIBLE.
  SetWindowLongA(hwnd, GWL_STYLE, static_cast<LONG_PTR>(pvw_frame_style(frame, saved) | WS_VISIBLE));
  // SWP_FRAMECHANGED makes Windows recalculate the non-client area; a style set through
  // SetWindowLong does not show in the frame without it.
  SetWindowPos(hwnd, HWND_TOPMOST, r.left, r.top, r.right - r.left, r.bottom - r.top,
               SWP_FRAMECHANGED | SWP_SHOWWINDOW);
  InvalidateRect(hwnd, nullptr, TRUE);
}

// Writes the picture into the overlay (YUY2 rows, or swapped to UYVY).
bool write_overlay(const unsigned char* yuy2, int width, int height) {
  // The caller holds g_overlay_mutex and has checked that the overlay exists and that the size is
  // the one it was set up with; nothing here tests that again.
  DDSURFACEDESC2 d;
  if (g_state.overlay->Lock(nullptr, &d, DDLOCK_WAIT, nullptr) != DD_OK) return false;
  auto* bits = static_cast<unsigned char*>(d.lpSurface);
  const std::size_t row = static_cast<std::size_t>(width) * 2;
  const bool swap = g_state.overlay_format != OVERLAY_FORMATS[0];
  for (int y = 0; y < height; ++y) {
    // Rows lie lPitch bytes apart in the surface, which may be more than a row's own length: at
    // width 320 a row has 640 bytes, while the driver may use a larger pitch.
    unsigned char* out = bits + static_cast<std::size_t>(y) * d.lPitch;
    const unsigned char* in = yuy2 + y * row;
    if (!swap) {
      std::memcpy(out, in, row);
      continue;
    }
    // Exchanges the two bytes of each pair: Y0 U0 Y1 V0 becomes U0 Y0 V0 Y1.
    for (std::size_t i = 0; i + 1 < row; i += 2) out[i] = in[i + 1], out[i + 1] = in[i];
  }
  g_state.overlay->Unlock(nullptr);
  return true;
}

// Places the overlay as the window now lies: over its client area.
int place_overlay(HWND hwnd) {
  DDCAPS caps;
  if (g_state.ddraw->GetCaps(&caps, nullptr) != DD_OK) return PVW_CAPS_FAILED;
  POINT origin{0, 0};
  ClientToScreen(hwnd, &origin);
  RECT client;
  GetClientRect(hwnd, &client);
  pvw_overlay_rects r =
      pvw_place_overlay(origin, client, caps, g_state.picture.width, g_state.picture.height, g_state.screen);
  // An empty source or destination leaves nothing to show. The overlay is then left as it was, the
  // last placement is kept, and the picture still counts as presented.
  if (r.dst.right > r.dst.left && r.dst.bottom > r.dst.top && r.src.right > r.src.left && r.src.bottom > r.src.top) {
    g_state.overlay->UpdateOverlay(&r.src, g_state.primary, &r.dst, DDOVER_SHOW, nullptr);
    g_state.last = r;
    g_state.placed = true;
  }
  return PVW_PRESENTED;
}

// The window's side of pvw_show.
int show_on_window(HWND hwnd, const show_request& q) {
  Cpreviewpopup* wnd = g_preview_wnd;
  const std::string title = std::string("TarnoQuvel播放") + (q.text != nullptr ? q.text : "");
  SetWindowTextA(hwnd, title.c_str());
  ShowWindow(hwnd, SW_SHOW);
  if (wnd != nullptr) wnd->shown = 1;
  MoveWindow(hwnd, q.x, q.y, q.width, q.height, TRUE);
  // Has to be set before the set-up: if that fails, pvw_release finds the window through this
  // handle and hides it again.
  g_preview_hwnd = hwnd;
  g_state.picture = pvw_picture{q.x, q.y, q.width, q.height};
  g_state.size_state = 0;
  g_state.style_state = 0;
  g_presented = 0;
  if (pvw_ddraw_setup(hwnd, q.width, q.height) != 0) {
    // The set-up has let go of g_overlay_mutex when it returns, so the release can lock it. The
    // message goes to a window of this same thread, where SendMessage calls the window procedure
    // directly.
    pvw_release();
    return -2;
  }
  SetForegroundWindow(hwnd);
  SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SendMessageA(hwnd, WM_PVWCMD, PVW_STYLE, PVW_STYLE_FRAMED);
  return 0;
}

// The window's side of pvw_release.
void release_on_window(HWND hwnd) {
  // The DirectDraw objects go first, while the window and its handle are still in place. The
  // handle is cleared after hiding, and from then on pvw_present_frame returns at once.
  release_ddraw();
  ShowWindow(hwnd, SW_HIDE);
  if (Cpreviewpopup* wnd = g_preview_wnd) wnd->shown = 0;
  g_preview_hwnd = nullptr;
  InvalidateRect(hwnd, nullptr, TRUE);
}

// A repaint shows the last picture again (the overlay is drawn into the
// window, so what the window paints covers it).
void repaint(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT client;
  GetClientRect(hwnd, &client);
  FillRect(dc, &client, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EndPaint(hwnd, &ps);
  // Locked after the painting, so the playback thread is held up for the overlay call alone. The
  // stored rectangles are reused; new ones are worked out with the next picture.
  std::lock_guard lock(g_overlay_mutex);
  if (g_state.overlay != nullptr && g_state.placed)
    g_state.overlay->UpdateOverlay(&g_state.last.src, g_state.primary, &g_state.last.dst, DDOVER_SHOW, nullptr);
}

}  // namespace

// ---- the window ----------------------------------------------------------------------------

Cpreviewpopup::Cpreviewpopup() : CDialog(IDD_PREVIEW_POPUP, nullptr) {}

BOOL Cpreviewpopup::create() {
  if (!Create(IDD_PREVIEW_POPUP, nullptr)) return FALSE;
  SetWindowLongA(m_hWnd, GWL_STYLE, static_cast<LONG_PTR>(saved_style));
  SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_HIDEWINDOW | SWP_FRAMECHANGED);
  shown = 0;
  return TRUE;
}

// Tests the two private messages first, because the first show arrives while subclassed_ is still
// false. That show sets the flag for the rest of the object's life; before it, other messages get
// the plain dialog handling.
LRESULT Cpreviewpopup::WindowProc(UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_PVW_SHOW) {
    subclassed_ = true;
    return show_on_window(m_hWnd, *reinterpret_cast<const show_request*>(l));
  }
  if (msg == WM_PVW_RELEASE) {
    release_on_window(m_hWnd);
    return 0;
  }
  if (subclassed_) {
    switch (msg) {
      case WM_PAINT: repaint(m_hWnd); return 0;
      case WM_ERASEBKGND: return 1;
      case WM_SIZE:
      case WM_LBUTTONUP:
      case WM_RBUTTONUP:
      case WM_DESTROY:
      case WM_CLOSE:
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN:
      case WM_PVWCMD: return pvw_wndproc(m_hWnd, msg, w, l);
      default: break;
    }
  }
  return CDialog::WindowProc(msg, w, l);
}

Cpreviewpopup* preview_popup_create() {
  if (g_preview_wnd != nullptr) return g_preview_wnd;
  auto* wnd = new Cpreviewpopup;
  if (!wnd->create()) {
    delete wnd;
    return nullptr;
  }
  g_preview_wnd = wnd;
  return wnd;
}

// Has to run on the window's thread, as DestroyWindow cannot destroy another thread's window. The
// release comes while g_preview_wnd is still set, because it clears the shown flag through that
// pointer.
void preview_popup_destroy() {
  Cpreviewpopup* wnd = g_preview_wnd;
  if (wnd == nullptr) return;
  if (g_preview_hwnd.load() != nullptr) release_on_window(wnd->m_hWnd);
  g_preview_wnd = nullptr;
  wnd->DestroyWindow();
  delete wnd;
}

LRESULT pvw_wndproc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_SIZE:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_DESTROY:
    case WM_CLOSE: return 0;  // the user cannot close the window
    case WM_LBUTTONDOWN: {
      const int step = g_state.size_state;
      g_state.size_state = pvw_next_size_state(step);
      apply_size(hwnd, step);
      return 0;
    }
    case WM_RBUTTONDOWN: {
      const int state = g_state.style_state;
      g_state.style_state = pvw_next_frame_state(state);
      apply_frame(hwnd, pvw_frame_of_click(state));
      return 0;
    }
    case WM_PVWCMD:
      if (w == PVW_STYLE) {
        // Only the framed command moves the right button's cycle; other styles leave it where it
        // was.
        if (l == PVW_STYLE_FRAMED) g_state.style_state = 1;
        apply_frame(hwnd, pvw_frame_of_command(l));
      } else if (w == PVW_SIZE) {
        const int step = pvw_size_step_of_command(l);
        g_state.size_state = pvw_next_size_state(step);
        apply_size(hwnd, step);
      }
      return 0;
    default: return DefWindowProcA(hwnd, msg, w, l);
  }
}

// ---- the playback threads' operations ------------------------------------------------------

int pvw_show(int x, int y, int width, int height, const char* text) {
  Cpreviewpopup* wnd = g_preview_wnd;
  if (wnd == nullptr || !::IsWindow(wnd->m_hWnd)) return -2;
  show_request q{x, y, width, height, text};
  return static_cast<int>(SendMessageA(wnd->m_hWnd, WM_PVW_SHOW, 0, reinterpret_cast<LPARAM>(&q)));
}

int pvw_release() {
  HWND hwnd = g_preview_hwnd.load();
  if (hwnd != nullptr) SendMessageA(hwnd, WM_PVW_RELEASE, 0, 0);
  return 0;
}

// Depends on g_state.ddraw and so gives 0 while no DirectDraw object exists. It takes no lock
// itself: pvw_ddraw_setup calls it with g_overlay_mutex held, and that mutex is not recursive.
int pvw_overlay_supported() {
  DDCAPS caps;
  if (g_state.ddraw == nullptr || g_state.ddraw->GetCaps(&caps, nullptr) != DD_OK) return 0;
  if (!(caps.dwCaps & DDCAPS_OVERLAY)) return 0;
  return (caps.dwCaps & DDCAPS_OVERLAYSTRETCH) ? 1 : 0;
}

int pvw_ddraw_setup(HWND hwnd, int width, int height) {
  if (hwnd == nullptr || width <= 0 || height <= 0) return 1;
  std::lock_guard lock(g_overlay_mutex);
  preview_state& s = g_state;
  if (DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&s.ddraw), IID_IDirectDraw7, nullptr) != DD_OK) {
    s.ddraw = nullptr;
    return 1;
  }
  // Repeats the releases instead of calling release_ddraw, which would lock the mutex already held
  // here.
  auto fail = [&] {
    release(s.overlay);
    release(s.clipper);
    release(s.primary);
    release(s.ddraw);
    return 1;
  };
  if (!pvw_overlay_supported() || s.ddraw->SetCooperativeLevel(hwnd, DDSCL_NORMAL) != DD_OK) return fail();
  DDSURFACEDESC2 primary;
  primary.dwFlags = DDSD_CAPS;
  primary.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
  if (s.ddraw->CreateSurface(&primary, &s.primary, nullptr) != DD_OK) return fail();
  if (s.ddraw->CreateClipper(0, &s.clipper, nullptr) != DD_OK || s.clipper->SetHWnd(0, hwnd) != DD_OK) return fail();
  s.primary->SetClipper(s.clipper);
  // The first format the driver takes wins: YUY2 needs no conversion, UYVY costs a byte swap per
  // picture.
  for (DWORD fourcc : OVERLAY_FORMATS) {
    DDSURFACEDESC2 d;
    d.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
    d.dwWidth = static_cast<DWORD>(width);
    d.dwHeight = static_cast<DWORD>(height);
    d.ddsCaps.dwCaps = DDSCAPS_OVERLAY | DDSCAPS_VIDEOMEMORY;
    d.ddpfPixelFormat.dwFlags = DDPF_FOURCC;
    d.ddpfPixelFormat.dwFourCC = fourcc;
    if (s.ddraw->CreateSurface(&d, &s.overlay, nullptr) == DD_OK) {
      s.overlay_format = fourcc;
      break;
    }
    s.overlay = nullptr;
  }
  if (s.overlay == nullptr) return fail();
  // The desktop's format: an 8-bit desktop cannot show an overlay.
  DDSURFACEDESC2 desktop;
  if (s.primary->Lock(nullptr, &desktop, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr) != DD_OK) return fail();
  s.primary->Unlock(nullptr);
  if (desktop.ddpfPixelFormat.dwRGBBitCount == 8) return fail();
  DDSURFACEDESC2 mode;
  if (s.ddraw->GetDisplayMode(&mode) != DD_OK) return fail();
  s.screen = SIZE{static_cast<LONG>(mode.dwWidth), static_cast<LONG>(mode.dwHeight)};
  return 0;
}

int pvw_present_frame(const unsigned char* yuy2, int width, int height) {
  HWND hwnd = g_preview_hwnd.load();
  if (hwnd == nullptr || yuy2 == nullptr) return PVW_PRESENTED;
  {
    // The block ends before the message pump: a dispatched WM_PAINT runs repaint, which locks the
    // same mutex and would otherwise deadlock.
    std::lock_guard lock(g_overlay_mutex);
    if (g_state.overlay == nullptr) return PVW_PRESENTED;
    if (width != g_state.picture.width || height != g_state.picture.height) return PVW_PRESENTED;
    if (!write_overlay(yuy2, width, height)) return PVW_LOCK_FAILED;
    const int placed = place_overlay(hwnd);
    if (placed != PVW_PRESENTED) return placed;
    ++g_presented;
    // Runs with the mutex held, so an observer must not call pvw_show or pvw_release: both need
    // the lock on the window's side.
    if (const pvw_frame_observer observer = g_frame_observer.load()) observer(yuy2, width, height);
  }
  pvw_pump_messages();
  return PVW_PRESENTED;
}

int pvw_pump_messages() {
  HWND hwnd = g_preview_hwnd.load();
  MSG msg;
  // PeekMessage looks at the calling thread's own queue, so on a thread that does not own the
  // window there is nothing to dispatch and the loop ends at once.
  while (hwnd != nullptr && PeekMessageA(&msg, hwnd, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return 0;
}

int pvw_frames_presented() { return g_presented.load(); }

void pvw_set_frame_observer(pvw_frame_observer observer) { g_frame_observer = observer; }
