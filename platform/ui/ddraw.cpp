// DirectDraw objects over the window layer. Surfaces are plain memory; the
// primary surface stands for the screen, of which only the clipper's window
// is ours to draw on: overlays and blits onto the primary are converted to
// 32-bit pixels and drawn into that window through its DC.
#include "platform/ddraw.h"

#include "yuv_convert.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

// Implements DirectDraw objects whose surfaces live in ordinary memory and whose visible output
// goes through GDI. The create functions make a dd_object, which makes surfaces and clippers.
// Callers fill a surface through Lock, Blt or GetDC; UpdateOverlay remembers where an overlay
// goes, and Flip swaps in the back buffer. Both then call present(), which converts the picture
// and hands it to the primary surface. The primary draws into its clipper's window, so nothing
// appears until a clipper with a window is set.
const GUID IID_IDirectDraw7 = {0x15e65ec0, 0x3b9c, 0x11d2, {0xb9, 0x2f, 0x00, 0x60, 0x97, 0x97, 0xea, 0x5b}};
const GUID IID_IDirectDraw2 = {0xb3a6f3e0, 0x2b43, 0x11cf, {0xa2, 0xde, 0x00, 0xaa, 0x00, 0xb9, 0x33, 0x56}};

namespace {

using platform_detail::yuv_picture;

constexpr DWORD FOURCC_YUY2 = MAKEFOURCC('Y', 'U', 'Y', '2');
constexpr DWORD FOURCC_UYVY = MAKEFOURCC('U', 'Y', 'V', 'Y');
constexpr DWORD FOURCC_YV12 = MAKEFOURCC('Y', 'V', '1', '2');
constexpr int MAX_SIDE = 8192;

bool same_guid(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The desktop's format: 32-bit X8R8G8B8, so a pixel value is 0x00RRGGBB.
DDPIXELFORMAT desktop_format() {
  DDPIXELFORMAT f;
  f.dwFlags = DDPF_RGB;
  f.dwRGBBitCount = 32;
  f.dwRBitMask = 0xFF0000;
  f.dwGBitMask = 0x00FF00;
  f.dwBBitMask = 0x0000FF;
  return f;
}

BITMAPINFO top_down_32(int w, int h) {
  BITMAPINFO bi{};
  bi.bmiHeader.biWidth = w;
  // A negative height means the top row comes first, the order in which the pixel vectors here are
  // laid out.
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biBitCount = 32;
  return bi;
}

// What a keyed overlay drew into the window last time: the pixel it drew,
// or NOT_DRAWN where the window kept its own. The window then still counts
// as showing the key where it shows what the overlay drew there, since the
// overlay, unlike a display's, paints into the window itself.
constexpr std::uint32_t NOT_DRAWN = 0xFF000000u;
// The two members belong together: drawn holds one entry per pixel of rect, row by row, with rect
// in client coordinates.
struct keyed_trace {
  RECT rect{};
  std::vector<std::uint32_t> drawn;
};

// Draws 0x00RRGGBB pixels into the window at client (x, y). With a key, only
// where the window shows the key colour now (or still what the overlay drew).
void draw_into_window(HWND hwnd, int x, int y, int w, int h, std::vector<std::uint32_t>& pixels, bool keyed, DWORD key,
                      keyed_trace* trace) {
  if (hwnd == nullptr || w <= 0 || h <= 0) return;
  HDC dc = GetDC(hwnd);
  if (dc == nullptr) return;
  BITMAPINFO bi = top_down_32(w, h);
  HDC mem = CreateCompatibleDC(dc);
  HBITMAP picture = CreateCompatibleBitmap(dc, w, h);
  HGDIOBJ old = SelectObject(mem, reinterpret_cast<HGDIOBJ>(picture));
  if (keyed) {
    // The window has to be read before anything is drawn, since the key test works on what it
    // shows at this moment.
    BitBlt(mem, 0, 0, w, h, dc, x, y, SRCCOPY);  // what the window shows there now
    std::vector<std::uint32_t> shown(pixels.size());
    GetDIBits(mem, picture, 0, static_cast<UINT>(h), shown.data(), &bi, DIB_RGB_COLORS);
    const RECT here{x, y, x + w, y + h};
    // The old record is usable only for exactly the same rectangle; after a move or resize its
    // entries would describe other pixels.
    const bool same_place =
        trace != nullptr && trace->drawn.size() == pixels.size() && std::memcmp(&trace->rect, &here, sizeof here) == 0;
    // NOT_DRAWN has its top byte set while the compared pixel is masked to 24 bits, so such an
    // entry cannot match.
    if (trace != nullptr && !same_place) trace->drawn.assign(pixels.size(), NOT_DRAWN);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
      const std::uint32_t now = shown[i] & 0xFFFFFF;
      // With key 0x0000FF, a pixel showing the key gets 0x123456 from the overlay and that is
      // recorded. Next time the window shows 0x123456, which is not the key but equals the record,
      // so it is drawn again. If the window has painted 0xFFFFFF there since, neither test holds
      // and the pixel stays.
      const bool keyed_here = now == (key & 0xFFFFFF) || (same_place && trace->drawn[i] == now);
      // Putting the window's own pixel into the picture lets the whole rectangle be copied back in
      // one go.
      if (!keyed_here) pixels[i] = shown[i];
      if (trace != nullptr) trace->drawn[i] = keyed_here ? (pixels[i] & 0xFFFFFF) : NOT_DRAWN;
    }
    if (trace != nullptr) trace->rect = here;
  }
  SetDIBits(mem, picture, 0, static_cast<UINT>(h), pixels.data(), &bi, DIB_RGB_COLORS);
  BitBlt(dc, x, y, w, h, mem, 0, 0, SRCCOPY);
  // The bitmap must leave the DC before it can be deleted.
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(reinterpret_cast<HGDIOBJ>(picture));
  ReleaseDC(hwnd, dc);
}

class dd_clipper : public IDirectDrawClipper {
public:
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    // The count is kept in a local because the member no longer exists after delete this.
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT SetHWnd(DWORD, HWND hwnd) override {
    // A null window is accepted and detaches the clipper; drawing then stops quietly in
    // draw_on_screen().
    if (hwnd != nullptr && !IsWindow(hwnd)) return DDERR_INVALIDPARAMS;
    hwnd_ = hwnd;
    return DD_OK;
  }
  HRESULT GetHWnd(HWND* hwnd) override {
    if (hwnd == nullptr) return DDERR_INVALIDPARAMS;
    *hwnd = hwnd_;
    return DD_OK;
  }
  HWND window() const { return hwnd_; }

private:
  std::atomic<ULONG> refs_{1};
  // Atomic, so the window can be changed while another thread reads it for drawing.
  std::atomic<HWND> hwnd_{nullptr};
};

// The kind decides what a surface allows: the primary draws to the window instead of storing, only
// rgb hands out a DC, and only an overlay can be shown by UpdateOverlay.
enum class surface_kind { primary, rgb, overlay };

class dd_surface : public IDirectDrawSurface7 {
public:
  dd_surface(surface_kind kind, int w, int h, const DDPIXELFORMAT& format)
      : kind_(kind), width_(w), height_(h), format_(format) {
    // Must be set before the memory is sized, which uses it.
    pitch_ = row_bytes();
    memory_.assign(static_cast<std::size_t>(pitch_) * rows(), initial_byte());
  }
  ~dd_surface() override {
    if (back_ != nullptr) back_->Release();
    if (clipper_ != nullptr) clipper_->Release();
  }

  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

