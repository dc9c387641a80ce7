#include "mpeg4_idct.h"

#include <algorithm>
#include <cstring>

namespace m4v {
namespace {

// cos(i * pi / 16) * sqrt(2) * 2^14, rounded; the DC weight is one less
// than 2^14 so that a flat block rounds like the rest.
constexpr int W1 = 22725, W2 = 21407, W3 = 19266, W4 = 16383, W5 = 12873, W6 = 8867, W7 = 4520;
constexpr int ROW_SHIFT = 11;
constexpr int COL_SHIFT = 20;

void idct_row(std::int16_t* row) {
  if (!(row[1] | row[2] | row[3] | row[4] | row[5] | row[6] | row[7])) {
    // Only the DC: the whole row is DC x 8.
    const std::int16_t dc = static_cast<std::int16_t>(static_cast<std::uint16_t>(row[0] * 8));
    for (int i = 0; i < 8; ++i) row[i] = dc;
    return;
  }
  int a0 = W4 * row[0] + (1 << (ROW_SHIFT - 1));
  int a1 = a0, a2 = a0, a3 = a0;
  a0 += W2 * row[2];
  a1 += W6 * row[2];
  a2 -= W6 * row[2];
  a3 -= W2 * row[2];
  int b0 = W1 * row[1] + W3 * row[3];
  int b1 = W3 * row[1] - W7 * row[3];
  int b2 = W5 * row[1] - W1 * row[3];
  int b3 = W7 * row[1] - W5 * row[3];
  if (row[4] | row[5] | row[6] | row[7]) {
    a0 += W4 * row[4] + W6 * row[6];
    a1 += -W4 * row[4] - W2 * row[6];
    a2 += -W4 * row[4] + W2 * row[6];
    a3 += W4 * row[4] - W6 * row[6];
    b0 += W5 * row[5] + W7 * row[7];
    b1 += -W1 * row[5] - W5 * row[7];
    b2 += W7 * row[5] + W3 * row[7];
    b3 += W3 * row[5] - W1 * row[7];
  }
  row[0] = static_cast<std::int16_t>((a0 + b0) >> ROW_SHIFT);
  row[7] = static_cast<std::int16_t>((a0 - b0) >> ROW_SHIFT);
  row[1] = static_cast<std::int16_t>((a1 + b1) >> ROW_SHIFT);
  row[6] = static_cast<std::int16_t>((a1 - b1) >> ROW_SHIFT);
  row[2] = static_cast<std::int16_t>((a2 + b2) >> ROW_SHIFT);
  row[5] = static_cast<std::int16_t>((a2 - b2) >> ROW_SHIFT);
  row[3] = static_cast<std::int16_t>((a3 + b3) >> ROW_SHIFT);
  row[4] = static_cast<std::int16_t>((a3 - b3) >> ROW_SHIFT);
}

// The column pass: out[i] gets the i-th output sample of column col (before
// the final shift is applied by the caller).
void idct_col(const std::int16_t* col, int out[8]) {
  // 64-bit sums: corrupt streams can drive the row results to the 16-bit
  // limits, beyond what 32 bits hold here.
  std::int64_t a0 = std::int64_t{W4} * (col[0] + ((1 << (COL_SHIFT - 1)) / W4));
  std::int64_t a1 = a0, a2 = a0, a3 = a0;
  a0 += W2 * col[16];
  a1 += W6 * col[16];
  a2 -= W6 * col[16];
  a3 -= W2 * col[16];
  std::int64_t b0 = std::int64_t{W1} * col[8] + W3 * col[24];
  std::int64_t b1 = std::int64_t{W3} * col[8] - W7 * col[24];
  std::int64_t b2 = std::int64_t{W5} * col[8] - W1 * col[24];
  std::int64_t b3 = std::int64_t{W7} * col[8] - W5 * col[24];
  if (col[32]) {
    a0 += W4 * col[32];
    a1 -= W4 * col[32];
    a2 -= W4 * col[32];
    a3 += W4 * col[32];
  }
  if (col[40]) {
    b0 += W5 * col[40];
    b1 -= W1 * col[40];
    b2 += W7 * col[40];
    b3 += W3 * col[40];
  }
  if (col[48]) {
    a0 += W6 * col[48];
    a1 -= W2 * col[48];
    a2 += W2 * col[48];
    a3 -= W6 * col[48];
  }
  if (col[56]) {
    b0 += W7 * col[56];
    b1 -= W5 * col[56];
    b2 += W3 * col[56];
    b3 -= W1 * col[56];
  }
  out[0] = static_cast<int>((a0 + b0) >> COL_SHIFT);
  out[1] = static_cast<int>((a1 + b1) >> COL_SHIFT);
  out[2] = static_cast<int>((a2 + b2) >> COL_SHIFT);
  out[3] = static_cast<int>((a3 + b3) >> COL_SHIFT);
  out[4] = static_cast<int>((a3 - b3) >> COL_SHIFT);
  out[5] = static_cast<int>((a2 - b2) >> COL_SHIFT);
  out[6] = static_cast<int>((a1 - b1) >> COL_SHIFT);
  out[7] = static_cast<int>((a0 - b0) >> COL_SHIFT);
}

std::uint8_t clip_pixel(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

template <bool add>
void idct(std::int16_t block[64], std::uint8_t* dst, std::ptrdiff_t pitch) {
  for (int r = 0; r < 8; ++r) idct_row(block + 8 * r);
  for (int c = 0; c < 8; ++c) {
    int out[8];
    idct_col(block + c, out);
    for (int r = 0; r < 8; ++r) {
      std::uint8_t& p = dst[r * pitch + c];
      p = clip_pixel(add ? p + out[r] : out[r]);
    }
  }
}

}  // namespace

void idct_put(std::int16_t block[64], std::uint8_t* dst, std::ptrdiff_t pitch) { idct<false>(block, dst, pitch); }
void idct_add(std::int16_t block[64], std::uint8_t* dst, std::ptrdiff_t pitch) { idct<true>(block, dst, pitch); }

}  // namespace m4v
