// The colour converters on their own: every layout against the BT.601
// video-range formula, and the field placement.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "yuv2rgb.h"

namespace {

// Converts one 16 x 16 picture of constant Y, U, V with the converter for
// (order, bits); returns its bytes.
std::vector<uint8_t> convert(int order, int bits, int Y, int U, int V, int structure = PICTURE_FRAME,
                             std::vector<uint8_t>* dest = nullptr) {
  const int w = 16, h = 32;  // one slice fills a frame's top half or a whole field
  convert_setup_fn setup = yuv2rgb_select(order, bits);
  EXPECT_NE(setup, nullptr);
  convert_desc desc;
  setup(w, h, 0, nullptr, &desc);
  std::vector<uint8_t> state(desc.id_size);
  desc.id = state.data();
  setup(w, h, 0, nullptr, &desc);
  EXPECT_EQ(desc.buf_size[0], static_cast<unsigned>(w * h * ((bits + 7) / 8)));
  std::vector<uint8_t> out(desc.buf_size[0], 0xAA);
  if (dest) out = *dest;
  std::vector<uint8_t> y(w * h * 2, static_cast<uint8_t>(Y)), u(w * h, static_cast<uint8_t>(U)),
      v(w * h, static_cast<uint8_t>(V));
  uint8_t* planes[3] = {out.data(), nullptr, nullptr};
  desc.start(desc.id, planes, structure);
  uint8_t* src[3] = {y.data(), u.data(), v.data()};
  desc.copy(desc.id, src, 0);
  return out;
}

struct rgb {
  int r, g, b;
};

rgb formula(int Y, int U, int V) {
  const double k = 1.164383 * (Y - 16);
  auto clip = [](double x) { return static_cast<int>(std::lround(std::clamp(x, 0.0, 255.0))); };
  return {clip(k + 1.596027 * (V - 128)), clip(k - 0.391762 * (U - 128) - 0.812968 * (V - 128)),
          clip(k + 2.017232 * (U - 128))};
}

// The first pixel of a converted picture as 8-bit channels (15/16 bits
// widened from their fields).
rgb first_pixel(int order, int bits, const std::vector<uint8_t>& px) {
  const bool bgr = order == RGB_ORDER_BGR;
  if (bits == 24) return bgr ? rgb{px[2], px[1], px[0]} : rgb{px[0], px[1], px[2]};
  if (bits == 32) {
    const uint32_t v = px[0] | px[1] << 8 | px[2] << 16 | static_cast<uint32_t>(px[3]) << 24;
    EXPECT_EQ(v >> 24, 0u);
    return bgr ? rgb{int(v & 255), int(v >> 8 & 255), int(v >> 16 & 255)}
               : rgb{int(v >> 16 & 255), int(v >> 8 & 255), int(v & 255)};
  }
  const uint32_t v = px[0] | px[1] << 8;
  const int rb_shift = bits == 16 ? 11 : 10, g_bits = bits == 16 ? 6 : 5;
  const int hi = static_cast<int>(v >> rb_shift & 31), lo = static_cast<int>(v & 31);
  const int g = static_cast<int>(v >> 5 & ((1 << g_bits) - 1));
  const int r5 = bgr ? lo : hi, b5 = bgr ? hi : lo;
  if (bits == 15) { EXPECT_EQ(v >> 15, 0u); }
  return {r5 << 3, g << (8 - g_bits), b5 << 3};
}

TEST(Yuv2Rgb, EveryLayoutFollowsTheBt601Formula) {
  const int samples[][3] = {{16, 128, 128},  {235, 128, 128}, {81, 90, 240}, {145, 54, 34},  {41, 240, 110},
                            {120, 100, 160}, {200, 20, 200},  {5, 128, 128}, {250, 128, 128}};
  for (int order : {RGB_ORDER_RGB, RGB_ORDER_BGR})
    for (int bits : {15, 16, 24, 32})
      for (const auto& s : samples) {
        const rgb got = first_pixel(order, bits, convert(order, bits, s[0], s[1], s[2]));
        const rgb want = formula(s[0], s[1], s[2]);
        // Packed layouts keep the top 5 or 6 bits of each channel.
        const int slack = bits >= 24 ? 2 : bits == 16 ? 9 : 9;
        EXPECT_NEAR(got.r, want.r, slack) << bits << " bits, order " << order << ", Y " << s[0];
        EXPECT_NEAR(got.g, want.g, bits == 16 ? 5 : slack);
        EXPECT_NEAR(got.b, want.b, slack);
      }
}

TEST(Yuv2Rgb, BlackWhiteAndFieldLayoutAreExact) {
  // One slice converts the top 16 lines.
  const auto black = convert(RGB_ORDER_RGB, 32, 16, 128, 128);
  EXPECT_TRUE(std::all_of(black.begin(), black.begin() + 16 * 16 * 4, [](uint8_t b) { return b == 0; }));
  const auto white = convert(RGB_ORDER_RGB, 24, 235, 128, 128);
  EXPECT_TRUE(std::all_of(white.begin(), white.begin() + 16 * 16 * 3, [](uint8_t b) { return b == 255; }));
  // 16 bits, RGB order: pure white fills all three fields.
  const auto white16 = convert(RGB_ORDER_RGB, 16, 235, 128, 128);
  EXPECT_EQ(white16[0] | white16[1] << 8, 0xFFFF);
  const auto red16 = convert(RGB_ORDER_RGB, 16, 81, 90, 240);
  EXPECT_GE((red16[0] | red16[1] << 8) >> 11, 30);

  // A bottom field writes the odd lines only.
  std::vector<uint8_t> dest(16 * 32 * 4, 0x55);
  const auto field = convert(RGB_ORDER_RGB, 32, 16, 128, 128, PICTURE_BOTTOM_FIELD, &dest);
  for (int line = 0; line < 32; ++line) EXPECT_EQ(field[line * 64], line % 2 ? 0 : 0x55) << "line " << line;
}

// Converts a w x h picture (w a multiple of 16) with the converter for
// (order, bits), slice by slice.
std::vector<uint8_t> convert_picture(int order, int bits, int w, int h, const std::vector<uint8_t>& y,
                                     const std::vector<uint8_t>& u, const std::vector<uint8_t>& v) {
  convert_desc desc;
  convert_setup_fn setup = yuv2rgb_select(order, bits);
  setup(w, h, 0, nullptr, &desc);
  std::vector<uint8_t> state(desc.id_size);
  desc.id = state.data();
  setup(w, h, 0, nullptr, &desc);
  std::vector<uint8_t> out(desc.buf_size[0], 0xAA);
  uint8_t* planes[3] = {out.data(), nullptr, nullptr};
  desc.start(desc.id, planes, PICTURE_FRAME);
  for (int row = 0; row < h; row += 16) {
    uint8_t* src[3] = {const_cast<uint8_t*>(y.data()) + static_cast<size_t>(row) * w,
                       const_cast<uint8_t*>(u.data()) + static_cast<size_t>(row / 2) * (w / 2),
                       const_cast<uint8_t*>(v.data()) + static_cast<size_t>(row / 2) * (w / 2)};
    desc.copy(desc.id, src, static_cast<unsigned>(row));
  }
  return out;
}

TEST(Yuv2Rgb, ThirtyTwoBitsGiveTheTablesValuesForEveryYuv) {
  // 512 x 512: chroma sample (col, row) is U = col, V = row; the 64 pictures
  // give each chroma pair every luma value once. The 24-bit layout, still
  // converted through the tables, is the reference.
  const int w = 512, h = 512;
  std::vector<uint8_t> y(w * h), u(w / 2 * h / 2), v(w / 2 * h / 2);
  for (int row = 0; row < h / 2; ++row)
    for (int col = 0; col < w / 2; ++col) {
      u[row * (w / 2) + col] = static_cast<uint8_t>(col);
      v[row * (w / 2) + col] = static_cast<uint8_t>(row);
    }
  for (int order : {RGB_ORDER_RGB, RGB_ORDER_BGR})
    for (int pass = 0; pass < 64; ++pass) {
      for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) y[row * w + col] = static_cast<uint8_t>(pass * 4 + (row % 2) * 2 + col % 2);
      const auto want = convert_picture(order, 24, w, h, y, u, v);
      const auto got = convert_picture(order, 32, w, h, y, u, v);
      for (int p = 0; p < w * h; ++p) {
        const uint8_t* g = &got[4 * p];
        const uint8_t* t = &want[3 * p];
        // 24 bits keep memory order (R, G, B for RGB); 32 bits are 0x00RRGGBB words.
        ASSERT_TRUE(g[2] == t[0] && g[1] == t[1] && g[0] == t[2] && g[3] == 0)
            << "order " << order << ", pixel " << p << ", Y " << int(y[p]);
      }
    }
}

TEST(Yuv2Rgb, OtherDepthsHaveNoConverter) {
  EXPECT_EQ(yuv2rgb_select(RGB_ORDER_RGB, 8), nullptr);
  EXPECT_EQ(yuv2rgb_select(RGB_ORDER_BGR, 12), nullptr);
  EXPECT_EQ(yuv2rgb_select(2, 32), nullptr);
}

}  // namespace
