#include "yuv2rgb.h"

#include <cstdlib>
#include <cstdio>
#include <cstring>

namespace {

// ITU-R BT.601 coefficients in 16.16 fixed point (matrix_coefficients 6).
constexpr int LUMA = 76309;
constexpr int VR = 104597, UB = 132201, UG = 25675, VG = 53279;

// Index ranges of the colour tables: a luma value plus the largest chroma
// offset of each colour.
constexpr int RED_LOW = -197, RED_HIGH = 452;
constexpr int GREEN_LOW = -132, GREEN_HIGH = 387;
constexpr int BLUE_LOW = -232, BLUE_HIGH = 487;

uint8_t luma_store[1024];
uint8_t* const luma_table = luma_store + 384;  // indices -384..639

uint32_t red_store[RED_HIGH - RED_LOW + 1];
uint32_t green_store[GREEN_HIGH - GREEN_LOW + 1];
uint32_t blue_store[BLUE_HIGH - BLUE_LOW + 1];
uint8_t byte_store[BLUE_HIGH - BLUE_LOW + 1];  // 24 bits: one table for all three

// Chroma tables: pointers into the colour tables (green_by_v an offset).
const uint32_t *red_by_v[256], *green_by_u[256], *blue_by_u[256];
const uint8_t *red_by_v8[256], *green_by_u8[256], *blue_by_u8[256];
int green_by_v[256];

using row_converter = void (*)(uint8_t* dst0, uint8_t* dst1, const uint8_t* y0, const uint8_t* y1, const uint8_t* u,
                               const uint8_t* v, int width);

// Converter state, one per installed converter.
struct rgb_state {
  uint8_t* dest;
  int width;
  int chroma_stride;
  int chroma_stride_frame;
  int rgb_stride;
  int rgb_stride_frame;
  row_converter convert_rows;
};

// x / kLuma to the nearest integer, halves away from zero.
int div_round(long long x) {
  const long long q = (std::llabs(x) * 2 + LUMA) / (2LL * LUMA);
  return static_cast<int>(x < 0 ? -q : q);
}

template <typename Pixel>
void rows_packed(uint8_t* dst0, uint8_t* dst1, const uint8_t* y0, const uint8_t* y1, const uint8_t* u, const uint8_t* v,
                 int width) {
  auto* d0 = reinterpret_cast<Pixel*>(dst0);
  auto* d1 = reinterpret_cast<Pixel*>(dst1);
  const int pairs = width / 8 * 4;
  for (int i = 0; i < pairs; ++i) {
    const uint32_t* r = red_by_v[v[i]];
    const uint32_t* g = green_by_u[u[i]] + green_by_v[v[i]];
    const uint32_t* b = blue_by_u[u[i]];
    for (int k = 0; k < 2; ++k) {
      const int x = 2 * i + k;
      d0[x] = static_cast<Pixel>(r[y0[x]] + g[y0[x]] + b[y0[x]]);
      d1[x] = static_cast<Pixel>(r[y1[x]] + g[y1[x]] + b[y1[x]]);
    }
  }
}

template <bool RgbOrder>
void rows_24(uint8_t* dst0, uint8_t* dst1, const uint8_t* y0, const uint8_t* y1, const uint8_t* u, const uint8_t* v,
             int width) {
  const int pairs = width / 8 * 4;
  for (int i = 0; i < pairs; ++i) {
    const uint8_t* r = red_by_v8[v[i]];
    const uint8_t* g = green_by_u8[u[i]] + green_by_v[v[i]];
    const uint8_t* b = blue_by_u8[u[i]];
    for (int k = 0; k < 2; ++k) {
      const int x = 2 * i + k;
      const uint8_t* ys[2] = {y0 + x, y1 + x};
      uint8_t* ds[2] = {dst0 + 3 * x, dst1 + 3 * x};
      for (int row = 0; row < 2; ++row) {
        const int y = *ys[row];
        uint8_t* d = ds[row];
        d[0] = RgbOrder ? r[y] : b[y];
        d[1] = g[y];
        d[2] = RgbOrder ? b[y] : r[y];
      }
    }
  }
}

void build_luma_table() {
  for (int i = -384; i < 640; ++i) {
    const int value = (LUMA * (i - 16) + 32768) >> 16;
    luma_table[i] = static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
  }
}

void fill_table(uint32_t* store, int low, int high, int shift_right, int shift_left) {
  for (int i = low; i <= high; ++i) store[i - low] = static_cast<uint32_t>(luma_table[i] >> shift_right) << shift_left;
}

// Builds the tables for (order, bits) and returns the row converter.
row_converter build_tables(int order, int bits) {
  build_luma_table();
  const bool rgb = order == RGB_ORDER_RGB;
  switch (bits) {
    case 32:
      fill_table(red_store, RED_LOW, RED_HIGH, 0, rgb ? 16 : 0);
      fill_table(green_store, GREEN_LOW, GREEN_HIGH, 0, 8);
      fill_table(blue_store, BLUE_LOW, BLUE_HIGH, 0, rgb ? 0 : 16);
      break;
    case 16:
      fill_table(red_store, RED_LOW, RED_HIGH, 3, rgb ? 11 : 0);
      fill_table(green_store, GREEN_LOW, GREEN_HIGH, 2, 5);
      fill_table(blue_store, BLUE_LOW, BLUE_HIGH, 3, rgb ? 0 : 11);
      break;
    case 15:
      fill_table(red_store, RED_LOW, RED_HIGH, 3, rgb ? 10 : 0);
      fill_table(green_store, GREEN_LOW, GREEN_HIGH, 3, 5);
      fill_table(blue_store, BLUE_LOW, BLUE_HIGH, 3, rgb ? 0 : 10);
      break;
    case 24:
      for (int i = BLUE_LOW; i <= BLUE_HIGH; ++i) byte_store[i - BLUE_LOW] = luma_table[i];
      break;
    default: std::fprintf(stderr, "%ibpp not supported by yuv2rgb\n", bits); return nullptr;
  }
  for (int c = 0; c < 256; ++c) {
    const int red = div_round(static_cast<long long>(VR) * (c - 128));
    const int green_u = div_round(-static_cast<long long>(UG) * (c - 128));
    const int green_v = div_round(-static_cast<long long>(VG) * (c - 128));
    const int blue = div_round(static_cast<long long>(UB) * (c - 128));
    red_by_v[c] = red_store - RED_LOW + red;
    green_by_u[c] = green_store - GREEN_LOW + green_u;
    blue_by_u[c] = blue_store - BLUE_LOW + blue;
    red_by_v8[c] = byte_store - BLUE_LOW + red;
    green_by_u8[c] = byte_store - BLUE_LOW + green_u;
    blue_by_u8[c] = byte_store - BLUE_LOW + blue;
    green_by_v[c] = green_v;
  }
  switch (bits) {
    case 32: return rows_packed<uint32_t>;
    case 24: return rgb ? rows_24<true> : rows_24<false>;
    default: return rows_packed<uint16_t>;
  }
}

void rgb_start(void* id, uint8_t* const* dest, int structure) {
  auto* s = static_cast<rgb_state*>(id);
  s->dest = dest[0];
  s->chroma_stride = s->chroma_stride_frame;
  s->rgb_stride = s->rgb_stride_frame;
  if (structure != PICTURE_FRAME) {
    if (structure == PICTURE_BOTTOM_FIELD) s->dest += s->rgb_stride_frame;
    s->chroma_stride *= 2;
    s->rgb_stride *= 2;
  }
}

void rgb_copy(void* id, uint8_t* const* src, unsigned v_offset) {
  auto* s = static_cast<rgb_state*>(id);
  uint8_t* dst = s->dest + static_cast<size_t>(v_offset) * s->rgb_stride;
  const uint8_t *y = src[0], *u = src[1], *v = src[2];
  for (int i = 0; i < 8; ++i) {
    s->convert_rows(dst, dst + s->rgb_stride, y, y + 2 * s->chroma_stride, u, v, s->width);
    y += 4 * s->chroma_stride;
    u += s->chroma_stride;
    v += s->chroma_stride;
    dst += 2 * s->rgb_stride;
  }
}

template <int Order, int Bits>
void rgb_setup(int width, int height, uint32_t, void*, convert_desc* desc) {
  desc->id_size = sizeof(rgb_state);
  if (desc->id == nullptr) return;
  auto* s = static_cast<rgb_state*>(desc->id);
  const int bytes = (Bits + 7) / 8;
  s->width = width;
  s->chroma_stride_frame = s->chroma_stride = width / 2;
  s->rgb_stride_frame = s->rgb_stride = width * bytes;
  s->dest = nullptr;
  s->convert_rows = build_tables(Order, Bits);
  desc->buf_size[0] = static_cast<unsigned>(s->rgb_stride_frame) * static_cast<unsigned>(height);
  desc->buf_size[1] = desc->buf_size[2] = 0;
  desc->start = rgb_start;
  desc->copy = rgb_copy;
}

}  // namespace

convert_setup_fn yuv2rgb_select(int order, int bits) {
  const bool rgb = order == RGB_ORDER_RGB;
  if (order != RGB_ORDER_RGB && order != RGB_ORDER_BGR) return nullptr;
  switch (bits) {
    case 15: return rgb ? rgb_setup<RGB_ORDER_RGB, 15> : rgb_setup<RGB_ORDER_BGR, 15>;
    case 16: return rgb ? rgb_setup<RGB_ORDER_RGB, 16> : rgb_setup<RGB_ORDER_BGR, 16>;
    case 24: return rgb ? rgb_setup<RGB_ORDER_RGB, 24> : rgb_setup<RGB_ORDER_BGR, 24>;
    case 32: return rgb ? rgb_setup<RGB_ORDER_RGB, 32> : rgb_setup<RGB_ORDER_BGR, 32>;
    default: return nullptr;
  }
}
