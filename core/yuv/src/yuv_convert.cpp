#include "yuv/yuv_convert.h"

#include <algorithm>
#include <cstddef>
#include <mutex>

namespace {

// Integer tables: i x 256 x c truncated, c the BT.601 studio-range weight.
struct int_tables {
  int ry[256], gy[256], by[256], ru[256], gu[256], b112[256], gv[256], bv[256];
};
// Float tables: i x c.
struct float_tables {
  float ry[256], gy[256], by[256], ru[256], gu[256], gv[256], bv[256];
};

int_tables g_int;
float_tables g_float;
std::once_flag g_int_once, g_float_once;

const int_tables& int_ready() {
  std::call_once(g_int_once, [] {
    for (int i = 0; i < 256; ++i) {
      const double s = i * 256.0;
      g_int.ry[i] = static_cast<int>(s * 65.481);
      g_int.gy[i] = static_cast<int>(s * 128.553);
      g_int.by[i] = static_cast<int>(s * 24.966);
      g_int.ru[i] = static_cast<int>(s * 37.797);
      g_int.gu[i] = static_cast<int>(s * 74.203);
      g_int.b112[i] = static_cast<int>(s * 112.0);
      g_int.gv[i] = static_cast<int>(s * 93.786);
      g_int.bv[i] = static_cast<int>(s * 18.214);
    }
  });
  return g_int;
}

const float_tables& float_ready() {
  std::call_once(g_float_once, [] {
    for (int i = 0; i < 256; ++i) {
      const float f = static_cast<float>(i);
      g_float.ry[i] = f * 0.299f;
      g_float.gy[i] = f * 0.587f;
      g_float.by[i] = f * 0.114f;
      g_float.ru[i] = f * 0.1684f;
      g_float.gu[i] = f * 0.3316f;
      g_float.gv[i] = f * 0.4187f;
      g_float.bv[i] = f * 0.0813f;
    }
  });
  return g_float;
}

struct yuv_sample {
  int y, u, v;
};

// Where red and blue sit in a 3-byte pixel.
struct byte_order {
  int r, b;
};
constexpr byte_order BGR{2, 0}, RGB{0, 2};

// The float conversion of one pixel: the sums are taken in double precision
// over the float tables and truncated.
yuv_sample float_pixel(const float_tables& t, const unsigned char* p, byte_order order) {
  const int b = p[order.b], g = p[1], r = p[order.r];
  yuv_sample s;
  s.y = static_cast<int>(static_cast<double>(t.ry[r]) + t.gy[g] + t.by[b]);
  s.u = static_cast<int>((b >> 1) - (static_cast<double>(t.ru[r]) + t.gu[g]) + 128.0);
  s.v = static_cast<int>((r >> 1) - static_cast<double>(t.gv[g]) - t.bv[b] + 128.0);
  return s;
}

const unsigned char* source_row(const unsigned char* pixels, int width, int height, int y, int top_down) {
  if (top_down) return pixels + static_cast<std::size_t>(y) * 3 * width;
  const std::size_t stride = static_cast<std::size_t>((3 * width + 3) & ~3);
  return pixels + static_cast<std::size_t>(height - 1 - y) * stride;
}

// Calls put_y(x, y, Y of (x, y)) for every pixel and put_c(cx, cy, U, V)
// for every 2 x 2 block, with the block's averaged chroma.
template <typename PutY, typename PutC>
void convert_float(int width, int height, const unsigned char* pixels, int top_down, byte_order order, PutY put_y,
                   PutC put_c) {
  const float_tables& t = float_ready();
  for (int y = 0; y < height; y += 2) {
    const unsigned char* r0 = source_row(pixels, width, height, y, top_down);
    const unsigned char* r1 = source_row(pixels, width, height, y + 1, top_down);
    for (int x = 0; x < width; x += 2) {
      const yuv_sample a = float_pixel(t, r0 + 3 * x, order), b = float_pixel(t, r0 + 3 * x + 3, order);
      const yuv_sample c = float_pixel(t, r1 + 3 * x, order), d = float_pixel(t, r1 + 3 * x + 3, order);
      put_y(x, y, a.y);
      put_y(x + 1, y, b.y);
      put_y(x, y + 1, c.y);
      put_y(x + 1, y + 1, d.y);
      put_c(x / 2, y / 2, (a.u + b.u + c.u + d.u) / 4, (a.v + b.v + c.v + d.v) / 4);
    }
  }
}

unsigned char clamp_byte(int v) { return static_cast<unsigned char>(v < 0 ? 0 : v > 255 ? 255 : v); }

bool even_picture(int width, int height, const void* pixels, const void* output) {
  return pixels && output && width > 0 && height > 0 && ((width | height) & 1) == 0;
}

int to_yuy2(int width, int height, const unsigned char* pixels, unsigned char* output, int top_down, byte_order order) {
  if (!even_picture(width, height, pixels, output)) return -1;
  const std::size_t row = static_cast<std::size_t>(width) * 2;
  convert_float(
      width, height, pixels, top_down, order,
      [&](int x, int y, int v) { output[y * row + static_cast<std::size_t>(x) * 2] = clamp_byte(v); },
      [&](int cx, int cy, int u, int v) {
        for (int dy = 0; dy < 2; ++dy) {
          unsigned char* p = output + (2 * cy + dy) * row + static_cast<std::size_t>(cx) * 4;
          p[1] = clamp_byte(u);
          p[3] = clamp_byte(v);
        }
      });
  return 0;
}

}  // namespace

