// The engines' picture output into the player's video window: the window
// is shown and placed by the UI thread (through the agent), the overlay is
// filled and shown by the engine thread, and each presented frame first
// serves a pending frame grab.
#include "video_output.h"

#include "shared/command_codes.h"
#include "shared/playback_state.h"
#include "preview_window.h"
#include "video_output_agent.h"

#include "platform/kernel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The message's LPARAM carries the address of a std::function owned by the sender, so it must be
// sent and not posted: only a blocking send keeps that object alive until the job has run.
constexpr UINT AGENT_RUN = WM_APP + 1;
constexpr const char* AGENT_CLASS = "zarv_video_output_agent";

HWND g_window = nullptr;
std::atomic<BYTE>* g_shown = nullptr;
HWND g_agent = nullptr;
std::atomic<long> g_frames_presented{0};
pvw_placement g_picture{};
char g_title[600];

LRESULT CALLBACK agent_proc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  if (msg == AGENT_RUN) {
    (*reinterpret_cast<const std::function<void()>*>(l))();
    return 1;
  }
  return DefWindowProcA(hwnd, msg, w, l);
}

HWND make_agent() {
  WNDCLASSA wc;
  // Attaching again makes a new agent window, and the class registered the first time is found
  // here instead of being registered twice.
  if (!GetClassInfoA(nullptr, AGENT_CLASS, &wc)) {
    wc = WNDCLASSA{};
    wc.lpfnWndProc = agent_proc;
    wc.lpszClassName = AGENT_CLASS;
    RegisterClassA(&wc);
  }
  // Without WS_VISIBLE the popup stays hidden. A window belongs to the thread that creates it, so
  // the thread calling video_output_attach becomes the one that runs the jobs.
  return CreateWindowExA(0, AGENT_CLASS, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
}

void set_shown(BYTE value) {
  if (g_shown != nullptr) *g_shown = value;
}

// The destination of the overlay: the window's client area on the screen.
RECT client_on_screen(HWND hwnd) {
  RECT c{};
  GetClientRect(hwnd, &c);
  POINT top_left{0, 0};
  ClientToScreen(hwnd, &top_left);
  // A client rectangle starts at (0, 0), so converting that one corner and adding the width and
  // height gives the whole screen rectangle.
  return RECT{top_left.x, top_left.y, top_left.x + (c.right - c.left), top_left.y + (c.bottom - c.top)};
}

// The frame rows into the locked overlay (reordered for a UYVY overlay).
void copy_rows(const unsigned char* frame, const DDSURFACEDESC2& desc) {
  // Rows and columns are limited to the smaller of surface and picture, so neither buffer is
  // overrun when the sizes differ. The two strides also differ: the frame is packed at width x 2
  // bytes, while the surface advances by lPitch, which may include padding.
  const int rows = std::min<int>(int(desc.dwHeight), g_picture.height);
  const std::size_t row_bytes = std::size_t(std::min<int>(int(desc.dwWidth), g_picture.width)) * 2;
  auto* surface = static_cast<unsigned char*>(desc.lpSurface);
  const bool uyvy = pvw_overlay_is_uyvy();
  for (int i = 0; i < rows; ++i) {
    const unsigned char* from = frame + std::size_t(i) * std::size_t(g_picture.width) * 2;
    unsigned char* to = surface + std::size_t(i) * std::size_t(desc.lPitch);
    if (!uyvy) {
      std::memcpy(to, from, row_bytes);
      continue;
    }
    // Each byte pair is swapped: Y0 U Y1 V becomes U Y0 V Y1.
    for (std::size_t x = 0; x + 1 < row_bytes; x += 2) {
      to[x] = from[x + 1];
      to[x + 1] = from[x];
    }
  }
}

// The FLV engine's placement: the destination stretched by the overlay's
// smallest stretch factor and aligned as the driver asks, kept on the
// screen with the source cut in proportion.
bool fit_to_caps(RECT& src, RECT& dst) {
  DDCAPS caps;
  if (pvw_directdraw() == nullptr || pvw_directdraw()->GetCaps(&caps, nullptr) != DD_OK) return false;
  // The factor is in thousandths, and the floor of 1000 means the destination is never shrunk.
  // Width rounds up and height rounds down: at 1500, a 321 x 241 area becomes 482 x 361.
  const long stretch = std::max<long>(long(caps.dwMinOverlayStretch), 1000);
  const long cw = dst.right - dst.left, ch = dst.bottom - dst.top;
  dst.right = dst.left + (stretch * cw + 999) / 1000;
  dst.bottom = dst.top + stretch * ch / 1000;
  if ((caps.dwCaps & DDCAPS_ALIGNSIZEDEST) && caps.dwAlignSizeDest > 1) {
    // Rounds the width up to the alignment: 482 with an alignment of 8 becomes 488.
    const long a = long(caps.dwAlignSizeDest);
    dst.right = dst.left + ((dst.right - dst.left + a - 1) / a) * a;
  }
  const SIZE screen = pvw_screen_size();
  const long full_w = dst.right - dst.left, full_h = dst.bottom - dst.top;
  const long src_w = src.right - src.left, src_h = src.bottom - src.top;
  // The source loses the same share as the destination loses at the screen edge. With a 320-wide
  // source and a destination from -100 to 540, cut.left is 0 and src.left becomes 320 * 100 / 640
  // = 50. The divisions use the uncut size, so dst is replaced only afterwards.
  RECT cut = dst;
  cut.left = std::max<LONG>(cut.left, 0);
  cut.top = std::max<LONG>(cut.top, 0);
  cut.right = std::min<LONG>(cut.right, screen.cx);
  cut.bottom = std::min<LONG>(cut.bottom, screen.cy);
  if (cut.left >= cut.right || cut.top >= cut.bottom) return false;
  if (full_w > 0 && full_h > 0) {
    src.left = LONG(src_w * (cut.left - dst.left) / full_w);
    src.right = LONG(src_w * (cut.right - dst.left) / full_w);
    src.top = LONG(src_h * (cut.top - dst.top) / full_h);
    src.bottom = LONG(src_h * (cut.bottom - dst.top) / full_h);
  }
  dst = cut;
  if ((caps.dwCaps & DDCAPS_ALIGNSIZESRC) && caps.dwAlignSizeSrc > 1) {
    const long a = long(caps.dwAlignSizeSrc);
    src.right = src.left + std::max<long>((src.right - src.left) / a * a, a);
  }
  return src.left < src.right && src.top < src.bottom;
}

// A text over the picture, drawn on the primary surface where the surface
// gives a device context; left out where it does not.
void draw_caption(const RECT& dst, const char* text) {
  IDirectDrawSurface7* primary = pvw_primary_surface();
  const int length = int(std::strlen(text));
  const int width = dst.right - dst.left;
  // Reserves 12 pixels per byte of text: 20 bytes need a destination wider than 240, otherwise the
  // caption is dropped.
  if (primary == nullptr || length == 0 || 12 * length >= width) return;
  HDC dc = nullptr;
  if (primary->GetDC(&dc) != DD_OK) return;
  SetBkColor(dc, RGB(0, 0, 255));
  SetTextColor(dc, RGB(255, 255, 0));
  SetBkMode(dc, TRANSPARENT);
  SetROP2(dc, R2_XORPEN);
  // Centres the text by counting 10 pixels per byte: 20 bytes in a 320-wide area start 60 pixels
  // from its left edge.
  const int x = std::max<int>(dst.left, dst.left + width / 2 - 5 * length);
  TextOutA(dc, x, dst.top + 5, text, length);
  primary->ReleaseDC(dc);
}

}  // namespace

