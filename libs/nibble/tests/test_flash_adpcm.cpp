// The library's Flash ADPCM mode against libavcodec on streams ffmpeg
// encodes into FLV.
#include <gtest/gtest.h>

#include "adpcm_reference.h"
#include "zarvnibble.h"
#include "zarvtest/tools.h"

namespace {

TEST(flash_adpcm, ffmpeg_streams_match_libavcodec_exactly) {
  if (!zarvtest::have_tool("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
  const zarvtest::temp_dir dir;
  for (int channels : {1, 2}) {
    SCOPED_TRACE(channels);
    const std::string flv = dir.file("a.flv"), raw = dir.file("a.raw");
    // The two source channels carry different signals, so swapped channels would show in the
    // stereo pass.
    ASSERT_TRUE(zarvtest::run_ffmpeg(
        "-f lavfi -i \"aevalsrc=exprs=0.7*sin(2*PI*440*t)|0.5*sin(2*PI*3000*t):s=22050:d=1\" -ac " +
        std::to_string(channels) + " -c:a adpcm_swf " + flv));
    ASSERT_TRUE(zarvtest::run_ffmpeg("-i " + flv + " -f s16le -c:a pcm_s16le " + raw));
    const std::vector<bytes> packets = read_flv_audio(flv);
    ASSERT_FALSE(packets.empty());
    // Called once per stream, ahead of its first packet, to select the Flash decoder.
    zarv_adpcm_init(99999);
    samples ours;
    std::vector<short> buf(8200 * 2 + 16);
    for (const bytes& p : packets) {
      const int n = zarv_adpcm_decode(p.data(), static_cast<int>(p.size()), buf.data(), 0, 16, channels);
      ASSERT_GE(n, 0);
      // The decoder returns bytes, so n / 2 is the number of 16-bit values, both channels counted.
      ours.insert(ours.end(), buf.begin(), buf.begin() + n / 2);
    }
    // The reference is ffmpeg's own decode of the same FLV, so encoding loss is on both sides and
    // equality can be exact.
    EXPECT_EQ(ours, read_s16le(raw));
  }
}

}  // namespace
