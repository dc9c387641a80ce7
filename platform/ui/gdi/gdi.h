// GDI objects and device contexts behind the handles of wingdi.h. Handles are
// numbers looked up in one table, like window handles.
#pragma once

#include "platform/wingdi.h"

#include "user/window.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRegion>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

namespace ui_detail {

// Objects behind handles: each handle a new number from `first` on, in steps
// of 4 and never given twice, the table locked for every look-up.
template <class Handle, class Object>
class handle_table {
public:
  explicit handle_table(std::uintptr_t first) : next_(first) {}

  Handle add(std::shared_ptr<Object> object) {
    std::lock_guard lock(mutex_);
    Handle h = reinterpret_cast<Handle>(next_);
    next_ += 4;
    objects_.emplace(h, std::move(object));
    return h;
  }
  std::shared_ptr<Object> find(Handle h) {
    std::lock_guard lock(mutex_);
    auto it = objects_.find(h);
    return it == objects_.end() ? nullptr : it->second;
  }
  // Drops the object unless `keep` says it stays; false when there is none
  // or it was kept.
  template <class Keep>
  bool remove(Handle h, Keep keep) {
    std::lock_guard lock(mutex_);
    auto it = objects_.find(h);
    if (it == objects_.end() || keep(*it->second)) return false;
    objects_.erase(it);
    return true;
  }

private:
  std::mutex mutex_;
  std::unordered_map<Handle, std::shared_ptr<Object>> objects_;
  std::uintptr_t next_;
};

struct gdi_object {
  virtual ~gdi_object() = default;
  DWORD type = 0;
  bool stock = false;
};

struct pen_object : gdi_object {
  int style = PS_SOLID;
  int width = 1;
  COLORREF colour = 0;
};

struct brush_object : gdi_object {
  bool hollow = false;
  COLORREF colour = 0;
  QImage pattern;  // a pattern brush's bitmap, else null
};

struct font_object : gdi_object {
  LOGFONTA logfont;
  QFont font() const;
};

// A bitmap's pixels live in `image` (32-bit); a DIB section also keeps the
// caller-visible bytes in `dib` and is converted both ways around every use.
struct bitmap_object : gdi_object {
  std::recursive_mutex mutex;
  QImage image;
  int bits_per_pixel = 32;
  bool monochrome = false;
  std::vector<std::uint8_t> dib;  // DIB sections only
  std::vector<RGBQUAD> palette;
  BITMAPINFOHEADER header;
  bool is_dib() const { return !dib.empty(); }
  void load_from_dib();  // dib -> image
  void store_to_dib();   // image -> dib
};

struct region_object : gdi_object {
  QRegion region;
};

HGDIOBJ add_object(std::shared_ptr<gdi_object> object);
std::shared_ptr<gdi_object> find_object(HGDIOBJ handle);
template <class T>
std::shared_ptr<T> object_as(HGDIOBJ handle) {
  return std::dynamic_pointer_cast<T>(find_object(handle));
}

QColor to_qcolor(COLORREF c);
COLORREF from_qrgb(QRgb c);

struct dc_state {
  HGDIOBJ pen, brush, font, bitmap;
  int rop2 = R2_COPYPEN;
  COLORREF text_colour = 0, bk_colour = 0xFFFFFF;
  int bk_mode = OPAQUE;
  UINT text_align = 0;
  int stretch_mode = BLACKONWHITE;
  POINT position;
  POINT viewport;
  std::optional<QRegion> clip;  // logical coordinates
};

struct dc_object {
  HWND hwnd = nullptr;
  bool whole_window = false;
  QRegion paint_region;  // BeginPaint: the invalid region (client coordinates); empty = no limit
  dc_state state;
  std::vector<dc_state> saved;
  HGDIOBJ default_bitmap = nullptr;  // a memory DC's own, deleted with it
};

std::shared_ptr<dc_object> find_dc(HDC dc);

// The pixels a DC draws on, locked for the time of one drawing call.
class surface_access {
public:
  explicit surface_access(dc_object& dc);
  ~surface_access();
  QImage* image() const { return image_; }
  QPoint device_origin() const;  // where logical (0, 0) lies on the image
  QRegion clip() const;          // in image coordinates
  bool valid() const { return image_ != nullptr; }

private:
  dc_object& dc_;
  window_ptr window_;
  std::shared_ptr<bitmap_object> bitmap_;
  std::unique_lock<std::recursive_mutex> lock_;
  QImage* image_ = nullptr;
  QPoint origin_;
  QRegion base_clip_;
};

// Draws through `draw` with the DC's clip and raster operation; `colour` is
// the pen or brush colour the raster operation combines with. `bounds`, in
// logical coordinates, holds all that `draw` paints, where the caller knows
// it: a raster operation then works over that rectangle only.
bool draw_on(HDC dc, const std::function<void(QPainter&)>& draw, const QRect* bounds = nullptr);
QPen pen_of(const dc_state& s);
QBrush brush_of(const dc_state& s);
// Makes sure the window's surface has the window's size.
void fit_surface(window& w);
// The text as DrawText shows it: '&' marks a mnemonic and is not drawn;
// "&&" is a literal '&'.
QString without_mnemonic_marks(const QString& text);
// An icon's picture (ARGB, see-through where its mask is); null for no icon.
QImage icon_picture(HICON icon);

}  // namespace ui_detail
