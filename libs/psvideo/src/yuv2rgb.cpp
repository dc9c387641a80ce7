/*
 * Turns 4:2:0 YUV slices into packed RGB two rows at a time, treating chroma as a shift of the
 * luma index: each channel is the luma scale read at y plus a rounded chroma offset.
 * yuv2rgb_select picks an rgb_setup instance, which fills the file-level tables and stores the
 * matching row converter in the caller's rgb_state. rgb_start must then run before the slices of
 * each picture or field, since it sets the destination and strides that rgb_copy uses. The tables
 * are shared and refilled by each set-up, for one order and depth at a time.
 */
#include "yuv2rgb.h"

#include <emmintrin.h>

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
// The green bounds are exact: the U and V offsets reach at most 43 + 89 = 132 either way, so y +
// offset runs from -132 to 255 + 132 = 387.
constexpr int GREEN_LOW = -132, GREEN_HIGH = 387;
constexpr int BLUE_LOW = -232, BLUE_HIGH = 487;

uint8_t luma_store[1024];
uint8_t* const luma_table = luma_store + 384;  // indices -384..639

uint32_t red_store[RED_HIGH - RED_LOW + 1];
uint32_t green_store[GREEN_HIGH - GREEN_LOW + 1];
uint32_t blue_store[BLUE_HIGH - BLUE_LOW + 1];
// Sized by the blue range, the widest of the three, so red and green indices fit as well.
uint8_t byte_store[BLUE_HIGH - BLUE_LOW + 1];  // 24 bits: one table for all three

// Chroma tables: pointers into the colour tables (green_by_v an offset).
const uint32_t *red_by_v[256], *green_by_u[256], *blue_by_u[256];
const uint8_t *red_by_v8[256], *green_by_u8[256], *blue_by_u8[256];
int green_by_v[256];

// The same chroma offsets as 16-bit numbers, less the luma's 16, for the
// 32-bit converter, which computes the luma scale instead of looking it up.
int16_t red_offset[256], green_u_offset[256], green_v_offset[256], blue_offset[256];

using row_converter = void (*)(uint8_t* dst0, uint8_t* dst1, const uint8_t* y0, const uint8_t* y1, const uint8_t* u,
                               const uint8_t* v, int width);

// Converter state, one per installed converter.
struct rgb_state {
  uint8_t* dest;
  int width;
  // The plain strides are those in force for the current picture and are doubled for a field. The
  // _frame ones keep the set-up values, so that rgb_start can begin afresh each time.
  int chroma_stride;
  int chroma_stride_frame;
  int rgb_stride;
  int rgb_stride_frame;
  row_converter convert_rows;
};

// x / kLuma to the nearest integer, halves away from zero.
int div_round(long long x) {
  // Doubling both sides adds half a divisor without fractions. For v = 0 the red offset is 104597
  // * -128 / 76309 = -175.45, which gives q = 175 and the result -175.
  const long long q = (std::llabs(x) * 2 + LUMA) / (2LL * LUMA);
  return static_cast<int>(x < 0 ? -q : q);
}

template <typename Pixel>
void rows_packed(uint8_t* dst0, uint8_t* dst1, const uint8_t* y0, const uint8_t* y1, const uint8_t* u, const uint8_t* v,
                 int width) {
  auto* d0 = reinterpret_cast<Pixel*>(dst0);
  auto* d1 = reinterpret_cast<Pixel*>(dst1);
  // Four chroma samples cover eight pixels, so the width is taken down to a multiple of 8: a width
  // of 20 gives 8 pairs, which is 16 pixels.
  const int pairs = width / 8 * 4;
  for (int i = 0; i < pairs; ++i) {
    const uint32_t* r = red_by_v[v[i]];
    // Green depends on both chroma samples: U selects the pointer and V moves it further. The
    // table bounds hold for both offsets together.
    const uint32_t* g = green_by_u[u[i]] + green_by_v[v[i]];
    const uint32_t* b = blue_by_u[u[i]];
    for (int k = 0; k < 2; ++k) {
      const int x = 2 * i + k;
      // The three table values occupy separate bit fields, so adding them is the same as or-ing
      // them.
      d0[x] = static_cast<Pixel>(r[y0[x]] + g[y0[x]] + b[y0[x]]);
      d1[x] = static_cast<Pixel>(r[y1[x]] + g[y1[x]] + b[y1[x]]);
    }
  }
}

