// Device contexts and the drawing primitives over QPainter. Raster
// operations other than R2_COPYPEN are applied to the pixels by hand: the
// shape is drawn into a mask first, then combined with what is there.
#include "gdi.h"
#include "window_surface.h"
#include "user/message_queue.h"
#include "qt/desktop.h"

namespace ui_detail {
namespace {

// Keeps device contexts behind HDC handles and draws on them with QPainter. A drawing call finds
// its dc_object, takes pen and brush from the dc_state, and hands a painting callback to draw_on.
// That opens a surface_access, which locks and selects the pixels: a window's surface, or the
// bitmap selected into a memory DC. When the surface_access ends, a DIB gets its bytes back or the
// window is asked to repaint. BeginPaint makes a DC limited to the invalid region, and EndPaint
// drops it again.
handle_table<HDC, dc_object>& dcs() {
  static handle_table<HDC, dc_object> t(0x80000);
  return t;
}

}  // namespace

// The defaults go in before the handle exists, so a lookup never finds a DC without pen, brush and
// font. The bitmap is left alone here; CreateCompatibleDC sets it afterwards.
HDC add_dc(std::shared_ptr<dc_object> dc) {
  dc->state.pen = GetStockObject(BLACK_PEN);
  dc->state.brush = GetStockObject(WHITE_BRUSH);
  dc->state.font = GetStockObject(SYSTEM_FONT);
  return dcs().add(std::move(dc));
}

std::shared_ptr<dc_object> find_dc(HDC dc) { return dcs().find(dc); }

// The predicate keeps nothing, so this fails only for an unknown handle, such as one released
// before. A caller still holding the pointer from find_dc can go on using the object.
bool remove_dc(HDC dc) {
  return dcs().remove(dc, [](const dc_object&) { return false; });
}

// surface_access calls this with the window's mutex held, before it takes the address of the
// pixels. Each side is at least 1, so a window of size 0 x 0 still gets a 1 x 1 image that can be
// painted on.
void fit_surface(window& w) {
  QSize size(std::max<LONG>(w.rect.right - w.rect.left, 1), std::max<LONG>(w.rect.bottom - w.rect.top, 1));
  if (w.surface->pixels.size() == size) return;
  // A transparent window shows what lies under it where it paints nothing.
  bool transparent = (w.ex_style & WS_EX_TRANSPARENT) != 0;
  QImage next(size, transparent ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
  next.fill(transparent ? Qt::transparent : Qt::white);
  // The old picture is kept at the top left: a grown window shows the fill colour only in the new
  // strip, a shrunk one is cropped.
  if (!w.surface->pixels.isNull()) {
    QPainter p(&next);
    p.drawImage(0, 0, w.surface->pixels);
  }
  w.surface->pixels = next;
}

// The lock taken here is held until the destructor, so one drawing call sees stable pixels. On a
// missing window or bitmap image_ stays null, and callers must ask valid() before using anything
// else.
surface_access::surface_access(dc_object& dc) : dc_(dc) {
  if (dc.hwnd != nullptr) {
    window_ = find_window(dc.hwnd);
    if (window_ == nullptr) return;
    RECT c = client_area(*window_);
    lock_ = std::unique_lock(window_->mutex);
    fit_surface(*window_);
    image_ = &window_->surface->pixels;
    if (dc.whole_window) {
      base_clip_ = QRegion(image_->rect());
    } else {
      // The image covers the whole window, so client coordinates are shifted by the client area's
      // corner. With the client area at (4, 23), a paint region starting at (0, 0) clips from (4,
      // 23).
      origin_ = QPoint(c.left, c.top);
      base_clip_ = QRegion(c.left, c.top, c.right - c.left, c.bottom - c.top);
      if (!dc.paint_region.isEmpty()) base_clip_ &= dc.paint_region.translated(origin_);
    }
    return;
  }
  bitmap_ = object_as<bitmap_object>(dc.state.bitmap);
  if (bitmap_ == nullptr) return;
  lock_ = std::unique_lock(bitmap_->mutex);
  // A DIB's bytes are the master copy between calls, so the image is rebuilt from them before
  // drawing; the destructor writes the result back.
  if (bitmap_->is_dib()) bitmap_->load_from_dib();
  image_ = &bitmap_->image;
  base_clip_ = QRegion(image_->rect());
}

surface_access::~surface_access() {
  if (image_ == nullptr) return;
  if (bitmap_ != nullptr && bitmap_->is_dib()) bitmap_->store_to_dib();
  if (window_ != nullptr) {
    HWND h = window_->handle;
    // The window's mutex is released before the repaint request, so bridge_repaint does not run
    // under the lock taken here. The handle is copied out first for the same reason.
    lock_.unlock();
    bridge_repaint(h);
  }
}

// Adds the viewport to the surface's own origin. With the client area at (4, 23) and a viewport of
// (-10, 0), logical (10, 0) lands on image pixel (4, 23).
QPoint surface_access::device_origin() const { return origin_ + QPoint(dc_.state.viewport.x, dc_.state.viewport.y); }

// The DC's clip is stored in logical coordinates and moved at each use, so a change of viewport
// moves it too. No clip set means no further limit, while a clip that is set but empty lets
// nothing through.
QRegion surface_access::clip() const {
  QRegion r = base_clip_;
  if (dc_.state.clip) r &= dc_.state.clip->translated(device_origin());
  return r;
}

// A null pen, a handle that no longer leads to a pen, and PS_NULL all give Qt::NoPen, which
// callers take as "no outline".
QPen pen_of(const dc_state& s) {
  auto p = object_as<pen_object>(s.pen);
  if (p == nullptr || p->style == PS_NULL) return Qt::NoPen;
  QPen pen(to_qcolor(p->colour));
  pen.setWidth(p->width);
  pen.setCapStyle(Qt::SquareCap);
  pen.setJoinStyle(Qt::MiterJoin);
  // Qt measures dash patterns in pen widths, so {6, 2} with a pen 2 wide is 12 pixels on and 4
  // off.
  switch (p->style) {
    case PS_DOT: pen.setDashPattern({1, 1}); break;
    case PS_DASH: pen.setDashPattern({6, 2}); break;
    case PS_DASHDOT: pen.setDashPattern({6, 2, 1, 2}); break;
    case PS_DASHDOTDOT: pen.setDashPattern({6, 2, 1, 2, 1, 2}); break;
    default: break;
  }
  // A square cap lengthens each dash by half the pen's width at both ends, which would close the
  // gaps of one width in the dotted pattern.
  if (p->style == PS_DOT || p->style == PS_DASH || p->style == PS_DASHDOT || p->style == PS_DASHDOTDOT)
    pen.setCapStyle(Qt::FlatCap);
  return pen;
}

// A pattern takes precedence over the colour. Hollow brushes and handles that are not brushes give
// Qt::NoBrush, so draw_box skips its fill pass.
QBrush brush_of(const dc_state& s) {
  auto b = object_as<brush_object>(s.brush);
  if (b == nullptr || b->hollow) return Qt::NoBrush;
  if (!b->pattern.isNull()) return QBrush(b->pattern);
  return QBrush(to_qcolor(b->colour));
}

namespace {

// Combines only the 24 colour bits and then sets the alpha to opaque. With R2_XORPEN, 0x112233
// under 0xFFFFFF becomes 0xEEDDCC, and a second pass gives 0x112233 back.
void combine_pixel(QRgb& d, QRgb s, int rop) {
  QRgb rgb = 0;
  switch (rop) {
    case R2_XORPEN: rgb = (d ^ s) & 0xFFFFFF; break;
    case R2_NOTXORPEN: rgb = ~(d ^ s) & 0xFFFFFF; break;
    case R2_NOT: rgb = ~d & 0xFFFFFF; break;
    case R2_BLACK: rgb = 0; break;
    case R2_WHITE: rgb = 0xFFFFFF; break;
    case R2_NOP: rgb = d & 0xFFFFFF; break;
    default: rgb = s & 0xFFFFFF; break;
  }
  d = 0xFF000000u | rgb;
}

}  // namespace

// Fails only when there is no DC or no surface; a shape that is clipped away entirely still counts
// as drawn. The raster operation is read from the DC here, which is why InvertRect and
// DrawFocusRect can swap it around their call. The callback paints in logical coordinates.
bool draw_on(HDC hdc, const std::function<void(QPainter&)>& draw, const QRect* bounds) {
  auto dc = find_dc(hdc);
  if (dc == nullptr) return false;
  surface_access s(*dc);
  if (!s.valid()) return false;
  QImage& image = *s.image();
  int rop = dc->state.rop2;
  if (rop == R2_COPYPEN) {
    QPainter p(&image);
    p.setClipRegion(s.clip());
    p.translate(s.device_origin());
    draw(p);
    return true;
  }
  // The shape goes into a mask over the part it can reach, then is combined.
  const QRegion clip = s.clip();
  // The mask covers only what can change: a clip of 20 x 10 on an 800 x 600 image needs a mask of
  // 20 x 10. Staying inside the image also keeps the row pointers below in range.
  QRect area = image.rect() & clip.boundingRect();
  if (bounds != nullptr) area &= bounds->translated(s.device_origin());
  if (area.isEmpty()) return true;
  QImage mask(area.size(), QImage::Format_ARGB32);
  mask.fill(Qt::transparent);
  {
    QPainter p(&mask);
    // The mask's (0, 0) is the area's top left corner, so clip and origin are both moved back by
    // it. The clip is still needed, because its bounding rectangle may hold pixels that the region
    // itself leaves out.
    p.setClipRegion(clip.translated(-area.topLeft()));
    p.translate(s.device_origin() - area.topLeft());
    draw(p);
  }
  const int width = area.width();
  // Coverage is yes or no: any alpha other than 0 means the shape touched the pixel. The mask's
  // format is not premultiplied, so its colour bits can be combined as they are.
  for (int y = 0; y < area.height(); ++y) {
    auto* d = reinterpret_cast<QRgb*>(image.scanLine(area.top() + y)) + area.left();
    auto* m = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
    for (int x = 0; x < width; ++x)
      if (qAlpha(m[x]) != 0) combine_pixel(d[x], m[x], rop);
  }
  return true;
}

}  // namespace ui_detail

using namespace ui_detail;

namespace ui_detail {
HDC add_dc(std::shared_ptr<dc_object> dc);
bool remove_dc(HDC dc);
}  // namespace ui_detail

namespace {

// Every call makes a new DC with default state, and the table holds it until ReleaseDC or EndPaint
// removes it.
HDC window_dc(HWND hwnd, bool whole) {
  if (!IsWindow(hwnd)) return nullptr;
  auto dc = std::make_shared<dc_object>();
  dc->hwnd = hwnd;
  dc->whole_window = whole;
  HDC h = add_dc(dc);
  // The table shares this same object, so a font set after add_dc is seen through the handle as
  // well. It replaces the system font only when the window has one of its own.
  if (auto w = find_window(hwnd); w != nullptr && w->font.load() != nullptr)
    dc->state.font = static_cast<HGDIOBJ>(w->font.load());
  return h;
}

// Turns exclusive right and bottom edges into QRect's inclusive corners: 0 to 10 becomes pixels 0
// to 9, width 10. Equal edges give an empty rectangle.
QRect qrect(int l, int t, int r, int b) { return QRect(QPoint(l, t), QPoint(r - 1, b - 1)); }

// One of a DC's points (the viewport origin, the pen's position): set, with
// the one before given back, or read.
BOOL set_dc_point(HDC hdc, POINT dc_state::*which, POINT to, POINT* old) {
  auto dc = find_dc(hdc);
  if (dc == nullptr) return FALSE;
  if (old != nullptr) *old = dc->state.*which;
  dc->state.*which = to;
  return TRUE;
}

BOOL get_dc_point(HDC hdc, POINT dc_state::*which, POINT* out) {
  auto dc = find_dc(hdc);
  if (dc == nullptr || out == nullptr) return FALSE;
  *out = dc->state.*which;
  return TRUE;
}

}  // namespace

HDC GetDC(HWND hwnd) { return window_dc(hwnd, false); }
HDC GetWindowDC(HWND hwnd) { return window_dc(hwnd, true); }
int ReleaseDC(HWND, HDC dc) { return remove_dc(dc) ? 1 : 0; }

// Takes over the window's pending paint work, sends the frame and background messages, and returns
// a DC limited to the invalid client area. Null window or null ps gives null and leaves the
// pending state untouched.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
  auto w = find_window(hwnd);
  if (w == nullptr || ps == nullptr) return nullptr;
  QRegion region;
  bool erase;
  {
    // Region and erase flag are read and cleared under one lock, so an invalidation that arrives
    // later is kept for the next paint instead of being wiped.
    std::lock_guard lock(w->mutex);
    region = w->surface->invalid;
    erase = w->erase_pending;
    w->surface->invalid = QRegion();
    w->erase_pending = false;
  }
  ++w->paints;
  {
    std::lock_guard lock(w->queue->mutex);
    w->queue->paint_pending.erase(hwnd);
  }
  bool frame;
  {
    // The flag is read and cleared under the lock, but the message goes out after it is released,
    // so the window procedure does not run with this lock held.
    std::lock_guard lock(w->mutex);
    frame = std::exchange(w->nc_pending, false);
  }
  // The frame first, as Windows does when painting begins.
  if (frame) SendMessageA(hwnd, WM_NCPAINT, 1, 0);
  HDC hdc = GetDC(hwnd);
  auto dc = find_dc(hdc);
  RECT c;
  GetClientRect(hwnd, &c);
  region &= QRect(0, 0, c.right, c.bottom);
  // surface_access reads an empty paint region as "no limit". When nothing is invalid, the empty
  // clip set next is therefore what stops drawing.
  dc->paint_region = region.isEmpty() ? QRegion(0, 0, 0, 0) : region;
  if (region.isEmpty()) dc->state.clip = QRegion();
  ps->hdc = hdc;
  QRect b = region.boundingRect();
  // rcPaint has exclusive edges, hence left plus width and not QRect's inclusive right(). An empty
  // region gives all zeros.
  ps->rcPaint = RECT{b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
  // Sent only after the paint region is set, so the background is erased inside the invalid area
  // alone. A zero answer means the handler did not erase, and fErase then passes that job to the
  // caller.
  ps->fErase = erase && SendMessageA(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0) == 0 ? TRUE : FALSE;
  return hdc;
}

// The invalid region needs no clearing here, since BeginPaint already took it; anything
// invalidated since then stays pending.
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
  if (ps == nullptr) return FALSE;
  remove_dc(ps->hdc);
  bridge_repaint(hwnd);
  return TRUE;
}

