// Our MPEG-4 decoder against libavcodec on streams made by ffmpeg: plane by
// plane, every frame of a GOP, over both quantisers, several sizes, 4MV and
// AC prediction.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "mpeg4_simd_scope.h"
#include "mpeg4_test_support.h"

using namespace m4v_test;

namespace {

// One encoding to test. The options go to make_stream as ffmpeg arguments, and the name becomes
// the suffix of the gtest name, so it has to be unique and made of letters, digits and underscores
// only.
struct stream_case {
  const char* name;
  int width, height, frames;
  const char* options;
};

// Carries nothing but the parameter; the body below runs once per entry of cases.
class reference_match : public ::testing::TestWithParam<stream_case> {};

TEST_P(reference_match, planes_match_libavcodec) {
  const stream_case& c = GetParam();
  const auto stream = make_stream(c.width, c.height, c.frames, c.options);
  if (stream.empty()) GTEST_SKIP() << "ffmpeg is not installed";
  const auto frames = split_frames(stream);
  const auto expected = reference_decode(frames);
  // Fatal on purpose: the loop below indexes expected by frame number.
  ASSERT_EQ(expected.size(), frames.size());
  // One decoder takes the whole stream in order, because predicted frames are built from the
  // pictures decoded before them.
  decoder dec(c.width, c.height);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    yuv_picture got;
    ASSERT_EQ(dec.decode_planes(frames[i], got), MPEG4DEC_OK) << "frame " << i;
    EXPECT_EQ(got.y, expected[i].y) << "luma of frame " << i << ", PSNR " << psnr(got.y, expected[i].y);
    EXPECT_EQ(got.cb, expected[i].cb) << "Cb of frame " << i << ", PSNR " << psnr(got.cb, expected[i].cb);
    EXPECT_EQ(got.cr, expected[i].cr) << "Cr of frame " << i << ", PSNR " << psnr(got.cr, expected[i].cr);
    // The three EXPECTs let a bad frame report all its planes; then the loop stops, since later
    // predicted frames would inherit the error and bury its origin.
    if (HasFailure()) break;
  }
}