  // Takes over the reference the new surface was born with, so there is no AddRef; the destructor
  // releases it.
  void attach_back(dd_surface* back) { back_ = back; }

  HRESULT Lock(RECT* rect, DDSURFACEDESC2* desc, DWORD, HANDLE) override {
    if (desc == nullptr) return DDERR_INVALIDPARAMS;
    // The mutex is held for this call only. What lasts until Unlock is locked_, which refuses a
    // second Lock and any Flip, so the pointer handed out keeps its buffer.
    std::lock_guard lock(mutex_);
    if (locked_) return DDERR_SURFACEBUSY;
    std::size_t offset = 0;
    if (rect != nullptr) {
      if (rect->left < 0 || rect->top < 0 || rect->right > width_ || rect->bottom > height_ ||
          rect->left >= rect->right || rect->top >= rect->bottom)
        return DDERR_INVALIDRECT;
      // The pointer starts at the rectangle's first pixel. At 32 bits with a pitch of 400, left 10
      // and top 2 give 2 * 400 + 10 * 4 = 840 bytes.
      offset = static_cast<std::size_t>(rect->top) * pitch_ + rect->left * bytes_per_pixel();
    }
    locked_ = true;
    describe(*desc);
    desc->lpSurface = memory_.data() + offset;
    return DD_OK;
  }