// The missing hwnd is what marks a memory DC: surface_access then draws on the selected bitmap.
// The first bitmap is also remembered apart from the state, so DeleteDC can find it when another
// one is selected.
HDC CreateCompatibleDC(HDC) {
  auto dc = std::make_shared<dc_object>();
  HDC h = add_dc(dc);
  // A memory DC starts with a 1 x 1 monochrome bitmap, as on Windows.
  dc->default_bitmap = reinterpret_cast<HGDIOBJ>(CreateBitmap(1, 1, 1, 1, nullptr));
  dc->state.bitmap = dc->default_bitmap;
  return h;
}

BOOL DeleteDC(HDC dc) {
  // Looked up before the removal, because afterwards the handle no longer leads to the object and
  // its default bitmap. Window DCs have no such bitmap.
  const auto d = find_dc(dc);
  if (!remove_dc(dc)) return FALSE;
  // Every memory DC drawn with made one: kept, they grew the program by a
  // bitmap for each copy a control painted.
  if (d != nullptr && d->default_bitmap != nullptr) DeleteObject(d->default_bitmap);
  return TRUE;
}

HWND WindowFromDC(HDC hdc) {
  auto dc = find_dc(hdc);
  return dc == nullptr ? nullptr : dc->hwnd;
}

// Saves the dc_state only; window and paint region are not part of it. The result is the new
// depth, counted from 1, and can be given to RestoreDC.
int SaveDC(HDC hdc) {
  auto dc = find_dc(hdc);
  if (dc == nullptr) return 0;
  dc->saved.push_back(dc->state);
  return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int saved) {
  auto dc = find_dc(hdc);
  if (dc == nullptr || dc->saved.empty()) return FALSE;
  // Positive numbers name a level from 1, negative ones count back from the newest: with three
  // saved, 1 gives index 0 and -1 gives index 2. Both 0 and -4 wrap round to a huge index, which
  // the next check rejects.
  std::size_t index = saved < 0 ? dc->saved.size() + saved : static_cast<std::size_t>(saved - 1);
  if (index >= dc->saved.size()) return FALSE;
  dc->state = dc->saved[index];
  // Drops the restored level along with all saved after it, so a level can be restored once.
  dc->saved.resize(index);
  return TRUE;
}

