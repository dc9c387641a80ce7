// Icons (a colour picture and a transparency mask) and the drawing calls
// that were left: flood fill, transparent and DIB blits, frame controls.
#include "gdi.h"

#include "platform/resources.h"

#include <cstring>
#include <deque>
#include <vector>

using namespace ui_detail;

namespace {

// Icons live as shared objects behind GDI handles: one ARGB picture whose alpha is 0 or 255, plus
// a hot spot. CreateIconIndirect merges a colour bitmap and a mask into that picture, GetIconInfo
// splits it again, and DrawIconEx paints it through draw_on, scaled when asked. The other calls
// work on a DC: flood fill and the transparent blit read pixels through surface_access,
// StretchDIBits goes through a temporary DIB section, and the frame controls are composed from
// FillRect, DrawEdge and pen lines. Icon handles and bitmaps handed out here belong to the caller.
constexpr DWORD OBJ_ICON_PRIVATE = 100;

struct icon_object : gdi_object {
  QImage image;  // ARGB: the mask's transparent pixels have alpha 0
  // In picture pixels from the top left corner. Drawing ignores it; it is kept for GetIconInfo to
  // hand back.
  DWORD hot_x = 0, hot_y = 0;
};

std::shared_ptr<icon_object> icon_of(HICON h) { return object_as<icon_object>(reinterpret_cast<HGDIOBJ>(h)); }

// Takes a snapshot of a bitmap's pixels, or a null image if the handle gives no bitmap. The
// program can write to a DIB section's memory directly, so the image is refreshed from it first.
// The deep copy is made under the lock, which lets callers read it after the lock is gone.
QImage image_of(HBITMAP b) {
  auto bm = object_as<bitmap_object>(reinterpret_cast<HGDIOBJ>(b));
  if (bm == nullptr) return {};
  std::lock_guard lock(bm->mutex);
  if (bm->is_dib()) bm->load_from_dib();
  return bm->image.copy();
}

// Makes a new bitmap with the picture's pixels, to be deleted by the caller. A monochrome bitmap
// gets a 32-bit image too, here holding just black and white.
HBITMAP bitmap_from(const QImage& image, bool mono) {
  HBITMAP h = mono ? CreateBitmap(image.width(), image.height(), 1, 1, nullptr)
                   : CreateCompatibleBitmap(nullptr, image.width(), image.height());
  auto bm = object_as<bitmap_object>(reinterpret_cast<HGDIOBJ>(h));
  if (bm != nullptr) bm->image = image.convertToFormat(QImage::Format_RGB32);
  return h;
}

}  // namespace

// Builds a square icon from size * size colours in row order, top row first. Pixels marked
// see-through get a 1 in the mask and stay black in the colour bitmap; the high byte of a colour
// is dropped.
HICON platform_make_icon(int size, const std::uint32_t* colours, const bool* see_through) {
  if (size <= 0 || colours == nullptr || see_through == nullptr) return nullptr;
  // Mask rows are padded to whole 32-bit units: a size of 16 takes 4 bytes a row, a size of 48
  // takes 8.
  const int row_bytes = ((size + 31) / 32) * 4;
  std::vector<std::uint32_t> shown(std::size_t(size) * size, 0);
  std::vector<BYTE> mask(std::size_t(row_bytes) * size, 0);
  // The leftmost pixel of a byte is its highest bit. With size 16, i = 19 is row 1, column 3, so
  // it sets bit 0x80 >> 3 = 0x10 in byte 4.
  for (int i = 0; i < size * size; ++i) {
    if (see_through[i])
      mask[std::size_t((i / size) * row_bytes + (i % size) / 8)] |= BYTE(0x80 >> (i % size % 8));
    else
      shown[std::size_t(i)] = colours[i] & 0xFFFFFF;
  }
  ICONINFO info;
  info.fIcon = TRUE;
  info.xHotspot = info.yHotspot = DWORD(size / 2);
  info.hbmColor = CreateBitmap(size, size, 1, 32, shown.data());
  info.hbmMask = CreateBitmap(size, size, 1, 1, mask.data());
  HICON icon = CreateIconIndirect(&info);
  // CreateIconIndirect has merged the pixels into a picture of its own, so both bitmaps can go,
  // whether or not it succeeded.
  DeleteObject(reinterpret_cast<HGDIOBJ>(info.hbmColor));
  DeleteObject(reinterpret_cast<HGDIOBJ>(info.hbmMask));
  return icon;
}

