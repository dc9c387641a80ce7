// Our MPEG-4 decoder against libavcodec on streams made by ffmpeg: plane by
// plane, every frame of a GOP, over both quantisers, several sizes, 4MV and
// AC prediction.
#include <gtest/gtest.h>

#include "mpeg4_test_support.h"

using namespace m4v_test;

namespace {

struct stream_case {
  const char* name;
  int width, height, frames;
  const char* options;
};

class reference_match : public ::testing::TestWithParam<stream_case> {};

TEST_P(reference_match, planes_match_libavcodec) {
  const stream_case& c = GetParam();
  const auto stream = make_stream(c.width, c.height, c.frames, c.options);
  if (stream.empty()) GTEST_SKIP() << "ffmpeg is not installed";
  const auto frames = split_frames(stream);
  const auto expected = reference_decode(frames);
  ASSERT_EQ(expected.size(), frames.size());
  decoder dec(c.width, c.height);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    yuv_picture got;
    ASSERT_EQ(dec.decode_planes(frames[i], got), MPEG4DEC_OK) << "frame " << i;
    EXPECT_EQ(got.y, expected[i].y) << "luma of frame " << i << ", PSNR " << psnr(got.y, expected[i].y);
    EXPECT_EQ(got.cb, expected[i].cb) << "Cb of frame " << i << ", PSNR " << psnr(got.cb, expected[i].cb);
    EXPECT_EQ(got.cr, expected[i].cr) << "Cr of frame " << i << ", PSNR " << psnr(got.cr, expected[i].cr);
    if (HasFailure()) break;
  }
}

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