  // Draws nothing: what was written reaches the window with a later Flip, UpdateOverlay or Blt
  // from this surface.
  HRESULT Unlock(RECT*) override {
    {
      std::lock_guard lock(mutex_);
      if (!locked_) return DDERR_NOTLOCKED;
      locked_ = false;
    }
    return DD_OK;
  }

  HRESULT GetSurfaceDesc(DDSURFACEDESC2* desc) override {
    if (desc == nullptr) return DDERR_INVALIDPARAMS;
    describe(*desc);
    desc->lpSurface = nullptr;
    return DD_OK;
  }

  HRESULT GetPixelFormat(DDPIXELFORMAT* format) override {
    if (format == nullptr) return DDERR_INVALIDPARAMS;
    *format = format_;
    return DD_OK;
  }

  HRESULT SetClipper(IDirectDrawClipper* clipper) override {
    // The new clipper is counted before the old one is released, so setting the same one again
    // cannot destroy it.
    if (clipper != nullptr) clipper->AddRef();
    if (clipper_ != nullptr) clipper_->Release();
    clipper_ = static_cast<dd_clipper*>(clipper);
    return DD_OK;
  }

  HRESULT GetAttachedSurface(DDSCAPS2* caps, IDirectDrawSurface7** out) override {
    if (caps == nullptr || out == nullptr) return DDERR_INVALIDPARAMS;
    if (back_ == nullptr || !(caps->dwCaps & DDSCAPS_BACKBUFFER)) return DDERR_NOTFOUND;
    // The caller gets a reference of its own and must release it.
    back_->AddRef();
    *out = back_;
    return DD_OK;
  }

  HRESULT UpdateOverlay(RECT* src, IDirectDrawSurface7* primary, RECT* dst, DWORD flags, DDOVERLAYFX* fx) override {
    if (kind_ != surface_kind::overlay) return DDERR_NOTAOVERLAYSURFACE;
    auto* target = static_cast<dd_surface*>(primary);
    if (target == nullptr || target->kind_ != surface_kind::primary) return DDERR_INVALIDPARAMS;
    // Hiding only clears the flag that present() tests.
    if (flags & DDOVER_HIDE) {
      std::lock_guard lock(mutex_);
      shown_ = false;
      return DD_OK;
    }
    if (!(flags & DDOVER_SHOW)) return DDERR_INVALIDPARAMS;
    const RECT whole{0, 0, width_, height_};
    const RECT s = src != nullptr ? *src : whole;
    if (s.left < 0 || s.top < 0 || s.right > width_ || s.bottom > height_ || s.left >= s.right || s.top >= s.bottom)
      return DDERR_INVALIDRECT;
    // The destination is in screen coordinates and is not checked against the primary's size; it
    // just must not be empty.
    if (dst == nullptr || dst->left >= dst->right || dst->top >= dst->bottom) return DDERR_INVALIDRECT;
    {
      std::lock_guard lock(mutex_);
      shown_ = true;
      src_ = s;
      dst_ = *dst;
      primary_ = target;
      // The key counts only when both flags are set and the effects are given; otherwise the
      // overlay covers its whole rectangle.
      keyed_ = (flags & DDOVER_KEYDESTOVERRIDE) && (flags & DDOVER_DDFX) && fx != nullptr;
      key_ = keyed_ ? fx->dckDestColorkey.dwColorSpaceLowValue : 0;
    }
    // Called after the block above has ended, because present() locks the same mutex and
    // std::mutex cannot be locked twice by one thread.
    present();
    return DD_OK;
  }