// Merges mask and colour into one ARGB picture and registers it as a new object. The mask is
// required and sets the icon's size. Since the pixels are copied, the caller keeps ownership of
// both bitmaps.
HICON CreateIconIndirect(const ICONINFO* info) {
  if (info == nullptr || info->hbmMask == nullptr) return nullptr;
  QImage mask = image_of(info->hbmMask);
  QImage colour = info->hbmColor != nullptr ? image_of(info->hbmColor) : QImage();
  if (mask.isNull()) return nullptr;
  // Without a colour bitmap the mask holds both halves (AND above XOR), as for cursors.
  int h = colour.isNull() ? mask.height() / 2 : mask.height();
  auto icon = std::make_shared<icon_object>();
  icon->type = OBJ_ICON_PRIVATE;
  icon->image = QImage(mask.width(), h, QImage::Format_ARGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < mask.width(); ++x) {
      // A mask pixel that is not black means transparent, as a set bit does in a Win32 AND mask.
      bool transparent = (mask.pixel(x, y) & 0xFFFFFF) != 0;
      // Without a colour bitmap the colour comes from the lower half of the mask, h rows further
      // down. A colour bitmap smaller than the mask leaves the pixels beyond its edge black.
      QRgb c = colour.isNull() ? mask.pixel(x, y + h) : (colour.rect().contains(x, y) ? colour.pixel(x, y) : 0);
      icon->image.setPixel(x, y, transparent ? 0 : (0xFF000000u | (c & 0xFFFFFF)));
    }
  // For icons the given hot spot is ignored and the centre is used; for cursors it is taken as it
  // is.
  icon->hot_x = info->fIcon ? DWORD(mask.width() / 2) : info->xHotspot;
  icon->hot_y = info->fIcon ? DWORD(h / 2) : info->yHotspot;
  return reinterpret_cast<HICON>(add_object(icon));
}

// The reverse of CreateIconIndirect: transparent pixels become black in the colour bitmap and
// white in the mask, opaque ones keep their colour over a black mask. Feeding the result back in
// gives the same picture. The caller must delete both bitmaps.
BOOL GetIconInfo(HICON h, ICONINFO* info) {
  auto icon = icon_of(h);
  if (icon == nullptr || info == nullptr) return FALSE;
  QImage colour(icon->image.size(), QImage::Format_RGB32), mask(icon->image.size(), QImage::Format_RGB32);
  for (int y = 0; y < colour.height(); ++y)
    for (int x = 0; x < colour.width(); ++x) {
      QRgb p = icon->image.pixel(x, y);
      bool opaque = qAlpha(p) != 0;
      colour.setPixel(x, y, opaque ? (0xFF000000u | (p & 0xFFFFFF)) : 0xFF000000u);
      mask.setPixel(x, y, opaque ? 0xFF000000u : 0xFFFFFFFFu);
    }
  info->fIcon = TRUE;
  info->xHotspot = icon->hot_x;
  info->yHotspot = icon->hot_y;
  info->hbmColor = bitmap_from(colour, false);
  info->hbmMask = bitmap_from(mask, true);
  return TRUE;
}

QImage ui_detail::icon_picture(HICON h) {
  auto icon = icon_of(h);
  return icon == nullptr ? QImage() : icon->image.copy();
}

// The lookup comes first so that a handle which gives no icon is refused before DeleteObject is
// reached.
BOOL DestroyIcon(HICON h) { return icon_of(h) != nullptr && DeleteObject(reinterpret_cast<HGDIOBJ>(h)); }

HICON CopyIcon(HICON h) {
  auto icon = icon_of(h);
  if (icon == nullptr) return nullptr;
  // Copies the whole object, type tag included. The stock mark is then cleared, because the copy
  // is an ordinary object of the caller even when the source is a stock icon.
  auto copy = std::make_shared<icon_object>(*icon);
  copy->stock = false;
  return reinterpret_cast<HICON>(add_object(copy));
}

// Draws the icon at cx by cy; a size of 0 or less means the picture's own. The animation step and
// the draw flags are unnamed and have no effect.
BOOL DrawIconEx(HDC dc, int x, int y, HICON h, int cx, int cy, UINT, HBRUSH flicker_free, UINT) {
  auto icon = icon_of(h);
  if (icon == nullptr) return FALSE;
  QImage picture = icon->image;
  if (cx <= 0) cx = picture.width();
  if (cy <= 0) cy = picture.height();
  // Nearest-pixel scaling blends no neighbours, so alpha stays 0 or 255 and the edges stay hard.
  if (cx != picture.width() || cy != picture.height())
    picture = picture.scaled(cx, cy, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  // The brush covers the icon's rectangle first and then shows through the transparent pixels.
  if (flicker_free != nullptr) {
    RECT r{x, y, x + cx, y + cy};
    FillRect(dc, &r, flicker_free);
  }
  return draw_on(dc, [&](QPainter& p) { p.drawImage(x, y, picture); }) ? TRUE : FALSE;
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon) { return DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL); }

