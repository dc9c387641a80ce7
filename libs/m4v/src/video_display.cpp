/*
 * Shows decoded pictures through a DirectDraw overlay laid over a window. rkdivx_setwin records
 * the window, or the class name and rectangle for one to be made; display_open then prepares the
 * window and the overlay. After that display_show copies and positions each picture, while
 * display_pump delivers the window's messages. display_close takes everything down again. All of
 * them work on one shared display_state without a lock.
 */
#include "video_display.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#include "platform/ddraw.h"
#include "platform/kernel.h"
#include "platform/msgbox.h"
#include "platform/resources.h"

namespace m4v {
namespace {

constexpr DWORD FRAMED_STYLE_BITS = 0xC40000;  // caption and sizing frame

// video_wnd is the window pictures appear in; own_wnd is set when display_open made that window
// itself, and it enables the mouse and PVW_CMD handling. size_state and frame_state hold the step
// the next click will apply, not the current one.
struct display_state {
  HWND video_wnd = nullptr;
  HWND own_wnd = nullptr;
  std::string class_name;
  int win_x = 0, win_y = 0, win_w = 0, win_h = 0;
  int size_state = 0;
  int frame_state = 0;
  IDirectDraw7* ddraw = nullptr;
  IDirectDrawSurface7* primary = nullptr;
  IDirectDrawClipper* clipper = nullptr;
  IDirectDrawSurface7* overlay = nullptr;
  int screen_w = 0, screen_h = 0;
};

display_state& display() {
  static display_state d;
  return d;
}

// Takes edges rather than a size, and puts the window back on top of the others each time.
void place(HWND wnd, int left, int top, int right, int bottom) {
  SetWindowPos(wnd, HWND_TOPMOST, left, top, right - left, bottom - top, SWP_SHOWWINDOW);
}

// Windows caches frame metrics, so a new style takes effect only with the SWP_FRAMECHANGED call
// that follows it.
void restyle(HWND wnd, DWORD style, RECT r) {
  SetWindowLongA(wnd, GWL_STYLE, static_cast<LONG_PTR>(style));
  SetWindowPos(wnd, HWND_TOPMOST, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_SHOWWINDOW | SWP_FRAMECHANGED);
}

// Size and frame cycles of the engine's own window: W and H are the picture's size.
void set_size(display_state& d, int state) {
  const rkdivx_engine& e = engine();
  // Successive clicks give full, half, full and whole screen. A 352 x 288 picture at (100, 50) in
  // state 1 ends at (276, 194).
  switch (state) {
    case 0: place(d.own_wnd, d.win_x, d.win_y, d.win_x + e.width, d.win_y + e.height); break;
    case 1: place(d.own_wnd, d.win_x, d.win_y, d.win_x + e.width / 2, d.win_y + e.height / 2); break;
    case 2: place(d.own_wnd, d.win_x, d.win_y, d.win_x + e.width, d.win_y + e.height); break;
    default: place(d.own_wnd, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)); break;
  }
}

RECT grown(RECT r) { return RECT{r.left - 2, r.top - 2, r.right + 2, r.bottom + 2}; }

LRESULT rkdivx_wndproc(HWND wnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  display_state& d = display();
  // own_wnd is still null while CreateWindowExA sends its first messages, and when only a window
  // from rkdivx_setwin is in use; default handling applies then.
  if (!d.own_wnd) return DefWindowProcA(wnd, msg, wparam, lparam);
  RECT r{};
  switch (msg) {
    case WM_LBUTTONDOWN:
      set_size(d, d.size_state);
      d.size_state = (d.size_state + 1) % 4;
      break;
    case WM_RBUTTONDOWN:
      GetWindowRect(d.own_wnd, &r);
      // The three tests exclude each other because frame_state moves on only after them.
      // SetWindowPos re-enters this procedure with WM_SIZE, which leaves frame_state alone.
      if (d.frame_state == 0) restyle(d.own_wnd, FRAMED_STYLE_BITS, r);
      if (d.frame_state == 1) restyle(d.own_wnd, WS_POPUP, grown(r));
      if (d.frame_state == 2) restyle(d.own_wnd, WS_THICKFRAME, r);
      d.frame_state = (d.frame_state + 1) % 3;
      break;
    case PVW_CMD:
      if (wparam == PVW_STYLE) {
        GetWindowRect(d.own_wnd, &r);
        if (lparam == 1) {
          restyle(d.own_wnd, FRAMED_STYLE_BITS, r);
          d.frame_state = 1;
        } else if (lparam == 2) {
          restyle(d.own_wnd, WS_THICKFRAME, r);
        } else {
          restyle(d.own_wnd, WS_POPUP, grown(r));
        }
      } else if (wparam == PVW_SIZE) {
        // Index 0 serves every lparam outside 1 to 3 and selects the whole screen; 1, 2 and 3
        // select states 0, 1 and 2. So lparam 2 gives half size and leaves size_state at 2 for the
        // next click.
        static constexpr int state_of[4] = {3, 0, 1, 2};  // lparam 1, 2, 3, other
        const int which = lparam >= 1 && lparam <= 3 ? static_cast<int>(lparam) : 0;
        set_size(d, state_of[which]);
        d.size_state = (state_of[which] + 1) % 4;
      } else {
        return 0;
      }
      break;
    case WM_SIZE:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: break;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcA(wnd, msg, wparam, lparam);
  }
  // Erasing repaints the client area in the class brush, the colour through which the overlay is
  // visible.
  InvalidateRect(d.own_wnd, nullptr, TRUE);
  return 0;
}

HWND create_window(display_state& d) {
  HMODULE module = GetModuleHandleA(nullptr);
  // A class of this name left registered by this module would make RegisterClassExA fail; when
  // there is none, this call has no effect.
  UnregisterClassA(d.class_name.c_str(), module);
  WNDCLASSEXA wc{};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = rkdivx_wndproc;
  wc.hInstance = module;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  // Must stay the same system colour that display_show uses as its colour key, otherwise the
  // overlay doesn't appear in the window.
  wc.hbrBackground = GetSysColorBrush(COLOR_SCROLLBAR);
  wc.lpszClassName = d.class_name.c_str();
  // Clears any older error, so that the test below sees only what RegisterClassExA reports.
  SetLastError(0);
  if (!RegisterClassExA(&wc) && GetLastError() != 0) return nullptr;
  HWND wnd = CreateWindowExA(0, d.class_name.c_str(), d.class_name.c_str(), WS_THICKFRAME, d.win_x, d.win_y,
                             d.win_w + 12, d.win_h + 30, nullptr, nullptr, module, nullptr);
  if (!wnd) return nullptr;
  // The picture's area, the client area, is the picture's size: the frame
  // goes around it, whatever the frame measures.
  RECT window{}, client{};
  GetWindowRect(wnd, &window);
  GetClientRect(wnd, &client);
  // The first size is only a guess, used to measure the frame. With win_w 352 the window is
  // created 364 wide; if its client area is then 348, the frame takes 16 and the final width is
  // 368, leaving a client width of 352.
  const int frame_w = std::max<int>(0, (window.right - window.left) - client.right);
  const int frame_h = std::max<int>(0, (window.bottom - window.top) - client.bottom);
  SetForegroundWindow(wnd);
  SetWindowPos(wnd, HWND_TOPMOST, 0, 0, d.win_w + frame_w, d.win_h + frame_h, SWP_NOMOVE);
  ShowWindow(wnd, SW_SHOW);
  return wnd;
}

// One 8-bit colour component placed into a pixel format's channel mask,
// keeping its top bits when the channel is narrower.
DWORD place_component(DWORD mask, unsigned value) {
  // Without this, countr_zero would return 32 and the shift by the full width would be undefined.
  if (mask == 0) return 0;
  const int shift = std::countr_zero(mask);
  const DWORD channel = mask >> shift;
  const int bits = std::popcount(channel);
  // For a 5-bit red mask 0xF800, shift is 11 and channel 0x1F: value 212 becomes 212 >> 3 = 26,
  // placed as 0xD000.
  const DWORD v = bits <= 8 ? value >> (8 - bits) : static_cast<DWORD>(value) << (bits - 8);
  return (v & channel) << shift;
}

// The surface's pixel value that shows colour, masked to its bit depth;
// 0xFFFFFFFF when the surface has no RGB format to tell.
unsigned pvw_color_match(IDirectDrawSurface7* surface, COLORREF colour) {
  DDPIXELFORMAT f{};
  if (surface->GetPixelFormat(&f) != DD_OK || !(f.dwFlags & DDPF_RGB) || f.dwRGBBitCount == 0) return 0xFFFFFFFFu;
  DWORD pixel = place_component(f.dwRBitMask, GetRValue(colour)) | place_component(f.dwGBitMask, GetGValue(colour)) |
                place_component(f.dwBBitMask, GetBValue(colour));
  // A 16-bit surface keeps the low 0xFFFF. 32 bits are left out because shifting a DWORD by 32 is
  // undefined.
  if (f.dwRGBBitCount < 32) pixel &= (DWORD{1} << f.dwRGBBitCount) - 1;
  return pixel;
}

// Also used on a half-built set, so each pointer is tested. Clearing them lets a second call do
// nothing and makes display_show report that there is no overlay.
void release_overlay(display_state& d) {
  if (d.overlay) d.overlay->Release();
  if (d.primary) d.primary->Release();
  if (d.clipper) d.clipper->Release();
  if (d.ddraw) d.ddraw->Release();
  d.overlay = d.primary = nullptr;
  d.clipper = nullptr;
  d.ddraw = nullptr;
}

// DirectDraw for the window: an overlay of w x h in YUY2, else UYVY.
int overlay_open(display_state& d, HWND wnd, int w, int h) {
  // Returns 0 when the overlay is ready and 1 otherwise; a failure after DirectDraw exists
  // releases whatever was made so far.
  if (!wnd || w == 0 || h == 0) return 1;
  if (DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&d.ddraw), IID_IDirectDraw7, nullptr) != DD_OK) return 1;
  DDCAPS caps{};
  if (d.ddraw->GetCaps(&caps, nullptr) != DD_OK || !(caps.dwCaps & DDCAPS_OVERLAY) ||
      !(caps.dwCaps & DDCAPS_OVERLAYSTRETCH))
    return release_overlay(d), 1;
  if (d.ddraw->SetCooperativeLevel(wnd, DDSCL_NORMAL) != DD_OK) return release_overlay(d), 1;
  DDSURFACEDESC2 desc{};
  desc.dwFlags = DDSD_CAPS;
  desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
  if (d.ddraw->CreateSurface(&desc, &d.primary, nullptr) != DD_OK) return release_overlay(d), 1;
  if (d.ddraw->CreateClipper(0, &d.clipper, nullptr) != DD_OK || d.clipper->SetHWnd(0, wnd) != DD_OK ||
      d.primary->SetClipper(d.clipper) != DD_OK)
    return release_overlay(d), 1;
  for (DWORD fourcc : {MAKEFOURCC('Y', 'U', 'Y', '2'), MAKEFOURCC('U', 'Y', 'V', 'Y')}) {
    DDSURFACEDESC2 o{};
    o.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    o.ddsCaps.dwCaps = DDSCAPS_OVERLAY | DDSCAPS_VIDEOMEMORY;
    o.dwWidth = static_cast<DWORD>(w);
    o.dwHeight = static_cast<DWORD>(h);
    o.ddpfPixelFormat.dwFlags = DDPF_FOURCC;
    o.ddpfPixelFormat.dwFourCC = fourcc;
    if (d.ddraw->CreateSurface(&o, &d.overlay, nullptr) == DD_OK) break;
    // Keeps the pointer null when both formats are refused, which is what the check after the loop
    // relies on.
    d.overlay = nullptr;
  }
  DDSURFACEDESC2 mode{};
  if (!d.overlay || d.ddraw->GetDisplayMode(&mode) != DD_OK || mode.ddpfPixelFormat.dwRGBBitCount == 8)
    return release_overlay(d), 1;
  // Read once per open; display_show clips against these values.
  d.screen_w = static_cast<int>(mode.dwWidth);
  d.screen_h = static_cast<int>(mode.dwHeight);
  return 0;
}

}  // namespace

