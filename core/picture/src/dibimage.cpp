/*
 * Keeps a picture in DIB layout, in memory it owns or borrows, and changes it in place. create and
 * attach drop the previous picture, fill the header, set bits and then build a table of row
 * pointers counted from the top; pixel access goes through that table, so the bottom-up order and
 * the stride matter only where it is built. At 8 bits or fewer the colour adjustments rewrite the
 * colour table and leave the pixel indices alone, while the block, neighbour and window effects
 * need 24 or 32 bits. The adjustments return at once, reporting no progress, on an empty picture
 * or a depth they do not handle.
 */
#include "picture/dibimage.h"

#include "picture/hue_saturation.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>

namespace {

// The store is atomic because another thread may read the value while an adjustment runs. A null
// pointer turns reporting off.
void report(LONG* progress, LONG value) {
  if (progress) std::atomic_ref<LONG>(*progress).store(value);
}

BYTE clamp255(int v) { return static_cast<BYTE>(std::clamp(v, 0, 255)); }

}  // namespace

// ---- picture ---------------------------------------------------------------------

void Cdibimage::reset() {
  // Memory taken by attach is merely forgotten here; owned pixels go when storage is cleared. rows
  // must be emptied along with bits, as its pointers lead into the same memory.
  bits = nullptr;
  header = {};
  std::memset(masks, 0, sizeof masks);
  rows.clear();
  storage.clear();
  colours.clear();
  stride = 0;
}

// Needs bits and the header's height to be set already. Image row 0 is the last row in memory:
// with height 3 and a stride of 8, rows[0] is bits + 16 and rows[2] is bits.
void Cdibimage::build_rows(int row_stride) {
  stride = row_stride;
  rows.resize(header.biHeight);
  for (int i = 0; i < header.biHeight; ++i) rows[i] = bits + static_cast<std::size_t>(header.biHeight - 1 - i) * stride;
}

bool Cdibimage::create(int width, int height, int bpp, DWORD compression, const DWORD* m, bool grey_palette) {
  // The old picture goes before the arguments are checked, so a failed create leaves the picture
  // empty. It also means that m must not point to this picture's own masks, which reset clears
  // before they are copied below; add_margins passes the masks of its copy for that reason.
  if (!empty()) reset();
  if (height < 0) return false;
  // A size or depth of 0 takes the display's.
  if (width == 0) width = GetDeviceCaps(nullptr, HORZRES);
  if (height == 0) height = GetDeviceCaps(nullptr, VERTRES);
  if (bpp == 0) bpp = GetDeviceCaps(nullptr, BITSPIXEL);
  if (width <= 0 || height <= 0 || bpp <= 0 || bpp > 32) return false;
  header.biSize = 40;
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = static_cast<WORD>(bpp);
  header.biCompression = compression;
  if (compression == BI_BITFIELDS && m) std::memcpy(masks, m, sizeof masks);
  const int rb = row_bytes(bpp, width);
  header.biSizeImage = static_cast<DWORD>(rb) * height;
  // The zero fill makes the new picture blank. bits points into storage, so storage must not be
  // resized while the picture is in use.
  storage.assign(header.biSizeImage, 0);
  bits = storage.data();
  // One entry for each possible index, 16 at 4 bits; the entries are all zero until a palette is
  // set.
  if (bpp <= 8) colours.assign(std::size_t{1} << bpp, RGBQUAD{});
  build_rows(rb);
  if (grey_palette && bpp <= 8) set_grey_palette();
  return true;
}

bool Cdibimage::attach(BYTE* memory, int width, int height, int bpp, int row_stride) {
  reset();
  // The stride needs to cover the pixel bytes but not the usual padding to 4 bytes. Only 24 and 32
  // bits are taken, so an attached picture has no colour table. On failure the picture stays
  // empty.
  if (!memory || width <= 0 || height <= 0 || (bpp != 24 && bpp != 32) || row_stride < width * (bpp / 8)) return false;
  header.biSize = 40;
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = static_cast<WORD>(bpp);
  header.biSizeImage = static_cast<DWORD>(row_stride) * height;
  // storage stays empty here, which is how add_margins and remove_margins recognise borrowed
  // memory.
  bits = memory;
  build_rows(row_stride);
  return true;
}

