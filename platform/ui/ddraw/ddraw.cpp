// DirectDraw objects over the window layer. Surfaces are plain memory; the
// primary surface stands for the screen, of which only the clipper's window
// is ours to draw on: overlays and blits onto the primary are converted to
// 32-bit pixels and drawn into that window through its DC.
#include "platform/ddraw.h"

#include "gdi/gdi.h"
#include "yuv_convert.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>
#include <vector>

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
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biBitCount = 32;
  return bi;
}

// What a keyed overlay drew into the window last time: the pixel it drew,
// or NOT_DRAWN where the window kept its own. The window then still counts
// as showing the key where it shows what the overlay drew there, since the
// overlay, unlike a display's, paints into the window itself.
constexpr std::uint32_t NOT_DRAWN = 0xFF000000u;
struct keyed_trace {
  RECT rect{};
  std::vector<std::uint32_t> drawn;
};

// A picture of w x h pixels handed over row by row: row(y) gives w pixels
// 0x??RRGGBB (the top byte is not looked at), valid until the next call.
using picture_rows = std::function<const std::uint32_t*(int y)>;

// The pixels drawn where the window shows the key colour now (or still
// what the overlay drew there); elsewhere the window keeps its own. Row by
// row: what the window shows (black outside its picture) is read first,
// then the row's visible spans are written.
void draw_keyed(ui_detail::surface_access& s, int x, int y, int w, int h, const picture_rows& rows, DWORD key,
                keyed_trace* trace) {
  QImage& image = *s.image();
  const QPoint o = s.device_origin();
  const QRegion visible = s.clip() & QRegion(QRect(x + o.x(), y + o.y(), w, h) & image.rect());
  const std::size_t count = static_cast<std::size_t>(w) * h;
  const RECT here{x, y, x + w, y + h};
  const bool same_place =
      trace != nullptr && trace->drawn.size() == count && std::memcmp(&trace->rect, &here, sizeof here) == 0;
  if (trace != nullptr && !same_place) trace->drawn.assign(count, NOT_DRAWN);
  const bool premultiplied = image.format() != QImage::Format_RGB32;
  const int image_w = image.width(), image_h = image.height(), left = x + o.x();
  const std::uint32_t key_rgb = key & 0xFFFFFF;
  std::vector<std::uint32_t> values(static_cast<std::size_t>(w));
  for (int row = 0; row < h; ++row) {
    const std::uint32_t* picture = rows(row);
    const int py = y + o.y() + row;
    const QRgb* shown = py >= 0 && py < image_h ? reinterpret_cast<const QRgb*>(image.constScanLine(py)) : nullptr;
    std::uint32_t* drawn = trace != nullptr ? trace->drawn.data() + static_cast<std::size_t>(row) * w : nullptr;
    for (int col = 0; col < w; ++col) {
      const int px = left + col;
      std::uint32_t now = 0;
      if (shown != nullptr && px >= 0 && px < image_w)
        now = (premultiplied ? qUnpremultiply(shown[px]) : shown[px]) & 0xFFFFFF;
      const bool keyed_here = now == key_rgb || (same_place && drawn[col] == now);
      values[col] = keyed_here ? picture[col] & 0xFFFFFF : now;
      if (drawn != nullptr) drawn[col] = keyed_here ? values[col] : NOT_DRAWN;
    }
    for (const QRect& part : visible) {
      if (py < part.top() || py > part.bottom()) continue;
      auto* line = reinterpret_cast<QRgb*>(image.scanLine(py));
      for (int px = part.left(); px <= part.right(); ++px) line[px] = 0xFF000000u | values[px - left];
    }
  }
  if (trace != nullptr) trace->rect = here;
}

