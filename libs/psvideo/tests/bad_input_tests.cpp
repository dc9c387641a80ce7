// Streams that once made the decode loop hand its drivers a frame buffer
// without planes or one the decoder had freed, or size frame buffers
// straight from a huge sequence header: each is decoded safely or refused.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

#include "memory_driver.h"
#include "platform/msgbox.h"
#include "psvideo_state.h"
#include "stream_fixtures.h"
#include "zarvpsvideo.h"
#include "zarvtest/bad_input.h"

namespace {

enum BAD_STREAM_OUTCOME {
  STREAM_PLAYED,   // every chunk taken, no message
  STREAM_REFUSED,  // a sequence header claims a picture larger than is shown
  STREAM_EITHER,   // one of the two (below)
};

struct bad_stream_case {
  const char* file;
  int mode;
  int rgb_bits;  // the memory driver's depth; 0 for YUV planes
  int setups;    // output set-ups; -1 where they vary (below)
  int pictures;  // pictures shown: only those decoded in their own sequence
  BAD_STREAM_OUTCOME outcome;
};

void PrintTo(const bad_stream_case& c, std::ostream* os) { *os << c.file << " at " << c.rgb_bits << " bits"; }

// The freed-frame stream alternates 64 x 48 sequences that decode one
// picture with 32 x 32 ones that decode none. In the 22-byte stream a
// picture start cuts the first sequence header short: the decoder takes the
// rest of that header from bytes it never got, so the sizes it reports, and
// whether the second header passes the bound, vary.
const bad_stream_case BAD_STREAMS[] = {
    {"mpeg-ps-resequence-null-plane.mpg", PSVIDEO_VIDEO_ES, 0, -1, 0, STREAM_EITHER},
    {"mpeg-ps-resequence-null-plane.mpg", PSVIDEO_VIDEO_ES, 32, -1, 0, STREAM_EITHER},
    {"mpeg-ps-resequence-freed-frame.mpg", PSVIDEO_VIDEO_ES, 0, 4, 2, STREAM_PLAYED},
    {"mpeg-ps-resequence-freed-frame.mpg", PSVIDEO_VIDEO_ES, 32, 4, 2, STREAM_PLAYED},
    // Refused before its output is set up: no frame buffer is sized from
    // the claim.
    {"mpeg-ps-huge-sequence-header.mpg", PSVIDEO_PROGRAM, 0, 0, 0, STREAM_REFUSED},
    {"mpeg-ps-huge-sequence-header.mpg", PSVIDEO_PROGRAM, 24, 0, 0, STREAM_REFUSED},
};

class BadStreams : public ::testing::TestWithParam<bad_stream_case> {};

// Every shown picture is a whole one of its sequence: its planes hold
// width x height samples (4:2:0) or pixels of the chosen depth.
void expect_whole_pictures(int rgb_bits) {
  for (const memory_picture& p : memory_driver_pictures()) {
    const size_t pixels = static_cast<size_t>(p.width) * p.height;
    if (rgb_bits) {
      EXPECT_EQ(p.planes[0].size(), pixels * static_cast<size_t>((rgb_bits + 7) / 8));
    } else {
      EXPECT_EQ(p.planes[0].size(), pixels);
      EXPECT_EQ(p.planes[1].size(), pixels / 4);
      EXPECT_EQ(p.planes[2].size(), pixels / 4);
    }
  }
}

TEST_P(BadStreams, AreDecodedSafelyOrRefused) {
  const bad_stream_case& c = GetParam();
  const bytes stream = zarvtest::bad_input(c.file);
  ASSERT_FALSE(stream.empty()) << zarvtest::bad_input_path(c.file);
  msgbox_record::clear();
  ASSERT_EQ(open_session(1, c.rgb_bits), 0);
  mpeg_setstreammode(c.mode);
  const int fed = feed(stream, 4096);
  expect_whole_pictures(c.rgb_bits);
  EXPECT_EQ(static_cast<int>(memory_driver_pictures().size()), c.pictures);
  if (c.setups >= 0) {
    EXPECT_EQ(memory_driver_setups(), c.setups);
  }
  const bool refused = psv().stream_failed;
  if (c.outcome != STREAM_EITHER) {
    EXPECT_EQ(refused, c.outcome == STREAM_REFUSED);
  }
  if (refused) {
    // The host is told once, and the rest of the stream is refused.
    ASSERT_EQ(msgbox_record::shown().size(), 1u);
    EXPECT_EQ(msgbox_record::shown()[0].text, "解码器输出设置错误，应用退出");
    EXPECT_EQ(mpeg_readdata(stream.data(), 16), -1);
  } else {
    EXPECT_EQ(fed, 0);
    EXPECT_TRUE(msgbox_record::shown().empty());
  }
  mpeg_close();
}

INSTANTIATE_TEST_SUITE_P(Files, BadStreams, ::testing::ValuesIn(BAD_STREAMS),
                         [](const ::testing::TestParamInfo<bad_stream_case>& info) {
                           std::string name = std::to_string(info.index) + "_" + info.param.file;
                           for (char& ch : name)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

}  // namespace