// 0x3E0 is the five-bit green mask of the 5-5-5 layout; with BI_BITFIELDS any other green mask is
// taken to mean 5-6-5.
bool Cdibimage::is_565() const { return header.biCompression == BI_BITFIELDS && masks[1] != 0x3E0; }

// Returns the stored value, which is a table index at 8 bits or fewer; pixel_colour turns it into
// a colour. Positions outside the picture give 0.
DWORD Cdibimage::get_pixel(int x, int row) const {
  if (empty() || x < 0 || row < 0 || x >= width() || row >= height()) return 0;
  const BYTE* r = rows[row];
  switch (depth()) {
    // The leftmost pixel sits in the highest bit: x = 10 reads byte 1 and shifts by 5.
    case 1: return (r[x / 8] >> (7 - x % 8)) & 1;
    case 4: return (x % 2 == 0) ? r[x / 2] >> 4 : r[x / 2] & 0x0F;
    case 8: return r[x];
    case 16: return r[2 * x] | (r[2 * x + 1] << 8);
    case 24: return r[3 * x] | (r[3 * x + 1] << 8) | (r[3 * x + 2] << 16);
    case 32: return r[4 * x] | (r[4 * x + 1] << 8) | (r[4 * x + 2] << 16) | (DWORD(r[4 * x + 3]) << 24);
    default: return 0;
  }
}

DWORD Cdibimage::pixel_colour(DWORD v) const {
  if (depth() <= 8) {
    if (v >= colours.size()) return 0;
    const RGBQUAD& q = colours[v];
    return q.rgbBlue | (q.rgbGreen << 8) | (q.rgbRed << 16);
  }
  if (depth() == 16) {
    DWORD red, green;
    if (is_565()) {
      // Channels are widened by shifting alone, so the low bits stay 0 and the brightest values
      // come out as 248 for five bits and 252 for six.
      red = ((v >> 11) & 0x1F) << 3;
      green = ((v >> 5) & 0x3F) << 2;
    } else {
      red = ((v >> 10) & 0x1F) << 3;
      green = ((v >> 5) & 0x1F) << 3;
    }
    return ((v & 0x1F) << 3) | (green << 8) | (red << 16);
  }
  return v;
}

int Cdibimage::get_colour_table(int first, int count, RGBQUAD* out) const {
  if (empty() || depth() > 8 || !out || first < 0 || count <= 0) return 0;
  // Cuts the count at the end of the table: from entry 250 of 256, a request for 10 copies 6. A
  // start past the end makes n zero or negative, and 0 is returned.
  const int n = std::min<int>(count, static_cast<int>(colours.size()) - first);
  if (n <= 0) return 0;
  std::copy_n(colours.begin() + first, n, out);
  return n;
}

int Cdibimage::set_colour_table(int first, int count, const RGBQUAD* entries) {
  if (empty() || depth() > 8 || !entries || first < 0 || count <= 0) return 0;
  const int n = std::min<int>(count, static_cast<int>(colours.size()) - first);
  if (n <= 0) return 0;
  std::copy_n(entries, n, colours.begin() + first);
  return n;
}

void Cdibimage::set_grey_palette() {
  if (empty() || depth() > 8) return;
  // Spreads the greys evenly from 0 to 255: the step is 255 at 1 bit, 17 at 4 bits and 1 at 8
  // bits.
  const int step = 255 / ((1 << depth()) - 1);
  for (std::size_t i = 0; i < colours.size(); ++i) {
    const BYTE v = static_cast<BYTE>(i * step);
    colours[i] = RGBQUAD{v, v, v, 0};
  }
}

void Cdibimage::copy_from(const Cdibimage& other) {
  // Copying onto itself has to be refused, because create would drop the pixels before they are
  // read. An empty source leaves this picture as it was.
  if (&other == this || other.empty()) return;
  if (!create(other.width(), other.height(), other.depth(), other.header.biCompression, other.masks)) return;
  const int n = (depth() * width() + 7) / 8;  // pixel bytes; attached rows end there
  for (int i = 0; i < height(); ++i) std::memcpy(rows[i], other.rows[i], n);
  colours = other.colours;
}