BOOL SetViewportOrgEx(HDC hdc, int x, int y, POINT* old) {
  return set_dc_point(hdc, &dc_state::viewport, POINT{x, y}, old);
}

BOOL GetViewportOrgEx(HDC hdc, POINT* org) { return get_dc_point(hdc, &dc_state::viewport, org); }

BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, POINT* old) {
  auto dc = find_dc(hdc);
  if (dc == nullptr) return FALSE;
  return SetViewportOrgEx(hdc, dc->state.viewport.x + dx, dc->state.viewport.y + dy, old);
}

// The DC is ignored: memory and window DCs alike report the screen. The 96 pixels per inch agree
// with the conversion in platform_create_point_font.
int GetDeviceCaps(HDC, int index) {
  switch (index) {
    case HORZRES: return screen_size().cx;
    case VERTRES: return screen_size().cy;
    case BITSPIXEL: return 32;
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    default: return 0;
  }
}

// Returns the handle selected before, so the caller can put it back. The DC stores the handle and
// not the object; pen_of and brush_of look it up again for each drawing.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
  auto dc = find_dc(hdc);
  auto o = find_object(object);
  if (dc == nullptr || o == nullptr) return nullptr;
  switch (o->type) {
    case OBJ_PEN: return std::exchange(dc->state.pen, object);
    case OBJ_BRUSH: return std::exchange(dc->state.brush, object);
    case OBJ_FONT: return std::exchange(dc->state.font, object);
    // A window DC draws on its window's surface, so a bitmap can be selected only into a memory
    // DC.
    case OBJ_BITMAP: return dc->hwnd == nullptr ? std::exchange(dc->state.bitmap, object) : nullptr;
    case OBJ_REGION:
      return reinterpret_cast<HGDIOBJ>(static_cast<std::intptr_t>(SelectClipRgn(hdc, reinterpret_cast<HRGN>(object))));
    default: return nullptr;
  }
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
  auto dc = find_dc(hdc);
  if (dc == nullptr) return nullptr;
  switch (type) {
    case OBJ_PEN: return dc->state.pen;
    case OBJ_BRUSH: return dc->state.brush;
    case OBJ_FONT: return dc->state.font;
    case OBJ_BITMAP: return dc->state.bitmap;
    default: return nullptr;
  }
}

