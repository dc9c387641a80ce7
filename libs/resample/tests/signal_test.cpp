// Sines through the resampler: frequency and amplitude are kept, and what the
// filter must remove (images, aliases) stays below its 80 dB stop band.
#include <gtest/gtest.h>

#include <cmath>

#include "pcm_test_util.h"
#include "zarvresample/zarvpcmchange.h"

namespace {

constexpr double STOP_BAND_DB = -80.0;
constexpr int ANALYSIS_LENGTH = 16384;

struct tone_case {
  const char* name;
  double in_rate, out_rate;
  double freq;       // the tone that must come through
  double stop_freq;  // a tone of the same amplitude that must not, or 0
};

void PrintTo(const tone_case& c, std::ostream* os) { *os << c.name; }

class ToneThrough : public ::testing::TestWithParam<tone_case> {};

TEST_P(ToneThrough, KeepsFrequencyAndAmplitude) {
  const tone_case& c = GetParam();
  constexpr double amplitude = 12000.0;
  const int frames = static_cast<int>(c.in_rate * (ANALYSIS_LENGTH + 2000) / c.out_rate) + 10000;
  std::vector<int> in = pcmtest::sine16(c.freq, c.in_rate, amplitude, frames, 1);
  if (c.stop_freq > 0) {
    const std::vector<int> stop = pcmtest::sine16(c.stop_freq, c.in_rate, amplitude, frames, 1);
    for (std::size_t i = 0; i < in.size(); ++i) in[i] += stop[i];
  }
  Czarvpcmchange s;
  const int block = s.pcm_init(c.out_rate / c.in_rate, 0, 1, 16);
  const auto out = pcmtest::from_bytes16(pcmtest::convert_all(s, pcmtest::to_bytes16(in), block));
  const pcmtest::tone_report r = pcmtest::analyse_tone(out, 1, 0, 1000, ANALYSIS_LENGTH, c.out_rate);
  EXPECT_NEAR(r.freq, c.freq, 0.2 * c.out_rate / ANALYSIS_LENGTH);
  EXPECT_NEAR(20 * std::log10(r.amplitude / amplitude), 0.0, 0.05);
  EXPECT_LT(r.spur_db, STOP_BAND_DB);
  RecordProperty("spur_db", std::to_string(r.spur_db));
  s.pcm_close();
}

INSTANTIATE_TEST_SUITE_P(Rates, ToneThrough,
                         ::testing::Values(
                             // Images of 1 kHz at 43.1 and 45.1 kHz fold to 4.9 and 2.9 kHz.
                             tone_case{"up_44100_48000", 44100, 48000, 1000, 0},
                             // 23.9 kHz lies above the output's Nyquist and would alias to 20.2 kHz.
                             tone_case{"down_48000_44100", 48000, 44100, 1000, 23900},
                             // The image of 5 kHz at 17.05 kHz.
                             tone_case{"up_22050_44100", 22050, 44100, 5000, 0},
                             // Images of 500 Hz at 7.5, 8.5, 15.5 kHz and further.
                             tone_case{"up_8000_44100", 8000, 44100, 500, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Stereo, ChannelsStayInPhase) {
  // Left a sine, right the same sine inverted: the filter is linear and
  // truncation is symmetric, so the right channel is exactly the negated left.
  const std::vector<int> in = pcmtest::sine16(3000.0, 44100, 15000, 30000, 2, {0.0, M_PI});
  Czarvpcmchange s;
  const int block = s.pcm_init(48000.0 / 44100.0, 0, 2, 16);
  const auto out = pcmtest::from_bytes16(pcmtest::convert_all(s, pcmtest::to_bytes16(in), block));
  ASSERT_GT(out.size(), 40000u);
  int differing = 0;
  for (std::size_t i = 0; i + 1 < out.size(); i += 2) differing += out[i] != -out[i + 1];
  // The input itself is rounded per channel, so allow a unit where the two
  // input channels differ by rounding.
  EXPECT_LT(differing, static_cast<int>(out.size() / 2 / 50));
  const auto left = pcmtest::analyse_tone(out, 2, 0, 1000, ANALYSIS_LENGTH, 48000);
  const auto right = pcmtest::analyse_tone(out, 2, 1, 1000, ANALYSIS_LENGTH, 48000);
  EXPECT_NEAR(left.freq, 3000.0, 1.0);
  EXPECT_NEAR(right.freq, 3000.0, 1.0);
  EXPECT_NEAR(left.amplitude, right.amplitude, 1.0);
}

TEST(Stereo, IdenticalChannelsGiveIdenticalOutput) {
  const std::vector<int> in = pcmtest::sine16(440.0, 22050, 20000, 20000, 2);
  Czarvpcmchange s;
  const int block = s.pcm_init(44100.0 / 22050.0, 0, 2, 16);
  const auto out = pcmtest::from_bytes16(pcmtest::convert_all(s, pcmtest::to_bytes16(in), block));
  ASSERT_GT(out.size(), 20000u);
  for (std::size_t i = 0; i + 1 < out.size(); i += 2) ASSERT_EQ(out[i], out[i + 1]) << "frame " << i / 2;
}

}  // namespace