// dst takes the size of the rectangle after clipping, which can be smaller than the one asked for.
// Depths below 8 are refused because their pixels share bytes, and dst may not be this picture
// because create would drop the source.
bool Cdibimage::copy_rect(Cdibimage* dst, const RECT& rect) const {
  if (!dst || dst == this || empty() || depth() < 8) return false;
  const int l = std::max<int>(rect.left, 0), t = std::max<int>(rect.top, 0);
  const int r = std::min<int>(rect.right, width()), b = std::min<int>(rect.bottom, height());
  if (r <= l || b <= t) return false;
  if (!dst->create(r - l, b - t, depth(), header.biCompression, masks)) return false;
  const int bpp = bytes_per_pixel();
  for (int y = t; y < b; ++y) std::memcpy(dst->rows[y - t], rows[y] + l * bpp, static_cast<std::size_t>(r - l) * bpp);
  dst->colours = colours;
  return true;
}

bool Cdibimage::paste_rect(const Cdibimage& src, int x, int y) {
  if (empty() || src.empty() || src.depth() != depth() || depth() < 8) return false;
  // The target area is clipped to this picture, and the source offset follows from it: with x =
  // -3, l is 0 and copying starts at source column 3.
  const int l = std::max(x, 0), t = std::max(y, 0);
  const int r = std::min(x + src.width(), width()), b = std::min(y + src.height(), height());
  if (r <= l || b <= t) return false;
  const int bpp = bytes_per_pixel();
  for (int row = t; row < b; ++row)
    std::memcpy(rows[row] + l * bpp, src.rows[row - y] + (l - x) * bpp, static_cast<std::size_t>(r - l) * bpp);
  return true;
}

void Cdibimage::fill(DWORD colour, const RECT* rect) {
  if (empty() || depth() < 16) return;
  if (rect) {
    Cdibimage part;
    if (!copy_rect(&part, *rect)) return;
    part.fill(colour, nullptr);
    // part has the clipped size, so it must go back to the clipped corner; the unclipped one would
    // shift it when left or top is negative.
    paste_rect(part, std::max<int>(rect->left, 0), std::max<int>(rect->top, 0));
    return;
  }
  const int bpp = bytes_per_pixel();
  DWORD v = colour;
  if (depth() == 16) {
    const DWORD red = (colour >> 16) & 0xFF, green = (colour >> 8) & 0xFF, blue = colour & 0xFF;
    v = ((red & 0xF8) << 7) | ((green & 0xF8) << 2) | (blue >> 3);
  }
  for (int y = 0; y < height(); ++y)
    for (int x = 0; x < width(); ++x)
      for (int k = 0; k < bpp; ++k) rows[y][x * bpp + k] = static_cast<BYTE>(v >> (8 * k));
}

bool Cdibimage::add_margins(int left, int top, int right, int bottom) {
  // Borrowed memory cannot grow, so only a picture that owns its pixels is accepted.
  if (empty() || depth() < 8 || left < 0 || top < 0 || right < 0 || bottom < 0 || !storage.size()) return false;
  Cdibimage old;
  // The copy has to come first, since create drops the current pixels and colour table. The new
  // margins keep create's zero bytes: black, or index 0 at 8 bits.
  old.copy_from(*this);
  if (!create(width() + left + right, height() + top + bottom, old.depth(), old.header.biCompression, old.masks))
    return false;
  colours = old.colours;
  paste_rect(old, left, top);
  return true;
}

bool Cdibimage::remove_margins(int left, int top, int right, int bottom) {
  if (empty() || depth() < 8 || left < 0 || top < 0 || right < 0 || bottom < 0 || !storage.size()) return false;
  // At least one column and one row must remain.
  if (left + right >= width() || top + bottom >= height()) return false;
  Cdibimage inner;
  if (!copy_rect(&inner, RECT{left, top, width() - right, height() - bottom})) return false;
  copy_from(inner);
  return true;
}

// ---- adjustments -------------------------------------------------------------------

// run(first pixel, count, step) over the colour table (entries of 4 bytes)
// at 8 bits or fewer, else over each row.
template <typename R>
void Cdibimage::for_each_pixel_run(R run, LONG* progress) {
  report(progress, 0);
  if (depth() <= 8) {
    // An RGBQUAD starts with blue, green and red, the byte order of a 24-bit or 32-bit pixel, so
    // the same run code serves table entries and pixels.
    if (!colours.empty()) run(&colours[0].rgbBlue, static_cast<int>(colours.size()), static_cast<int>(sizeof(RGBQUAD)));
    report(progress, 100);
    return;
  }
  const int bpp = bytes_per_pixel();
  for (int y = 0; y < height(); ++y) {
    // Passes exactly width() pixels, so row padding is never touched; in an attached region those
    // bytes may belong to the rest of the frame.
    run(rows[y], width(), bpp);
    report(progress, 100 * (y + 1) / height());
  }
  report(progress, 100);
}