// Fills outwards from (x, y) with the brush's colour. With FLOODFILLSURFACE the area is the
// connected pixels equal to colour; with another type it is bounded by pixels of that colour.
// Returns FALSE when nothing can be filled: a hollow brush, a start outside the clip or the area,
// or a start that already has the fill colour.
BOOL ExtFloodFill(HDC hdc, int x, int y, COLORREF colour, UINT type) {
  auto dc = find_dc(hdc);
  if (dc == nullptr) return FALSE;
  QBrush brush = brush_of(dc->state);
  if (brush.style() == Qt::NoBrush) return FALSE;
  QRgb fill = brush.color().rgb() | 0xFF000000u;
  surface_access s(*dc);
  if (!s.valid()) return FALSE;
  QImage& image = *s.image();
  QRegion clip = s.clip();
  QPoint start = QPoint(x, y) + s.device_origin();
  if (!clip.contains(start)) return FALSE;
  // Brings the COLORREF into the layout of QRgb, without alpha, so that it compares directly with
  // image pixels.
  QRgb key = to_qcolor(colour).rgb() & 0xFFFFFF;
  auto inside = [&](QPoint p) {
    QRgb c = image.pixel(p) & 0xFFFFFF;
    return type == FLOODFILLSURFACE ? c == key : c != key;
  };
  if (!inside(start) || (image.pixel(start) | 0xFF000000u) == fill) return FALSE;
  // A queue instead of recursion, so a large area does not use up the call stack.
  std::deque<QPoint> todo{start};
  while (!todo.empty()) {
    QPoint p = todo.front();
    todo.pop_front();
    // A pixel can be queued by several neighbours. Once painted it has the fill colour and is
    // skipped, which is what ends the loop; in border mode pixels that had that colour before also
    // stop the spread. The clip test stands first so that a point outside it is dropped before its
    // pixel is read.
    if (!clip.contains(p) || !inside(p) || (image.pixel(p) | 0xFF000000u) == fill) continue;
    image.setPixel(p, fill);
    for (QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) todo.push_back(p + d);
  }
  return TRUE;
}

BOOL FloodFill(HDC dc, int x, int y, COLORREF border) { return ExtFloodFill(dc, x, y, border, FLOODFILLBORDER); }

