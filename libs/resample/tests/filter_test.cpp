// The RC cascades and the biquad banks.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "pcm_test_util.h"
#include "zarvresample/zarvpcmchange.h"

using pcmtest::from_bytes16;
using pcmtest::to_bytes16;

namespace {

constexpr double TWO_PI = 6.2831854;

// n samples of the constant 10000 through one of the RC routines, mono,
// after set_filter(stages, low_hz, high_hz, 44100, scale).
using rc_routine = int (Czarvpcmchange::*)(unsigned char*, int, int, int);
std::vector<int> constant_through(rc_routine filter, int stages, int low_hz, int high_hz, int scale, int n) {
  Czarvpcmchange s;
  s.set_filter(stages, low_hz, high_hz, 44100, scale);
  auto buf = to_bytes16(std::vector<int>(n, 10000));
  (s.*filter)(buf.data(), static_cast<int>(buf.size()), 1, 16);
  return from_bytes16(buf);
}

TEST(RcFilter, ConstantThroughHighPassDecays) {
  const auto out = constant_through(&Czarvpcmchange::highpass_data, 1, 1000, 5000, 3, 200);
  const double a = 1.0 - TWO_PI * 1000 / 44100;
  for (int i = 0; i < 200; i += 37) EXPECT_NEAR(out[i], 10000 * std::pow(a, i), 1.0) << "sample " << i;
}

TEST(RcFilter, ConstantThroughLowPassConverges) {
  const auto out = constant_through(&Czarvpcmchange::lowpass_data, 2, 1000, 5000, 1, 3000);
  EXPECT_LT(out[0], 1000);
  EXPECT_NEAR(out.back(), 10000, 1);
}

// The low-pass runs through the section of the lower edge (low_hz), as the
// high-pass does: a constant rises as 1 - (1 - 2 pi f / rate)^n for f = low_hz.
TEST(RcFilter, LowPassRunsThroughTheLowerEdgeSection) {
  const auto out = constant_through(&Czarvpcmchange::lowpass_data, 1, 500, 5000, 1, 100);
  const double a = 1.0 - TWO_PI * 500 / 44100;
  for (int i = 0; i < 100; i += 7) EXPECT_NEAR(out[i], 10000 * (1 - std::pow(a, i)), 1.5) << "sample " << i;
}

TEST(RcFilter, BandPassOnlyHighPassesWhenTheUpperEdgeIsHigh) {
  const std::vector<int> signal = pcmtest::sine16(3000, 44100, 9000, 4000, 2, {0.0, 1.0});
  for (const int high_hz : {44100 / 3, 20000}) {
    Czarvpcmchange band, high;
    band.set_filter(3, 200, high_hz, 44100, 1);
    high.set_filter(3, 200, high_hz, 44100, 1);
    auto a = to_bytes16(signal);
    auto b = to_bytes16(signal);
    band.bandfilter_data(a.data(), static_cast<int>(a.size()), 2, 16);
    high.highpass_data(b.data(), static_cast<int>(b.size()), 2, 16);
    EXPECT_EQ(a, b) << high_hz;
  }
  // Below a third of the rate the upper edge is applied.
  Czarvpcmchange band, high;
  band.set_filter(3, 200, 5000, 44100, 1);
  high.set_filter(3, 200, 5000, 44100, 1);
  auto a = to_bytes16(signal);
  auto b = to_bytes16(signal);
  band.bandfilter_data(a.data(), static_cast<int>(a.size()), 2, 16);
  high.highpass_data(b.data(), static_cast<int>(b.size()), 2, 16);
  EXPECT_NE(a, b);
}

TEST(RcFilter, StateCarriesOverBetweenCalls) {
  const std::vector<int> signal = pcmtest::sine16(700, 44100, 20000, 60000, 2, {0.0, 2.0});
  Czarvpcmchange whole, parts;
  whole.set_filter(10, 300, 4000, 44100, 1);
  parts.set_filter(10, 300, 4000, 44100, 1);
  auto a = to_bytes16(signal);
  auto b = to_bytes16(signal);
  // More frames than one work array in one call, against two calls.
  whole.bandfilter_data(a.data(), static_cast<int>(a.size()), 2, 16);
  const int half = static_cast<int>(b.size() / 2);
  parts.bandfilter_data(b.data(), half, 2, 16);
  parts.bandfilter_data(b.data() + half, half, 2, 16);
  EXPECT_EQ(a, b);
}

TEST(RcFilter, FullScaleStepSaturates) {
  Czarvpcmchange s;
  s.set_filter(1, 100, 5000, 44100, 1);
  std::vector<int> step(100, -32767);
  step.resize(200, 32767);
  auto buf = to_bytes16(step);
  s.highpass_data(buf.data(), static_cast<int>(buf.size()), 1, 16);
  const auto out = from_bytes16(buf);
  // The jump of 65534 would wrap to a negative sample.
  EXPECT_EQ(out[100], 32767);
}

TEST(RcFilter, ArgumentsBeyondTheLimitsStaySafe) {
  Czarvpcmchange s;
  // More stages than the state holds, a scale of 0, a cut-off of 0 Hz and a
  // rate of 0: the filter stays defined and nothing runs out of its state.
  const std::vector<int> signal = pcmtest::sine16(500, 8000, 8000, 500, 4);
  for (const auto& args : {std::vector<int>{40, 100, 1000, 8000, 0}, std::vector<int>{3, 0, 0, 8000, 1},
                           std::vector<int>{3, 100, 1000, 0, 1}, std::vector<int>{-5, 100, 1000, 8000, 1}}) {
    s.set_filter(args[0], args[1], args[2], args[3], args[4]);
    auto buf = to_bytes16(signal);
    s.bandfilter_data(buf.data(), static_cast<int>(buf.size()), 4, 16);
    s.highpass_data(buf.data(), static_cast<int>(buf.size()), 4, 16);
    s.lowpass_data(buf.data(), static_cast<int>(buf.size()), 4, 16);
    const auto out = from_bytes16(buf);
    // Channels beyond the two the state serves are left as they were.
    for (std::size_t i = 2; i < out.size(); i += 4) {
      ASSERT_EQ(out[i], signal[i]);
      ASSERT_EQ(out[i + 1], signal[i + 1]);
    }
  }
  // A cut-off of 0 Hz has no time constant: the high-pass passes its input.
  s.set_filter(1, 0, 0, 8000, 1);
  auto buf = to_bytes16(signal);
  s.highpass_data(buf.data(), static_cast<int>(buf.size()), 4, 16);
  EXPECT_EQ(from_bytes16(buf), signal);
}

TEST(Biquad, CutOffAboveHalfTheRateUsesHalfTheRate) {
  Czarvpcmchange a, b;
  a.set_low_filter(40000, 0.3f, 44100, 3);
  b.set_low_filter(22050, 0.3f, 44100, 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(a.lowpass[i].a0, b.lowpass[i].a0);
    EXPECT_EQ(a.lowpass[i].b1, b.lowpass[i].b1);
    EXPECT_EQ(a.lowpass[i].b2, b.lowpass[i].b2);
  }
}

// The coefficients of both banks from the cut-off, the resonance and the
// rate, with c and d rounded to single precision.
struct biquad_case {
  bool low;
  int cutoff, rate;
  float resonance;
};

TEST(Biquad, CoefficientsFollowCutOffAndResonance) {
  const biquad_case cases[] = {
      {true, 1000, 44100, 0.5f}, {false, 3000, 48000, 0.25f}, {true, 200, 22050, 0.0f}, {false, 500, 8000, 0.9f}};
  for (const biquad_case& k : cases) {
    SCOPED_TRACE(std::string(k.low ? "low " : "high ") + std::to_string(k.cutoff) + " q " +
                 std::to_string(k.resonance));
    Czarvpcmchange s;
    if (k.low)
      s.set_low_filter(k.cutoff, k.resonance, k.rate, 2);
    else
      s.set_high_filter(k.cutoff, k.resonance, k.rate, 2);
    const double t = std::tan(M_PI * k.cutoff / k.rate);
    const double c = static_cast<float>(k.low ? 1 / t : t);
    const double d = static_cast<float>(c * ((1 - k.resonance) * (std::sqrt(2.0) - 0.1) + 0.1));
    const double a0 = 1 / (1 + d + c * c);
    const double sign = k.low ? 1 : -1;
    const double want[5] = {a0, sign * 2 * a0, a0, sign * 2 * a0 * (1 - c * c), a0 * (1 - d + c * c)};
    for (const biquad_slot_rec& slot : {(k.low ? s.lowpass : s.highpass)[0], (k.low ? s.lowpass : s.highpass)[1]}) {
      const float got[5] = {slot.a0, slot.a1, slot.a2, slot.b1, slot.b2};
      for (int i = 0; i < 5; ++i) EXPECT_NEAR(got[i], want[i], 1e-6 * std::abs(want[i])) << i;
    }
  }
}

// The flat (resonance 0) low-pass is the bilinear second-order Butterworth:
// -3 dB at its cut-off; the high-pass mirrors it.
double gain_db(Czarvpcmchange& s, bool low, double freq) {
  const std::vector<int> in = pcmtest::sine16(freq, 44100, 10000, 16384 + 4000, 1);
  auto buf = to_bytes16(in);
  if (low)
    s.low_filter_data(buf.data(), static_cast<int>(buf.size()), 1, 16);
  else
    s.high_filter_data(buf.data(), static_cast<int>(buf.size()), 1, 16);
  const auto r = pcmtest::analyse_tone(from_bytes16(buf), 1, 0, 4000, 16384, 44100);
  return 20 * std::log10(r.amplitude / 10000);
}

TEST(Biquad, LowAndHighPassResponses) {
  Czarvpcmchange s;
  s.set_low_filter(1000, 0.0f, 44100, 1);
  EXPECT_NEAR(gain_db(s, true, 100), 0.0, 0.1);
  s.set_low_filter(1000, 0.0f, 44100, 1);
  EXPECT_NEAR(gain_db(s, true, 1000), -3.0, 0.2);
  s.set_low_filter(1000, 0.0f, 44100, 1);
  const double warped = std::tan(M_PI * 8000 / 44100) / std::tan(M_PI * 1000 / 44100);
  EXPECT_NEAR(gain_db(s, true, 8000), -10 * std::log10(1 + std::pow(warped, 4)), 0.2);
  s.set_high_filter(1000, 0.0f, 44100, 1);
  EXPECT_NEAR(gain_db(s, false, 10000), 0.0, 0.1);
  s.set_high_filter(1000, 0.0f, 44100, 1);
  EXPECT_NEAR(gain_db(s, false, 1000), -3.0, 0.2);
  s.set_high_filter(1000, 0.0f, 44100, 1);
  EXPECT_LT(gain_db(s, false, 125), -30.0);
  // Resonance raises the response at the cut-off above the pass band.
  s.set_low_filter(1000, 0.9f, 44100, 1);
  EXPECT_GT(gain_db(s, true, 1000), 6.0);
}

TEST(Biquad, EachChannelHasItsOwnSlot) {
  // Left an impulse, right silence; then the same impulse on its own.
  Czarvpcmchange stereo, mono;
  stereo.set_low_filter(1000, 0.0f, 44100, 2);
  mono.set_low_filter(1000, 0.0f, 44100, 1);
  std::vector<int> st(2 * 400, 0), mo(400, 0);
  st[0] = 20000;
  mo[0] = 20000;
  auto a = to_bytes16(st);
  auto b = to_bytes16(mo);
  // In two calls for the stereo filter: the histories carry over.
  stereo.low_filter_data(a.data(), 400, 2, 16);
  stereo.low_filter_data(a.data() + 400, static_cast<int>(a.size()) - 400, 2, 16);
  mono.low_filter_data(b.data(), static_cast<int>(b.size()), 1, 16);
  const auto out = from_bytes16(a);
  const auto ref = from_bytes16(b);
  for (int i = 0; i < 400; ++i) {
    ASSERT_EQ(out[2 * i], ref[i]) << i;
    ASSERT_EQ(out[2 * i + 1], 0) << i;
  }
  EXPECT_NE(ref[5], 0);
}

TEST(Biquad, OutOfRangeSlotsAndChannelsAreLeftAlone) {
  Czarvpcmchange s;
  s.set_low_filter(1000, 0.0f, 44100, 7);
  s.set_high_filter(0, 0.0f, 0, 3);
  float x[4] = {1000, 2000, 3000, 4000};
  EXPECT_EQ(s.low_data(x, 4, 3), 0);
  EXPECT_EQ(s.low_data(x, 4, -1), 0);
  EXPECT_EQ(x[3], 4000.0f);
  const std::vector<int> signal = pcmtest::sine16(3000, 44100, 9000, 300, 5);
  auto buf = to_bytes16(signal);
  s.low_filter_data(buf.data(), static_cast<int>(buf.size()), 5, 16);
  const auto out = from_bytes16(buf);
  for (std::size_t i = 3; i < out.size(); i += 5) {
    ASSERT_EQ(out[i], signal[i]);
    ASSERT_EQ(out[i + 1], signal[i + 1]);
  }
  // A low-pass at 0 Hz passes nothing.
  s.set_low_filter(0, 0.0f, 44100, 1);
  auto one = to_bytes16(std::vector<int>(50, 12345));
  s.low_filter_data(one.data(), static_cast<int>(one.size()), 1, 16);
  EXPECT_EQ(from_bytes16(one), std::vector<int>(50, 0));
}

TEST(Filters, EightBitSilenceStaysSilent) {
  Czarvpcmchange s;
  s.set_filter(4, 300, 3000, 22050, 1);
  s.set_low_filter(2000, 0.5f, 22050, 2);
  s.set_high_filter(200, 0.5f, 22050, 2);
  std::vector<unsigned char> buf(2000, 128);
  s.bandfilter_data(buf.data(), 2000, 2, 8);
  s.highpass_data(buf.data(), 2000, 2, 8);
  s.lowpass_data(buf.data(), 2000, 2, 8);
  s.low_filter_data(buf.data(), 2000, 2, 8);
  s.high_filter_data(buf.data(), 2000, 2, 8);
  EXPECT_EQ(std::count(buf.begin(), buf.end(), 128), 2000);
}

}  // namespace