template <typename F>
void Cdibimage::for_each_channel_triple(F f, LONG* progress) {
  for_each_pixel_run(
      [&](BYTE* p, int count, int step) {
        for (int i = 0; i < count; ++i, p += step) f(p);
      },
      progress);
}

void Cdibimage::adjust_rgb(int red, int green, int blue, LONG* progress) {
  // 16-bit pixels are left alone because their channels do not fill whole bytes, which the
  // per-byte code relies on.
  if (empty() || depth() == 16) return;
  for_each_channel_triple(
      [=](BYTE* p) {
        if (blue) p[0] = clamp255(p[0] + blue);
        if (green) p[1] = clamp255(p[1] + green);
        if (red) p[2] = clamp255(p[2] + red);
      },
      progress);
}

void Cdibimage::adjust_brightness(int percent, LONG* progress) {
  if (empty() || depth() == 16) return;
  // The percentage becomes a factor in 128ths, so 100 gives exactly 128 and changes nothing. At
  // 150 the factor is 192: a channel of 100 becomes 150, and one of 200 would become 300 and is
  // limited to 255.
  const int k = percent * 128 / 100;
  for_each_channel_triple(
      [=](BYTE* p) {
        for (int c = 0; c < 3; ++c) p[c] = clamp255(k * p[c] / 128);
      },
      progress);
}

void Cdibimage::adjust_contrast(int percent, LONG* progress) {
  if (empty() || depth() == 16) return;
  const int k = percent * 128 / 100;
  for_each_channel_triple(
      [=](BYTE* p) {
        // Scales the distance from the middle value 128. At 150 percent, 148 moves to 158 and 100
        // moves to 86; at 0 percent every channel becomes 128.
        for (int c = 0; c < 3; ++c) p[c] = clamp255(k * (p[c] - 128) / 128 + 128);
      },
      progress);
}

void Cdibimage::adjust_hue_saturation(int hue_percent, int sat_percent, LONG* progress) {
  if (empty() || depth() == 16) return;
  const int kh = hue_percent * 128 / 100, ks = sat_percent * 128 / 100;
  // One adjuster serves the whole picture, so the extremes it has worked out for one row are
  // reused in the rows after it.
  hue_saturation_adjuster adjuster(kh, ks);
  for_each_pixel_run([&](BYTE* p, int count, int step) { adjuster.run(p, count, step); }, progress);
}

void Cdibimage::invert(LONG* progress) {
  if (empty() || depth() == 16) return;
  if (depth() <= 8) {
    report(progress, 0);
    for (RGBQUAD& q : colours) {
      q.rgbBlue = ~q.rgbBlue;
      q.rgbGreen = ~q.rgbGreen;
      q.rgbRed = ~q.rgbRed;
      q.rgbReserved = ~q.rgbReserved;
    }
    report(progress, 100);
    return;
  }
  for_each_pixel_run(
      [](BYTE* p, int count, int step) {
        if (step == 3) {  // every byte of the run is a channel: eight at a time (255 - v is ~v)
          const std::size_t n = 3 * static_cast<std::size_t>(count);
          std::size_t i = 0;
          // memcpy is used because a row position need not be aligned for a 64-bit access. The
          // loop below takes the up to seven bytes left over.
          for (; i + 8 <= n; i += 8) {
            std::uint64_t eight;
            std::memcpy(&eight, p + i, 8);
            eight = ~eight;
            std::memcpy(p + i, &eight, 8);
          }
          for (; i < n; ++i) p[i] = static_cast<BYTE>(255 - p[i]);
          return;
        }
        // With four bytes a pixel, the fourth is skipped and keeps its value.
        for (int i = 0; i < count; ++i, p += step)
          for (int c = 0; c < 3; ++c) p[c] = static_cast<BYTE>(255 - p[c]);
      },
      progress);
}