// The pixels drawn over what falls inside the window's client area, one
// pass over each row.
void draw_plain(ui_detail::surface_access& s, int x, int y, int w, int h, const picture_rows& rows) {
  QImage& image = *s.image();
  const QPoint o = s.device_origin();
  const QRect area = QRect(x + o.x(), y + o.y(), w, h) & image.rect();
  for (const QRect& part : s.clip() & QRegion(area))
    for (int py = part.top(); py <= part.bottom(); ++py) {
      const std::uint32_t* picture = rows(py - (y + o.y())) + (part.left() - (x + o.x()));
      auto* line = reinterpret_cast<QRgb*>(image.scanLine(py)) + part.left();
      for (int i = 0, n = part.width(); i < n; ++i) line[i] = 0xFF000000u | picture[i];
    }
}

// Draws the picture into the window at client (x, y); keyed, as above.
void draw_into_window(HWND hwnd, int x, int y, int w, int h, const picture_rows& rows, bool keyed, DWORD key,
                      keyed_trace* trace) {
  if (hwnd == nullptr || w <= 0 || h <= 0) return;
  HDC dc = GetDC(hwnd);
  if (dc == nullptr) return;
  if (auto object = ui_detail::find_dc(dc)) {
    ui_detail::surface_access s(*object);
    if (s.valid() && keyed) draw_keyed(s, x, y, w, h, rows, key, trace);
    if (s.valid() && !keyed) draw_plain(s, x, y, w, h, rows);
  }
  ReleaseDC(hwnd, dc);
}

class dd_clipper : public IDirectDrawClipper {
public:
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT SetHWnd(DWORD, HWND hwnd) override {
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
  std::atomic<HWND> hwnd_{nullptr};
};

enum class surface_kind { primary, rgb, overlay };

class dd_surface : public IDirectDrawSurface7 {
public:
  dd_surface(surface_kind kind, int w, int h, const DDPIXELFORMAT& format)
      : kind_(kind), width_(w), height_(h), format_(format) {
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

  void attach_back(dd_surface* back) { back_ = back; }

  HRESULT Lock(RECT* rect, DDSURFACEDESC2* desc, DWORD, HANDLE) override {
    if (desc == nullptr) return DDERR_INVALIDPARAMS;
    std::lock_guard lock(mutex_);
    if (locked_) return DDERR_SURFACEBUSY;
    std::size_t offset = 0;
    if (rect != nullptr) {
      if (rect->left < 0 || rect->top < 0 || rect->right > width_ || rect->bottom > height_ ||
          rect->left >= rect->right || rect->top >= rect->bottom)
        return DDERR_INVALIDRECT;
      offset = static_cast<std::size_t>(rect->top) * pitch_ + rect->left * bytes_per_pixel();
    }
    locked_ = true;
    describe(*desc);
    desc->lpSurface = memory_.data() + offset;
    return DD_OK;
  }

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
    if (clipper != nullptr) clipper->AddRef();
    if (clipper_ != nullptr) clipper_->Release();
    clipper_ = static_cast<dd_clipper*>(clipper);
    return DD_OK;
  }

  HRESULT GetAttachedSurface(DDSCAPS2* caps, IDirectDrawSurface7** out) override {
    if (caps == nullptr || out == nullptr) return DDERR_INVALIDPARAMS;
    if (back_ == nullptr || !(caps->dwCaps & DDSCAPS_BACKBUFFER)) return DDERR_NOTFOUND;
    back_->AddRef();
    *out = back_;
    return DD_OK;
  }

  HRESULT UpdateOverlay(RECT* src, IDirectDrawSurface7* primary, RECT* dst, DWORD flags, DDOVERLAYFX* fx) override {
    if (kind_ != surface_kind::overlay) return DDERR_NOTAOVERLAYSURFACE;
    auto* target = static_cast<dd_surface*>(primary);
    if (target == nullptr || target->kind_ != surface_kind::primary) return DDERR_INVALIDPARAMS;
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
    if (dst == nullptr || dst->left >= dst->right || dst->top >= dst->bottom) return DDERR_INVALIDRECT;
    {
      std::lock_guard lock(mutex_);
      shown_ = true;
      src_ = s;
      dst_ = *dst;
      primary_ = target;
      keyed_ = (flags & DDOVER_KEYDESTOVERRIDE) && (flags & DDOVER_DDFX) && fx != nullptr;
      key_ = keyed_ ? fx->dckDestColorkey.dwColorSpaceLowValue : 0;
    }
    present();
    return DD_OK;
  }