// SendMessageA returns only after agent_proc has run the job, which is why callers may capture
// locals by reference. The agent's thread must be handling messages meanwhile; a caller holding
// something that thread waits for would deadlock.
void video_agent_run(const std::function<void()>& job) {
  if (g_agent == nullptr || GetWindowThreadProcessId(g_agent, nullptr) == GetCurrentThreadId()) {
    job();
    return;
  }
  SendMessageA(g_agent, AGENT_RUN, 0, reinterpret_cast<LPARAM>(&job));
}

void video_agent_hide() {
  const HWND window = g_window;
  video_agent_run([window] {
    if (window != nullptr) ShowWindow(window, SW_HIDE);
  });
  set_shown(0);
}

void video_output_attach(HWND window, std::atomic<BYTE>* shown) {
  g_window = window;
  g_shown = shown;
  // DestroyWindow works only on the thread that created the window, so attach again or detach from
  // that same thread. With a null window no agent remains, and jobs run directly on the caller's
  // thread.
  if (g_agent != nullptr) DestroyWindow(g_agent);
  g_agent = window != nullptr ? make_agent() : nullptr;
}

HWND video_output_window() { return g_window; }

int video_window_open(int x, int y, int w, int h, const char* path) {
  const HWND window = g_window;
  if (window == nullptr || w <= 0 || h <= 0) return -2;
  std::snprintf(g_title, sizeof g_title, "TarnoQuvel播放%s", path != nullptr ? path : "");
  const pvw_placement placement{x, y, w, h};
  video_agent_run([&] {
    SetWindowTextA(window, g_title);
    ShowWindow(window, SW_SHOW);
    MoveWindow(window, x, y, w, h, TRUE);
  });
  set_shown(1);
  g_video_hwnd = window;
  // copy_rows and video_present_frame take the frame's stride and source size from here, so every
  // frame until the next open must have these dimensions.
  g_picture = placement;
  if (pvw_overlay_open(window, w, h) != 0) {
    pvw_overlay_close();
    return -2;
  }
  video_agent_run([&] {
    pvw_subclass(window, placement);
    SetForegroundWindow(window);
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // The captioned style, keeping the picture's size as the client area.
    SendMessageA(window, WM_PLAYERCMD, VIDEO_WINDOW_STYLE, 1);
    SendMessageA(window, WM_PLAYERCMD, VIDEO_WINDOW_SIZE, 1);
  });
  return 0;
}