void yuv_int_tables_init() { int_ready(); }
void yuv_float_tables_init() { float_ready(); }

int rgb24_to_yuv420_int(int width, int height, const unsigned char* pixels, int* output, int v_first, int stride) {
  if (!even_picture(width, height, pixels, output)) return 0;
  const int_tables& t = int_ready();
  if (stride <= 0) stride = 3 * width;
  const std::size_t luma = static_cast<std::size_t>(width) * height, chroma = luma / 4;
  int* u_plane = output + luma + (v_first ? chroma : 0);
  int* v_plane = output + luma + (v_first ? 0 : chroma);
  // Two rows at a time: the four pixels of each 2 x 2 block give their Y
  // values and the block's averaged U and V. The picture's bytes are blue,
  // green, red.
  for (int y = 0; y < height; y += 2) {
    const unsigned char* rows[2] = {pixels + static_cast<std::size_t>(y) * stride,
                                    pixels + static_cast<std::size_t>(y + 1) * stride};
    int* y_rows[2] = {output + static_cast<std::size_t>(y) * width, output + static_cast<std::size_t>(y + 1) * width};
    int* u_out = u_plane + static_cast<std::size_t>(y / 2) * (width / 2);
    int* v_out = v_plane + static_cast<std::size_t>(y / 2) * (width / 2);
    for (int x = 0; x < width; x += 2) {
      int u_sum = 0, v_sum = 0;
      for (int r = 0; r < 2; ++r) {
        for (int dx = 0; dx < 2; ++dx) {
          const unsigned char* p = rows[r] + 3 * (x + dx);
          const int b = p[0], g = p[1], red = p[2];
          y_rows[r][x + dx] = (t.ry[red] + t.gy[g] + t.by[b] + 16 * 65536) >> 16;
          u_sum += (t.b112[b] - t.gu[g] - t.ru[red] + 128 * 65536) >> 16;
          v_sum += (t.b112[red] - t.gv[g] - t.bv[b] + 128 * 65536) >> 16;
        }
      }
      u_out[x / 2] = u_sum >> 2;
      v_out[x / 2] = v_sum >> 2;
    }
  }
  return 1;
}

int rgb24_to_i420(int width, int height, const unsigned char* pixels, unsigned char* output, int top_down) {
  if (!even_picture(width, height, pixels, output)) return -1;
  const std::size_t luma = static_cast<std::size_t>(width) * height;
  const int cw = width / 2;
  unsigned char* u_plane = output + luma;
  unsigned char* v_plane = u_plane + luma / 4;
  convert_float(
      width, height, pixels, top_down, BGR,
      [&](int x, int y, int v) { output[static_cast<std::size_t>(y) * width + x] = clamp_byte(v); },
      [&](int cx, int cy, int u, int v) {
        u_plane[static_cast<std::size_t>(cy) * cw + cx] = clamp_byte(u);
        v_plane[static_cast<std::size_t>(cy) * cw + cx] = clamp_byte(v);
      });
  return 0;
}

int rgb24_to_yuy2(int width, int height, const unsigned char* pixels, unsigned char* output, int top_down) {
  return to_yuy2(width, height, pixels, output, top_down, BGR);
}

int rgb24_rgb_to_yuy2(int width, int height, const unsigned char* pixels, unsigned char* output, int top_down) {
  return to_yuy2(width, height, pixels, output, top_down, RGB);
}

void yuy2_to_bgr24(int width, int height, const std::uint8_t* yuy2, std::uint8_t* output) {
  auto to_byte = [](float v) { return static_cast<std::uint8_t>(std::clamp(static_cast<int>(v), 0, 255)); };
  const std::size_t row_bytes = static_cast<std::size_t>((3 * width + 3) & ~3);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* s = yuy2 + static_cast<std::size_t>(y) * width * 2;
    std::uint8_t* o = output + static_cast<std::size_t>(y) * row_bytes;
    for (int x = 0; x < width; ++x, o += 3) {
      const std::uint8_t* pair = s + (x / 2) * 4;
      const float luma = pair[(x & 1) * 2], cb = pair[1] - 128.0f, cr = pair[3] - 128.0f;
      o[0] = to_byte(luma + 1.772f * cb + 0.5f);
      o[1] = to_byte(luma - 0.344f * cb - 0.714f * cr + 0.5f);
      o[2] = to_byte(luma + 1.402f * cr + 0.5f);
    }
  }
}
