// The colour conversions as the overlay and the encoders need them: the
// values of black and white, the order of the bytes, the averaging of the
// chroma, both row layouts, and the way back for frame grabs.
#include "yuv/yuv_convert.h"

#include "zarvtest/bytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using pixels = std::vector<unsigned char>;

// A w x h picture of blue, green, red pixels from f(x, y, channel).
template <typename F>
pixels picture(int w, int h, F f) {
  pixels p(static_cast<std::size_t>(3) * w * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) p[(static_cast<std::size_t>(y) * w + x) * 3 + c] = f(x, y, c);
  return p;
}

// The same picture as a bottom-up DIB: rows of (3 w + 3) & ~3 bytes, the
// last row first, the padding filled with a value that must not be read.
pixels bottom_up(const pixels& top_down, int w, int h) {
  const int stride = (3 * w + 3) & ~3;
  pixels dib(static_cast<std::size_t>(stride) * h, 0xA5);
  for (int y = 0; y < h; ++y)
    std::memcpy(&dib[static_cast<std::size_t>(h - 1 - y) * stride], &top_down[static_cast<std::size_t>(y) * 3 * w],
                3 * w);
  return dib;
}

}  // namespace

TEST(YuvConvert, StudioRangeOfBlackWhiteAndRedReadsBlueGreenRed) {
  struct row {
    unsigned char b, g, r;
    int y, u, v;
  };
  // Pure red in blue, green, red byte order must come out red: high V.
  // The levels are BT.601's, rounded: white is 235, not one level darker.
  const row rows[] = {
      {0, 0, 0, 16, 128, 128}, {255, 255, 255, 235, 128, 128}, {0, 0, 255, 81, 90, 240}, {255, 0, 0, 41, 240, 110}};
  for (const row& r : rows) {
    unsigned char pixels[12];
    for (int i = 0; i < 4; ++i) pixels[3 * i] = r.b, pixels[3 * i + 1] = r.g, pixels[3 * i + 2] = r.r;
    int out[6] = {};
    ASSERT_EQ(rgb24_to_yuv420_int(2, 2, pixels, out, 0), 1);
    EXPECT_EQ(out[0], r.y);
    EXPECT_EQ(out[4], r.u);
    EXPECT_EQ(out[5], r.v);
    ASSERT_EQ(rgb24_to_yuv420_int(2, 2, pixels, out, 1), 1);
    EXPECT_EQ(out[4], r.v) << "V first";
  }
}

TEST(YuvConvert, FloatConversionsOfBlackAndWhite) {
  unsigned char black[12] = {}, white[12];
  std::memset(white, 255, sizeof white);
  unsigned char i420[6], yuy2[8];
  ASSERT_EQ(rgb24_to_i420(2, 2, black, i420, 1), 0);
  EXPECT_EQ(i420[0], 0);
  EXPECT_EQ(i420[4], 128);
  ASSERT_EQ(rgb24_to_yuy2(2, 2, white, yuy2, 1), 0);
  EXPECT_EQ(yuy2[0], 254);
  EXPECT_EQ(yuy2[1], 127);
  EXPECT_EQ(rgb24_to_yuy2(3, 2, white, yuy2, 1), -1);
}

TEST(YuvConvert, OddSizesAndMissingBuffersAreRefusedUntouched) {
  const pixels p(3 * 4 * 4, 200);
  std::vector<unsigned char> out(64, 7);
  std::vector<int> ints(64, 7);
  for (auto [w, h] : {std::pair{3, 2}, {2, 3}, {0, 2}}) {
    EXPECT_EQ(rgb24_to_yuy2(w, h, p.data(), out.data(), 1), -1);
    EXPECT_EQ(rgb24_rgb_to_yuy2(w, h, p.data(), out.data(), 1), -1);
    EXPECT_EQ(rgb24_to_i420(w, h, p.data(), out.data(), 0), -1);
    EXPECT_EQ(rgb24_to_yuv420_int(w, h, p.data(), ints.data(), 0), 0);
  }
  EXPECT_EQ(rgb24_to_yuy2(2, 2, nullptr, out.data(), 1), -1);
  EXPECT_EQ(rgb24_to_yuy2(2, 2, p.data(), nullptr, 1), -1);
  EXPECT_EQ(out, std::vector<unsigned char>(64, 7));
  EXPECT_EQ(ints, std::vector<int>(64, 7));
}

TEST(YuvConvert, ChromaIsTheAverageOfEachPixelsChromaNotOfTheAveragedColour) {
  // Blue 1 and 3 in one block, no red or green: each pixel's U is
  // (B >> 1) + 128, so 128 and 129, whose average is 128; the averaged blue
  // 2 would give 129.
  const pixels p = picture(2, 2, [](int x, int, int c) { return c == 0 ? (x == 0 ? 1 : 3) : 0; });
  unsigned char yuy2[8], i420[6];
  ASSERT_EQ(rgb24_to_yuy2(2, 2, p.data(), yuy2, 1), 0);
  ASSERT_EQ(rgb24_to_i420(2, 2, p.data(), i420, 1), 0);
  EXPECT_EQ(yuy2[1], 128);
  EXPECT_EQ(i420[4], 128);
  EXPECT_EQ(yuy2[3], i420[5]);
}