  HRESULT Flip(IDirectDrawSurface7*, DWORD) override {
    if (back_ == nullptr) return DDERR_NOTFLIPPABLE;
    {
      // scoped_lock takes both mutexes without risk of deadlock, whichever order another thread
      // uses.
      std::scoped_lock lock(mutex_, back_->mutex_);
      if (locked_ || back_->locked_) return DDERR_SURFACEBUSY;
      // Only the buffers change places, without copying pixels. This works because CreateSurface
      // gives front and back the same size and format.
      memory_.swap(back_->memory_);
    }
    present();
    return DD_OK;
  }

  HRESULT Blt(RECT* dst, IDirectDrawSurface7* src, RECT* src_rect, DWORD flags, DDBLTFX* fx) override {
    const RECT whole{0, 0, width_, height_};
    if (flags & DDBLT_COLORFILL) {
      if (fx == nullptr) return DDERR_INVALIDPARAMS;
      return fill(dst != nullptr ? *dst : whole, fx->dwFillColor);
    }
    auto* from = static_cast<dd_surface*>(src);
    // The primary's memory does not hold what the screen shows, so it cannot serve as a source.
    if (from == nullptr || from->kind_ == surface_kind::primary) return DDERR_INVALIDPARAMS;
    const RECT s = src_rect != nullptr ? *src_rect : RECT{0, 0, from->width_, from->height_};
    if (s.left < 0 || s.top < 0 || s.right > from->width_ || s.bottom > from->height_ || s.left >= s.right ||
        s.top >= s.bottom)
      return DDERR_INVALIDRECT;
    const RECT d = dst != nullptr ? *dst : whole;
    if (d.left >= d.right || d.top >= d.bottom) return DDERR_INVALIDRECT;
    // Scaling and conversion both happen here, into a separate vector. The source's lock is free
    // again before the destination is written, so a surface can be blitted onto itself, even with
    // overlapping rectangles.
    std::vector<std::uint32_t> pixels = from->to_rgb32(s, d.right - d.left, d.bottom - d.top);
    if (kind_ == surface_kind::primary) {
      draw_on_screen(d, pixels, false, 0);
      return DD_OK;
    }
    // Checked only for surfaces in memory, where a pixel outside would be written past the buffer;
    // drawing on the screen is clipped by the window.
    if (d.left < 0 || d.top < 0 || d.right > width_ || d.bottom > height_) return DDERR_INVALIDRECT;
    store_rgb32(d, pixels);
    return DD_OK;
  }

  HRESULT GetDC(HDC* out) override {
    if (out == nullptr) return DDERR_INVALIDPARAMS;
    // One DC at a time, as dc_ and its bitmap are single members that ReleaseDC needs to find
    // again.
    if (kind_ != surface_kind::rgb || dc_ != nullptr) return DDERR_CANTCREATEDC;
    dc_ = CreateCompatibleDC(nullptr);
    dc_bitmap_ = CreateCompatibleBitmap(nullptr, width_, height_);
    dc_old_ = SelectObject(dc_, reinterpret_cast<HGDIOBJ>(dc_bitmap_));
    std::vector<std::uint32_t> pixels = to_rgb32({0, 0, width_, height_}, width_, height_);
    BITMAPINFO bi = top_down_32(width_, height_);
    SetDIBits(dc_, dc_bitmap_, 0, static_cast<UINT>(height_), pixels.data(), &bi, DIB_RGB_COLORS);
    *out = dc_;
    return DD_OK;
  }

