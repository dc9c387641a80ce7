/*
 * Converts 24-bit pictures, stored blue, green, red, into YUV by two separate routes. The integer
 * route gives studio-range planes with one int a sample and either chroma order. The float route
 * gives full-range bytes: convert_float walks the picture in 2 x 2 blocks and hands the samples to
 * callbacks that lay them out as planar I420 or packed YUY2. Both look their products up in shared
 * 256-entry tables, filled ahead by the init functions or on first use. Beware of the results:
 * rgb24_to_yuv420_int returns 1 for success and 0 for refused arguments, the other two 0 and -1.
 */
#include "engine/yuv_convert.h"

#include <cstddef>

namespace {

// Integer tables: i x 256 x c truncated, c the BT.601 studio-range weight.
int t_ry[256], t_gy[256], t_by[256], t_ru[256], t_gu[256], t_b112[256], t_gv[256], t_bv[256];
// Float tables: i x c.
float f_ry[256], f_gy[256], f_by[256], f_ru[256], f_gu[256], f_gv[256], f_bv[256];
bool int_ready = false, float_ready = false;

struct yuv_sample {
  int y, u, v;
};

// The full-range float conversion of one pixel (blue, green, red bytes).
yuv_sample float_pixel(const unsigned char* p) {
  const int b = p[0], g = p[1], r = p[2];
  yuv_sample s;
  s.y = static_cast<int>(static_cast<double>(f_ry[r]) + f_gy[g] + f_by[b]);
  // Blue's weight of one half is an integer shift, which drops its low bit: white gives 127 -
  // 127.5 + 128, cut to 127. V treats red the same way.
  s.u = static_cast<int>((b >> 1) - (static_cast<double>(f_ru[r]) + f_gu[g]) + 128.0);
  s.v = static_cast<int>((r >> 1) - static_cast<double>(f_gv[g]) - f_bv[b] + 128.0);
  return s;
}

// Top-down rows are packed, bottom-up rows padded to 4 bytes: at width 322 they lie 966 or 968
// bytes apart. Bottom-up, y = 0 is the last row in memory.
const unsigned char* source_row(const unsigned char* pixels, int width, int height, int y, int top_down) {
  if (top_down) return pixels + static_cast<std::size_t>(y) * 3 * width;
  const std::size_t stride = static_cast<std::size_t>((3 * width + 3) & ~3);
  return pixels + static_cast<std::size_t>(height - 1 - y) * stride;
}

// Calls put(x, y, Y of (x, y)) for every pixel and chroma(cx, cy, U, V) for
// every 2 x 2 block, with the block's averaged chroma.
template <typename PutY, typename PutC>
void convert_float(int width, int height, const unsigned char* pixels, int top_down, PutY put_y, PutC put_c) {
  if (!float_ready) yuv_float_tables_init();
  // Each step also reads row y + 1 and column x + 1, so both sides must be even; the callers check
  // that.
  for (int y = 0; y < height; y += 2) {
    const unsigned char* r0 = source_row(pixels, width, height, y, top_down);
    const unsigned char* r1 = source_row(pixels, width, height, y + 1, top_down);
    for (int x = 0; x < width; x += 2) {
      const yuv_sample a = float_pixel(r0 + 3 * x), b = float_pixel(r0 + 3 * x + 3);
      const yuv_sample c = float_pixel(r1 + 3 * x), d = float_pixel(r1 + 3 * x + 3);
      put_y(x, y, a.y);
      put_y(x + 1, y, b.y);
      put_y(x, y + 1, c.y);
      put_y(x + 1, y + 1, d.y);
      put_c(x / 2, y / 2, (a.u + b.u + c.u + d.u) / 4, (a.v + b.v + c.v + d.v) / 4);
    }
  }
}

unsigned char clamp_byte(int v) { return static_cast<unsigned char>(v < 0 ? 0 : v > 255 ? 255 : v); }

}  // namespace