TEST(YuvConvert, BottomUpRowsGiveTheSamePictureAsTopDownRows) {
  const int w = 6, h = 4;  // rows of 18 bytes padded to 20
  const pixels top = picture(w, h, [](int x, int y, int c) { return (x * 37 + y * 91 + c * 53) & 255; });
  const pixels dib = bottom_up(top, w, h);
  std::vector<unsigned char> a(w * h * 2), b(w * h * 2), ia(w * h * 3 / 2), ib(w * h * 3 / 2);
  ASSERT_EQ(rgb24_to_yuy2(w, h, top.data(), a.data(), 1), 0);
  ASSERT_EQ(rgb24_to_yuy2(w, h, dib.data(), b.data(), 0), 0);
  EXPECT_EQ(a, b);
  ASSERT_EQ(rgb24_to_i420(w, h, top.data(), ia.data(), 1), 0);
  ASSERT_EQ(rgb24_to_i420(w, h, dib.data(), ib.data(), 0), 0);
  EXPECT_EQ(ia, ib);
  // Both layouts share their Y and chroma: I420's planes are YUY2's bytes.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) EXPECT_EQ(a[(y * w + x) * 2], ia[y * w + x]);
  EXPECT_EQ(a[1], ia[w * h]);
  EXPECT_EQ(a[3], ia[w * h + w * h / 4]);
}

TEST(YuvConvert, RedGreenBlueOrderIsTheSwappedBlueGreenRed) {
  const int w = 4, h = 2;
  const pixels bgr = picture(w, h, [](int x, int y, int c) { return (x * 60 + y * 17 + c * 80) & 255; });
  pixels rgb = bgr;
  for (std::size_t i = 0; i < rgb.size(); i += 3) std::swap(rgb[i], rgb[i + 2]);
  std::vector<unsigned char> a(w * h * 2), b(w * h * 2);
  ASSERT_EQ(rgb24_to_yuy2(w, h, bgr.data(), a.data(), 1), 0);
  ASSERT_EQ(pvw_rgb_to_yuy2(w, h, rgb.data(), b.data(), 1), 0);
  EXPECT_EQ(a, b);
  ASSERT_EQ(pvw_bgr_to_yuy2(w, h, bgr.data(), b.data(), 1), 0);
  EXPECT_EQ(a, b);
}

TEST(YuvConvert, ShownPictureComesBackCloseToItsColours) {
  const int w = 4, h = 2;
  // Flat 2 x 2 blocks: their chroma is exact, so only rounding is lost.
  const pixels bgr = picture(w, h, [](int x, int, int c) { return x < 2 ? 40 + 60 * c : 220 - 50 * c; });
  std::vector<unsigned char> yuy2(w * h * 2), back(((3 * w + 3) & ~3) * h);
  ASSERT_EQ(rgb24_to_yuy2(w, h, bgr.data(), yuy2.data(), 1), 0);
  yuy2_to_bgr24(w, h, yuy2.data(), back.data());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(back[y * ((3 * w + 3) & ~3) + 3 * x + c], bgr[(y * w + x) * 3 + c], 3) << x << "," << y << "," << c;
}

TEST(YuvConvert, FirstUseFromTwoThreadsAtOnceGivesTheSameResult) {
  const pixels p = picture(16, 16, [](int x, int y, int c) { return (x * 13 + y * 7 + c * 29) & 255; });
  std::vector<unsigned char> a(16 * 16 * 2), b(16 * 16 * 2);
  std::vector<int> ia(16 * 16 * 3 / 2), ib(16 * 16 * 3 / 2);
  std::thread one([&] {
    rgb24_to_yuy2(16, 16, p.data(), a.data(), 1);
    rgb24_to_yuv420_int(16, 16, p.data(), ia.data(), 0);
  });
  std::thread two([&] {
    rgb24_to_yuy2(16, 16, p.data(), b.data(), 1);
    rgb24_to_yuv420_int(16, 16, p.data(), ib.data(), 0);
  });
  one.join();
  two.join();
  EXPECT_EQ(a, b);
  EXPECT_EQ(ia, ib);
}

