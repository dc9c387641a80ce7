/*
 * Edits 24-bit pictures in memory: scaling, turning, blitting, drawing and colour arithmetic on
 * pixels stored blue, green, red with row 0 at the top. Scaling and turns other than 180 degrees
 * build a second picture and assign it back, so pointers into the old pixels may go stale; flips
 * and drawing work in place. Shapes reduce to spans, and spans and lines to img_set_pixel, which
 * does the final clipping. Two colour layouts are in use: the constructor's fill has blue in its
 * low byte, while a COLORREF has red there.
 */
#include "picture/rgbimage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

// Negative sizes become 0, which gives an empty picture. The pixel buffer starts zeroed, so a fill
// of 0 needs no loop and row padding stays 0 for other fills too.
Crgbimage::Crgbimage(int w, int h, std::uint32_t fill)
    : width(std::max(w, 0)),
      height(std::max(h, 0)),
      stride(stride_for(width)),
      data(static_cast<std::size_t>(stride) * height, 0) {
  if (fill == 0) return;
  const BYTE b = fill & 0xFF, g = (fill >> 8) & 0xFF, r = (fill >> 16) & 0xFF;
  for (int y = 0; y < height; ++y) {
    BYTE* p = row(y);
    for (int x = 0; x < width; ++x, p += 3) {
      p[0] = b;
      p[1] = g;
      p[2] = r;
    }
  }
}

Crgbimage& Crgbimage::operator=(const Crgbimage& other) {
  if (this == &other) return *this;
  width = other.width;
  height = other.height;
  // The stride depends on the width alone, so recomputing it matches the layout of the copied
  // buffer.
  stride = stride_for(width);
  data = other.data;
  return *this;
}

// ---- geometry ---------------------------------------------------------------------

void img_flip(Crgbimage& pic, int flags) {
  // Bit 2 swaps rows top to bottom and bit 1 mirrors each row; both together turn the picture by
  // 180 degrees. With an odd height or width the middle row or column stays where it is.
  if (flags & 2) {
    std::vector<BYTE> tmp(pic.stride);
    for (int i = 0; i < pic.height / 2; ++i) {
      BYTE* a = pic.row(i);
      BYTE* b = pic.row(pic.height - 1 - i);
      std::memcpy(tmp.data(), a, pic.stride);
      std::memcpy(a, b, pic.stride);
      std::memcpy(b, tmp.data(), pic.stride);
    }
  }
  if (flags & 1) {
    for (int y = 0; y < pic.height; ++y) {
      BYTE* r = pic.row(y);
      for (int i = 0; i < pic.width / 2; ++i) std::swap_ranges(r + 3 * i, r + 3 * i + 3, r + 3 * (pic.width - 1 - i));
    }
  }
}

void img_resize(Crgbimage& pic, int new_width, int new_height) {
  Crgbimage out(new_width, new_height);
  // If either picture is empty there is nothing to sample, and a result that does have pixels
  // stays black.
  if (out.width > 0 && out.height > 0 && pic.width > 0 && pic.height > 0) {
    // Source column floor(x * W / w) by accumulators, without a division.
    int sy = 0, acc_y = 0;
    for (int y = 0; y < out.height; ++y) {
      const BYTE* src = pic.row(sy);
      BYTE* dst = out.row(y);
      int sx = 0, acc_x = 0;
      for (int x = 0; x < out.width; ++x, dst += 3) {
        const BYTE* s = src + 3 * sx;
        dst[0] = s[0];
        dst[1] = s[1];
        dst[2] = s[2];
        // From 5 columns to 3 the accumulator goes 5, 7, 6 before reduction, and the columns read
        // are 0, 1 and 3. After the last pixel sx equals the source width, but it is not read
        // again.
        acc_x += pic.width;
        while (acc_x >= out.width) {
          acc_x -= out.width;
          ++sx;
        }
      }
      acc_y += pic.height;
      while (acc_y >= out.height) {
        acc_y -= out.height;
        ++sy;
      }
    }
  }
  pic = out;
}

namespace {

struct point {
  long long x, y;
};

// 16.16 fixed point of a real value: times 65536, plus 0.5, toward zero.
int fixed_16(double v) { return static_cast<int>(v * 65536.0 + 0.5); }

void rotate_quarter(Crgbimage& pic, bool ninety) {
  const int W = pic.width, H = pic.height;
  // Width and height change places, so the result needs its own buffer.
  Crgbimage out(H, W);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      // For 90 degrees the top right source pixel lands at the top left, a counterclockwise turn;
      // otherwise the bottom left pixel lands there, a clockwise one.
      const BYTE* s = ninety ? pic.pixel(W - 1 - y, x) : pic.pixel(y, H - 1 - x);
      std::memcpy(out.pixel(x, y), s, 3);
    }
  pic = out;
}

