// The vector kernels (inverse DCT, half-pel prediction) against their scalar
// versions: whole streams decoded at each level must match libavcodec, and
// single blocks must come out the same at every level, including blocks
// that the vector transform hands back to the scalar one.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "mpeg4_idct.h"
#include "mpeg4_mc.h"
#include "mpeg4_simd.h"
#include "mpeg4_simd_scope.h"
#include "mpeg4_test_support.h"

using namespace m4v_test;
using m4v::simd_level;

namespace {

const simd_level LEVELS[] = {simd_level::scalar, simd_level::sse2};

// ---- whole streams ---------------------------------------------------------

struct stream_case {
  const char* name;
  int frames;
  const char* options;
  const char* source;  // lavfi graph of 176 x 144; empty: the moving test picture
  bool reaches_fallback;
};

// Stripes of black and white at the finest quantiser give row results
// beyond the vector transform's range.
constexpr const char STRIPES[] =
    "nullsrc=s=176x144:rate=25,geq=lum='if(mod(floor((X+T*25)/4)\\,2)\\,255\\,0)':cb=128:cr=128";

class simd_streams : public ::testing::TestWithParam<stream_case> {};

TEST_P(simd_streams, every_level_matches_libavcodec) {
  const stream_case& c = GetParam();
  const auto frames = split_frames(make_stream(176, 144, c.frames, c.options, c.source));
  if (frames.empty()) GTEST_SKIP() << "ffmpeg is not installed";
  const auto expected = reference_decode(frames);
  ASSERT_EQ(expected.size(), frames.size());
  for (simd_level level : LEVELS) {
    const at_level scope(level);
    const simd_level used = m4v::simd_level_in_use();
    const std::uint64_t fallbacks_before = m4v::idct_fallback_count();
    decoder dec(176, 144);
    for (std::size_t i = 0; i < frames.size() && !HasFailure(); ++i) {
      yuv_picture got;
      ASSERT_EQ(dec.decode_planes(frames[i], got), MPEG4DEC_OK) << "frame " << i;
      EXPECT_EQ(got.y, expected[i].y) << "luma of frame " << i << " at level " << int(used);
      EXPECT_EQ(got.cb, expected[i].cb) << "Cb of frame " << i << " at level " << int(used);
      EXPECT_EQ(got.cr, expected[i].cr) << "Cr of frame " << i << " at level " << int(used);
    }
    if (c.reaches_fallback && used != simd_level::scalar) {
      EXPECT_GT(m4v::idct_fallback_count(), fallbacks_before) << "no block took the scalar transform";
    }
  }
}

const stream_case STREAM_CASES[] = {
    {"moving_4mv_acpred", 12, "-g 6 -qscale:v 3 -flags +mv4+aic", "", false},
    {"moving_mpeg_quant", 8, "-g 4 -qscale:v 2 -mpeg_quant 1", "", false},
    {"stripes_h263_quant", 8, "-g 4 -qscale:v 1", STRIPES, true},
    {"stripes_mpeg_quant_4mv", 8, "-g 4 -qscale:v 1 -mpeg_quant 1 -flags +mv4+aic", STRIPES, false},
};
INSTANTIATE_TEST_SUITE_P(streams, simd_streams, ::testing::ValuesIn(STREAM_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- single transform blocks -------------------------------------------------

using block_t = std::array<std::int16_t, 64>;
using pixels_t = std::array<std::uint8_t, 8 * 8>;

// The block transformed at one level, written over base (put) or added to it.
pixels_t transform(block_t block, const pixels_t& base, bool add, simd_level level) {
  const at_level scope(level);
  pixels_t out = base;
  (add ? m4v::idct_add : m4v::idct_put)(block.data(), out.data(), 8);
  return out;
}

struct block_case {
  const char* name;
  block_t block;
  bool fits_vector_path;
};

block_t block_of(std::initializer_list<std::pair<int, int>> coefficients) {
  block_t b{};
  for (const auto& [at, value] : coefficients) b[static_cast<std::size_t>(at)] = static_cast<std::int16_t>(value);
  return b;
}
block_t filled(int value) {
  block_t b;
  b.fill(static_cast<std::int16_t>(value));
  return b;
}
block_t alternating(int value) {
  block_t b;
  for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::int16_t>(i % 2 ? -value : value);
  return b;
}

std::vector<block_case> block_cases() {
  std::vector<block_case> cases = {
      {"zero", {}, true},
      {"dc_2047", block_of({{0, 2047}}), true},
      {"dc_minus_1024", block_of({{0, -1024}}), true},
      // Flat blocks take the vector path's exact shortcut, whatever their DC.
      {"dc_32767", block_of({{0, 32767}}), true},
      {"dc_minus_32768", block_of({{0, -32768}}), true},
      {"last_coefficient_only", block_of({{63, 1}}), true},
      // Inputs beyond the range (whose 32-bit sums could wrap back into it).
      {"input_16384", block_of({{9, 16384}}), false},
      {"input_minus_16385", block_of({{1, -16385}}), false},
      // Row 0 with a large DC and first AC: its row results pass 16383.
      {"row_result_too_large", block_of({{0, 2047}, {1, 2047}}), false},
      {"row_result_too_small", block_of({{0, -2048}, {1, 2047}}), false},
      {"all_2047", filled(2047), false},
      {"all_32767", filled(32767), false},
      {"alternating_32767", alternating(32767), false},
      {"alternating_100", alternating(100), true},
  };
  // Coefficients as a decoder makes them: 12 bits, most of them zero.
  std::mt19937 random(1234);
  std::uniform_int_distribution<int> value(-2048, 2047), position(0, 63), count(1, 24);
  for (int n = 0; n < 200; ++n) {
    block_t b{};
    for (int k = count(random); k > 0; --k)
      b[static_cast<std::size_t>(position(random))] = static_cast<std::int16_t>(value(random));
    cases.push_back({"random", b, m4v::idct_block_fits_vector_path(b.data())});
  }
  return cases;
}

TEST(simd_idct, every_level_transforms_alike_and_beyond_range_blocks_take_the_scalar_path) {
  std::mt19937 random(99);
  std::uniform_int_distribution<int> pixel(0, 255);
  for (const block_case& c : block_cases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(m4v::idct_block_fits_vector_path(c.block.data()), c.fits_vector_path);
    pixels_t base;
    for (auto& p : base) p = static_cast<std::uint8_t>(pixel(random));
    for (bool add : {false, true}) {
      const pixels_t expected = transform(c.block, base, add, simd_level::scalar);
      const std::uint64_t fallbacks_before = m4v::idct_fallback_count();
      EXPECT_EQ(transform(c.block, base, add, simd_level::sse2), expected) << (add ? "add" : "put");
      const bool fell_back = m4v::idct_fallback_count() > fallbacks_before;
      if (m4v::best_simd_level() != simd_level::scalar) { EXPECT_EQ(fell_back, !c.fits_vector_path); }
    }
  }
}

// ---- half-pel prediction -----------------------------------------------------

// The prediction by its definition: copy, average of two neighbours, or of
// four, each with the rounding type taken off the rounding constant.
std::uint8_t predicted_pixel(const std::uint8_t* src, int pitch, int half_x, int half_y, int rounding) {
  const int a = src[0], b = src[half_x], c = src[half_y * pitch], d = src[half_y * pitch + half_x];
  if (half_x && half_y) return static_cast<std::uint8_t>((a + b + c + d + 2 - rounding) >> 2);
  if (half_x || half_y) return static_cast<std::uint8_t>((a + (half_x ? b : c) + 1 - rounding) >> 1);
  return static_cast<std::uint8_t>(a);
}

TEST(simd_mc, all_sixteen_kernels_follow_the_definition_at_every_level) {
  constexpr int PITCH = 40;
  std::vector<std::uint8_t> reference(PITCH * PITCH);
  std::mt19937 random(7);
  std::uniform_int_distribution<int> pixel(0, 255);
  for (auto& p : reference) p = static_cast<std::uint8_t>(pixel(random));
  // Extreme neighbours: every rounding case of odd and even sums.
  for (int i = 0; i < PITCH; i += 3) reference[static_cast<std::size_t>(i)] = 255;
  const std::uint8_t* src = reference.data() + 3 * PITCH + 5;  // an odd, unaligned start
  for (int size : {8, 16})
    for (int half_x : {0, 1})
      for (int half_y : {0, 1})
        for (int rounding : {0, 1}) {
          SCOPED_TRACE(testing::Message()
                       << "size " << size << " half " << half_x << half_y << " rounding " << rounding);
          std::vector<std::uint8_t> expected(static_cast<std::size_t>(size * size));
          for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
              expected[static_cast<std::size_t>(y * size + x)] =
                  predicted_pixel(src + y * PITCH + x, PITCH, half_x, half_y, rounding);
          for (simd_level level : LEVELS) {
            const at_level scope(level);
            std::vector<std::uint8_t> got(expected.size());
            m4v::predict_halfpel(got.data(), size, src, PITCH, size, half_x, half_y, rounding);
            EXPECT_EQ(got, expected) << "level " << int(m4v::simd_level_in_use());
          }
        }
}

}  // namespace