// The vector kernels against the portable code on the same pictures: every
// width class (below one vector, a vector and a tail, several vectors),
// padded and packed rows, both chroma orders, both row orders and both byte orders, random
// bytes with runs of 0 and 255 and a sweep of every channel value.
TEST(YuvConvert, VectorKernelsGiveThePortableResults) {
  const bool had_kernels = yuv_convert_use_vector_kernels(true);
  if (!yuv_convert_use_vector_kernels(true)) GTEST_SKIP() << "no AVX2 on this processor";
  std::uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1664525u + 1013904223u, static_cast<unsigned char>(seed >> 24); };
  for (int w : {2, 6, 14, 16, 18, 30, 32, 34, 46, 48, 200, 640}) {
    for (int h : {2, 6}) {
      const int padded = (3 * w + 3) & ~3;
      std::vector<unsigned char> picture(static_cast<std::size_t>(padded) * h);
      for (std::size_t i = 0; i < picture.size(); ++i)
        picture[i] = i % 97 < 6 ? 255 : i % 89 < 6 ? 0 : i < 768 ? static_cast<unsigned char>(i / 3) : next();
      const std::size_t pixels = static_cast<std::size_t>(w) * h;
      struct results {
        std::vector<int> planes[3];
        std::vector<unsigned char> i420[2], yuy2[2], rgb_yuy2[2];
      } with[2];
      for (int vector = 0; vector < 2; ++vector) {
        yuv_convert_use_vector_kernels(vector == 1);
        results& r = with[vector];
        for (int k = 0; k < 3; ++k) {
          r.planes[k].assign(pixels * 3 / 2, -1);
          ASSERT_EQ(rgb24_to_yuv420_int(w, h, picture.data(), r.planes[k].data(), k & 1, k == 2 ? padded : 0), 1);
        }
        for (int top_down = 0; top_down < 2; ++top_down) {
          r.i420[top_down].assign(pixels * 3 / 2, 7);
          r.yuy2[top_down].assign(pixels * 2, 7);
          r.rgb_yuy2[top_down].assign(pixels * 2, 7);
          ASSERT_EQ(rgb24_to_i420(w, h, picture.data(), r.i420[top_down].data(), top_down), 0);
          ASSERT_EQ(rgb24_to_yuy2(w, h, picture.data(), r.yuy2[top_down].data(), top_down), 0);
          ASSERT_EQ(rgb24_rgb_to_yuy2(w, h, picture.data(), r.rgb_yuy2[top_down].data(), top_down), 0);
        }
      }
      for (int k = 0; k < 3; ++k) EXPECT_EQ(with[1].planes[k], with[0].planes[k]) << w << " x " << h << " case " << k;
      for (int top_down = 0; top_down < 2; ++top_down) {
        EXPECT_EQ(with[1].i420[top_down], with[0].i420[top_down]) << w << " x " << h;
        EXPECT_EQ(with[1].yuy2[top_down], with[0].yuy2[top_down]) << w << " x " << h;
        EXPECT_EQ(with[1].rgb_yuy2[top_down], with[0].rgb_yuy2[top_down]) << w << " x " << h << ", red first";
      }
    }
  }
  yuv_convert_use_vector_kernels(had_kernels);
}

// Pinned to the plain implementation's output (a hash of all the bytes;
// the integer conversion's since it rounds to BT.601's levels): every conversion over random pictures (with runs of 0
// and 255 dropped in) of widths below, at and beyond the vector width, padded and packed rows, both chroma orders and
// both row orders, with the vector kernels and without.
TEST(YuvConvert, ConversionsGiveTheFirstImplementationsBytes) {
  const bool had_kernels = yuv_convert_use_vector_kernels(true);
  for (const bool vector : {true, false}) {
    yuv_convert_use_vector_kernels(vector);
    std::mt19937 rng(7);
    std::uint64_t hash = zarvtest::FNV_START;
    for (int w : {2, 14, 16, 18, 30, 32, 46, 200, 640}) {
      for (int h : {2, 4, 6}) {
        const int padded = (3 * w + 3) & ~3;
        std::vector<unsigned char> picture(static_cast<std::size_t>(padded) * h + 64);
        for (auto& b : picture) b = static_cast<unsigned char>(rng());
        for (int k = 0; k < 40; ++k) picture[rng() % picture.size()] = (rng() & 1) ? 255 : 0;
        std::vector<int> planes(w * h * 3 / 2);
        std::vector<unsigned char> i420(w * h * 3 / 2), yuy2(w * h * 2);
        for (int v_first = 0; v_first < 2; ++v_first) {
          for (int stride : {0, padded}) {
            rgb24_to_yuv420_int(w, h, picture.data(), planes.data(), v_first, stride);
            hash = zarvtest::fnv1a(planes.data(), planes.size() * sizeof(int), hash);
          }
        }
        for (int top_down = 0; top_down < 2; ++top_down) {
          rgb24_to_i420(w, h, picture.data(), i420.data(), top_down);
          hash = zarvtest::fnv1a(i420.data(), i420.size(), hash);
          rgb24_to_yuy2(w, h, picture.data(), yuy2.data(), top_down);
          hash = zarvtest::fnv1a(yuy2.data(), yuy2.size(), hash);
        }
      }
    }
    EXPECT_EQ(hash, 0xdf36c5b37dac93e5u) << (vector ? "vector kernels" : "portable code");
  }
  yuv_convert_use_vector_kernels(had_kernels);
}