// luma_table[t + 16] for eight indices in 16-bit lanes: (LUMA * t + 32768)
// >> 16 clamped to 0..255, with LUMA = 65536 + 10773, so that the product
// fits the 16-bit multiply-add.
inline __m128i scaled_luma(__m128i t) {
  // Each 32-bit lane becomes t * 10773 + 2 * 16384, the second product being the rounding 32768.
  // The missing 65536 * t is added after the shift as plain t. For t = 100: (1077300 + 32768) >>
  // 16 = 16, plus 100 is 116, the same as the full formula gives.
  const __m128i k = _mm_set1_epi32((16384 << 16) | (LUMA - 65536));
  const __m128i two = _mm_set1_epi16(2);
  const __m128i low = _mm_srai_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(t, two), k), 16);
  const __m128i high = _mm_srai_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(t, two), k), 16);
  const __m128i v = _mm_add_epi16(_mm_packs_epi32(low, high), t);
  return _mm_min_epi16(_mm_max_epi16(v, _mm_setzero_si128()), _mm_set1_epi16(255));
}

// Eight pixels of one row: luma y (bytes) plus the chroma offsets of their
// four chroma samples, each widened to its two pixels.
template <bool RgbOrder>
inline void store_32(uint8_t* dst, const uint8_t* y, __m128i red, __m128i green, __m128i blue) {
  const __m128i luma = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(y)), _mm_setzero_si128());
  const __m128i r = scaled_luma(_mm_add_epi16(luma, red));
  const __m128i g = scaled_luma(_mm_add_epi16(luma, green));
  const __m128i b = scaled_luma(_mm_add_epi16(luma, blue));
  // The channels are already clamped to 0..255, so green shifted by 8 cannot disturb its
  // neighbour. Interleaving low and high words then gives 32-bit pixels whose top byte is 0.
  const __m128i low = _mm_or_si128(RgbOrder ? b : r, _mm_slli_epi16(g, 8));  // bits 0-15 of each pixel
  const __m128i high = RgbOrder ? r : b;                                     // bits 16-23
  _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_unpacklo_epi16(low, high));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 16), _mm_unpackhi_epi16(low, high));
}

// The 32-bit layouts, eight pixels of both rows at a time: the same values
// as the tables give (luma_table[y + offset] per channel).
template <bool RgbOrder>
void rows_32(uint8_t* dst0, uint8_t* dst1, const uint8_t* y0, const uint8_t* y1, const uint8_t* u, const uint8_t* v,
             int width) {
  const int pairs = width / 8 * 4;
  for (int i = 0; i < pairs; i += 4) {
    // The four samples' offsets side by side in registers, each then twice.
    uint64_t red = 0, green = 0, blue = 0;
    for (int k = 0; k < 4; ++k) {
      // The cast to uint16_t comes before the widening: a negative offset would otherwise
      // sign-extend and set the bits of the lanes above it.
      red |= static_cast<uint64_t>(static_cast<uint16_t>(red_offset[v[i + k]])) << (16 * k);
      green |= static_cast<uint64_t>(static_cast<uint16_t>(green_u_offset[u[i + k]] + green_v_offset[v[i + k]]))
               << (16 * k);
      blue |= static_cast<uint64_t>(static_cast<uint16_t>(blue_offset[u[i + k]])) << (16 * k);
    }
    // Lanes a b c d become a a b b c c d d, one copy for each of the two pixels that share a
    // chroma sample.
    auto twice = [](uint64_t x) {
      const __m128i four = _mm_cvtsi64_si128(static_cast<long long>(x));
      return _mm_unpacklo_epi16(four, four);
    };
    const __m128i r = twice(red), g = twice(green), b = twice(blue);
    // i counts chroma samples: each stands for two luma bytes and two 4-byte pixels, hence 2 * i
    // and 8 * i. Both rows use the same chroma offsets.
    store_32<RgbOrder>(dst0 + 8 * i, y0 + 2 * i, r, g, b);
    store_32<RgbOrder>(dst1 + 8 * i, y1 + 2 * i, r, g, b);
  }
}