void yuv_int_tables_init() {
  for (int i = 0; i < 256; ++i) {
    // The factor 256 and the later shift by 16 amount to dividing by 256. White sums to 14296318,
    // and with the offset of 16 x 65536 gives 234; black gives 16.
    const double s = i * 256.0;
    t_ry[i] = static_cast<int>(s * 65.481);
    t_gy[i] = static_cast<int>(s * 128.553);
    t_by[i] = static_cast<int>(s * 24.966);
    // The two weights add up to 112, as do those of t_gv and t_bv, so for a grey pixel the chroma
    // terms cancel and the result is exactly 128.
    t_ru[i] = static_cast<int>(s * 37.797);
    t_gu[i] = static_cast<int>(s * 74.203);
    t_b112[i] = static_cast<int>(s * 112.0);
    t_gv[i] = static_cast<int>(s * 93.786);
    t_bv[i] = static_cast<int>(s * 18.214);
  }
  int_ready = true;
}

void yuv_float_tables_init() {
  for (int i = 0; i < 256; ++i) {
    const float f = static_cast<float>(i);
    f_ry[i] = f * 0.299f;
    f_gy[i] = f * 0.587f;
    f_by[i] = f * 0.114f;
    f_ru[i] = f * 0.1684f;
    f_gu[i] = f * 0.3316f;
    f_gv[i] = f * 0.4187f;
    f_bv[i] = f * 0.0813f;
  }
  float_ready = true;
}

int rgb24_to_yuv420_int(int width, int height, const unsigned char* pixels, int* output, int v_first, int stride) {
  // The OR has its low bit set when either side is odd. A refused picture leaves the output
  // untouched.
  if (!pixels || !output || width <= 0 || height <= 0 || (width | height) & 1) return 0;
  if (!int_ready) yuv_int_tables_init();
  // No stride given means packed rows.
  if (stride <= 0) stride = 3 * width;
  const std::size_t luma = static_cast<std::size_t>(width) * height, chroma = luma / 4;
  // For 4 x 2 pixels luma is 8 and chroma 2: U starts at 8 and V at 10, or the other way round
  // with v_first.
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
          y_rows[r][x + dx] = (t_ry[red] + t_gy[g] + t_by[b] + 16 * 65536) >> 16;
          // Adding 128 x 65536 before the shift keeps the sum positive, so the shift simply drops
          // the fraction; the results run from 16 to 239.
          u_sum += (t_b112[b] - t_gu[g] - t_ru[red] + 128 * 65536) >> 16;
          v_sum += (t_b112[red] - t_gv[g] - t_bv[b] + 128 * 65536) >> 16;
        }
      }
      // The average drops its remainder: 128, 128, 129 and 130 sum to 515 and give 128.
      u_out[x / 2] = u_sum >> 2;
      v_out[x / 2] = v_sum >> 2;
    }
  }
  return 1;
}

int rgb24_to_i420(int width, int height, const unsigned char* pixels, unsigned char* output, int top_down) {
  if (!pixels || !output || width <= 0 || height <= 0 || (width | height) & 1) return -1;
  const std::size_t luma = static_cast<std::size_t>(width) * height;
  const int cw = width / 2;
  unsigned char* u_plane = output + luma;
  unsigned char* v_plane = u_plane + luma / 4;
  convert_float(
      width, height, pixels, top_down,
      [&](int x, int y, int v) { output[static_cast<std::size_t>(y) * width + x] = clamp_byte(v); },
      [&](int cx, int cy, int u, int v) {
        // The chroma planes are half as wide as the picture, so their rows step by cw.
        u_plane[static_cast<std::size_t>(cy) * cw + cx] = clamp_byte(u);
        v_plane[static_cast<std::size_t>(cy) * cw + cx] = clamp_byte(v);
      });
  return 0;
}

int rgb24_to_yuy2(int width, int height, const unsigned char* pixels, unsigned char* output, int top_down) {
  if (!pixels || !output || width <= 0 || height <= 0 || (width | height) & 1) return -1;
  const std::size_t row = static_cast<std::size_t>(width) * 2;
  convert_float(
      width, height, pixels, top_down,
      [&](int x, int y, int v) { output[y * row + static_cast<std::size_t>(x) * 2] = clamp_byte(v); },
      [&](int cx, int cy, int u, int v) {
        // YUY2 keeps chroma for every row, so the block's one averaged pair is written to both.
        // Four bytes, Y U Y V, hold two pixels: cx = 3 fills bytes 13 and 15 of the row, between
        // the Y of pixels 6 and 7.
        for (int dy = 0; dy < 2; ++dy) {
          unsigned char* p = output + (2 * cy + dy) * row + static_cast<std::size_t>(cx) * 4;
          p[1] = clamp_byte(u);
          p[3] = clamp_byte(v);
        }
      });
  return 0;
}
