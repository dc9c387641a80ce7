/*
 * Turns a rectangle of a YUV picture into RGB pixels of another size by picking the nearest source
 * pixel, without blending. yuv_stretch_to_rgb first works out the source column and row for each
 * target column and row; sample then fetches Y, U and V, and yuv_to_rgb converts them. The source
 * rectangle must lie inside the picture, because sample turns coordinates straight into byte
 * offsets.
 */
#include "yuv_convert.h"

#include "platform/ddraw.h"

#include <algorithm>

namespace platform_detail {
namespace {

int clamp8(int v) { return std::clamp(v, 0, 255); }

// Y, U, V of one pixel of the picture.
struct yuv {
  int y, u, v;
};

yuv sample(const yuv_picture& p, int x, int y) {
  const std::uint8_t* row = p.bits + static_cast<long>(y) * p.pitch;
  if (p.fourcc == MAKEFOURCC('Y', 'V', '1', '2')) {
    // Y plane, then the V plane and the U plane at half size and half pitch.
    const long plane = p.pitch * p.height;
    const long chroma_pitch = p.pitch / 2;
    const std::uint8_t* v_plane = p.bits + plane;
    const std::uint8_t* u_plane = v_plane + chroma_pitch * (p.height / 2);
    // Each 2 by 2 block shares one U and one V: pixels (4, 6) and (5, 7) both use row 3, column 2
    // of the chroma planes.
    const long at = (y / 2) * chroma_pitch + x / 2;
    return {row[x], u_plane[at], v_plane[at]};
  }
  // Two neighbouring pixels share four bytes. For x = 5 the group starts at byte 8, and its Y is
  // byte 10 in YUY2 and byte 11 in UYVY. Any other format code is read as YUY2.
  const std::uint8_t* pair = row + (x & ~1) * 2;
  if (p.fourcc == MAKEFOURCC('U', 'Y', 'V', 'Y')) return {pair[1 + (x & 1) * 2], pair[0], pair[2]};
  return {pair[(x & 1) * 2], pair[1], pair[3]};  // YUY2: Y0 U Y1 V
}

}  // namespace

std::uint32_t yuv_to_rgb(int y, int u, int v) {
  // Fixed point with 8 fraction bits; 128 rounds. With U and V at 128, Y 16 gives 0 and Y 235
  // gives 255; values outside that range are clamped.
  const int c = 298 * (y - 16) + 128, d = u - 128, e = v - 128;
  const int r = clamp8((c + 409 * e) >> 8);
  const int g = clamp8((c - 100 * d - 208 * e) >> 8);
  const int b = clamp8((c + 516 * d) >> 8);
  return (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | std::uint32_t(b);
}

std::vector<int> stretch_map(int first, int span, int n) {
  std::vector<int> map(n);
  // Source 10 with span 4 over 8 targets gives 10, 10, 11, 11, 12, 12, 13, 13.
  for (int i = 0; i < n; ++i) map[i] = first + static_cast<int>(static_cast<long>(i) * span / n);
  return map;
}

std::vector<std::uint32_t> yuv_stretch_to_rgb(const yuv_picture& p, const RECT& src, int dst_w, int dst_h) {
  std::vector<std::uint32_t> out(static_cast<std::size_t>(dst_w) * dst_h);
  const int src_w = src.right - src.left, src_h = src.bottom - src.top;
  const std::vector<int> columns = stretch_map(src.left, src_w, dst_w), rows = stretch_map(src.top, src_h, dst_h);
  for (int y = 0; y < dst_h; ++y) {
    const int sy = rows[y];
    std::uint32_t* row = out.data() + static_cast<std::size_t>(y) * dst_w;
    for (int x = 0; x < dst_w; ++x) {
      const yuv s = sample(p, columns[x], sy);
      row[x] = yuv_to_rgb(s.y, s.u, s.v);
    }
  }
  return out;
}

}  // namespace platform_detail