// All bounds are strict: a window at x = 0 fails, and position (1, 1) with size 11 x 11 is the
// smallest that passes.
bool display_rect_valid() {
  const display_state& d = display();
  return d.win_x > 0 && d.win_y > 0 && d.win_w > 10 && d.win_h > 10;
}

// Returns 0, -1 when no window could be made, or -2 when the overlay failed. After -2 the window
// is still there and display_close removes it.
int display_open(rkdivx_engine&) {
  display_state& d = display();
  if (!d.video_wnd) {
    d.own_wnd = create_window(d);
    if (!d.own_wnd) {
      MessageBoxA(nullptr, "创建窗口失败", "", MB_OK);
      return -1;
    }
    d.video_wnd = d.own_wnd;
  } else {
    SetForegroundWindow(d.video_wnd);
    SetWindowLongA(d.video_wnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(rkdivx_wndproc));
    // Only the stacking order changes; position and size of the given window stay as they are.
    SetWindowPos(d.video_wnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  }
  return overlay_open(d, d.video_wnd, d.win_w, d.win_h) == 0 ? 0 : -2;
}

// Expects display_pic to hold 2 x width x height bytes. Returns 0 when shown, -11 without a
// lockable overlay, 1 when the capabilities can't be read (the picture is copied but not
// positioned), and -13 when the overlay can't be updated.
int display_show(rkdivx_engine& e) {
  display_state& d = display();
  if (!d.overlay) return -11;
  DDSURFACEDESC2 desc{};
  if (d.overlay->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr) != DD_OK) return -11;
  // Rows of the picture (2 x width bytes), as many as both sides hold.
  const int rows = std::min(static_cast<int>(desc.dwHeight), e.height);
  const std::size_t row_bytes = std::min<std::size_t>(2u * desc.dwWidth, 2u * static_cast<unsigned>(e.width));
  auto* target = static_cast<std::uint8_t*>(desc.lpSurface);
  // The surface advances by lPitch, which the driver may make longer than a row, while the
  // picture's rows are packed.
  for (int i = 0; i < rows; ++i)
    std::memcpy(target + static_cast<std::ptrdiff_t>(i) * desc.lPitch, e.display_pic.data() + i * 2 * e.width,
                row_bytes);
  d.overlay->Unlock(nullptr);

  DDCAPS caps{};
  if (d.ddraw->GetCaps(&caps, nullptr) != DD_OK) return 1;
  // The stretch is in thousandths, 1000 being actual size, and never goes below that. If the
  // hardware needs at least 2000, a client area 300 wide is covered by an overlay 600 wide.
  const int stretch = std::max<int>(1000, static_cast<int>(caps.dwMinOverlayStretch));
  POINT o{0, 0};
  // The overlay is placed in screen coordinates, so the client area's origin is converted first.
  ClientToScreen(d.video_wnd, &o);
  RECT c{};
  GetClientRect(d.video_wnd, &c);
  RECT dst{c.left + o.x, c.top + o.y, o.x + c.left + (c.right * stretch + 999) / 1000, o.y + c.bottom * stretch / 1000};
  if ((caps.dwCaps & DDCAPS_ALIGNSIZEDEST) && caps.dwAlignSizeDest)
    dst.right = static_cast<LONG>((dst.right + caps.dwAlignSizeDest - 1) / caps.dwAlignSizeDest * caps.dwAlignSizeDest);
  RECT src{0, 0, e.width, e.height};
  // Clip against the screen, scaling the source with the destination.
  if (dst.right > d.screen_w && dst.right > dst.left) {
    // A 320-wide picture shown from x = 1000 to 1640 on a 1280-wide screen keeps 280 * 320 / 640 =
    // 140 source columns, so the visible part isn't squeezed. The width test before it also avoids
    // a division by zero for an empty client area.
    src.right = (d.screen_w - dst.left) * e.width / (dst.right - dst.left);
    dst.right = d.screen_w;
  }
  if (dst.left < 0 && dst.right > dst.left) {
    src.left = -(dst.left * e.width / (dst.right - dst.left));
    dst.left = 0;
  }
  if (dst.bottom > d.screen_h && dst.bottom > dst.top) {
    src.bottom = (d.screen_h - dst.top) * e.height / (dst.bottom - dst.top);
    dst.bottom = d.screen_h;
  }
  if (dst.top < 0 && dst.bottom > dst.top) {
    src.top = -(dst.top * e.height / (dst.bottom - dst.top));
    dst.top = 0;
  }
  if ((caps.dwCaps & DDCAPS_ALIGNSIZESRC) && caps.dwAlignSizeSrc)
    src.right -= static_cast<LONG>(static_cast<DWORD>(src.right) % caps.dwAlignSizeSrc);
  // The overlay shows only where the window shows its background colour.
  DDOVERLAYFX fx{};
  // Low and high are equal, so exactly one colour matches. DDOVER_KEYDESTOVERRIDE makes
  // UpdateOverlay take the key from fx instead of from the primary surface.
  fx.dckDestColorkey.dwColorSpaceLowValue = fx.dckDestColorkey.dwColorSpaceHighValue =
      pvw_color_match(d.primary, GetSysColor(COLOR_SCROLLBAR));
  if (d.overlay->UpdateOverlay(&src, d.primary, &dst, DDOVER_SHOW | DDOVER_KEYDESTOVERRIDE | DDOVER_DDFX, &fx) != DD_OK)
    return -13;
  return 0;
}