// Rotates counterclockwise by filling the bounding box row by row and mapping each covered pixel
// back to its source, which leaves no holes. Needs an angle strictly between 0 and 360 that is not
// a multiple of 90.
void rotate_any(Crgbimage& pic, int deg) {
  const long long W = pic.width, H = pic.height;
  const double rad = deg * 0.017453292519943295;
  const long long S = fixed_16(std::sin(rad)), C = fixed_16(std::cos(rad));
  // The turned corners, with the source's top left at the origin and y pointing up: A top left, B
  // top right, K bottom right, D bottom left.
  const point A{0, 0}, B{(W * C) >> 16, (W * S) >> 16}, K{(W * C + H * S) >> 16, (W * S - H * C) >> 16},
      D{(H * S) >> 16, (-(H * C)) >> 16};
  // Ordered by quadrant so that p[0] is the leftmost corner, p[1] the top, p[2] the rightmost and
  // p[3] the bottom one; the edge arithmetic below depends on it.
  point p[4];
  if (deg < 90) {
    p[0] = A, p[1] = B, p[2] = K, p[3] = D;
  } else if (deg < 180) {
    p[0] = B, p[1] = K, p[2] = D, p[3] = A;
  } else if (deg < 270) {
    p[0] = K, p[1] = D, p[2] = A, p[3] = B;
  } else {
    p[0] = D, p[1] = A, p[2] = B, p[3] = K;
  }
  // A 100 x 100 picture at 45 degrees has S = C = 46341. Its corners are B (70, 70), K (141, 0)
  // and D (70, -71), as the shift rounds down, so the box is 141 x 141.
  const int nw = static_cast<int>(p[2].x - p[0].x), nh = static_cast<int>(p[1].y - p[3].y);
  Crgbimage out(nw, nh, TRANSPARENT_GREEN);
  if (out.width == 0 || out.height == 0 || W == 0 || H == 0) {
    pic = out;
    return;
  }
  // An edge whose two ends share a row has no slope; it covers no row either,
  // so any value does; 0 keeps the span inside the picture.
  auto slope = [](point a, point b) -> long long {
    if (b.y == a.y) return 0;
    return fixed_16(static_cast<double>(b.x - a.x) / static_cast<double>(b.y - a.y));
  };
  // Two slopes, in 16.16 columns per row, serve four edges because opposite sides are parallel:
  // the left border uses g above p[0] and c below it, the right border c above p[2] and g below
  // it.
  const long long g = slope(p[0], p[1]), c = slope(p[1], p[2]);
  for (int r = 0; r < nh; ++r) {
    const long long y = p[1].y - r;
    const long long xl = (p[0].x << 16) + (y > p[0].y ? g : c) * (y - p[0].y);
    const long long xr = (p[2].x << 16) + (y > p[2].y ? c : g) * (y - p[2].y);
    // Columns count from the leftmost corner, and u1 is exclusive. Pixels outside the span keep
    // the green background.
    const long long u0 = std::max<long long>((xl >> 16) - p[0].x, 0);
    const long long u1 = std::min<long long>((xr >> 16) - p[0].x, nw);
    BYTE* dst = out.row(r);
    for (long long u = u0; u < u1; ++u) {
      const long long X = p[0].x + u, Y = y;
      // The inverse rotation; the minus sign turns the upward y back into a row number that grows
      // downward.
      long long sx = (X * C + Y * S) >> 16;
      long long sy = -((Y * C - X * S) >> 16);
      // Rounded slopes and corners can put a border pixel just outside the source, so it takes the
      // nearest edge pixel.
      sx = std::clamp<long long>(sx, 0, W - 1);
      sy = std::clamp<long long>(sy, 0, H - 1);
      std::memcpy(dst + 3 * u, pic.pixel(static_cast<int>(sx), static_cast<int>(sy)), 3);
    }
  }
  pic = out;
}

}  // namespace

void img_rotate(Crgbimage& pic, int degrees) {
  // The remainder of a negative number is negative in C++, hence the second step: -90 becomes 270.
  const int deg = ((degrees % 360) + 360) % 360;
  if (deg == 0) return;
  if (deg == 90 || deg == 270) return rotate_quarter(pic, deg == 90);
  if (deg == 180) return img_flip(pic, 3);
  rotate_any(pic, deg);
}