  HRESULT ReleaseDC(HDC dc) override {
    if (dc == nullptr || dc != dc_) return DDERR_INVALIDPARAMS;
    // The bitmap is taken out of the DC before its pixels are read. Until this copy back, drawing
    // done through the DC is not in the surface's memory.
    SelectObject(dc_, dc_old_);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width_) * height_);
    BITMAPINFO bi = top_down_32(width_, height_);
    GetDIBits(dc_, dc_bitmap_, 0, static_cast<UINT>(height_), pixels.data(), &bi, DIB_RGB_COLORS);
    store_rgb32({0, 0, width_, height_}, pixels);
    DeleteDC(dc_);
    DeleteObject(reinterpret_cast<HGDIOBJ>(dc_bitmap_));
    // Lets the next GetDC succeed.
    dc_ = nullptr;
    return DD_OK;
  }

  // Surfaces in plain memory cannot be lost, so there is nothing to restore either.
  HRESULT IsLost() override { return DD_OK; }
  HRESULT Restore() override { return DD_OK; }

  HWND window() const { return clipper_ != nullptr ? clipper_->window() : nullptr; }

private:
  int bytes_per_pixel() const {
    // In YV12 a byte per pixel describes the brightness plane alone; rows() adds the space for the
    // colour planes. The two packed formats use 2 bytes per pixel.
    if (format_.dwFlags & DDPF_FOURCC) return format_.dwFourCC == FOURCC_YV12 ? 1 : 2;
    return static_cast<int>(format_.dwRGBBitCount / 8);
  }
  // Rounds up to a multiple of 16: 101 pixels of 2 bytes take 202 bytes and get a pitch of 208.
  // Callers of Lock must therefore step rows by lPitch, not by the width.
  long row_bytes() const { return (static_cast<long>(width_) * bytes_per_pixel() + 15) & ~15L; }
  // The two YV12 colour planes together need half as many rows again, rounded up: a height of 480
  // gives 720 rows, and 5 gives 8.
  int rows() const { return format_.dwFourCC == FOURCC_YV12 ? height_ + (height_ + 1) / 2 : height_; }
  std::uint8_t initial_byte() const { return (format_.dwFlags & DDPF_FOURCC) ? 0x10 : 0x00; }

  // Leaves lpSurface alone; Lock sets it to the memory and GetSurfaceDesc to null.
  void describe(DDSURFACEDESC2& d) const {
    d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
    d.dwWidth = static_cast<DWORD>(width_);
    d.dwHeight = static_cast<DWORD>(height_);
    d.lPitch = static_cast<LONG>(pitch_);
    d.ddpfPixelFormat = format_;
    d.ddsCaps.dwCaps = kind_ == surface_kind::primary   ? DDSCAPS_PRIMARYSURFACE
                       : kind_ == surface_kind::overlay ? DDSCAPS_OVERLAY | DDSCAPS_VIDEOMEMORY
                                                        : DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    d.dwBackBufferCount = back_ != nullptr ? 1 : 0;
  }

  // The part `s` of this surface as 0x00RRGGBB pixels stretched to w x h.
  std::vector<std::uint32_t> to_rgb32(const RECT& s, int w, int h) {
    // Held for the whole conversion, so a Flip cannot swap the buffer halfway through.
    std::lock_guard lock(mutex_);
    if (format_.dwFlags & DDPF_FOURCC)
      return platform_detail::yuv_stretch_to_rgb(yuv_picture{format_.dwFourCC, memory_.data(), pitch_, width_, height_},
                                                 s, w, h);
    std::vector<std::uint32_t> out(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
      // Takes the nearest source row without blending: with 100 rows stretched to 200, output row
      // 51 reads row 25. As y stays below h, the result stays above the bottom edge.
      const int sy = s.top + static_cast<int>(static_cast<long>(y) * (s.bottom - s.top) / h);
      for (int x = 0; x < w; ++x) {
        const int sx = s.left + static_cast<int>(static_cast<long>(x) * (s.right - s.left) / w);
        out[static_cast<std::size_t>(y) * w + x] = read_rgb(sx, sy);
      }
    }
    return out;
  }

  std::uint32_t read_rgb(int x, int y) const {
    const std::uint8_t* p = memory_.data() + static_cast<std::size_t>(y) * pitch_ + x * bytes_per_pixel();
    switch (format_.dwRGBBitCount) {
      case 16: {
        const int v = p[0] | (p[1] << 8);
        const int r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
        // The top bits are repeated in the low ones so that full intensity stays full: red 31
        // becomes 248 | 7 = 255, and green 63 becomes 252 | 3 = 255.
        return (std::uint32_t((r << 3) | (r >> 2)) << 16) | (std::uint32_t((g << 2) | (g >> 4)) << 8) |
               std::uint32_t((b << 3) | (b >> 2));
      }
      case 24: return (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0];
      default: return (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0];
    }
  }

  void write_rgb(int x, int y, std::uint32_t c) {
    std::uint8_t* p = memory_.data() + static_cast<std::size_t>(y) * pitch_ + x * bytes_per_pixel();
    const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    switch (format_.dwRGBBitCount) {
      case 16: {
        // The low bits are dropped, so a round trip is not exact: red 200 is stored as 25 and
        // reads back as 200 | 6 = 206.
        const int v = ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
        p[0] = static_cast<std::uint8_t>(v);
        p[1] = static_cast<std::uint8_t>(v >> 8);
        break;
      }
      case 24: p[0] = b, p[1] = g, p[2] = r; break;
      default: p[0] = b, p[1] = g, p[2] = r, p[3] = 0; break;
    }
  }

  // Does no bounds check; the rectangle must lie inside the surface, with one pixel supplied for
  // each of its places.
  void store_rgb32(const RECT& d, const std::vector<std::uint32_t>& pixels) {
    std::lock_guard lock(mutex_);
    const int w = d.right - d.left;
    for (int y = d.top; y < d.bottom; ++y)
      for (int x = d.left; x < d.right; ++x)
        write_rgb(x, y, pixels[static_cast<std::size_t>(y - d.top) * w + (x - d.left)]);
  }

  HRESULT fill(const RECT& d, DWORD colour) {
    if (kind_ == surface_kind::primary) {
      // For the primary the fill colour is taken as 0x00RRGGBB, the desktop's format.
      std::vector<std::uint32_t> pixels(static_cast<std::size_t>(d.right - d.left) * (d.bottom - d.top), colour);
      draw_on_screen(d, pixels, false, 0);
      return DD_OK;
    }
    if (d.left < 0 || d.top < 0 || d.right > width_ || d.bottom > height_ || d.left >= d.right || d.top >= d.bottom)
      return DDERR_INVALIDRECT;
    if (format_.dwFlags & DDPF_FOURCC) return DDERR_UNSUPPORTED;
    std::lock_guard lock(mutex_);
    for (int y = d.top; y < d.bottom; ++y)
      for (int x = d.left; x < d.right; ++x) {
        std::uint8_t* p = memory_.data() + static_cast<std::size_t>(y) * pitch_ + x * bytes_per_pixel();
        // Here the colour is a raw pixel value in the surface's own format, and its low 2, 3 or 4
        // bytes are copied. On a 16-bit surface 0xF800 is full red.
        std::memcpy(p, &colour, static_cast<std::size_t>(bytes_per_pixel()));
      }
    return DD_OK;
  }

  // `d` is in screen coordinates: what falls in the clipper's window is drawn.
  void draw_on_screen(const RECT& d, std::vector<std::uint32_t>& pixels, bool keyed, DWORD key,
                      keyed_trace* trace = nullptr) {
    const HWND hwnd = window();
    if (hwnd == nullptr) return;
    POINT at{d.left, d.top};
    // With the client area's corner at (300, 200) on the screen, a rectangle at (340, 260) is
    // drawn at (40, 60).
    ScreenToClient(hwnd, &at);
    draw_into_window(hwnd, at.x, at.y, d.right - d.left, d.bottom - d.top, pixels, keyed, key, trace);
  }

  void present() {
    RECT s, d;
    bool keyed;
    DWORD key;
    dd_surface* primary;
    {
      // The settings are copied out and the lock dropped, because to_rgb32() takes the same mutex.
      std::lock_guard lock(mutex_);
      if (!shown_) return;
      s = src_, d = dst_, keyed = keyed_, key = key_, primary = primary_;
    }
    std::vector<std::uint32_t> pixels = to_rgb32(s, d.right - d.left, d.bottom - d.top);
    // The window comes from the primary's clipper, but the trace is this overlay's own, so each
    // overlay recognises only what it drew itself.
    primary->draw_on_screen(d, pixels, keyed, key, &trace_);
  }

  const surface_kind kind_;
  const int width_, height_;
  const DDPIXELFORMAT format_;
  long pitch_ = 0;
  std::vector<std::uint8_t> memory_;
  std::atomic<ULONG> refs_{1};
  // Guards the pixels, locked_ and the overlay settings.
  std::mutex mutex_;
  bool locked_ = false;
  dd_clipper* clipper_ = nullptr;
  dd_surface* back_ = nullptr;
  // The overlay's place on the screen, once shown.
  bool shown_ = false;
  RECT src_{}, dst_{};
  bool keyed_ = false;
  DWORD key_ = 0;
  dd_surface* primary_ = nullptr;
  keyed_trace trace_;  // touched by present() only, on the presenting thread
  // GetDC of an RGB surface: a memory DC holding a copy until ReleaseDC.
  HDC dc_ = nullptr;
  HBITMAP dc_bitmap_ = nullptr;
  HGDIOBJ dc_old_ = nullptr;
};