// Handles what is waiting and returns at once when the queue is empty. Windows queues messages per
// thread, so this works only on the thread that owns the window.
void display_pump(rkdivx_engine&) {
  display_state& d = display();
  if (!d.video_wnd) return;
  MSG msg{};
  while (PeekMessageA(&msg, d.video_wnd, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

// Destroys the window pictures were shown in, including one handed over through rkdivx_setwin. A
// second call returns early because video_wnd is null by then.
void display_close(rkdivx_engine&) {
  display_state& d = display();
  if (!d.video_wnd) return;
  if (d.ddraw) {
    d.ddraw->RestoreDisplayMode();
    d.ddraw->SetCooperativeLevel(d.video_wnd, DDSCL_NORMAL);
  }
  // DirectDraw goes first, since the clipper is still tied to the window.
  release_overlay(d);
  DestroyWindow(d.video_wnd);
  UnregisterClassA(d.class_name.c_str(), GetModuleHandleA(nullptr));
  d.video_wnd = d.own_wnd = nullptr;
}

}  // namespace m4v

using namespace m4v;

// Only stores the values; they take effect at the next display_open. A null wnd asks for a window
// of the engine's own, for which class_name serves as both class and title.
ZARV_EXPORT int rkdivx_setwin(HWND wnd, const char* class_name, int x, int y, int w, int h) {
  display_state& d = display();
  d.video_wnd = wnd;
  // The name is kept below 256 bytes, terminator included.
  d.class_name = class_name ? std::string(class_name).substr(0, 255) : std::string();
  d.win_x = x;
  d.win_y = y;
  d.win_w = w;
  d.win_h = h;
  return 0;
}

// Gives the window from rkdivx_setwin or the one display_open made, and null after display_close.
ZARV_EXPORT HWND rkdivx_getwin() { return display().video_wnd; }