// In all but rate_control the -g interval is shorter than the frame count, so a second intra frame
// falls inside the run: 12 frames with -g 6 restart at frame 6. 200x120 is the size that is not a
// whole number of 16x16 macroblocks (12.5 by 7.5).
const stream_case cases[] = {
    {"qcif_h263", 176, 144, 12, "-g 6 -qscale:v 4"},
    {"qcif_mpeg_quant", 176, 144, 12, "-g 6 -qscale:v 4 -mpeg_quant 1"},
    {"cif_4mv_acpred", 352, 288, 10, "-g 5 -qscale:v 6 -flags +mv4+aic"},
    {"odd_size_4mv", 200, 120, 10, "-g 8 -qscale:v 3 -flags +mv4+aic -mpeg_quant 1"},
    {"rate_control", 320, 240, 10, "-g 10 -b:v 300k -flags +mv4+aic"},
};
INSTANTIATE_TEST_SUITE_P(streams, reference_match, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The RGB layouts against the studio-range fixed-point formula applied to
// the planes the same decoder gives (deblocked or not): every byte of every
// picture, bottom-up and top-down rows padded to 32-bit words, at every
// vector level.
TEST(rgb_output, every_layout_is_the_fixed_point_formula_of_the_planes) {
  // Each product is shifted down on its own, so summing terms before the shift would give other
  // results. Luma 235 gives 219 * 8 * 9576 >> 16 = 255. Negative values round downwards: term(-1,
  // 13123) is -2, not -1.
  auto term = [](int value, int constant) { return ((value * 8) * constant) >> 16; };
  // Rows of whole groups of sixteen pixels and rows with 8, 4 or 14 more;
  // chroma planes of odd widths and heights.
  for (const auto& [w, h] : {std::pair{192, 120}, std::pair{200, 96}, std::pair{180, 96}, std::pair{190, 102}})
    for (int level : {0, 50}) {
      const auto stream = make_stream(w, h, 6, "-g 3 -qscale:v 8 -flags +mv4+aic");
      if (stream.empty()) GTEST_SKIP() << "ffmpeg is not installed";
      const auto frames = split_frames(stream);
      std::vector<yuv_picture> planes(frames.size());
      {
        decoder dec(w, h);
        // Post-processing changes the planes, so this decoder needs the same level as the RGB ones
        // below for its planes to serve as their source.
        ASSERT_EQ(dec.set_postproc(level), MPEG4DEC_OK);
        for (std::size_t i = 0; i < frames.size(); ++i) ASSERT_EQ(dec.decode_planes(frames[i], planes[i]), MPEG4DEC_OK);
      }
      for (int format : {MPEG4DEC_FORMAT_RGB32, MPEG4DEC_FORMAT_RGB24, MPEG4DEC_FORMAT_RGB555, MPEG4DEC_FORMAT_RGB565,
                         MPEG4DEC_FORMAT_RGB32_TOPDOWN, MPEG4DEC_FORMAT_RGB24_TOPDOWN}) {
        const bool four = format == MPEG4DEC_FORMAT_RGB32 || format == MPEG4DEC_FORMAT_RGB32_TOPDOWN;
        const bool three = format == MPEG4DEC_FORMAT_RGB24 || format == MPEG4DEC_FORMAT_RGB24_TOPDOWN;
        const int bpp = four ? 4 : three ? 3 : 2;
        // At width 190 a 24-bit row holds 570 bytes and is padded to 572. The padding is not
        // compared.
        const int row_bytes = (w * bpp + 3) & ~3;
        // Relies on the numeric order of the constants: both top-down formats must lie at or above
        // RGB32_TOPDOWN and the other four below it.
        const bool top_down = format >= MPEG4DEC_FORMAT_RGB32_TOPDOWN;
        for (m4v::simd_level simd : ALL_LEVELS) {
          // Declared before the decoder, so the level is in force when the decoder is constructed
          // and until after it is destroyed.
          const at_level scope(simd);
          decoder dec(w, h, format);
          ASSERT_EQ(dec.set_postproc(level), MPEG4DEC_OK);
          for (std::size_t i = 0; i < frames.size(); ++i) {
            // The 0xEE fill exposes bytes the decoder leaves unwritten, among them the fourth byte
            // of RGB32, which must be 0.
            std::vector<std::uint8_t> got(static_cast<std::size_t>(row_bytes) * h, 0xEE);
            ASSERT_EQ(dec.decode(frames[i], got.data(), row_bytes), MPEG4DEC_OK);
            const yuv_picture& p = planes[i];
            for (int y = 0; y < h; ++y)
              for (int x = 0; x < w; ++x) {
                const int luma = term(std::max(p.y[y * w + x] - 16, 0), 9576);
                // Pixel (5,3) takes the chroma sample in column 2, row 1.
                const int u = p.cb[(y / 2) * (w / 2) + x / 2] - 128, v = p.cr[(y / 2) * (w / 2) + x / 2] - 128;
                const int r = std::clamp(luma + term(v, 13123), 0, 255);
                const int g = std::clamp(luma - term(u, 3218) - term(v, 6686), 0, 255);
                const int b = std::clamp(luma + term(u, 16591), 0, 255);
                // Bottom-up layouts store picture row 0 as the last row of the buffer.
                const std::uint8_t* o =
                    got.data() + static_cast<std::size_t>(top_down ? y : h - 1 - y) * row_bytes + x * bpp;
                std::vector<std::uint8_t> want;
                if (four) want = {std::uint8_t(b), std::uint8_t(g), std::uint8_t(r), 0};
                if (three) want = {std::uint8_t(b), std::uint8_t(g), std::uint8_t(r)};
                if (bpp == 2) {
                  // Green keeps five bits even in 565, leaving bit 5 clear: white is 0x7FFF in 555
                  // and 0xFFDF in 565.
                  const unsigned word = format == MPEG4DEC_FORMAT_RGB555
                                            ? (b >> 3) | ((g >> 3) << 5) | ((r >> 3) << 10)
                                            : (b >> 3) | ((g >> 3) << 6) | ((r >> 3) << 11);
                  want = {std::uint8_t(word), std::uint8_t(word >> 8)};
                }
                ASSERT_TRUE(std::equal(want.begin(), want.end(), o))
                    << "format " << format << ", level " << level << ", vector level " << int(simd) << ", frame " << i
                    << ", pixel " << x << "," << y;
              }
          }
        }
      }
    }
}

// The 4:2:2 layouts interleave the planes the same decoder gives, each
// chroma sample serving two pixels of two rows, at every vector level; the
// stride counts pixels.
TEST(yuv422_output, both_layouts_interleave_the_planes) {
  for (const auto& [w, h] : {std::pair{192, 64}, std::pair{190, 102}}) {
    const auto stream = make_stream(w, h, 3, "-g 3 -qscale:v 8");
    if (stream.empty()) GTEST_SKIP() << "ffmpeg is not installed";
    const auto frames = split_frames(stream);
    std::vector<yuv_picture> planes(frames.size());
    {
      decoder dec(w, h);
      for (std::size_t i = 0; i < frames.size(); ++i) ASSERT_EQ(dec.decode_planes(frames[i], planes[i]), MPEG4DEC_OK);
    }
    for (int format : {MPEG4DEC_FORMAT_YUY2, MPEG4DEC_FORMAT_UYVY})
      for (m4v::simd_level simd : ALL_LEVELS) {
        const at_level scope(simd);
        decoder dec(w, h, format);
        for (std::size_t i = 0; i < frames.size(); ++i) {
          std::vector<std::uint8_t> got(static_cast<std::size_t>(w) * 2 * h);
          // A stride of w pixels is 2 * w bytes, so rows follow each other without padding and the
          // buffer can be compared whole.
          ASSERT_EQ(dec.decode(frames[i], got.data(), w), MPEG4DEC_OK);
          const yuv_picture& p = planes[i];
          std::vector<std::uint8_t> want;
          // Each step emits four bytes for two pixels and reads x + 1, which requires an even
          // width.
          for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; x += 2) {
              const std::uint8_t u = p.cb[(y / 2) * (w / 2) + x / 2], v = p.cr[(y / 2) * (w / 2) + x / 2];
              const std::uint8_t y0 = p.y[y * w + x], y1 = p.y[y * w + x + 1];
              if (format == MPEG4DEC_FORMAT_YUY2) want.insert(want.end(), {y0, u, y1, v});
              if (format == MPEG4DEC_FORMAT_UYVY) want.insert(want.end(), {u, y0, v, y1});
            }
          ASSERT_EQ(got, want) << "format " << format << ", vector level " << int(simd) << ", frame " << i;
        }
      }
  }
}

}  // namespace
