// Decoding against liba52 and ffmpeg on streams that ffmpeg encodes, the
// references' channels mixed down with this library's gains.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

#include "a52_dither.h"
#include "a52_reference.h"
#include "zarvtest/tools.h"

namespace {

// The streams are encoded once for the whole suite.
class encoded_ac3 : public ::testing::Test {
protected:
  static void SetUpTestSuite() { dir_ = std::make_unique<zarvtest::temp_dir>(); }
  static void TearDownTestSuite() {
    dir_.reset();
    streams_.clear();
  }
  void SetUp() override {
    if (!zarvtest::have_tool("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
    ASSERT_FALSE(dir_->path().empty());
  }

  // 0.8 s: at least 16 frames, two pieces of PCM at 48 kHz.
  static std::vector<bytes> frames(const char* layout, int rate, int kbps, const std::string& extra = "") {
    return cached(std::string(layout) + std::to_string(rate) + std::to_string(kbps) + extra,
                  [&] { return encode_ac3(dir_->path(), layout, rate, kbps, 0.8, extra); });
  }
  static std::vector<bytes> noisy_frames(const char* layout, int rate, int kbps) {
    return cached("noisy " + std::string(layout) + std::to_string(rate) + std::to_string(kbps),
                  [&] { return encode_noisy_ac3(dir_->path(), layout, rate, kbps, 0.8); });
  }
  template <class encode_fn>
  static std::vector<bytes> cached(const std::string& key, encode_fn encode) {
    auto it = streams_.find(key);
    if (it == streams_.end()) it = streams_.emplace(key, split_frames(encode())).first;
    EXPECT_GE(it->second.size(), 16u);
    return it->second;
  }
  static inline std::unique_ptr<zarvtest::temp_dir> dir_;
  static inline std::map<std::string, std::vector<bytes>> streams_;
};

struct layout_case {
  const char* layout;
  int rate;
  int kbps;
  const char* extra;
};

// Every channel mode, the three rates, with and without coupling (ffmpeg
// couples at the lower bit rates) and LFE.
const layout_case LAYOUTS[] = {
    {"stereo", 48000, 192, ""},
    {"stereo", 44100, 96, ""},
    {"mono", 44100, 96, ""},
    {"3.0", 32000, 192, ""},
    {"2.1", 48000, 192, ""},
    {"3.1", 48000, 256, ""},
    {"quad", 44100, 256, ""},
    {"5.0", 48000, 384, ""},
    {"5.1", 48000, 448, ""},
    {"5.1", 44100, 256, ""},
    {"5.1", 32000, 192, ""},
    // Centre level code 2 and surround level code 2 (no surrounds).
    {"5.1", 48000, 384, "-center_mixlev 0.5 -surround_mixlev 0"},
};

std::string name_of(const layout_case& c) {
  return std::string(c.layout) + " " + std::to_string(c.rate) + " " + std::to_string(c.kbps) + "k " + c.extra;
}

// Without dither both decoders compute the same transform; ours in single
// precision and with every product truncated to an integer, so a sample
// may differ by 1 from the double-precision mixdown of liba52's channels
// (2 allowed), whether a block uses the long or the two short transforms.
TEST_F(encoded_ac3, undithered_frames_match_liba52_within_rounding) {
  for (const layout_case& c : LAYOUTS) {
    for (bool switched : {false, true}) {
      SCOPED_TRACE(name_of(c) + (switched ? " block-switched" : ""));
      std::vector<bytes> f = frames(c.layout, c.rate, c.kbps, c.extra);
      rewrite_block_flags(f, switched);
      const auto ours = zarva52_decode(f);
      const auto ref = liba52_downmix(f);
      // Whole pieces of 32 blocks come back: all but the last partial one.
      ASSERT_EQ(ours.size(), f.size() * 6 / 32 * 32 * 512);
      const comparison cmp = compare(ours, ref);
      EXPECT_LE(cmp.max_diff, 2);
    }
  }
}

// With dither the zero-bit mantissas get this decoder's dither and
// liba52's own: noise that the comparison measures as 46-85 dB below the
// signal on these streams. 43 dB is the bound.
TEST_F(encoded_ac3, dithered_frames_match_liba52_within_the_dither_noise) {
  for (const layout_case& c : LAYOUTS) {
    SCOPED_TRACE(name_of(c));
    const std::vector<bytes> f = frames(c.layout, c.rate, c.kbps, c.extra);
    const comparison cmp = compare(zarva52_decode(f), liba52_downmix(f));
    EXPECT_GT(cmp.snr_db, 43.0);
  }
}

// The bins that a block sends with no bits are filled with values uniform
// over +-0.707 of full scale (+-23170.5 of 32768) around zero.
TEST(a52_dither, is_zero_mean_and_uniform_over_the_standard_range) {
  a52::dither_source dither;
  constexpr int COUNT = 1 << 20;
  double sum = 0, squares = 0, low = 0, high = 0;
  for (int i = 0; i < COUNT; ++i) {
    const double v = dither.mantissa();
    sum += v;
    squares += v * v;
    low = std::min(low, v);
    high = std::max(high, v);
  }
  EXPECT_GE(low, -23170.5);
  EXPECT_LE(high, 23170.5);
  EXPECT_LT(low, -23100.0);
  EXPECT_GT(high, 23100.0);
  EXPECT_NEAR(sum / COUNT, 0.0, 50.0);                                      // 4 standard errors
  EXPECT_NEAR(std::sqrt(squares / COUNT), 23170.5 / std::sqrt(3.0), 50.0);  // uniform: range / sqrt(3)
}

TEST(a52_dither, a_seed_repeats_its_run) {
  a52::dither_source a, b, other;
  a.seed(99);
  b.seed(99);
  other.seed(100);
  int differing = 0;
  for (int i = 0; i < 1000; ++i) {
    const std::uint32_t v = a.next();
    EXPECT_LE(v, a52::dither_source::MAX);
    EXPECT_EQ(b.next(), v);
    differing += other.next() != v;
  }
  EXPECT_GT(differing, 990);
}

struct noisy_case {
  const char* layout;
  int rate;
  int kbps;
};
// Stereo with and without coupling, 5.1 mixed down.
const noisy_case NOISY[] = {{"stereo", 48000, 192}, {"stereo", 44100, 128}, {"5.1", 48000, 448}, {"5.1", 44100, 256}};

// On noise-rich material the dither of the zero-bit mantissas is most of
// the difference between two decoders, so ours must stand against ffmpeg
// where liba52 stands: a dither with an offset of its own, or too wide,
// lowers our SNR; a missing or too narrow one raises it. Without dither
// the three decoders agree but for rounding.
TEST_F(encoded_ac3, noise_rich_frames_stand_against_ffmpeg_where_liba52_stands) {
  for (const noisy_case& c : NOISY) {
    SCOPED_TRACE(std::string(c.layout) + " " + std::to_string(c.rate) + " " + std::to_string(c.kbps) + "k");
    std::vector<bytes> f = noisy_frames(c.layout, c.rate, c.kbps);
    const auto ffmpeg = ffmpeg_downmix(dir_->path(), f);
    ASSERT_FALSE(ffmpeg.empty());
    const double ours = compare(zarva52_decode(f), ffmpeg).snr_db;
    const double peer = compare(liba52_downmix(f), ffmpeg).snr_db;
    EXPECT_GT(ours, peer - 0.5);
    EXPECT_LT(ours, peer + 1.0);

    rewrite_block_flags(f, false);
    const auto undithered = ffmpeg_downmix(dir_->path(), f);
    EXPECT_GT(compare(zarva52_decode(f), undithered).snr_db, 70.0);
  }
}

TEST_F(encoded_ac3, surround_level_code_2_keeps_the_surrounds_out) {
  std::vector<bytes> with = frames("5.0", 48000, 384, "-surround_mixlev 0");
  ASSERT_EQ(read_header(with[0]).surmixlev, 2);
  // The same stream with the surround level code set to 0 (0.707): the
  // surrounds then change the output.
  std::vector<bytes> without = with;
  for (bytes& f : without) {
    // acmod 7: cmixlev at bits 51-52, surmixlev at 53-54 of the frame.
    f[6] &= static_cast<std::uint8_t>(~0x06);
  }
  rewrite_block_flags(with, false);
  rewrite_block_flags(without, false);
  const auto a = zarva52_decode(with);
  const auto b = zarva52_decode(without);
  EXPECT_LE(compare(a, liba52_downmix(with)).max_diff, 2);
  EXPECT_GT(compare(a, b).max_diff, 1000);
}

// The sync word may start at any bit of the data.
TEST_F(encoded_ac3, a_frame_starting_three_bits_in_is_found) {
  // Without dither, so that both decodes give the same samples.
  std::vector<bytes> f = frames("stereo", 48000, 192);
  rewrite_block_flags(f, false);
  std::vector<bytes> shifted;
  for (const bytes& frame : f) {
    bytes s(frame.size() + 1, 0);
    for (std::size_t i = 0; i < frame.size(); ++i) {
      s[i] |= static_cast<std::uint8_t>(frame[i] >> 3);
      s[i + 1] |= static_cast<std::uint8_t>(frame[i] << 5);
    }
    shifted.push_back(s);
  }
  EXPECT_EQ(zarva52_decode(shifted), zarva52_decode(f));
}

}  // namespace