  HRESULT Flip(IDirectDrawSurface7*, DWORD) override {
    if (back_ == nullptr) return DDERR_NOTFLIPPABLE;
    {
      std::scoped_lock lock(mutex_, back_->mutex_);
      if (locked_ || back_->locked_) return DDERR_SURFACEBUSY;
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
    if (from == nullptr || from->kind_ == surface_kind::primary) return DDERR_INVALIDPARAMS;
    const RECT s = src_rect != nullptr ? *src_rect : RECT{0, 0, from->width_, from->height_};
    if (s.left < 0 || s.top < 0 || s.right > from->width_ || s.bottom > from->height_ || s.left >= s.right ||
        s.top >= s.bottom)
      return DDERR_INVALIDRECT;
    const RECT d = dst != nullptr ? *dst : whole;
    if (d.left >= d.right || d.top >= d.bottom) return DDERR_INVALIDRECT;
    if (kind_ == surface_kind::primary) {
      from->with_rows(s, d.right - d.left, d.bottom - d.top,
                      [&](const picture_rows& rows) { draw_on_screen(d, rows, false, 0); });
      return DD_OK;
    }
    if (d.left < 0 || d.top < 0 || d.right > width_ || d.bottom > height_) return DDERR_INVALIDRECT;
    store_rgb32(d, from->to_rgb32(s, d.right - d.left, d.bottom - d.top));
    return DD_OK;
  }

  HRESULT GetDC(HDC* out) override {
    if (out == nullptr) return DDERR_INVALIDPARAMS;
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
    SelectObject(dc_, dc_old_);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width_) * height_);
    BITMAPINFO bi = top_down_32(width_, height_);
    GetDIBits(dc_, dc_bitmap_, 0, static_cast<UINT>(height_), pixels.data(), &bi, DIB_RGB_COLORS);
    store_rgb32({0, 0, width_, height_}, pixels);
    DeleteDC(dc_);
    DeleteObject(reinterpret_cast<HGDIOBJ>(dc_bitmap_));
    dc_ = nullptr;
    return DD_OK;
  }

  HRESULT IsLost() override { return DD_OK; }
  HRESULT Restore() override { return DD_OK; }

  HWND window() const { return clipper_ != nullptr ? clipper_->window() : nullptr; }

private:
  int bytes_per_pixel() const {
    if (format_.dwFlags & DDPF_FOURCC) return format_.dwFourCC == FOURCC_YV12 ? 1 : 2;
    return static_cast<int>(format_.dwRGBBitCount / 8);
  }
  long row_bytes() const { return (static_cast<long>(width_) * bytes_per_pixel() + 15) & ~15L; }
  int rows() const { return format_.dwFourCC == FOURCC_YV12 ? height_ + (height_ + 1) / 2 : height_; }
  std::uint8_t initial_byte() const { return (format_.dwFlags & DDPF_FOURCC) ? 0x10 : 0x00; }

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

  // The part `s` of this surface stretched to w x h (nearest pixel), handed
  // to `use` row by row under the surface's lock.
  void with_rows(const RECT& s, int w, int h, const std::function<void(const picture_rows&)>& use) {
    std::lock_guard lock(mutex_);
    if (format_.dwFlags & DDPF_FOURCC) {
      platform_detail::yuv_stretch_to_rgb(yuv_picture{format_.dwFourCC, memory_.data(), pitch_, width_, height_}, s, w,
                                          h, converted_);
      use([&](int y) { return converted_.data() + static_cast<std::size_t>(y) * w; });
      return;
    }
    const std::vector<int> columns = platform_detail::stretch_map(s.left, s.right - s.left, w);
    const std::vector<int> lines = platform_detail::stretch_map(s.top, s.bottom - s.top, h);
    const bool whole_rows = s.right - s.left == w;
    std::vector<std::uint32_t> line(w);
    use([&](int y) {
      const std::uint8_t* from = memory_.data() + static_cast<std::size_t>(lines[y]) * pitch_;
      if (format_.dwRGBBitCount == 32 && whole_rows)
        std::memcpy(line.data(), from + static_cast<std::size_t>(s.left) * 4, line.size() * 4);
      else
        read_row(from, columns, line.data());
      return line.data();
    });
  }