BOOL TransparentBlt(HDC dst, int x, int y, int cx, int cy, HDC src, int sx, int sy, int scx, int scy, UINT key) {
  auto sdc = find_dc(src);
  if (sdc == nullptr) return FALSE;
  QImage part;
  {
    // The inner block ends the access to the source surface before draw_on opens the destination,
    // which may be the same DC.
    surface_access s(*sdc);
    if (!s.valid()) return FALSE;
    part = s.image()->copy(QRect(QPoint(sx, sy) + s.device_origin(), QSize(scx, scy)));
  }
  // Nearest-pixel scaling creates no mixed colours, so the key can still be matched exactly
  // afterwards.
  if (part.size() != QSize(cx, cy)) part = part.scaled(cx, cy, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  // The loop below treats a row as 32-bit QRgb values and needs an alpha channel to clear.
  part = part.convertToFormat(QImage::Format_ARGB32);
  QRgb k = to_qcolor(key).rgb() & 0xFFFFFF;
  for (int py = 0; py < part.height(); ++py) {
    auto* row = reinterpret_cast<QRgb*>(part.scanLine(py));
    for (int px = 0; px < part.width(); ++px)
      if ((row[px] & 0xFFFFFF) == k) row[px] = 0;
  }
  return draw_on(dst, [&](QPainter& p) { p.drawImage(x, y, part); }) ? TRUE : FALSE;
}

// Copies the caller's pixels into a temporary DIB section and lets StretchBlt do the scaling and
// the raster operation. Returns the number of source rows, or 0 on failure.
int StretchDIBits(HDC dc, int x, int y, int cx, int cy, int sx, int sy, int scx, int scy, const void* bits,
                  const BITMAPINFO* info, UINT usage, DWORD rop) {
  if (bits == nullptr || info == nullptr) return 0;
  void* pixels = nullptr;
  HBITMAP dib = CreateDIBSection(dc, info, usage, &pixels, nullptr, 0);
  if (dib == nullptr) return 0;
  const auto& h = info->bmiHeader;
  // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4 units, 16
  // bytes. A negative height marks a top-down picture, so its absolute value counts the rows.
  std::size_t size = std::size_t(((h.biWidth * h.biBitCount + 31) / 32) * 4) * std::size_t(std::abs(h.biHeight));
  std::memcpy(pixels, bits, size);
  HDC mem = CreateCompatibleDC(dc);
  SelectObject(mem, reinterpret_cast<HGDIOBJ>(dib));
  // Source coordinates of a bottom-up DIB count from its lower-left corner.
  int top = h.biHeight > 0 ? h.biHeight - sy - scy : sy;
  // For a bottom-up picture of 100 rows, sy = 10 and scy = 20 give top = 70 counted from the upper
  // edge.
  BOOL ok = StretchBlt(dc, x, y, cx, cy, mem, sx, top, scx, scy, rop);
  // The DC goes first, as the bitmap is still selected into it.
  DeleteDC(mem);
  DeleteObject(reinterpret_cast<HGDIOBJ>(dib));
  return ok ? std::abs(scy) : 0;
}

// An unscaled copy: source and destination share one size. The first scan line and line count are
// unnamed and unused, so bits must hold the whole picture that info describes.
int SetDIBitsToDevice(HDC dc, int x, int y, DWORD cx, DWORD cy, int sx, int sy, UINT, UINT, const void* bits,
                      const BITMAPINFO* info, UINT usage) {
  return StretchDIBits(dc, x, y, int(cx), int(cy), sx, sy, int(cx), int(cy), bits, info, usage, SRCCOPY);
}

namespace {

// A caption button: a raised face with the glyph of its kind in black.
void draw_caption_button(HDC dc, RECT r, UINT state) {
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  DrawEdge(dc, &r, (state & DFCS_PUSHED) != 0 ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  const int w = r.right - r.left, h = r.bottom - r.top;
  // The glyph keeps a quarter of the button free on each side; rr and b are the last column and
  // row inside. A 16 by 14 button at the origin gives l = 4, t = 3, rr = 11, b = 10.
  const int l = r.left + w / 4, t = r.top + h / 4, rr = r.right - w / 4 - 1, b = r.bottom - h / 4 - 1;
  HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNTEXT));
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(pen));
  // LineTo leaves out its end point, which is why the calls below go one pixel past rr or b.
  auto line = [&](int x0, int y0, int x1, int y1) {
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
  };
  // The low four bits hold the kind of button; flags such as DFCS_PUSHED lie above them.
  switch (state & 0x000F) {
    case DFCS_CAPTIONCLOSE:
      // Each diagonal is drawn twice, one pixel apart, for a stroke two pixels wide.
      for (int d : {0, 1}) {
        line(l + d, t, rr + d, b + 1);
        line(rr + d, t, l + d, b + 1);
      }
      break;
    case DFCS_CAPTIONMIN:
      line(l, b, rr + 1, b);
      line(l, b - 1, rr + 1, b - 1);
      break;
    case DFCS_CAPTIONMAX:
      line(l, t, rr + 1, t);
      line(l, t + 1, rr + 1, t + 1);
      line(l, t, l, b + 1);
      line(rr, t, rr, b + 1);
      line(l, b, rr + 1, b);
      break;
    default:  // restore: two overlapping windows
      line(l + 2, t, rr + 1, t);
      line(rr, t, rr, b - 1);
      line(l, t + 3, rr - 1, t + 3);
      line(l, t + 3, l, b + 1);
      line(rr - 2, t + 3, rr - 2, b + 1);
      line(l, b, rr - 1, b);
      break;
  }
  // The old pen goes back first, because a pen must not be deleted while it is selected.
  SelectObject(dc, old);
  DeleteObject(reinterpret_cast<HGDIOBJ>(pen));
}

}  // namespace

// Draws caption buttons, push buttons and check boxes. A DFC_BUTTON state without DFCS_BUTTONPUSH
// is drawn as a sunken box; types other than caption and button return FALSE with nothing drawn.
BOOL DrawFrameControl(HDC dc, RECT* rect, UINT type, UINT state) {
  if (rect == nullptr) return FALSE;
  if (type == DFC_CAPTION) {
    draw_caption_button(dc, *rect, state);
    return TRUE;
  }
  if (type != DFC_BUTTON) return FALSE;
  RECT r = *rect;
  if ((state & DFCS_BUTTONPUSH) != 0) {
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(dc, &r, (state & DFCS_PUSHED) != 0 ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    return TRUE;
  }
  FillRect(dc, &r, GetSysColorBrush((state & DFCS_INACTIVE) != 0 ? COLOR_BTNFACE : COLOR_WINDOW));
  DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT);
  if ((state & DFCS_CHECKED) != 0) {
    HGDIOBJ old = SelectObject(dc, GetStockObject(BLACK_PEN));
    int w = r.right - r.left, h = r.bottom - r.top;
    // The tick is drawn three times, one row lower each time, to thicken it. In a 13 by 13 box at
    // the origin the middle stroke runs (3, 6), (5, 8), (10, 3).
    for (int i = 0; i < 3; ++i) {
      MoveToEx(dc, r.left + w / 4, r.top + h / 2 + i - 1, nullptr);
      LineTo(dc, r.left + w * 2 / 5, r.top + h * 2 / 3 + i - 1);
      LineTo(dc, r.right - w / 4, r.top + h / 4 + i - 1);
    }
    SelectObject(dc, old);
  }
  return TRUE;
}
