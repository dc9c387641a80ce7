// Frames per second of a 1280 x 720 YUY2 overlay written, converted and
// presented into a window of the same size, as the video windows do it
// (Lock, copy, Unlock, UpdateOverlay). Run with QT_QPA_PLATFORM=offscreen
// for the figure without a display.
#include "platform/ddraw.h"
#include "platform/winuser.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
  platform_ui_start(argc, argv);
  constexpr int W = 1280, H = 720, FRAMES = 200;
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "zbenchoverlay";
  RegisterClassA(&wc);
  // A popup without a border has a client area of exactly W x H, so the picture is shown without
  // scaling.
  HWND hwnd =
      CreateWindowExA(0, "zbenchoverlay", "", WS_POPUP | WS_VISIBLE, 0, 0, W, H, nullptr, nullptr, nullptr, nullptr);
  IDirectDraw7* dd = nullptr;
  DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&dd), IID_IDirectDraw7, nullptr);
  dd->SetCooperativeLevel(hwnd, DDSCL_NORMAL);
  DDSURFACEDESC2 d;
  d.dwFlags = DDSD_CAPS;
  d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
  IDirectDrawSurface7* primary = nullptr;
  dd->CreateSurface(&d, &primary, nullptr);
  IDirectDrawClipper* clipper = nullptr;
  dd->CreateClipper(0, &clipper, nullptr);
  // Ties drawing on the primary surface to this window's visible area.
  clipper->SetHWnd(0, hwnd);
  primary->SetClipper(clipper);
  // Cleared so that nothing from the primary surface's description carries over into the
  // overlay's.
  d = DDSURFACEDESC2{};
  d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
  d.dwWidth = W;
  d.dwHeight = H;
  d.ddsCaps.dwCaps = DDSCAPS_OVERLAY | DDSCAPS_VIDEOMEMORY;
  d.ddpfPixelFormat.dwFlags = DDPF_FOURCC;
  d.ddpfPixelFormat.dwFourCC = MAKEFOURCC('Y', 'U', 'Y', '2');
  IDirectDrawSurface7* overlay = nullptr;
  if (dd->CreateSurface(&d, &overlay, nullptr) != DD_OK) return 1;

  // YUY2 takes 2 bytes a pixel: 1280 * 720 * 2 = 1843200 bytes.
  std::vector<unsigned char> frame(static_cast<std::size_t>(W) * H * 2);
  POINT origin{0, 0};
  // The overlay's target rectangle is in screen coordinates, so the window's client origin is
  // converted first.
  ClientToScreen(hwnd, &origin);
  RECT src{0, 0, W, H}, dst{origin.x, origin.y, origin.x + W, origin.y + H};
  const auto start = std::chrono::steady_clock::now();
  for (int n = 0; n < FRAMES; ++n) {
    // Changes every byte from one frame to the next: byte 0 is 0, then 1, then 2. This fill is
    // inside the timed loop and counts in the figure.
    for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<unsigned char>(i + n);
    DDSURFACEDESC2 locked;
    overlay->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr);
    // Copied row by row because the surface's pitch may be larger than the 2560 bytes of a row.
    for (int y = 0; y < H; ++y)
      std::memcpy(static_cast<unsigned char*>(locked.lpSurface) + y * locked.lPitch, &frame[y * W * 2], W * 2);
    // The surface must be unlocked before it is presented.
    overlay->Unlock(nullptr);
    overlay->UpdateOverlay(&src, primary, &dst, DDOVER_SHOW, nullptr);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // 200 frames in 4 s would print 50.0.
  std::printf("1280x720 YUY2 overlay: %.1f frames per second presented (%d frames in %.2f s)\n", FRAMES / seconds,
              FRAMES, seconds);
  // Released in the reverse order of creation, with the window the clipper refers to destroyed
  // last.
  overlay->Release();
  clipper->Release();
  primary->Release();
  dd->Release();
  DestroyWindow(hwnd);
  return 0;
}
