// Bitmaps, DIB sections, DIB conversion and the block transfers.
#include "gdi.h"

#include <algorithm>
#include <cstring>
#include <vector>

using namespace ui_detail;

namespace {

// Bytes in one DIB row, rounded up to a multiple of 4 as DIB rows require. For 10 pixels at 24
// bpp, (240 + 31) / 32 gives 8 DWORDs, so 32 bytes, of which 30 hold pixels.
int stride_of(int width, int bpp) { return ((width * bpp + 31) / 32) * 4; }

// Number of colour table entries behind the header. Above 8 bpp it is 0 even when biClrUsed is
// set, and a biClrUsed of 0 means the full table, so 4 bpp gives 16.
int palette_size(const BITMAPINFOHEADER& h) {
  if (h.biBitCount > 8) return 0;
  return h.biClrUsed != 0 ? static_cast<int>(h.biClrUsed) : 1 << h.biBitCount;
}

const RGBQUAD* palette_of(const BITMAPINFO* info) { return info->bmiColors; }

// The defaults are the 8-8-8 layout, which masks_of keeps for depths other than 16 unless the
// header brings its own masks.
struct mask_shifts {
  DWORD r = 0xFF0000, g = 0xFF00, b = 0xFF;
};

// Position of the lowest set bit, which is how far a masked field is shifted down. 0x7C00 gives
// 10; an empty mask gives 0 instead of looping for ever.
int low_bit(DWORD m) {
  int s = 0;
  while (m != 0 && (m & 1) == 0) {
    m >>= 1;
    ++s;
  }
  return s;
}

// Counts the set bits. The callers take this as the width of a field, which holds for masks whose
// bits are contiguous.
int bits_in(DWORD m) {
  int n = 0;
  for (; m != 0; m >>= 1) n += m & 1;
  return n;
}

// Widens or narrows one masked field to 8 bits. Wider fields lose their low bits; narrower ones
// repeat their top bits below, so that a full 5-bit field reaches full brightness: 31 becomes 248
// | 7 = 255, and 16 becomes 128 | 4 = 132. An empty mask yields 0.
BYTE channel(DWORD value, DWORD mask) {
  if (mask == 0) return 0;
  DWORD v = (value & mask) >> low_bit(mask);
  int n = bits_in(mask);
  return n >= 8 ? BYTE(v >> (n - 8)) : BYTE((v << (8 - n)) | (v >> (2 * n - 8 > 0 ? 2 * n - 8 : 0)));
}

// 16 bpp starts from 5-5-5. With BI_BITFIELDS the three DWORDs stored where the colour table would
// be replace the defaults, so the info block must have room for them.
mask_shifts masks_of(const BITMAPINFO* info) {
  mask_shifts m;
  if (info->bmiHeader.biBitCount == 16) m = mask_shifts{0x7C00, 0x3E0, 0x1F};
  if (info->bmiHeader.biCompression == BI_BITFIELDS) {
    const DWORD* d = reinterpret_cast<const DWORD*>(info->bmiColors);
    m = mask_shifts{d[0], d[1], d[2]};
  }
  return m;
}

// One row of DIB bytes to 32-bit pixels.
void row_to_pixels(const std::uint8_t* src, QRgb* out, int width, const BITMAPINFO* info) {
  int bpp = info->bmiHeader.biBitCount;
  const RGBQUAD* pal = palette_of(info);
  int colours = palette_size(info->bmiHeader);
  auto from_palette = [&](int index) {
    // Pixel data may hold an index past the end of a short colour table; it reads as black rather
    // than reaching beyond the entries.
    if (index >= colours) return qRgb(0, 0, 0);
    return qRgb(pal[index].rgbRed, pal[index].rgbGreen, pal[index].rgbBlue);
  };
  mask_shifts m = masks_of(info);
  if (bpp == 32 && m.r == 0xFF0000 && m.g == 0xFF00 && m.b == 0xFF) {
    // The common 8-8-8 layout is already the pixel's value: no per-channel work.
    for (int x = 0; x < width; ++x) {
      DWORD v;
      std::memcpy(&v, src + 4 * x, 4);
      out[x] = 0xFF000000u | (v & 0xFFFFFFu);
    }
    return;
  }
  for (int x = 0; x < width; ++x) {
    switch (bpp) {
      // The leftmost pixel is the highest bit: pixel 10 is in byte 1, shifted down by 5.
      case 1: out[x] = from_palette((src[x / 8] >> (7 - x % 8)) & 1); break;
      // Two pixels to a byte, the even one in the high half.
      case 4: out[x] = from_palette((src[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0xF); break;
      case 8: out[x] = from_palette(src[x]); break;
      case 16: {
        DWORD v = src[2 * x] | (src[2 * x + 1] << 8);
        out[x] = qRgb(channel(v, m.r), channel(v, m.g), channel(v, m.b));
        break;
      }
      case 24: out[x] = qRgb(src[3 * x + 2], src[3 * x + 1], src[3 * x]); break;
      case 32: {
        DWORD v = src[4 * x] | (src[4 * x + 1] << 8) | (src[4 * x + 2] << 16) | (DWORD(src[4 * x + 3]) << 24);
        out[x] = qRgb(channel(v, m.r), channel(v, m.g), channel(v, m.b));
        break;
      }
      default: out[x] = 0xFF000000u;
    }
  }
}

// Smallest squared distance in RGB. The comparison is strict, so among equal entries the lowest
// index wins: an index whose colour also appears earlier in the table does not survive a round
// trip through 32-bit pixels. With no entries the result is 0.
int nearest_in_palette(QRgb c, const RGBQUAD* pal, int colours) {
  int best = 0, best_d = 1 << 30;
  for (int i = 0; i < colours; ++i) {
    int dr = qRed(c) - pal[i].rgbRed, dg = qGreen(c) - pal[i].rgbGreen, db = qBlue(c) - pal[i].rgbBlue;
    int d = dr * dr + dg * dg + db * db;
    if (d < best_d) {
      best_d = d;
      best = i;
      if (d == 0) break;
    }
  }
  return best;
}

// 32-bit pixels to one row of DIB bytes; palette formats take the nearest entry.
void pixels_to_row(const QRgb* in, std::uint8_t* dst, int width, const BITMAPINFO* info) {
  int bpp = info->bmiHeader.biBitCount;
  const RGBQUAD* pal = palette_of(info);
  int colours = palette_size(info->bmiHeader);
  mask_shifts m = masks_of(info);
  auto pack = [&](QRgb c) {
    auto put = [](int v, DWORD mask) {
      int n = bits_in(mask);
      // The reverse of channel(): the top bits of the value are moved into the field. Red 200
      // under mask 0x7C00 becomes 200 >> 3 = 25, then 25 << 10 = 0x6400.
      return (DWORD(n >= 8 ? v << (n - 8) : v >> (8 - n)) << low_bit(mask)) & mask;
    };
    return put(qRed(c), m.r) | put(qGreen(c), m.g) | put(qBlue(c), m.b);
  };
  for (int x = 0; x < width; ++x) {
    QRgb c = in[x];
    switch (bpp) {
      case 1: {
        int i = nearest_in_palette(c, pal, colours);
        // Eight pixels share the byte, so just this pixel's bit is set or cleared. Bits past the
        // width in the last byte keep what the buffer held.
        if (i != 0)
          dst[x / 8] |= BYTE(0x80 >> (x % 8));
        else
          dst[x / 8] &= BYTE(~(0x80 >> (x % 8)));
        break;
      }
      case 4: {
        int i = nearest_in_palette(c, pal, colours);
        dst[x / 2] = x % 2 == 0 ? BYTE((dst[x / 2] & 0x0F) | (i << 4)) : BYTE((dst[x / 2] & 0xF0) | i);
        break;
      }
      case 8: dst[x] = BYTE(nearest_in_palette(c, pal, colours)); break;
      case 16: {
        DWORD v = pack(c);
        dst[2 * x] = BYTE(v);
        dst[2 * x + 1] = BYTE(v >> 8);
        break;
      }
      case 24:
        dst[3 * x] = BYTE(qBlue(c));
        dst[3 * x + 1] = BYTE(qGreen(c));
        dst[3 * x + 2] = BYTE(qRed(c));
        break;
      case 32: {
        // Without BI_BITFIELDS the pixel's value already has the right layout; the opaque alpha of
        // QRgb is dropped so that the fourth byte is written as zero.
        DWORD v = info->bmiHeader.biCompression == BI_BITFIELDS ? pack(c) : (c & 0xFFFFFF);
        std::memcpy(dst + 4 * x, &v, 4);
        break;
      }
      default: break;
    }
  }
}

// The gate for headers coming from callers: the row converters check neither depth nor size
// themselves. The width must be positive, while the height may be negative, which marks a top-down
// DIB.
bool supported(const BITMAPINFOHEADER& h) {
  switch (h.biBitCount) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32: break;
    default: return false;
  }
  return h.biWidth > 0 && h.biHeight != 0 && (h.biCompression == BI_RGB || h.biCompression == BI_BITFIELDS) &&
         h.biWidth <= 32768 && std::abs(h.biHeight) <= 32768;
}

// The BITMAPINFO of a DIB section (header, then palette or masks).
std::vector<std::uint8_t> info_bytes(const bitmap_object& b) {
  // Zero-filled and with room for 256 entries whatever the depth. For a BI_BITFIELDS section the
  // palette member holds the three masks, so the same copy puts them where masks_of looks.
  std::vector<std::uint8_t> bytes(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
  std::memcpy(bytes.data(), &b.header, sizeof b.header);
  if (!b.palette.empty()) std::memcpy(bytes.data() + sizeof b.header, b.palette.data(), b.palette.size() * 4);
  return bytes;
}

// The image is 32-bit even for a monochrome bitmap; that is recorded just in the flag and the
// reported depth. Sides outside 1 to 32768 give a null handle.
HBITMAP make_bitmap(int cx, int cy, bool mono) {
  if (cx <= 0 || cy <= 0 || cx > 32768 || cy > 32768) return nullptr;
  auto b = std::make_shared<bitmap_object>();
  b->type = OBJ_BITMAP;
  b->image = QImage(cx, cy, QImage::Format_RGB32);
  if (b->image.isNull()) return nullptr;
  b->image.fill(mono ? Qt::white : Qt::black);
  b->monochrome = mono;
  b->bits_per_pixel = mono ? 1 : 32;
  return reinterpret_cast<HBITMAP>(add_object(b));
}

}  // namespace

namespace ui_detail {

// Brings what the program wrote through the section's pointer into the image that is drawn from.
// It replaces the whole image, so drawing not yet passed to store_to_dib is lost. Hold the mutex
// once the bitmap's handle is registered.
void bitmap_object::load_from_dib() {
  auto bytes = info_bytes(*this);
  auto* info = reinterpret_cast<const BITMAPINFO*>(bytes.data());
  int w = header.biWidth, h = std::abs(header.biHeight), stride = stride_of(w, header.biBitCount);
  for (int y = 0; y < h; ++y) {
    // A positive height means the bottom row comes first in memory: with 3 rows, image row 0 is
    // read from DIB row 2.
    int row = header.biHeight > 0 ? h - 1 - y : y;
    row_to_pixels(dib.data() + std::size_t(row) * stride, reinterpret_cast<QRgb*>(image.scanLine(y)), w, info);
  }
}

// The opposite of load_from_dib: writes the whole image back to the section's memory in its own
// format. Low-depth sections take the nearest colour, so precision can be lost here.
void bitmap_object::store_to_dib() {
  auto bytes = info_bytes(*this);
  auto* info = reinterpret_cast<const BITMAPINFO*>(bytes.data());
  int w = header.biWidth, h = std::abs(header.biHeight), stride = stride_of(w, header.biBitCount);
  for (int y = 0; y < h; ++y) {
    int row = header.biHeight > 0 ? h - 1 - y : y;
    pixels_to_row(reinterpret_cast<const QRgb*>(image.constScanLine(y)), dib.data() + std::size_t(row) * stride, w,
                  info);
  }
}

}  // namespace ui_detail

// The DC is ignored: the bitmap is 32 bits deep whatever the device.
HBITMAP CreateCompatibleBitmap(HDC, int cx, int cy) { return make_bitmap(cx, cy, false); }

HBITMAP CreateBitmap(int cx, int cy, UINT, UINT bits_per_pixel, const void* bits) {
  HBITMAP h = make_bitmap(cx, cy, bits_per_pixel == 1);
  if (h == nullptr || bits == nullptr) return h;
  // Device-dependent rows: top-down, padded to 2 bytes.
  auto b = object_as<bitmap_object>(reinterpret_cast<HGDIOBJ>(h));
  // These rows are padded to 16 bits, unlike DIB rows, so stride_of does not fit: 3 pixels at 24
  // bpp take (72 + 15) / 16 * 2 = 10 bytes here, but 12 in a DIB.
  int stride = ((cx * int(bits_per_pixel) + 15) / 16) * 2;
  BITMAPINFOHEADER hdr;
  hdr.biWidth = cx;
  hdr.biHeight = -cy;
  hdr.biBitCount = WORD(bits_per_pixel);
  std::vector<std::uint8_t> infob(sizeof(BITMAPINFOHEADER) + 8);
  std::memcpy(infob.data(), &hdr, sizeof hdr);
  // For 1 bpp a clear bit is black and a set bit is white.
  RGBQUAD mono[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  std::memcpy(infob.data() + sizeof hdr, mono, sizeof mono);
  auto* info = reinterpret_cast<const BITMAPINFO*>(infob.data());
  // For an unsupported depth the bitmap is still returned, with its initial fill and the caller's
  // bits unread.
  if (!supported(hdr)) return h;
  for (int y = 0; y < cy; ++y)
    row_to_pixels(static_cast<const std::uint8_t*>(bits) + std::size_t(y) * stride,
                  reinterpret_cast<QRgb*>(b->image.scanLine(y)), cx, info);
  return h;
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT, void** bits, HANDLE, DWORD) {
  // Cleared first, so that a caller whose request fails finds a null pointer.
  if (bits != nullptr) *bits = nullptr;
  if (info == nullptr || !supported(info->bmiHeader)) return nullptr;
  const auto& h = info->bmiHeader;
  auto b = std::make_shared<bitmap_object>();
  b->type = OBJ_BITMAP;
  b->header = h;
  b->header.biSize = sizeof(BITMAPINFOHEADER);
  b->header.biSizeImage = DWORD(stride_of(h.biWidth, h.biBitCount)) * DWORD(std::abs(h.biHeight));
  b->bits_per_pixel = h.biBitCount;
  // The three masks are kept as if they were palette entries; info_bytes later puts them back
  // behind the header.
  int entries = h.biCompression == BI_BITFIELDS ? 3 : palette_size(h);
  b->palette.assign(info->bmiColors, info->bmiColors + entries);
  b->image = QImage(h.biWidth, std::abs(h.biHeight), QImage::Format_RGB32);
  if (b->image.isNull()) return nullptr;
  b->dib.assign(b->header.biSizeImage, 0);
  // Gives the image the colour that zeroed memory stands for, which in a palette format is entry 0
  // and need not be black.
  b->load_from_dib();
  // The program writes pixels through this pointer, so dib must not be resized or reassigned while
  // the section exists.
  if (bits != nullptr) *bits = b->dib.data();
  return reinterpret_cast<HBITMAP>(add_object(b));
}

// For each kind handled, a null `out` asks for the size needed, and a buffer that is too small
// gets 0 and stays untouched.
int GetObjectA(HGDIOBJ object, int size, void* out) {
  auto o = find_object(object);
  if (o == nullptr) return 0;
  if (auto b = std::dynamic_pointer_cast<bitmap_object>(o)) {
    if (out == nullptr) return sizeof(BITMAP);
    if (size < static_cast<int>(sizeof(BITMAP))) return 0;
    BITMAP bm;
    std::lock_guard lock(b->mutex);
    bm.bmWidth = b->image.width();
    bm.bmHeight = b->image.height();
    bm.bmBitsPixel = WORD(b->bits_per_pixel);
    // Sections report 4-byte padded rows and other bitmaps 2-byte ones: 10 monochrome pixels give
    // 4 and 2.
    bm.bmWidthBytes =
        b->is_dib() ? stride_of(bm.bmWidth, bm.bmBitsPixel) : ((bm.bmWidth * bm.bmBitsPixel + 15) / 16) * 2;
    bm.bmBits = b->is_dib() ? b->dib.data() : nullptr;
    std::memcpy(out, &bm, sizeof bm);
    return sizeof(BITMAP);
  }
  if (auto f = std::dynamic_pointer_cast<font_object>(o)) {
    if (out == nullptr) return sizeof(LOGFONTA);
    if (size < static_cast<int>(sizeof(LOGFONTA))) return 0;
    std::memcpy(out, &f->logfont, sizeof(LOGFONTA));
    return sizeof(LOGFONTA);
  }
  if (auto br = std::dynamic_pointer_cast<brush_object>(o)) {
    if (out == nullptr) return sizeof(LOGBRUSH);
    if (size < static_cast<int>(sizeof(LOGBRUSH))) return 0;
    LOGBRUSH lb{br->hollow ? UINT(BS_NULL) : UINT(BS_SOLID), br->colour, 0};
    std::memcpy(out, &lb, sizeof lb);
    return sizeof(LOGBRUSH);
  }
  return 0;
}

int GetDIBits(HDC, HBITMAP bitmap, UINT start_row, UINT rows, void* bits, BITMAPINFO* info, UINT) {
  auto b = object_as<bitmap_object>(reinterpret_cast<HGDIOBJ>(bitmap));
  if (b == nullptr || info == nullptr) return 0;
  std::lock_guard lock(b->mutex);
  // The program may have written to the section's memory since the last load, so the image is
  // refreshed before it is read.
  if (b->is_dib()) b->load_from_dib();
  auto& h = info->bmiHeader;
  int w = b->image.width(), height = b->image.height();
  if (bits == nullptr) {
    // Header only: the bitmap's own format.
    h.biWidth = w;
    h.biHeight = height;
    h.biPlanes = 1;
    // A depth the caller filled in is kept, and the image size below is worked out for it.
    if (h.biBitCount == 0) h.biBitCount = WORD(b->bits_per_pixel == 1 ? 1 : 32);
    h.biSizeImage = DWORD(stride_of(w, h.biBitCount)) * DWORD(height);
    return height;
  }
  if (h.biWidth != w) h.biWidth = w;
  if (!supported(h)) return 0;
  if (palette_size(h) > 0 && h.biBitCount == 1) {
    info->bmiColors[0] = RGBQUAD{0, 0, 0, 0};
    (&info->bmiColors[0])[1] = RGBQUAD{255, 255, 255, 0};
  } else if (palette_size(h) > 0 && h.biClrUsed == 0) {
    // A grey-free default: the entries the caller supplied are used as given.
  }
  int stride = stride_of(w, h.biBitCount);
  int target_height = std::abs(h.biHeight);
  int done = 0;
  // Stops at the shorter of bitmap and DIB. For a bottom-up request on a bitmap 10 rows high,
  // start_row 2 and rows 3 read image rows 7, 6 and 5 into buffer rows 0, 1 and 2.
  for (UINT r = start_row; r < start_row + rows && int(r) < std::min(height, target_height); ++r) {
    // Row r counted from the bottom of the picture for bottom-up DIBs.
    int y = h.biHeight > 0 ? height - 1 - int(r) : int(r);
    int out_row = h.biHeight > 0 ? int(r - start_row) : int(r - start_row);
    pixels_to_row(reinterpret_cast<const QRgb*>(b->image.constScanLine(y)),
                  static_cast<std::uint8_t*>(bits) + std::size_t(out_row) * stride, w, info);
    ++done;
  }
  return done;
}

int SetDIBits(HDC, HBITMAP bitmap, UINT start_row, UINT rows, const void* bits, const BITMAPINFO* info, UINT) {
  auto b = object_as<bitmap_object>(reinterpret_cast<HGDIOBJ>(bitmap));
  if (b == nullptr || info == nullptr || bits == nullptr || !supported(info->bmiHeader)) return 0;
  std::lock_guard lock(b->mutex);
  // Loaded first because the store at the end rewrites the entire section: rows not covered by
  // this call would otherwise lose what the program wrote to them directly.
  if (b->is_dib()) b->load_from_dib();
  const auto& h = info->bmiHeader;
  int w = std::min(b->image.width(), int(h.biWidth)), height = b->image.height();
  int stride = stride_of(h.biWidth, h.biBitCount);
  int done = 0;
  // A whole DIB row is decoded here and then cut to the bitmap's width, so a DIB wider than the
  // bitmap does not write past the image row.
  std::vector<QRgb> row(h.biWidth);
  for (UINT r = start_row; r < start_row + rows && int(r) < std::min(height, int(std::abs(h.biHeight))); ++r) {
    int y = h.biHeight > 0 ? height - 1 - int(r) : int(r);
    row_to_pixels(static_cast<const std::uint8_t*>(bits) + std::size_t(r - start_row) * stride, row.data(), h.biWidth,
                  info);
    std::memcpy(b->image.scanLine(y), row.data(), std::size_t(w) * 4);
    ++done;
  }
  // Without this the section's memory would keep the old pixels, and the next load_from_dib would
  // undo the change.
  if (b->is_dib()) b->store_to_dib();
  return done;
}

// Returns the previous mode, or 0 for an unknown DC.
int SetStretchBltMode(HDC hdc, int mode) {
  auto dc = find_dc(hdc);
  return dc == nullptr ? 0 : std::exchange(dc->state.stretch_mode, mode);
}

namespace {

// One row of a raster operation: n destination pixels combined with n
// source pixels (zeros for a blit without a source), results opaque.
void raster_row(QRgb* d, const QRgb* s, int n, DWORD rop) {
  constexpr QRgb OPAQUE_BLACK = 0xFF000000u, RGB_BITS = 0xFFFFFFu;
  auto each = [&](auto combine) {
    // Alpha is forced to opaque after combining, since XOR and the complements would clear it.
    // Both rows are read for each operation that comes through here, even DSTINVERT, so `s` must
    // point to n pixels.
    for (int i = 0; i < n; ++i) d[i] = OPAQUE_BLACK | (combine(d[i], s[i]) & RGB_BITS);
  };
  switch (rop) {
    case SRCAND: each([](QRgb a, QRgb b) { return a & b; }); break;
    case SRCPAINT: each([](QRgb a, QRgb b) { return a | b; }); break;
    case SRCINVERT: each([](QRgb a, QRgb b) { return a ^ b; }); break;
    case NOTSRCCOPY: each([](QRgb, QRgb b) { return ~b; }); break;
    case DSTINVERT: each([](QRgb a, QRgb) { return ~a; }); break;
    case BLACKNESS: std::fill(d, d + n, OPAQUE_BLACK); break;
    case WHITENESS: std::fill(d, d + n, OPAQUE_BLACK | RGB_BITS); break;
    default: each([](QRgb, QRgb b) { return b; }); break;  // SRCCOPY and the operations not drawn otherwise
  }
}

}  // namespace

BOOL StretchBlt(HDC dst, int x, int y, int cx, int cy, HDC src, int sx, int sy, int scx, int scy, DWORD rop) {
  auto sdc = find_dc(src);
  QImage source;
  // These three operations use no source, so src may be null for them and `source` stays a null
  // image.
  if (rop != BLACKNESS && rop != WHITENESS && rop != DSTINVERT) {
    if (sdc == nullptr) return FALSE;
    surface_access s(*sdc);
    if (!s.valid()) return FALSE;
    QPoint o = s.device_origin();
    // Mirroring by negative extents, as StretchBlt allows.
    QRect r = QRect(sx + o.x(), sy + o.y(), std::abs(scx), std::abs(scy));
    // copy() makes pixels of its own, and access to the source ends with this block, before the
    // destination is opened. A blit within one surface therefore reads the pixels as they were,
    // even where the areas overlap.
    source = s.image()->copy(r);
    if (scx < 0 || scy < 0) source = source.mirrored(scx < 0, scy < 0);
  }
  // An empty destination counts as success, but only after the source has been checked.
  if (cx == 0 || cy == 0) return TRUE;
  if (!source.isNull() && (std::abs(cx) != source.width() || std::abs(cy) != source.height()))
    // COLORONCOLOR and the other modes all drop or repeat whole pixels here.
    source = source.scaled(std::abs(cx), std::abs(cy), Qt::IgnoreAspectRatio, Qt::FastTransformation);
  // Applied on top of the source's mirroring, so a negative extent on both sides cancels out.
  if (!source.isNull() && (cx < 0 || cy < 0)) source = source.mirrored(cx < 0, cy < 0);
  // raster_row reads the rows as QRgb, which needs this layout.
  if (!source.isNull() && source.format() != QImage::Format_RGB32)
    source = source.convertToFormat(QImage::Format_RGB32);
  // A negative extent runs back from x: x = 100 with cx = -20 covers columns 80 to 99.
  int left = cx < 0 ? x + cx : x, top = cy < 0 ? y + cy : y;
  auto ddc = find_dc(dst);
  if (ddc == nullptr) return FALSE;
  surface_access d(*ddc);
  if (!d.valid()) return FALSE;
  QImage& image = *d.image();
  QRegion clip = d.clip();
  QPoint o = d.device_origin();
  // Cut to the image so that scanLine and the column offsets below stay in range.
  QRect area = QRect(left + o.x(), top + o.y(), std::abs(cx), std::abs(cy)) & image.rect();
  // One row of zeros serves all rows of a blit without a source; it is as wide as the area, and no
  // clip part is wider.
  std::vector<QRgb> no_source(source.isNull() ? std::size_t(area.width()) : 0, 0);
  // The rectangles of a region do not overlap, so each pixel is combined once; a second pass would
  // undo SRCINVERT or DSTINVERT.
  for (const QRect& part : clip& QRegion(area)) {
    for (int py = part.top(); py <= part.bottom(); ++py) {
      auto* dp = reinterpret_cast<QRgb*>(image.scanLine(py)) + part.left();
      // Source positions count from the unclipped corner of the destination. If that is column 10
      // and the part starts at 15, reading starts at source column 5, so clipping does not shift
      // the picture.
      const QRgb* sp = source.isNull() ? no_source.data()
                                       : reinterpret_cast<const QRgb*>(source.constScanLine(py - (top + o.y()))) +
                                             (part.left() - (left + o.x()));
      raster_row(dp, sp, part.width(), rop);
    }
  }
  return TRUE;
}

// With equal extents on both sides StretchBlt skips the scaling, and mirroring by negative extents
// cancels out.
BOOL BitBlt(HDC dst, int x, int y, int cx, int cy, HDC src, int sx, int sy, DWORD rop) {
  return StretchBlt(dst, x, y, cx, cy, src, sx, sy, cx, cy, rop);
}