void Cdibimage::flip(LONG* progress) {
  if (empty()) return;
  report(progress, 0);
  // Only the pixel bytes: an attached region's rows end at its last pixel.
  const int n = (depth() * width() + 7) / 8;
  std::vector<BYTE> tmp(n);
  const int H = height();
  // Swaps rows from the outside in; with an odd height the middle row stays. Progress gets to
  // about 50 here, as only half the rows are counted against H, and the report after the loop
  // takes it to 100.
  for (int i = 0; i < H / 2; ++i) {
    std::memcpy(tmp.data(), rows[i], n);
    std::memcpy(rows[i], rows[H - 1 - i], n);
    std::memcpy(rows[H - 1 - i], tmp.data(), n);
    report(progress, 100 * (i + 1) / H);
  }
  report(progress, 100);
}

void Cdibimage::mirror(LONG* progress) {
  const int d = depth();
  if (empty() || (d != 8 && d != 16 && d != 24 && d != 32)) return;
  report(progress, 0);
  const int bpp = d / 8, W = width();
  for (int y = 0; y < height(); ++y) {
    BYTE* r = rows[y];
    // Whole pixels are exchanged, so the byte order within each stays the same; the middle column
    // of an odd width is not moved.
    for (int j = 0; j < W / 2; ++j) std::swap_ranges(r + j * bpp, r + (j + 1) * bpp, r + (W - 1 - j) * bpp);
    report(progress, 100 * (y + 1) / height());
  }
  report(progress, 100);
}

void Cdibimage::mosaic(int n, LONG* progress) {
  if (empty() || (depth() != 24 && depth() != 32) || !(n > 1 && n < width() && n < height())) return;
  report(progress, 0);
  const int bpp = bytes_per_pixel(), W = width(), H = height();
  for (int by = 0; by < H; by += n) {
    // Blocks at the bottom and right edges can be smaller than n, so each average is divided by
    // the block's real pixel count rather than by n * n.
    const int bh = std::min(n, H - by);
    for (int bx = 0; bx < W; bx += n) {
      const int bw = std::min(n, W - bx);
      long sum[3] = {0, 0, 0};
      for (int y = by; y < by + bh; ++y)
        for (int x = bx; x < bx + bw; ++x)
          for (int c = 0; c < 3; ++c) sum[c] += rows[y][x * bpp + c];
      const long count = static_cast<long>(bw) * bh;
      for (int y = by; y < by + bh; ++y)
        for (int x = bx; x < bx + bw; ++x)
          for (int c = 0; c < 3; ++c) rows[y][x * bpp + c] = static_cast<BYTE>(std::min<long>(sum[c] / count, 255));
    }
    report(progress, 100 * (by + bh) / H);
  }
  report(progress, 100);
}

void Cdibimage::sharpen(int s, LONG* progress) {
  if (empty() || (depth() != 24 && depth() != 32) || s < 1) return;
  report(progress, 0);
  const int bpp = bytes_per_pixel();
  for (int y = 0; y < height(); ++y) {
    BYTE* r = rows[y];
    // Works from left to right because the right neighbour must still hold its original value when
    // it is read. The last column has no neighbour and stays unchanged.
    for (int x = 0; x + 1 < width(); ++x)
      for (int c = 0; c < 3; ++c) {
        const int v = r[x * bpp + c], n = r[(x + 1) * bpp + c];
        // Pushes the value away from its neighbour: with s = 2, 100 beside 90 becomes 100 + 2 * 10
        // = 120.
        if (v != n) r[x * bpp + c] = clamp255(v + s * (v - n));
      }
    report(progress, 100 * (y + 1) / height());
  }
  report(progress, 100);
}

// Smears one row from its right end to its left end. The running sum drops
// the value just written rather than the pixel's earlier value, which is
// what leaves the trails.
void Cdibimage::smear_row(BYTE* r, int n) {
  const int bpp = bytes_per_pixel(), W = width(), g = n + 1;
  BYTE p0[4];
  std::memcpy(p0, r, bpp);
  for (int c = 0; c < 3; ++c) {
    int S = 0;
    // The first window is the last n + 1 pixels of the row, so n may be at most W - 1; weathering
    // allows no more than W - 2.
    for (int x = W - 1; x >= W - 1 - n; --x) S += r[x * bpp + c];
    r[(W - 1) * bpp + c] = clamp255(S / g);
    for (int x = W - 2; x >= 1; --x) {
      const int O = r[(x + 1) * bpp + c];
      const int E = x - n >= 0 ? r[(x - n) * bpp + c] : p0[c];
      // For n = 1 and a row of 10, 20, 30, 90, the sum starts at 120 and writes 60. Then 120 + 20
      // - 60 = 80 writes 40, and 80 + 10 - 40 = 50 writes 25, giving 10, 25, 40, 60. The first
      // pixel is never written.
      S = S + E - O;
      r[x * bpp + c] = clamp255(S / g);
    }
  }
}