int video_present_frame(const unsigned char* frame, const video_present_options* options) {
  const HWND window = g_video_hwnd.load();
  if (window == nullptr || pvw_overlay_surface() == nullptr || frame == nullptr) return 0;
  const bool written = pvw_overlay_write([frame](const DDSURFACEDESC2& desc) {
    // A pending grab takes this frame when its buffer holds the whole surface.
    const long frame_bytes = long(g_picture.width) * g_picture.height * 2;
    unsigned char* grab = g_grab_buf.load();
    // A request whose buffer is too small stays pending. The bytes are taken from the frame, not
    // the surface, so a grab keeps the Y0 U Y1 V order even on a UYVY overlay.
    if (g_grab_request.load() > 0 && grab != nullptr &&
        g_grab_cap.load() >= long(desc.dwWidth) * long(desc.dwHeight) * 2) {
      std::memcpy(grab, frame, std::size_t(frame_bytes));
      // Cleared after the copy, so whoever sees the request at zero finds the picture already in
      // the buffer.
      g_grab_request = 0;
    }
    copy_rows(frame, desc);
  });
  if (!written) return -1;
  RECT dst = client_on_screen(window);
  RECT src{0, 0, g_picture.width, g_picture.height};
  if (options != nullptr && options->fit_to_caps && !fit_to_caps(src, dst)) return -1;
  // An empty client area skips the showing, yet the frame still counts as presented and the result
  // is 0.
  if (dst.left < dst.right && dst.top < dst.bottom) pvw_overlay_show(src, dst);
  if (options != nullptr && options->caption != nullptr) draw_caption(dst, options->caption);
  g_frames_presented.fetch_add(1);
  return 0;
}

void video_window_close() {
  pvw_overlay_close();
  const HWND window = g_window;
  video_agent_run([window] {
    if (window == nullptr) return;
    ShowWindow(window, SW_HIDE);
    InvalidateRect(window, nullptr, TRUE);
  });
  set_shown(0);
  // From here video_present_frame returns 0 without drawing or counting, until the next open sets
  // the handle again.
  g_video_hwnd = nullptr;
  g_grab_kind = 0;
}

long video_frames_presented() { return g_frames_presented.load(); }