  // The part `s` of this surface as 0x00RRGGBB pixels stretched to w x h.
  std::vector<std::uint32_t> to_rgb32(const RECT& s, int w, int h) {
    std::vector<std::uint32_t> out(static_cast<std::size_t>(w) * h);
    with_rows(s, w, h, [&](const picture_rows& rows) {
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) out[static_cast<std::size_t>(y) * w + x] = rows(y)[x] & 0xFFFFFF;
    });
    return out;
  }

  // One row's pixels at the given columns, as 0x00RRGGBB.
  void read_row(const std::uint8_t* row, const std::vector<int>& columns, std::uint32_t* out) const {
    const std::size_t n = columns.size();
    switch (format_.dwRGBBitCount) {
      case 16:
        for (std::size_t i = 0; i < n; ++i) {
          const std::uint8_t* p = row + static_cast<std::size_t>(columns[i]) * 2;
          const int v = p[0] | (p[1] << 8);
          const int r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
          out[i] = (std::uint32_t((r << 3) | (r >> 2)) << 16) | (std::uint32_t((g << 2) | (g >> 4)) << 8) |
                   std::uint32_t((b << 3) | (b >> 2));
        }
        break;
      case 24:
        for (std::size_t i = 0; i < n; ++i) {
          const std::uint8_t* p = row + static_cast<std::size_t>(columns[i]) * 3;
          out[i] = (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0];
        }
        break;
      default:
        for (std::size_t i = 0; i < n; ++i) {
          const std::uint8_t* p = row + static_cast<std::size_t>(columns[i]) * 4;
          out[i] = (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0];
        }
        break;
    }
  }

  void write_rgb(int x, int y, std::uint32_t c) {
    std::uint8_t* p = memory_.data() + static_cast<std::size_t>(y) * pitch_ + x * bytes_per_pixel();
    const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    switch (format_.dwRGBBitCount) {
      case 16: {
        const int v = ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
        p[0] = static_cast<std::uint8_t>(v);
        p[1] = static_cast<std::uint8_t>(v >> 8);
        break;
      }
      case 24: p[0] = b, p[1] = g, p[2] = r; break;
      default: p[0] = b, p[1] = g, p[2] = r, p[3] = 0; break;
    }
  }

  void store_rgb32(const RECT& d, const std::vector<std::uint32_t>& pixels) {
    std::lock_guard lock(mutex_);
    const int w = d.right - d.left;
    for (int y = d.top; y < d.bottom; ++y)
      for (int x = d.left; x < d.right; ++x)
        write_rgb(x, y, pixels[static_cast<std::size_t>(y - d.top) * w + (x - d.left)]);
  }

  HRESULT fill(const RECT& d, DWORD colour) {
    if (kind_ == surface_kind::primary) {
      const std::vector<std::uint32_t> line(static_cast<std::size_t>(std::max<LONG>(0, d.right - d.left)), colour);
      draw_on_screen(
          d, [&](int) { return line.data(); }, false, 0);
      return DD_OK;
    }
    if (d.left < 0 || d.top < 0 || d.right > width_ || d.bottom > height_ || d.left >= d.right || d.top >= d.bottom)
      return DDERR_INVALIDRECT;
    if (format_.dwFlags & DDPF_FOURCC) return DDERR_UNSUPPORTED;
    std::lock_guard lock(mutex_);
    for (int y = d.top; y < d.bottom; ++y)
      for (int x = d.left; x < d.right; ++x) {
        std::uint8_t* p = memory_.data() + static_cast<std::size_t>(y) * pitch_ + x * bytes_per_pixel();
        std::memcpy(p, &colour, static_cast<std::size_t>(bytes_per_pixel()));
      }
    return DD_OK;
  }

  // `d` is in screen coordinates: what falls in the clipper's window is drawn.
  void draw_on_screen(const RECT& d, const picture_rows& rows, bool keyed, DWORD key, keyed_trace* trace = nullptr) {
    const HWND hwnd = window();
    if (hwnd == nullptr) return;
    POINT at{d.left, d.top};
    ScreenToClient(hwnd, &at);
    draw_into_window(hwnd, at.x, at.y, d.right - d.left, d.bottom - d.top, rows, keyed, key, trace);
  }

  void present() {
    RECT s, d;
    bool keyed;
    DWORD key;
    dd_surface* primary;
    {
      std::lock_guard lock(mutex_);
      if (!shown_) return;
      s = src_, d = dst_, keyed = keyed_, key = key_, primary = primary_;
    }
    with_rows(s, d.right - d.left, d.bottom - d.top,
              [&](const picture_rows& rows) { primary->draw_on_screen(d, rows, keyed, key, &trace_); });
  }

  const surface_kind kind_;
  const int width_, height_;
  const DDPIXELFORMAT format_;
  long pitch_ = 0;
  std::vector<std::uint8_t> memory_;
  std::atomic<ULONG> refs_{1};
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
  keyed_trace trace_;                     // touched by present() only, on the presenting thread
  std::vector<std::uint32_t> converted_;  // an overlay's picture in 32-bit pixels, under mutex_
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
    caps.dwNumFourCCCodes = 3;
    caps.dwMinOverlayStretch = 1000;
    caps.dwMaxOverlayStretch = 100000;
    if (driver != nullptr) *driver = caps;
    if (emulation != nullptr) *emulation = caps;
    return DD_OK;
  }

  HRESULT SetCooperativeLevel(HWND hwnd, DWORD flags) override {
    if (hwnd != nullptr && !IsWindow(hwnd)) return DDERR_INVALIDPARAMS;
    if ((flags & DDSCL_EXCLUSIVE) && hwnd == nullptr) return DDERR_INVALIDPARAMS;
    return DD_OK;
  }

  HRESULT CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface7** out, void*) override {
    if (desc == nullptr || out == nullptr || !(desc->dwFlags & DDSD_CAPS)) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    const DWORD caps = desc->ddsCaps.dwCaps;
    if (caps & DDSCAPS_PRIMARYSURFACE) {
      *out = new dd_surface(surface_kind::primary, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                            desktop_format());
      return DD_OK;
    }
    if (!(desc->dwFlags & DDSD_WIDTH) || !(desc->dwFlags & DDSD_HEIGHT)) return DDERR_INVALIDPARAMS;
    const int w = static_cast<int>(desc->dwWidth), h = static_cast<int>(desc->dwHeight);
    if (w <= 0 || h <= 0 || w > MAX_SIDE || h > MAX_SIDE) return DDERR_INVALIDPARAMS;
    const DDPIXELFORMAT format = (desc->dwFlags & DDSD_PIXELFORMAT) ? desc->ddpfPixelFormat : desktop_format();
    if (caps & DDSCAPS_OVERLAY) {
      if (!acceptable_overlay(format)) return DDERR_INVALIDPIXELFORMAT;
      auto* front = new dd_surface(surface_kind::overlay, w, h, format);
      if ((desc->dwFlags & DDSD_BACKBUFFERCOUNT) && desc->dwBackBufferCount > 0) {
        if (!(caps & DDSCAPS_FLIP)) {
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
  if (!same_guid(iid, IID_IDirectDraw7)) return DDERR_NOINTERFACE;
  *out = static_cast<IDirectDraw7*>(new dd_object);
  return DD_OK;
}

HRESULT DirectDrawCreate(GUID*, IDirectDraw** out, void*) {
  if (out == nullptr) return DDERR_INVALIDPARAMS;
  *out = new dd_object;
  return DD_OK;
}