int SetROP2(HDC hdc, int mode) {
  auto dc = find_dc(hdc);
  if (dc == nullptr) return 0;
  return std::exchange(dc->state.rop2, mode);
}

int GetROP2(HDC hdc) {
  auto dc = find_dc(hdc);
  return dc == nullptr ? 0 : dc->state.rop2;
}

// Writes the pixel directly and not through draw_on, so the raster operation plays no part. A
// point outside the clip is refused with CLR_INVALID.
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF colour) {
  auto dc = find_dc(hdc);
  if (dc == nullptr) return CLR_INVALID;
  surface_access s(*dc);
  if (!s.valid()) return CLR_INVALID;
  QPoint p = QPoint(x, y) + s.device_origin();
  if (!s.clip().contains(p)) return CLR_INVALID;
  s.image()->setPixel(p, to_qcolor(colour).rgb());
  return colour & 0xFFFFFF;
}

COLORREF GetPixel(HDC hdc, int x, int y) {
  auto dc = find_dc(hdc);
  if (dc == nullptr) return CLR_INVALID;
  surface_access s(*dc);
  if (!s.valid()) return CLR_INVALID;
  QPoint p = QPoint(x, y) + s.device_origin();
  // Reading is limited by the image and not by the clip, so pixels that SetPixel would refuse can
  // still be read.
  if (!s.image()->rect().contains(p)) return CLR_INVALID;
  return from_qrgb(s.image()->pixel(p));
}

