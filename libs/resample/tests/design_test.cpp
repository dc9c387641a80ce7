// The filter designs pcm_init makes, the ratio and time arithmetic, and the
// Kaiser relations.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "zarvresample/zarvpcmchange.h"

namespace {

// A row gives a rate pair and the design expected from it. kept_taps falls below taps where zero
// coefficients at the ends were trimmed, and need is the count of input frames one block reads.
struct design_case {
  double in_rate, out_rate;
  int subfilters;
  double cutoff;
  int taps, kept_taps, max_length, n, phases, step, need, result;
};

// Last index + 1 of the trimmed prototype, from the polyphase tables.
int kept_taps(const Fpoly_T& p) {
  // Coefficient k of sub-filter i sits at prototype index i + count * (skip + k). With 24
  // sub-filters, a kept count of 1631 means a last index of 1630 = 22 + 24 * 67. Empty sub-filters
  // are passed over because they have no last tap.
  int kept = 0;
  for (int i = 0; i < p.subfilter_count; ++i) {
    if (p.lengths[i] > 0) kept = std::max(kept, i + p.subfilter_count * (p.skips[i] + p.lengths[i] - 1) + 1);
  }
  return kept;
}

// GoogleTest finds this by argument-dependent lookup and prints the rate pair for a failing row
// instead of its raw bytes.
void PrintTo(const design_case& c, std::ostream* os) { *os << c.in_rate << " to " << c.out_rate; }

class DesignTable : public ::testing::TestWithParam<design_case> {};

TEST_P(DesignTable, MatchesTheDesignOfPcmInit) {
  const design_case& c = GetParam();
  Czarvpcmchange s;
  const int result = s.pcm_init(c.out_rate / c.in_rate, 0, 2, 16);
  EXPECT_EQ(result, c.result);
  EXPECT_EQ(s.poly.subfilter_count, c.subfilters);
  EXPECT_DOUBLE_EQ(s.filter_spec.cutoff, c.cutoff);
  EXPECT_EQ(s.filter_spec.taps, c.taps);
  EXPECT_EQ(kept_taps(s.poly), c.kept_taps);
  EXPECT_EQ(s.poly.max_length, c.max_length);
  EXPECT_EQ(s.last_tap, c.max_length - 1);
  EXPECT_EQ(s.block_frames, c.n);
  // Block and window share 8192 frames, and need must fit the window's part: 3958 of 3959 frames
  // for 44100 to 48000, and exactly 2777 of 2777 for 22050 to 44100.
  EXPECT_EQ(s.window_length, 8192 - c.n);
  EXPECT_EQ(s.phases, c.phases);
  EXPECT_DOUBLE_EQ(s.step, c.step);
  EXPECT_EQ(static_cast<int>((c.n - 1) * s.step / s.phases) + s.poly.max_length + 2, c.need);
  EXPECT_EQ(s.fifo_capacity, 138000);
  // The extra row is sub-filter 0 one input sample later.
  const int count = s.poly.subfilter_count;
  // This compares pointers, so the extra row must share its storage with row 0. It lets a position
  // past the last sub-filter blend j + 1 without a special case.
  EXPECT_EQ(s.poly.coefs[count], s.poly.coefs[0]);
  EXPECT_EQ(s.poly.lengths[count], s.poly.lengths[0]);
  // Taps are read backwards from x - skip, so a skip one lower starts one input sample later.
  EXPECT_EQ(s.poly.skips[count], s.poly.skips[0] - 1);
  s.pcm_close();
}

// Phases and step follow from the reduced ratio and the sub-filter count: 48000/44100 is 160/147,
// gcd(160, 24) is 8, and the factor 24/8 = 3 gives 480 and 441.
INSTANTIATE_TEST_SUITE_P(
    Rates, DesignTable,
    ::testing::Values(design_case{44100, 48000, 24, 0.5, 1633, 1631, 68, 4233, 480, 441, 3958, 16932},
                      design_case{48000, 44100, 24, 0.459375, 1777, 1777, 75, 3886, 1176, 1280, 4305, 15544},
                      design_case{22050, 44100, 2, 0.5, 137, 135, 68, 5415, 2, 1, 2777, 21660},
                      design_case{44100, 22050, 1, 0.25, 135, 135, 135, 2685, 1, 2, 5505, 10740},
                      design_case{11025, 44100, 4, 0.5, 273, 271, 68, 6497, 4, 1, 1694, 25988},
                      design_case{44100, 44100, 1, 0.5, 69, 1, 1, 4095, 1, 1, 4097, 16380}));

TEST(Design, EveryCommonRatePairDesigns) {
  const double rates[] = {8000, 11025, 16000, 22050, 24000, 32000, 44100, 48000, 96000};
  for (const double in : rates) {
    for (const double out : rates) {
      Czarvpcmchange s;
      const int result = s.pcm_init(out / in, 0, 2, 16);
      EXPECT_GT(result, 0) << in << " to " << out;
      // Four bytes per frame, two channels of 16 bits. The guard keeps a failed design from being
      // reported twice.
      if (result > 0) { EXPECT_EQ(result, 4 * s.block_frames); }
    }
  }
}

TEST(Design, UpsamplingTo48000KeepsOneSubFilterOfOneTap) {
  Czarvpcmchange s;
  ASSERT_GT(s.pcm_init(48000.0 / 44100.0, 0, 2, 16), 0);
  int single = 0;
  for (int i = 0; i < s.poly.subfilter_count; ++i) {
    if (s.poly.lengths[i] == 1) {
      ++single;
      // The centre coefficient: the pass-band gain of one sub-filter.
      EXPECT_FLOAT_EQ(s.poly.coefs[i][0], 1.0f);
    }
  }
  // At cut-off 0.5 the sinc is zero at whole input samples from its centre. The centre index 815 =
  // 33 * 24 + 23 lies in sub-filter 23, which therefore keeps that tap alone.
  EXPECT_EQ(single, 1);
  // The delay is half the trimmed prototype, (1631 - 1) / 2 = 815 steps of 1/24 sample. That is 33
  // samples and 23/24, and 23/24 of 480 phases is phase 460.
  EXPECT_NEAR(s.filter_delay, 815.0 / 24.0, 1e-12);
  EXPECT_EQ(s.time.sample, 33);
  EXPECT_EQ(s.time.phase, 460);
}

TEST(Design, RatioOneIsASingleTapOfOne) {
  Czarvpcmchange s;
  ASSERT_EQ(s.pcm_init(1.0, 0, 2, 16), 16380);
  ASSERT_EQ(s.poly.subfilter_count, 1);
  EXPECT_EQ(s.poly.lengths[0], 1);
  EXPECT_EQ(s.poly.coefs[0][0], 1.0f);
  EXPECT_EQ(s.filter_delay, 0.0);
}

TEST(Design, EightBitResultIsTwiceTheBlock) {
  Czarvpcmchange s;
  EXPECT_EQ(s.pcm_init(48000.0 / 44100.0, 0, 1, 8), 2 * 4233);
}

TEST(Design, KaiserRelations) {
  Czarvpcmchange s;
  // Above 50 dB alpha is 0.1102 * (A - 8.7), so 80 dB gives 0.1102 * 71.3 = 7.85726.
  EXPECT_NEAR(s.RSKattenXalpha(80.0), 7.85726, 1e-12);
  EXPECT_NEAR(s.RSKalphaXatt(7.85726), 80.0, 1e-9);
  EXPECT_NEAR(s.RSKalphaXD(7.85726), 5.0174094707520895, 1e-12);
  EXPECT_EQ(s.RSKattenXalpha(21.0), 0.0);
  // Below 50 dB the attenuation is found by bisection of the alpha formula.
  EXPECT_NEAR(s.RSKalphaXatt(s.RSKattenXalpha(40.0)), 40.0, 1e-3);
}

TEST(Design, WindowAndSinc) {
  Czarvpcmchange s;
  // Whole arguments must give exactly zero; sin(pi * x) in doubles would leave a tiny remainder.
  EXPECT_EQ(s.FNsinc(3.0), 0.0);
  EXPECT_EQ(s.FNsinc(-7.0), 0.0);
  EXPECT_EQ(s.FNsinc(0.0), 1.0);
  EXPECT_NEAR(s.FNsinc(0.5), 2.0 / M_PI, 1e-15);
  EXPECT_NEAR(s.FNbessI0(1.0), 1.2660658777520082, 1e-12);
  EXPECT_EQ(s.FIxKaiser(0.0, 5.0), 1.0);
  EXPECT_NEAR(s.FIxKaiser(1.0, 5.0), 1.0 / s.FNbessI0(5.0), 1e-15);
  EXPECT_EQ(s.FIxKaiser(1.5, 5.0), 0.0);
  // A NaN argument ends the Bessel series instead of looping.
  EXPECT_TRUE(std::isnan(s.FNbessI0(NAN)));
}

TEST(Ratio, BestRationalApproximation) {
  Czarvpcmchange s;
  LONG num = 0, den = 0;
  s.MSratio(48000.0 / 44100.0, &num, &den, 0.0, 2147483647, 2147483647);
  EXPECT_EQ(num, 160);
  EXPECT_EQ(den, 147);
  // The sign goes to the numerator, and the denominator stays positive.
  s.MSratio(-0.75, &num, &den, 0.0, 2147483647, 2147483647);
  EXPECT_EQ(num, -3);
  EXPECT_EQ(den, 4);
  s.MSratio(0.0, &num, &den, 0.0, 2147483647, 2147483647);
  EXPECT_EQ(num, 0);
  EXPECT_EQ(den, 1);
  // pi within limits of 1000: the best fraction there is 355/113.
  s.MSratio(M_PI, &num, &den, 0.0, 1000, 1000);
  // After 355/113 the next partial quotient, 292, exceeds the limits. The largest step that fits
  // is k = 1, giving 688/219, which is further from pi, so 355/113 stays.
  EXPECT_EQ(num, 355);
  EXPECT_EQ(den, 113);
}

TEST(Ratio, PhasesAreAMultipleOfTheSubFilters) {
  Czarvpcmchange s;
  LONG phases = 0;
  double step = 0.0;
  s.RSratio(48000.0 / 44100.0, 24, &phases, &step, 2147483647, 2147483647, nullptr);
  EXPECT_EQ(phases, 480);
  EXPECT_EQ(step, 441.0);
  // A step limit that forbids the multiplication keeps the plain fraction.
  s.RSratio(48000.0 / 44100.0, 24, &phases, &step, 2147483647, 440, nullptr);
  // The factor 3 needs a step of 441. The check divides instead of multiplying, 440 / 3 = 146 <
  // 147, so it cannot overflow.
  EXPECT_EQ(phases, 160);
  EXPECT_EQ(step, 147.0);
}

TEST(Time, ExpandAndAdvance) {
  Czarvpcmchange s;
  Tval_T t{};
  // This splits into sample 2, phase 3 and fraction 0.999999996, which is rounded up to phase 4
  // and so carries into sample 3.
  s.RSexpTime(2.999999999, 4, &t);
  EXPECT_EQ(t.sample, 3);
  EXPECT_EQ(t.phase, 0);
  EXPECT_EQ(t.fraction, 0.0);
  s.RSexpTime(1.3, 10, &t);
  EXPECT_EQ(t.sample, 1);
  EXPECT_EQ(t.phase, 3);
  EXPECT_EQ(t.phases, 10);
  // 3 + 25 = 28 phases of 10 make two samples and phase 8. The next step, 2.5, takes the
  // fractional path: 10.5 is one sample, phase 0 and fraction 0.5.
  s.RSincTime(&t, 25.0);
  EXPECT_EQ(t.sample, 3);
  EXPECT_EQ(t.phase, 8);
  s.RSincTime(&t, 2.5);
  EXPECT_EQ(t.sample, 4);
  EXPECT_EQ(t.phase, 0);
  EXPECT_NEAR(t.fraction, 0.5, 1e-12);
}

TEST(Utilities, GcdCeilAndAllocation) {
  Czarvpcmchange s;
  EXPECT_EQ(s.FNgcd(-12, 18), 6);
  EXPECT_EQ(s.FNgcd(7, 0), 7);
  EXPECT_EQ(s.MSiCeil(7, 2), 4);
  // Integer division truncates toward zero, which already is the ceiling of a negative quotient,
  // so only positive inexact quotients get one added.
  EXPECT_EQ(s.MSiCeil(-7, 2), -3);
  EXPECT_EQ(s.MSiCeil(7, -2), -3);
  EXPECT_EQ(s.MSiCeil(-7, -2), 4);
  EXPECT_EQ(s.UTmalloc(0), nullptr);
  void* p = s.UTrealloc(nullptr, 16);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(s.UTrealloc(p, 0), nullptr);
  float** m = s.MAfAllocMat(3, 5);
  ASSERT_NE(m, nullptr);
  // Rows lie back to back in one block, 2 * 5 floats apart. That block is freed through m[0],
  // which must be read before m itself is freed.
  EXPECT_EQ(m[2] - m[0], 10);
  s.UTfree(m[0]);
  s.UTfree(m);
}

TEST(Interpolation, DotProductRunsBackwardsOverTheWindow) {
  Czarvpcmchange s;
  // The longest product reads from x[50] down to x[11], inside the 64 samples.
  std::vector<float> x(64), h(40);
  for (std::size_t i = 0; i < x.size(); ++i) x[i] = static_cast<float>(std::sin(0.37 * i) * 1000);
  for (std::size_t i = 0; i < h.size(); ++i) h[i] = static_cast<float>(std::cos(0.21 * i));
  // Every length, so that each remainder of the vector steps is met.
  for (int n = 0; n <= 40; ++n) {
    double expected = 0.0;
    for (int j = 0; j < n; ++j) expected += double{h[j]} * x[50 - j];
    EXPECT_NEAR(s.RS_conv(x.data() + 50, h.data(), n), expected, 1e-3) << n;
  }
}

TEST(Interpolation, BlendsTwoSubFiltersByTheFraction) {
  // One-tap sub-filters: sub-filter 0 takes the current sample, sub-filter 1
  // three times it. Between them the output is blended by the fraction; past
  // the last one, sub-filter 0 of the next sample takes over.
  Czarvpcmchange s;
  float row0[1] = {1.0f}, row1[1] = {3.0f};
  float* rows[3] = {row0, row1, row0};
  // The first three entries are the skips and the last three the lengths; the skip of -1 makes the
  // extra row read the next sample.
  int table[6] = {0, 0, -1, 1, 1, 1};
  Fpoly_T p{rows, table, table + 3, 1, 2};
  const float x[4] = {10, 20, 30, 40};
  const Tval_T t{0, 0, 0.0, 4};
  float y[5] = {};
  // Each step is a quarter sample, or half a sub-filter. y[1] blends 10 and 30, and y[3] blends 30
  // with the next sample's 20.
  s.RSinterp(x, 4, y, 5, 1.0, &t, &p);
  EXPECT_FLOAT_EQ(y[0], 10.0f);
  EXPECT_FLOAT_EQ(y[1], 20.0f);
  EXPECT_FLOAT_EQ(y[2], 30.0f);
  EXPECT_FLOAT_EQ(y[3], 25.0f);
  EXPECT_FLOAT_EQ(y[4], 20.0f);
}

TEST(Refresh, ShiftsTheWindowAndRefillsFromTheFifo) {
  Czarvpcmchange s;
  ASSERT_GT(s.pcm_init(1.0, 0, 1, 16), 0);
  for (int i = 0; i < 10; ++i) s.fifo[i] = static_cast<float>(i);
  s.fifo_fill = 10;
  float* w = s.window;
  EXPECT_EQ(s.RSrefresh(0, w, 4), 4);
  EXPECT_EQ(w[3], 3.0f);
  EXPECT_EQ(s.fifo_fill, 6);
  // Move by 2: two samples kept, two taken.
  EXPECT_EQ(s.RSrefresh(2, w, 4), 2);
  EXPECT_EQ(w[0], 2.0f);
  EXPECT_EQ(w[3], 5.0f);
  EXPECT_EQ(s.window_start, 2);
  EXPECT_EQ(s.window_end, 6);
  // The same window again, and a move the FIFO cannot feed, change nothing.
  EXPECT_EQ(s.RSrefresh(2, w, 4), -1);
  s.fifo_fill = 2;
  // Two samples would be kept and two taken, yet a fill of exactly two is refused and the window
  // stays as it was.
  EXPECT_EQ(s.RSrefresh(4, w, 4), -1);
  EXPECT_EQ(s.window_start, 2);
  EXPECT_EQ(s.RSrefresh(0, w, 0), 0);
  EXPECT_EQ(s.window_end, 0);
}

TEST(Refresh, ShiftMovesBothWays) {
  Czarvpcmchange s;
  float x[6] = {0, 1, 2, 3, 4, 5};
  s.VRfShift(x, 3, 2);
  EXPECT_EQ(x[0], 2.0f);
  EXPECT_EQ(x[2], 4.0f);
  float y[6] = {0, 1, 2, 3, 4, 5};
  // Source and target overlap, so this direction must copy from the end: going forwards, y[2]
  // would be overwritten before it is moved to y[4].
  s.VRfShift(y, 3, -2);
  EXPECT_EQ(y[2], 0.0f);
  EXPECT_EQ(y[4], 2.0f);
  EXPECT_EQ(y[5], 5.0f);
}

}  // namespace