void img_blit(Crgbimage& dst, int x, int y, const Crgbimage& src, RECT& r) {
  // The source rectangle must lie wholly inside the source; otherwise nothing is copied and r is
  // unchanged.
  if (r.left < 0 || r.top < 0 || r.right > src.width || r.bottom > src.height) return;
  if (x < 0) {
    // Cuts off the part left of the target: x = -3 moves r.left three columns to the right. The
    // caller sees this change in r, even if nothing is copied in the end.
    r.left -= x;
    x = 0;
  }
  if (y < 0) {
    r.top -= y;
    y = 0;
  }
  const int w = std::min<int>(r.right - r.left, dst.width - x);
  const int h = std::min<int>(r.bottom - r.top, dst.height - y);
  if (w <= 0 || h <= 0) return;
  for (int i = 0; i < h; ++i) std::memcpy(dst.pixel(x, y + i), src.row(r.top + i) + 3 * r.left, 3 * w);
}

// ---- colour helpers ---------------------------------------------------------------

std::int32_t img_color_lighten(std::int32_t colour, std::int32_t amount) {
  // Only the low byte of amount counts, so -1 acts as 255. Channels saturate separately and
  // nothing carries over: 0x00F010 lightened by 0x20 gives 0x20FF30. The top byte of the result is
  // 0.
  const int a = amount & 0xFF;
  std::int32_t out = 0;
  for (int s = 0; s < 24; s += 8) out |= std::min(((colour >> s) & 0xFF) + a, 255) << s;
  return out;
}

std::int32_t img_color_darken(std::int32_t colour, std::int32_t amount) {
  const int a = amount & 0xFF;
  std::int32_t out = 0;
  for (int s = 0; s < 24; s += 8) out |= std::max(((colour >> s) & 0xFF) - a, 0) << s;
  return out;
}

std::int32_t img_color_invert(std::int32_t colour) { return ~colour & 0xFFFFFF; }

// ---- drawing ----------------------------------------------------------------------

void img_set_pixel(Crgbimage& pic, COLORREF colour, int x, int y) {
  if (x < 0 || y < 0 || x >= pic.width || y >= pic.height) return;
  BYTE* p = pic.pixel(x, y);
  // A COLORREF holds red in its low byte while the pixel starts with blue, so 0x0000FF sets p[2].
  p[0] = (colour >> 16) & 0xFF;
  p[1] = (colour >> 8) & 0xFF;
  p[2] = colour & 0xFF;
}

namespace {
void hspan(Crgbimage& pic, COLORREF colour, int x0, int x1, int y) {
  if (y < 0 || y >= pic.height) return;
  // Both ends are drawn. Ordering comes before clamping, so a span wholly outside ends up with x0
  // > x1 and draws nothing.
  if (x0 > x1) std::swap(x0, x1);
  x0 = std::max(x0, 0);
  x1 = std::min(x1, pic.width - 1);
  for (int x = x0; x <= x1; ++x) img_set_pixel(pic, colour, x, y);
}
void vspan(Crgbimage& pic, COLORREF colour, int x, int y0, int y1) {
  if (x < 0 || x >= pic.width) return;
  if (y0 > y1) std::swap(y0, y1);
  y0 = std::max(y0, 0);
  y1 = std::min(y1, pic.height - 1);
  for (int y = y0; y <= y1; ++y) img_set_pixel(pic, colour, x, y);
}
}  // namespace

void img_draw_line(Crgbimage& pic, COLORREF colour, int x0, int y0, int x1, int y1) {
  if (x0 == x1) return vspan(pic, colour, x0, y0, y1);
  if (y0 == y1) return hspan(pic, colour, x0, x1, y0);
  // Horizontal and vertical lines have left already, so major is above 0 and the division below is
  // defined.
  const bool x_major = std::abs(y1 - y0) <= std::abs(x1 - x0);
  // Walk the major axis from the smaller end, one pixel a step.
  if ((x_major && x0 > x1) || (!x_major && y0 > y1)) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  const int major = x_major ? x1 - x0 : y1 - y0;
  const int minor = x_major ? y1 - y0 : x1 - x0;
  const float k = std::fabs(static_cast<float>(minor) / static_cast<float>(major));
  const int step = minor > 0 ? 1 : -1;
  // From (0, 0) to (4, 2) k is 0.5 and err alternates between 0 and -1, so the pixels are (0, 0),
  // (1, 1), (2, 1), (3, 2) and (4, 2).
  float err = 2 * k - 1;
  int a = x_major ? x0 : y0, b = x_major ? y0 : x0;
  for (int i = 0; i <= major; ++i, ++a) {
    if (x_major)
      img_set_pixel(pic, colour, a, b);
    else
      img_set_pixel(pic, colour, b, a);
    if (err >= 0) {
      b += step;
      err += 2 * k - 2;
    } else {
      err += 2 * k;
    }
  }
}

namespace {
// Orders the corners; false when the rectangle lies wholly outside.
bool order_rect(const Crgbimage& pic, int& l, int& t, int& r, int& b) {
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  return !(r < 0 || b < 0 || l >= pic.width || t >= pic.height);
}
}  // namespace