// Here the order is that of the bytes in memory: RGB writes red first. In the 32-bit layout RGB
// puts red in bits 16-23 instead, which is the third byte in memory.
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
    // Index 16 is black and 235 is white: 76309 * 219 + 32768 shifted by 16 is 255. Indices beyond
    // these are clamped, so the colour tables need no range check per pixel.
    const int value = (LUMA * (i - 16) + 32768) >> 16;
    luma_table[i] = static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
  }
}

// Drops the low bits a channel has no room for and moves the rest into place. In 16-bit RGB, full
// red is 255 >> 3 = 31, shifted by 11. luma_table has to be built first.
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
    // Subtracting the low bound moves index 0 to its place inside the store, so red_by_v[c][y]
    // reads the entry for luma index y + red.
    red_by_v[c] = red_store - RED_LOW + red;
    green_by_u[c] = green_store - GREEN_LOW + green_u;
    blue_by_u[c] = blue_store - BLUE_LOW + blue;
    red_by_v8[c] = byte_store - BLUE_LOW + red;
    green_by_u8[c] = byte_store - BLUE_LOW + green_u;
    blue_by_u8[c] = byte_store - BLUE_LOW + blue;
    green_by_v[c] = green_v;
    red_offset[c] = static_cast<int16_t>(red - 16);
    // The luma's 16 is taken off once per channel. Green sums its U and V offsets, so only the U
    // part carries it.
    green_u_offset[c] = static_cast<int16_t>(green_u - 16);
    green_v_offset[c] = static_cast<int16_t>(green_v);
    blue_offset[c] = static_cast<int16_t>(blue - 16);
  }
  switch (bits) {
    case 32: return rgb ? rows_32<true> : rows_32<false>;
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
    // The bottom field begins on the second row of the frame. With doubled strides each field then
    // fills every other row and leaves the other field's rows alone.
    if (structure == PICTURE_BOTTOM_FIELD) s->dest += s->rgb_stride_frame;
    s->chroma_stride *= 2;
    s->rgb_stride *= 2;
  }
}

void rgb_copy(void* id, uint8_t* const* src, unsigned v_offset) {
  auto* s = static_cast<rgb_state*>(id);
  // v_offset counts rows of the picture being written, so for a field it is scaled by the doubled
  // stride.
  uint8_t* dst = s->dest + static_cast<size_t>(v_offset) * s->rgb_stride;
  const uint8_t *y = src[0], *u = src[1], *v = src[2];
  for (int i = 0; i < 8; ++i) {
    // A luma row is twice as long as a chroma row, so y + 2 * chroma_stride is the next luma row.
    // Eight passes of two rows make the 16-line slice and use eight chroma rows.
    s->convert_rows(dst, dst + s->rgb_stride, y, y + 2 * s->chroma_stride, u, v, s->width);
    y += 4 * s->chroma_stride;
    u += s->chroma_stride;
    v += s->chroma_stride;
    dst += 2 * s->rgb_stride;
  }
}

template <int Order, int Bits>
void rgb_setup(int width, int height, uint32_t, void*, convert_desc* desc) {
  // The size is reported even when id is null, so the caller can allocate the state and call
  // again; everything below needs that state.
  desc->id_size = sizeof(rgb_state);
  if (desc->id == nullptr) return;
  auto* s = static_cast<rgb_state*>(desc->id);
  // Rounds up to whole bytes: 15 bits give 22 / 8 = 2, the same as 16 bits.
  const int bytes = (Bits + 7) / 8;
  s->width = width;
  s->chroma_stride_frame = s->chroma_stride = width / 2;
  s->rgb_stride_frame = s->rgb_stride = width * bytes;
  s->dest = nullptr;
  s->convert_rows = build_tables(Order, Bits);
  // Packed RGB needs a single buffer, so the other two sizes are 0. For 720 x 480 at 24 bits it is
  // 2160 * 480 = 1036800 bytes.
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
