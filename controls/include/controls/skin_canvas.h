// The drawing surface of the skin pictures made in code: a canvas of RGB
// pixels with a few painting helpers, written out as the packed
// device-independent bitmap a bitmap resource holds.
#pragma once

#include "platform/wintypes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace skin_canvas {

struct rgb {
  int r = 0, g = 0, b = 0;
};

inline rgb mix(rgb a, rgb b, double t) {
  auto m = [t](int x, int y) { return int(std::lround(x + (y - x) * t)); };
  return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b)};
}
inline rgb shade(rgb c, int amount) {
  auto s = [amount](int x) { return std::clamp(x + amount, 1, 255); };
  return {s(c.r), s(c.g), s(c.b)};
}

inline constexpr rgb key{0, 0, 0};

class canvas {
public:
  canvas(int w, int h, rgb fill = key) : w_(w), h_(h), px_(std::size_t(w) * h, fill) {}
  int width() const { return w_; }
  int height() const { return h_; }
  void set(int x, int y, rgb c) {
    if (x >= 0 && y >= 0 && x < w_ && y < h_) px_[std::size_t(y) * w_ + x] = c;
  }
  rgb get(int x, int y) const { return px_[std::size_t(y) * w_ + x]; }
  void fill(int l, int t, int r, int b, rgb c) {
    for (int y = t; y < b; ++y)
      for (int x = l; x < r; ++x) set(x, y, c);
  }
  void each(int l, int t, int r, int b, const std::function<rgb(int, int)>& f) {
    for (int y = t; y < b; ++y)
      for (int x = l; x < r; ++x) set(x, y, f(x - l, y - t));
  }
  // A packed 24-bit bottom-up DIB, as a bitmap resource holds it.
  std::vector<BYTE> dib() const {
    const int stride = (w_ * 3 + 3) & ~3;
    std::vector<BYTE> out(40 + std::size_t(stride) * h_, 0);
    auto put32 = [&out](std::size_t at, std::uint32_t v) {
      for (int i = 0; i < 4; ++i) out[at + i] = BYTE(v >> (8 * i));
    };
    put32(0, 40);
    put32(4, std::uint32_t(w_));
    put32(8, std::uint32_t(h_));
    out[12] = 1;
    out[14] = 24;
    put32(20, std::uint32_t(stride * h_));
    for (int y = 0; y < h_; ++y) {
      BYTE* row = out.data() + 40 + std::size_t(h_ - 1 - y) * stride;
      for (int x = 0; x < w_; ++x) {
        rgb c = get(x, y);
        row[x * 3] = BYTE(c.b);
        row[x * 3 + 1] = BYTE(c.g);
        row[x * 3 + 2] = BYTE(c.r);
      }
    }
    return out;
  }

private:
  int w_, h_;
  std::vector<rgb> px_;
};

// Is (x, y) outside a corner rounded with radius r at the origin?
inline bool outside_corner(int x, int y, int r) {
  if (x >= r || y >= r) return false;
  double dx = r - x - 0.5, dy = r - y - 0.5;
  return dx * dx + dy * dy > double(r) * r;
}

}  // namespace skin_canvas
