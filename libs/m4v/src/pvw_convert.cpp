/*
 * Converts between 24-bit pixels and packed YUY2 in both directions. The two forward entry points
 * share one routine and differ only in where red and blue sit within a pixel. That routine fills a
 * set of multiplication tables shared by the whole module, then works through the picture in 2 x 2
 * blocks. The way back needs no tables and computes each pixel directly.
 */
#include "pvw_convert.h"

#include <algorithm>

namespace m4v {
namespace {

struct yuv_tables {
  float yr[256], yg[256], yb[256];
  float cb_r[256], cb_g[256];
  float cr_g[256], cr_b[256];
};

yuv_tables& tables() {
  static yuv_tables t;
  return t;
}

// The cast drops the fraction before the clamp, so 255.5 gives 255 and -3.2 gives 0; callers that
// want rounding add 0.5 first.
std::uint8_t to_byte(float v) { return static_cast<std::uint8_t>(std::clamp(static_cast<int>(v), 0, 255)); }

int to_yuy2(int w, int h, const std::uint8_t* pixels, std::uint8_t* out, int top_down, bool bgr) {
  // Chroma is shared by 2 x 2 pixels, so an odd size is refused before anything is written.
  if (w % 2 || h % 2) return -1;
  pvw_yuv_tables_init();
  const yuv_tables& t = tables();
  // For w = 6 a top-down row takes 18 bytes, a bottom-up row 20.
  const int row_bytes = top_down ? 3 * w : (3 * w + 3) & ~3;
  const int r_at = bgr ? 2 : 0, b_at = bgr ? 0 : 2;
  auto row = [&](int y) { return pixels + static_cast<std::ptrdiff_t>(top_down ? y : h - 1 - y) * row_bytes; };
  for (int y = 0; y < h; y += 2) {
    const std::uint8_t* rows[2] = {row(y), row(y + 1)};
    for (int x = 0; x < w; x += 2) {
      float r = 0, g = 0, b = 0;
      for (const std::uint8_t* s : rows)
        for (int i = 0; i < 2; ++i) {
          const std::uint8_t* p = s + 3 * (x + i);
          r += p[r_at];
          g += p[1];
          b += p[b_at];
        }
      const int ri = static_cast<int>(r / 4), gi = static_cast<int>(g / 4), bi = static_cast<int>(b / 4);
      // Pure red (255, 0, 0) gives cb = 128 - 42.9, stored as 85, and cr = 127.5 + 128, stored as
      // 255.
      const float cb = static_cast<float>(bi) / 2 - t.cb_r[ri] - t.cb_g[gi] + 128;
      const float cr = static_cast<float>(ri) / 2 - t.cr_g[gi] - t.cr_b[bi] + 128;
      for (int k = 0; k < 2; ++k) {
        const std::uint8_t* p0 = rows[k] + 3 * x;
        std::uint8_t* o = out + (static_cast<std::ptrdiff_t>(y + k) * w + x) * 2;
        o[0] = to_byte(t.yr[p0[r_at]] + t.yg[p0[1]] + t.yb[p0[b_at]]);
        o[1] = to_byte(cb);
        o[2] = to_byte(t.yr[p0[3 + r_at]] + t.yg[p0[4]] + t.yb[p0[3 + b_at]]);
        o[3] = to_byte(cr);
      }
    }
  }
  return 0;
}

}  // namespace

void pvw_yuv_tables_init() {
  yuv_tables& t = tables();
  for (int i = 0; i < 256; ++i) {
    const float v = static_cast<float>(i);
    t.yr[i] = v * 0.299f;
    t.yg[i] = v * 0.587f;
    t.yb[i] = v * 0.114f;
    t.cb_r[i] = v * 0.1684f;
    t.cb_g[i] = v * 0.3316f;
    t.cr_g[i] = v * 0.4187f;
    t.cr_b[i] = v * 0.0813f;
  }
}

int pvw_rgb_to_yuy2(int w, int h, const std::uint8_t* pixels, std::uint8_t* out, int top_down) {
  return to_yuy2(w, h, pixels, out, top_down, false);
}
int pvw_bgr_to_yuy2(int w, int h, const std::uint8_t* pixels, std::uint8_t* out, int top_down) {
  return to_yuy2(w, h, pixels, out, top_down, true);
}

void pvw_yuy2_to_bgr(int w, int h, const std::uint8_t* yuy2, std::uint8_t* out) {
  const int row_bytes = (3 * w + 3) & ~3;
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* s = yuy2 + static_cast<std::ptrdiff_t>(y) * w * 2;
    std::uint8_t* o = out + static_cast<std::ptrdiff_t>(y) * row_bytes;
    for (int x = 0; x < w; ++x, o += 3) {
      // Two pixels share four bytes: x = 5 uses the group at byte 8 and takes its luma from
      // pair[2].
      const std::uint8_t* pair = s + (x / 2) * 4;
      const float Y = pair[(x & 1) * 2], cb = pair[1] - 128.0f, cr = pair[3] - 128.0f;
      o[0] = to_byte(Y + 1.772f * cb + 0.5f);
      o[1] = to_byte(Y - 0.344f * cb - 0.714f * cr + 0.5f);
      o[2] = to_byte(Y + 1.402f * cr + 0.5f);
    }
  }
}

}  // namespace m4v