void img_draw_rect(Crgbimage& pic, COLORREF colour, int l, int t, int r, int b) {
  if (!order_rect(pic, l, t, r, b)) return;
  // All four sides belong to the rectangle. A side beyond the picture is left out, not moved to
  // the border, so a partly visible rectangle looks open there.
  const int cl = std::max(l, 0), cr = std::min(r, pic.width - 1);
  const int ct = std::max(t, 0), cb = std::min(b, pic.height - 1);
  if (t >= 0) hspan(pic, colour, cl, cr, t);
  if (b <= pic.height - 1) hspan(pic, colour, cl, cr, b);
  if (l >= 0) vspan(pic, colour, l, ct, cb);
  if (r <= pic.width - 1) vspan(pic, colour, r, ct, cb);
}

void img_fill_rect(Crgbimage& pic, COLORREF colour, int l, int t, int r, int b) {
  if (!order_rect(pic, l, t, r, b)) return;
  for (int y = std::max(t, 0); y <= std::min(b, pic.height - 1); ++y) hspan(pic, colour, l, r, y);
}

namespace {
// Midpoint ellipse: visit(x, y) for the points of one quadrant.
template <typename Visit>
void ellipse_points(long long a, long long b, Visit visit) {
  const long long a2 = a * a, b2 = b * b;
  long long x = 0, y = b;
  // The flat part of the arc, where x advances at each step and the sign of d1 decides whether y
  // drops too.
  long long d1 = b2 - a2 * b + a2 / 4;
  while (2 * b2 * x < 2 * a2 * y) {
    visit(x, y);
    ++x;
    if (d1 < 0) {
      d1 += 2 * b2 * x + b2;
    } else {
      --y;
      d1 += 2 * b2 * x - 2 * a2 * y + b2;
    }
  }
  // The steep part, where y drops at each step. Radii 2 and 1 visit (0, 1) and (1, 1) above and
  // (2, 0) here.
  long long d2 = b2 * (x * x + x) + b2 / 4 + a2 * (y - 1) * (y - 1) - a2 * b2;
  while (y >= 0) {
    visit(x, y);
    --y;
    if (d2 > 0) {
      d2 += a2 - 2 * a2 * y;
    } else {
      ++x;
      d2 += 2 * b2 * x - 2 * a2 * y + a2;
    }
  }
}
}  // namespace

void img_draw_ellipse(Crgbimage& pic, COLORREF colour, int l, int t, int r, int b) {
  // Centre and radii round down, so l = 0 and r = 5 give centre 2 and radius 2: columns 0 to 4.
  const int cx = (l + r) >> 1, cy = (t + b) >> 1;
  ellipse_points(std::abs(r - l) >> 1, std::abs(b - t) >> 1, [&](long long x, long long y) {
    const int xi = static_cast<int>(x), yi = static_cast<int>(y);
    img_set_pixel(pic, colour, cx + xi, cy + yi);
    img_set_pixel(pic, colour, cx - xi, cy + yi);
    img_set_pixel(pic, colour, cx + xi, cy - yi);
    img_set_pixel(pic, colour, cx - xi, cy - yi);
  });
}

void img_fill_ellipse(Crgbimage& pic, COLORREF colour, int l, int t, int r, int b) {
  const int cx = (l + r) >> 1, cy = (t + b) >> 1;
  ellipse_points(std::abs(r - l) >> 1, std::abs(b - t) >> 1, [&](long long x, long long y) {
    const int xi = static_cast<int>(x), yi = static_cast<int>(y);
    // The flat part visits a row several times with growing x; the widest span is drawn last and
    // covers the others.
    hspan(pic, colour, cx - xi, cx + xi, cy + yi);
    hspan(pic, colour, cx - xi, cx + xi, cy - yi);
  });
}

// ---- bitmaps ----------------------------------------------------------------------

void img_bitmap_info(const Crgbimage& pic, BITMAPINFOHEADER* h) {
  *h = BITMAPINFOHEADER{};
  h->biSize = 40;
  h->biWidth = pic.width;
  // A negative height marks the rows as top-down, the order in which they are stored.
  h->biHeight = -pic.height;
  h->biPlanes = 1;
  h->biBitCount = 24;
  h->biCompression = BI_RGB;
  h->biSizeImage = static_cast<DWORD>(pic.stride) * pic.height;
}

int img_export_bits(Crgbimage& pic, void* dst, int size) {
  const long long bytes = static_cast<long long>(pic.stride) * pic.height;
  // A buffer that is too small is refused before the picture is touched.
  if (size < bytes) return -1;
  // The bytes go out bottom row first. The flip is done in place, so pic itself stays flipped
  // after the call.
  img_flip(pic, 2);
  std::memcpy(dst, pic.data.data(), static_cast<std::size_t>(bytes));
  return static_cast<int>(bytes);
}