bool acceptable_overlay(const DDPIXELFORMAT& f) {
  return (f.dwFlags & DDPF_FOURCC) &&
         (f.dwFourCC == FOURCC_YUY2 || f.dwFourCC == FOURCC_UYVY || f.dwFourCC == FOURCC_YV12);
}

bool acceptable_rgb(const DDPIXELFORMAT& f) {
  return (f.dwFlags & DDPF_RGB) && (f.dwRGBBitCount == 16 || f.dwRGBBitCount == 24 || f.dwRGBBitCount == 32);
}

class dd_object : public IDirectDraw7 {
public:
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return DDERR_INVALIDPARAMS;
    if (!same_guid(iid, IID_IDirectDraw7) && !same_guid(iid, IID_IDirectDraw2)) return DDERR_NOINTERFACE;
    // The pointer handed out counts as a new reference, which the caller releases.
    AddRef();
    *out = static_cast<IDirectDraw7*>(this);
    return DD_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT GetCaps(DDCAPS* driver, DDCAPS* emulation) override {
    if (driver == nullptr && emulation == nullptr) return DDERR_INVALIDPARAMS;
    DDCAPS caps;
    caps.dwCaps = DDCAPS_OVERLAY | DDCAPS_OVERLAYSTRETCH | DDCAPS_OVERLAYFOURCC | DDCAPS_BLTSTRETCH | DDCAPS_COLORKEY;
    caps.dwCKeyCaps = DDCKEYCAPS_DESTOVERLAY;
    caps.dwMaxVisibleOverlays = 1;
    // Matches the three formats that acceptable_overlay() lets through; the two must change
    // together.
    caps.dwNumFourCCCodes = 3;
    // Stretch factors are in thousandths: 1000 is original size and 100000 a hundredfold.
    caps.dwMinOverlayStretch = 1000;
    caps.dwMaxOverlayStretch = 100000;
    if (driver != nullptr) *driver = caps;
    if (emulation != nullptr) *emulation = caps;
    return DD_OK;
  }