BOOL MoveToEx(HDC hdc, int x, int y, POINT* old) { return set_dc_point(hdc, &dc_state::position, POINT{x, y}, old); }

BOOL GetCurrentPositionEx(HDC hdc, POINT* point) { return get_dc_point(hdc, &dc_state::position, point); }

// Draws from the current position and moves it to (x, y), even when the drawing then fails. With a
// thin pen, a line from (0, 0) to (5, 0) covers x 0 to 4, and the next one to (10, 0) starts at 5.
BOOL LineTo(HDC hdc, int x, int y) {
  auto dc = find_dc(hdc);
  if (dc == nullptr) return FALSE;
  POINT from = dc->state.position;
  dc->state.position = POINT{x, y};
  if (from.x == x && from.y == y) return TRUE;
  QPen pen = pen_of(dc->state);
  bool thin = pen.width() <= 1;
  return draw_on(hdc,
                 [&](QPainter& p) {
                   p.setPen(pen);
                   if (!thin) {
                     p.drawLine(from.x, from.y, x, y);
                     return;
                   }
                   // The last point is not drawn, so that lines drawn end to end in an
                   // exclusive-or mode do not cancel at their joints.
                   p.setCompositionMode(QPainter::CompositionMode_Source);
                   // The device is either the surface or draw_on's mask. In the mask the saved end
                   // pixel is still transparent, so putting it back keeps combine_pixel away from
                   // that point.
                   QImage* target = dynamic_cast<QImage*>(p.device());
                   QRgb keep = 0;
                   QPoint end = p.transform().map(QPoint(x, y));
                   bool has_end = target != nullptr && target->rect().contains(end);
                   if (has_end) keep = target->pixel(end);
                   p.drawLine(from.x, from.y, x, y);
                   if (has_end) {
                     // The painter is finished before the pixel is written behind its back.
                     // draw_on must therefore not paint with it once the callback has returned.
                     p.end();
                     target->setPixel(end, keep);
                   }
                 })
             ? TRUE
             : FALSE;
}

