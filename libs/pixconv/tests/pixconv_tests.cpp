// zarvpixconv loaded by name as its host loads it, checked against the
// adjustment formulas on small pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "picture/dibimage.h"
#include "platform/kernel.h"

namespace {

using init_fn = int (*)(int, int, int);
using change_fn = int (*)(unsigned char*, int, int, int, int, int);

// Loads the library before each test and looks up its exports by name. The picture inside the
// library is shared state, so each test calls init with its own size before change. A failed
// assertion in SetUp skips the test body but not TearDown, hence the null check there.
struct Pixconv : ::testing::Test {
  void SetUp() override {
    module = LoadLibraryA("zarvpixconv.dll");
    ASSERT_NE(module, nullptr);
    init = reinterpret_cast<init_fn>(GetProcAddress(module, "zarvpic_init"));
    change = reinterpret_cast<change_fn>(GetProcAddress(module, "zarvpic_change"));
    ASSERT_NE(init, nullptr);
    ASSERT_NE(change, nullptr);
    ASSERT_NE(GetProcAddress(module, "zarvpic_close"), nullptr);
  }
  void TearDown() override {
    if (module) FreeLibrary(module);
  }
  HMODULE module = nullptr;
  init_fn init = nullptr;
  change_fn change = nullptr;
};

// A 24-bit picture of w x h whose bytes run through all values.
std::vector<unsigned char> ramp(int w, int h) {
  std::vector<unsigned char> px(static_cast<size_t>(Cdibimage::row_bytes(24, w) * h));
  // 37 is odd, so the bytes take all 256 values before one repeats.
  for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<unsigned char>(i * 37 + 11);
  return px;
}

unsigned char clamp255(int v) { return static_cast<unsigned char>(std::clamp(v, 0, 255)); }

TEST_F(Pixconv, SizesFollowTheDibLayout) {
  // 352 x 3 = 1056 is already a multiple of 4, so the rows need no padding: 1056 x 288 = 304128.
  EXPECT_EQ(init(352, 288, 24), 304128);
  EXPECT_EQ(init(3, 2, 24), 24);  // 9-byte rows padded to 12
  EXPECT_EQ(init(5, 4, 32), 80);
}

TEST_F(Pixconv, WrongLengthAndUnknownKindChangeNothing) {
  const int size = init(4, 4, 24);
  auto px = ramp(4, 4);
  const auto before = px;
  EXPECT_EQ(change(px.data(), size - 1, 1, 10, 10, 10), -1);
  // Kind 7 is above the last one; that gives 0, not -1.
  EXPECT_EQ(change(px.data(), size, 7, 10, 10, 10), 0);
  EXPECT_EQ(px, before);
}

TEST_F(Pixconv, RgbOffsetsBrightnessAndContrastFollowTheirFormulas) {
  // Five pixels take 15 bytes but a row takes 16, so offsets must use stride, not w x 3.
  const int w = 5, h = 3, stride = Cdibimage::row_bytes(24, w);
  const int size = init(w, h, 24);
  ASSERT_EQ(size, stride * h);

  auto px = ramp(w, h);
  auto orig = px;
  ASSERT_EQ(change(px.data(), size, 1, 40, -30, 200), 0);  // red, green, blue
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int o = y * stride + x * 3;
      // Pixels are stored blue, green, red, so the third offset, 200, lands on the first byte.
      EXPECT_EQ(px[o + 0], clamp255(orig[o + 0] + 200));
      EXPECT_EQ(px[o + 1], clamp255(orig[o + 1] - 30));
      EXPECT_EQ(px[o + 2], clamp255(orig[o + 2] + 40));
    }

  px = orig;
  ASSERT_EQ(change(px.data(), size, 3, 150, 60, 0), 0);
  const int kb = 150 * 128 / 100, kc = 60 * 128 / 100;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w * 3; ++x) {
      const int o = y * stride + x;
      // Brightness comes first, as in zarvpic_change, and is clamped before contrast is applied.
      // With kb 192 and kc 76, byte 100 becomes 150, then 76 x 22 / 128 + 128 = 141.
      const int bright = clamp255(kb * orig[o] / 128);
      EXPECT_EQ(px[o], clamp255(kc * (bright - 128) / 128 + 128)) << "byte " << o;
    }
}

TEST_F(Pixconv, HueAndSaturationMatchThePictureObject) {
  const int w = 6, h = 4;
  const int size = init(w, h, 32);
  std::vector<unsigned char> px(static_cast<size_t>(size));
  for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<unsigned char>(i * 53 + 7);
  Cdibimage reference;
  ASSERT_TRUE(reference.create(w, h, 32));
  std::copy(px.begin(), px.end(), reference.bits);
  // The expected bytes come from running the same adjustment on a second picture; the whole buffer
  // must match, the fourth byte of each pixel included.
  reference.adjust_hue_saturation(30, 140, nullptr);
  ASSERT_EQ(change(px.data(), size, 2, 30, 140, 0), 0);
  EXPECT_TRUE(std::equal(px.begin(), px.end(), reference.bits));
}

TEST_F(Pixconv, SixteenBitPicturesStayAsTheyWere) {
  const int size = init(4, 2, 16);
  std::vector<unsigned char> px(static_cast<size_t>(size), 0x5A);
  const auto before = px;
  // A depth the adjustments leave alone still counts as success, so the result is 0 and not -1.
  EXPECT_EQ(change(px.data(), size, 3, 200, 200, 0), 0);
  EXPECT_EQ(px, before);
}

}  // namespace