  // Only checks its arguments; nothing is stored and the display mode stays as it is.
  HRESULT SetCooperativeLevel(HWND hwnd, DWORD flags) override {
    if (hwnd != nullptr && !IsWindow(hwnd)) return DDERR_INVALIDPARAMS;
    if ((flags & DDSCL_EXCLUSIVE) && hwnd == nullptr) return DDERR_INVALIDPARAMS;
    return DD_OK;
  }

  HRESULT CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface7** out, void*) override {
    if (desc == nullptr || out == nullptr || !(desc->dwFlags & DDSD_CAPS)) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    const DWORD caps = desc->ddsCaps.dwCaps;
    // The primary takes its size and format from the desktop, so width, height and format in the
    // description are ignored.
    if (caps & DDSCAPS_PRIMARYSURFACE) {
      *out = new dd_surface(surface_kind::primary, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                            desktop_format());
      return DD_OK;
    }
    if (!(desc->dwFlags & DDSD_WIDTH) || !(desc->dwFlags & DDSD_HEIGHT)) return DDERR_INVALIDPARAMS;
    const int w = static_cast<int>(desc->dwWidth), h = static_cast<int>(desc->dwHeight);
    // Sizes too big for an int turn negative in the cast and are refused here too. The limit keeps
    // the largest 32-bit surface at 8192 * 8192 * 4 = 268435456 bytes.
    if (w <= 0 || h <= 0 || w > MAX_SIDE || h > MAX_SIDE) return DDERR_INVALIDPARAMS;
    const DDPIXELFORMAT format = (desc->dwFlags & DDSD_PIXELFORMAT) ? desc->ddpfPixelFormat : desktop_format();
    if (caps & DDSCAPS_OVERLAY) {
      if (!acceptable_overlay(format)) return DDERR_INVALIDPIXELFORMAT;
      auto* front = new dd_surface(surface_kind::overlay, w, h, format);
      // Any count above zero gives exactly one back buffer.
      if ((desc->dwFlags & DDSD_BACKBUFFERCOUNT) && desc->dwBackBufferCount > 0) {
        if (!(caps & DDSCAPS_FLIP)) {
          // The front surface already exists at this point, and releasing its only reference frees
          // it.
          front->Release();
          return DDERR_INVALIDCAPS;
        }
        front->attach_back(new dd_surface(surface_kind::overlay, w, h, format));
      }
      *out = front;
      return DD_OK;
    }
    if (!acceptable_rgb(format)) return DDERR_INVALIDPIXELFORMAT;
    *out = new dd_surface(surface_kind::rgb, w, h, format);
    return DD_OK;
  }

  HRESULT CreateClipper(DWORD, IDirectDrawClipper** out, void*) override {
    if (out == nullptr) return DDERR_INVALIDPARAMS;
    *out = new dd_clipper;
    return DD_OK;
  }

  HRESULT GetDisplayMode(DDSURFACEDESC2* desc) override {
    if (desc == nullptr) return DDERR_INVALIDPARAMS;
    desc->dwFlags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
    desc->dwWidth = static_cast<DWORD>(GetSystemMetrics(SM_CXSCREEN));
    desc->dwHeight = static_cast<DWORD>(GetSystemMetrics(SM_CYSCREEN));
    // Four bytes per pixel, matching desktop_format(): a width of 1920 gives 7680.
    desc->lPitch = static_cast<LONG>(desc->dwWidth * 4);
    desc->ddpfPixelFormat = desktop_format();
    return DD_OK;
  }

  HRESULT RestoreDisplayMode() override { return DD_OK; }

private:
  std::atomic<ULONG> refs_{1};
};

}  // namespace

HRESULT DirectDrawCreateEx(GUID*, void** out, REFIID iid, void*) {
  if (out == nullptr) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  // Unlike QueryInterface, creation accepts only the IDirectDraw7 identifier; on refusal the
  // output has already been set to null.
  if (!same_guid(iid, IID_IDirectDraw7)) return DDERR_NOINTERFACE;
  *out = static_cast<IDirectDraw7*>(new dd_object);
  return DD_OK;
}

HRESULT DirectDrawCreate(GUID*, IDirectDraw** out, void*) {
  if (out == nullptr) return DDERR_INVALIDPARAMS;
  *out = new dd_object;
  return DD_OK;
}