// Unlike LineTo, this neither uses nor moves the current position, and the last point is not left
// out.
BOOL Polyline(HDC hdc, const POINT* points, int count) {
  if (points == nullptr || count < 2) return FALSE;
  auto dc = find_dc(hdc);
  if (dc == nullptr) return FALSE;
  QPen pen = pen_of(dc->state);
  QPolygon poly;
  for (int i = 0; i < count; ++i) poly << QPoint(points[i].x, points[i].y);
  return draw_on(hdc,
                 [&](QPainter& p) {
                   p.setPen(pen);
                   p.drawPolyline(poly);
                 })
             ? TRUE
             : FALSE;
}

// Qt joins the last point to the first, so callers need not repeat it. Areas where the outline
// crosses itself are filled by Qt's default odd-even rule.
BOOL Polygon(HDC hdc, const POINT* points, int count) {
  if (points == nullptr || count < 2) return FALSE;
  auto dc = find_dc(hdc);
  if (dc == nullptr) return FALSE;
  QPen pen = pen_of(dc->state);
  QBrush brush = brush_of(dc->state);
  QPolygon poly;
  for (int i = 0; i < count; ++i) poly << QPoint(points[i].x, points[i].y);
  return draw_on(hdc,
                 [&](QPainter& p) {
                   p.setPen(pen);
                   p.setBrush(brush);
                   p.drawPolygon(poly);
                 })
             ? TRUE
             : FALSE;
}