void Cdibimage::weathering(int n, LONG* progress) {
  if (empty() || (depth() != 24 && depth() != 32) || n < 1 || n > width() - 2) return;
  report(progress, 0);
  for (int y = 0; y < height(); ++y) {
    smear_row(rows[y], n);
    report(progress, 100 * (y + 1) / height());
  }
  report(progress, 100);
}

// Window averages of size x size over the picture grown by copies of its
// edges (size/2 before, the rest after), each given to the window's centre,
// so every pixel, the last rows and columns included, becomes an average.
void Cdibimage::box_average(int a, LONG* progress) {
  const int bpp = bytes_per_pixel(), W = width(), H = height();
  // The window of a pixel runs from b before it to a - 1 - b after it: one to each side for size
  // 3, two before and one after for size 4.
  const int b = a / 2;
  const int GW = W + a - 1, GH = H + a - 1;
  // The grown picture, 3 channels a pixel.
  std::vector<int> grown(static_cast<std::size_t>(GW) * GH * 3);
  for (int gy = 0; gy < GH; ++gy) {
    // Positions outside the picture read the nearest edge row or column. Averaging from this copy
    // is what allows the results to be written straight into rows without feeding later windows.
    const BYTE* src = rows[std::clamp(gy - b, 0, H - 1)];
    for (int gx = 0; gx < GW; ++gx) {
      const BYTE* p = src + std::clamp(gx - b, 0, W - 1) * bpp;
      int* g = &grown[(static_cast<std::size_t>(gy) * GW + gx) * 3];
      g[0] = p[0], g[1] = p[1], g[2] = p[2];
    }
  }
  // Column sums over the current band of rows, moved down row by row.
  std::vector<long> col(static_cast<std::size_t>(GW) * 3, 0);
  for (int gy = 0; gy < a; ++gy)
    for (int gx = 0; gx < GW; ++gx)
      for (int c = 0; c < 3; ++c) col[gx * 3 + c] += grown[(static_cast<std::size_t>(gy) * GW + gx) * 3 + c];
  const long area = static_cast<long>(a) * a;
  for (int y = 0; y < H; ++y) {
    long sum[3] = {0, 0, 0};
    // Each row starts with the sum of its first a columns and then slides, adding the column that
    // enters and taking off the one that leaves, so the work per pixel does not grow with the
    // window size.
    for (int gx = 0; gx < a; ++gx)
      for (int c = 0; c < 3; ++c) sum[c] += col[gx * 3 + c];
    BYTE* out = rows[y];
    for (int x = 0; x < W; ++x) {
      // No limiting is needed: the sum of a * a bytes divided by the area lies within 0 to 255.
      for (int c = 0; c < 3; ++c) out[x * bpp + c] = static_cast<BYTE>(sum[c] / area);
      if (x + 1 < W)
        for (int c = 0; c < 3; ++c) sum[c] += col[(x + a) * 3 + c] - col[x * 3 + c];
    }
    // Moves the column sums down by one row, taking off grown row y and adding row y + a. It stops
    // before the last row, beyond which grown has no further row to add.
    if (y + 1 < H)
      for (int gx = 0; gx < GW; ++gx)
        for (int c = 0; c < 3; ++c)
          col[gx * 3 + c] += grown[(static_cast<std::size_t>(y + a) * GW + gx) * 3 + c] -
                             grown[(static_cast<std::size_t>(y) * GW + gx) * 3 + c];
    report(progress, 100 * (y + 1) / H);
  }
}

void Cdibimage::blur(int a, LONG* progress) {
  if (empty() || (depth() != 24 && depth() != 32) || !(a > 1 && a < width() && a < height())) return;
  report(progress, 0);
  // The row-by-row progress goes into the picture's own member, which the parameter of the same
  // name hides without this->. The caller's long gets just 0 before and 100 after.
  box_average(a, &this->progress);
  report(progress, 100);
}
