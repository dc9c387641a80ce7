// The pixel conversions of the frame grabs: 16-bit and packed 4:2:2
// pictures into the 24-bit and planar forms the picture writers take.
#include "video_output.h"

#include <cstring>
#include <vector>

namespace {

// 16.16 fixed point, BT.601 video range.
struct yuv_tables {
  int y[256], cr_red[256], cb_blue[256], cb_green[256], cr_green[256];
  unsigned char clamp[1024];
};
yuv_tables g_tables;

// Rounded to the nearest step: full-scale luma gives 255.
unsigned char clamped(int sum) {
  // The table begins 384 steps below black, so sums that overshoot either way still land inside
  // it. Luma 235 with neutral chroma sums to 16711671, rounds to 255 and reads entry 639; luma 0
  // gives -19 and reads entry 365, a zero.
  const int i = ((sum + 32768) >> 16) + 384;
  return g_tables.clamp[i < 0 ? 0 : (i > 1023 ? 1023 : i)];
}

}  // namespace

// Has to run before yuv420_to_rgb24: until then the tables hold zeros, clamp included, and its
// pixels come out black.
int yuv_tables_init() {
  for (int i = 0; i < 256; ++i) {
    g_tables.y[i] = 76309 * (i - 16);
    g_tables.cr_red[i] = 104597 * (i - 128);
    g_tables.cb_blue[i] = 132201 * (i - 128);
    g_tables.cb_green[i] = 25675 * (i - 128);
    g_tables.cr_green[i] = 53279 * (i - 128);
  }
  for (int i = 0; i < 1024; ++i)
    g_tables.clamp[i] = i < 384 ? 0 : (i < 640 ? static_cast<unsigned char>(i - 384) : 255);
  return -1;
}

void rgb565_to_rgb24(unsigned char* pixels, int width, int height) {
  if (pixels == nullptr || width <= 0 || height <= 0) return;
  const std::size_t count = std::size_t(width) * std::size_t(height);
  // The picture grows from 2 to 3 bytes a pixel in its own buffer, which needs room for width x
  // height x 3. Without the copy, writing pixel 1 to bytes 3 to 5 would destroy pixel 2, still
  // unread at 4 and 5.
  const std::vector<unsigned char> in(pixels, pixels + count * 2);
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned low = in[2 * i], high = in[2 * i + 1];
    const unsigned word = low | (high << 8);
    pixels[3 * i] = static_cast<unsigned char>(low << 3);
    // Green is bits 5 to 10, moved to the top six of its byte: 0x07E0 gives 0xFC. The bytes go out
    // blue, green, red.
    pixels[3 * i + 1] = static_cast<unsigned char>((word >> 3) & 0xFC);
    pixels[3 * i + 2] = static_cast<unsigned char>(high & 0xF8);
  }
}

int yuy2_to_planar(int width, int height, const unsigned char* src, unsigned char* y, unsigned char* u,
                   unsigned char* v) {
  const int half = width / 2;
  for (int row = 0; row < height; ++row) {
    const unsigned char* s = src + std::size_t(row) * std::size_t(width) * 2;
    unsigned char* yr = y + std::size_t(row) * std::size_t(width);
    // Two rows share one chroma row and the later one overwrites the earlier: U 10 in row 0 and 30
    // in row 1 leave 30.
    unsigned char* ur = u + std::size_t(row / 2) * std::size_t(half);
    unsigned char* vr = v + std::size_t(row / 2) * std::size_t(half);
    for (int x = 0; x < half; ++x) {
      yr[2 * x] = s[4 * x];
      ur[x] = s[4 * x + 1];
      yr[2 * x + 1] = s[4 * x + 2];
      vr[x] = s[4 * x + 3];
    }
  }
  return half;
}

unsigned char* yuv420_to_rgb24(const unsigned char* y, const unsigned char* cb, const unsigned char* cr,
                               unsigned char* dst, int width, int height) {
  const int half = width / 2;
  for (int row = 0; row < height; row += 2) {
    for (int col = 0; col < width; col += 2) {
      const int c = (row / 2) * half + col / 2;
      const int red = g_tables.cr_red[cr[c]];
      const int blue = g_tables.cb_blue[cb[c]];
      const int green = g_tables.cr_green[cr[c]] + g_tables.cb_green[cb[c]];
      for (int dy = 0; dy < 2 && row + dy < height; ++dy)
        for (int dx = 0; dx < 2 && col + dx < width; ++dx) {
          const int at = (row + dy) * width + col + dx;
          const int luma = g_tables.y[y[at]];
          unsigned char* p = dst + std::size_t(at) * 3;
          // Red goes first here, the reverse of rgb565_to_rgb24.
          p[0] = clamped(luma + red);
          p[1] = clamped(luma - green);
          p[2] = clamped(luma + blue);
        }
    }
  }
  return dst + std::size_t(width) * std::size_t(height) * 3;
}