namespace {

// Rectangle, RoundRect and Ellipse fill and outline the box right-1 x bottom-1.
BOOL draw_box(HDC hdc, int l, int t, int r, int b, const std::function<void(QPainter&, const QRect&)>& shape) {
  // The shape is called up to twice, first with the brush and no pen, then with the pen and no
  // brush. Rectangle relies on this to tell the passes apart.
  auto dc = find_dc(hdc);
  if (dc == nullptr) return FALSE;
  if (r < l) std::swap(l, r);
  if (b < t) std::swap(t, b);
  QPen pen = pen_of(dc->state);
  QBrush brush = brush_of(dc->state);
  return draw_on(hdc,
                 [&](QPainter& p) {
                   if (brush.style() != Qt::NoBrush) {
                     p.setPen(Qt::NoPen);
                     p.setBrush(brush);
                     shape(p, qrect(l, t, r, b));
                   }
                   if (pen.style() != Qt::NoPen) {
                     // Moves the outline inwards so that a wide pen stays inside the box. For 0 to
                     // 10 and a pen 3 wide, the inset is 1 and the rectangle runs from 1 to 8;
                     // strokes centred there cover 0 to 2 and 7 to 9.
                     int inset = pen.width() / 2;
                     p.setPen(pen);
                     p.setBrush(Qt::NoBrush);
                     shape(p, QRect(QPoint(l + inset, t + inset),
                                    QPoint(r - 1 - pen.width() + 1 + inset, b - 1 - pen.width() + 1 + inset)));
                   }
                 })
             ? TRUE
             : FALSE;
}

}  // namespace

// Qt's outline reaches one pixel further right and down than the rectangle given, so only the
// outline pass is made one smaller. The fill uses the full box.
BOOL Rectangle(HDC hdc, int l, int t, int r, int b) {
  return draw_box(hdc, l, t, r, b, [](QPainter& p, const QRect& q) {
    if (p.pen().style() == Qt::NoPen)
      p.fillRect(q, p.brush());
    else
      p.drawRect(q.adjusted(0, 0, -1, -1));
  });
}

// cx and cy are the full width and height of the corner ellipse, while Qt wants radii; halving as
// a double keeps 5 as 2.5.
BOOL RoundRect(HDC hdc, int l, int t, int r, int b, int cx, int cy) {
  return draw_box(hdc, l, t, r, b, [&](QPainter& p, const QRect& q) {
    p.drawRoundedRect(q.adjusted(0, 0, -1, -1), cx / 2.0, cy / 2.0);
  });
}

BOOL Ellipse(HDC hdc, int l, int t, int r, int b) {
  return draw_box(hdc, l, t, r, b, [](QPainter& p, const QRect& q) { p.drawEllipse(q.adjusted(0, 0, -1, -1)); });
}

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  if (rect == nullptr) return 0;
  // (HBRUSH)(COLOR_x + 1) names a system colour, as in window classes.
  auto value = reinterpret_cast<std::uintptr_t>(brush);
  // Object handles start at 0x40000, so numbers this small cannot be real ones. A value of 16
  // selects system colour 15; values past the colour table give a null brush and a result of 0.
  if (value > 0 && value <= 32) brush = GetSysColorBrush(static_cast<int>(value - 1));
  auto b = object_as<brush_object>(reinterpret_cast<HGDIOBJ>(brush));
  if (b == nullptr || b->hollow) return 0;
  QBrush qb = b->pattern.isNull() ? QBrush(to_qcolor(b->colour)) : QBrush(b->pattern);
  QRect q = qrect(rect->left, rect->top, rect->right, rect->bottom);
  // An empty rectangle is a success with nothing to draw. Corners are not swapped as in draw_box,
  // so a right edge left of the left edge counts as empty.
  if (q.isEmpty()) return 1;
  return draw_on(hdc, [&](QPainter& p) { p.fillRect(q, qb); }) ? 1 : 0;
}

int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  if (rect == nullptr || rect->right <= rect->left || rect->bottom <= rect->top) return 0;
  const RECT& r = *rect;
  RECT sides[4] = {{r.left, r.top, r.right, r.top + 1},
                   {r.left, r.bottom - 1, r.right, r.bottom},
                   {r.left, r.top, r.left + 1, r.bottom},
                   {r.right - 1, r.top, r.right, r.bottom}};
  // Each side is a strip one pixel thick inside the rectangle, drawn with the FillRect rules for
  // brushes. Their results are not looked at.
  for (auto& s : sides) FillRect(hdc, &s, brush);
  return 1;
}

BOOL InvertRect(HDC hdc, const RECT* rect) {
  if (rect == nullptr) return FALSE;
  auto dc = find_dc(hdc);
  if (dc == nullptr) return FALSE;
  // draw_on takes the operation from the DC, so it is swapped for one call and put back. R2_NOT
  // ignores the source colour; the black fill serves only to mark which pixels are covered.
  int old = std::exchange(dc->state.rop2, R2_NOT);
  QRect q = qrect(rect->left, rect->top, rect->right, rect->bottom);
  bool ok = draw_on(hdc, [&](QPainter& p) { p.fillRect(q, Qt::black); });
  dc->state.rop2 = old;
  return ok ? TRUE : FALSE;
}

BOOL DrawFocusRect(HDC hdc, const RECT* rect) {
  if (rect == nullptr) return FALSE;
  auto dc = find_dc(hdc);
  if (dc == nullptr) return FALSE;
  // Dotted and exclusive-or: drawing it twice removes it.
  int old = std::exchange(dc->state.rop2, R2_XORPEN);
  QRect q = qrect(rect->left, rect->top, rect->right, rect->bottom);
  bool ok = draw_on(hdc, [&](QPainter& p) {
    // White has all colour bits set, so the exclusive-or inverts each pixel under a dot and a
    // second call restores it.
    QPen pen(Qt::white);
    pen.setDashPattern({1, 1});
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    p.drawRect(q.adjusted(0, 0, -1, -1));
  });
  dc->state.rop2 = old;
  return ok ? TRUE : FALSE;
}

// Draws up to two rings, each one pixel thick, and shrinks the caller's rectangle past them: {0,
// 0, 10, 10} comes back as {2, 2, 8, 8} after an outer and an inner ring.
BOOL DrawEdge(HDC hdc, RECT* rect, UINT edge, UINT flags) {
  if (rect == nullptr) return FALSE;
  auto line = [&](const RECT& r, int colour) {
    RECT a = r;
    FillRect(hdc, &a, GetSysColorBrush(colour));
  };
  // Bottom and right come last, so the corners they share with the top and left sides take the
  // second colour. The rectangle shrinks even for sides that flags leaves out, which keeps the
  // inner ring in place.
  auto ring = [&](int light, int dark) {
    RECT& r = *rect;
    if ((flags & BF_TOP) != 0) line({r.left, r.top, r.right, r.top + 1}, light);
    if ((flags & BF_LEFT) != 0) line({r.left, r.top, r.left + 1, r.bottom}, light);
    if ((flags & BF_BOTTOM) != 0) line({r.left, r.bottom - 1, r.right, r.bottom}, dark);
    if ((flags & BF_RIGHT) != 0) line({r.right - 1, r.top, r.right, r.bottom}, dark);
    InflateRect(&r, -1, -1);
  };
  // Where both bits of a pair are set, raised wins over sunken; with neither, that ring is skipped
  // and takes no space.
  if ((edge & BDR_RAISEDOUTER) != 0)
    ring(COLOR_3DLIGHT, COLOR_3DDKSHADOW);
  else if ((edge & BDR_SUNKENOUTER) != 0)
    ring(COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT);
  if ((edge & BDR_RAISEDINNER) != 0)
    ring(COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW);
  else if ((edge & BDR_SUNKENINNER) != 0)
    ring(COLOR_3DDKSHADOW, COLOR_3DLIGHT);
  return TRUE;
}
