// The FIR design of the filter effects, measured as a listener would hear
// it: the magnitude response (FFT of the zero-padded taps) in the pass band
// and the stop band, for each filter kind at several tap counts and sample
// rates; and the properties stored filters rely on (symmetry, every tap
// set, unit gain where the design normalises).
#include "audioedit/fir_design.h"

#include "project/effect_records.h"
#include "fft/fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

namespace {

constexpr int FFT_POINTS = 8192;

// |H| in dB at each of FFT_POINTS / 2 + 1 bins from DC to Nyquist.
std::vector<double> response_db(const std::vector<double>& taps) {
  std::vector<fft_complex> x(FFT_POINTS, fft_complex{0.0, 0.0});
  for (std::size_t i = 0; i < taps.size(); ++i) x[i].re = taps[i];
  EXPECT_EQ(fft_radix2(x.data(), FFT_POINTS), 0);
  std::vector<double> db(FFT_POINTS / 2 + 1);
  for (std::size_t k = 0; k < db.size(); ++k) db[k] = 20.0 * std::log10(std::hypot(x[k].re, x[k].im) + 1e-300);
  return db;
}

// The worst (highest) and lowest level over [from_hz, to_hz] at `rate`.
struct band {
  double max_db = -1e9, min_db = 1e9;
};
band levels(const std::vector<double>& db, int rate, double from_hz, double to_hz) {
  band b;
  for (std::size_t k = 0; k < db.size(); ++k) {
    const double hz = double(k) * rate / FFT_POINTS;
    if (hz < from_hz || hz > to_hz) continue;
    b.max_db = std::max(b.max_db, db[k]);
    b.min_db = std::min(b.min_db, db[k]);
  }
  return b;
}

struct design_case {
  int kind;
  int low_hz, high_hz;  // the sliders
  int rate;
  int nominal;
  // Bands the filter passes (within pass_db of 0 dB) and stops (below stop_db).
  std::vector<std::pair<double, double>> pass, stop;
  double pass_db, stop_db;
};

// The transition widths follow the tap count: a Hamming window's main lobe
// is about 4 / M of the Nyquist frequency wide, its side lobes near -53 dB.
const design_case CASES[] = {
    {AEFFECT_LOW_PASS, 300, 4000, 44100, 256, {{0, 3300}}, {{4800, 22050}}, 0.2, -45},
    {AEFFECT_LOW_PASS, 300, 2000, 22050, 64, {{0, 1300}}, {{3000, 11025}}, 0.3, -40},
    {AEFFECT_LOW_PASS, 300, 6000, 48000, 32, {{0, 3000}}, {{10000, 24000}}, 0.5, -35},
    {AEFFECT_HIGH_PASS, 3000, 0, 44100, 256, {{3700, 22050}}, {{0, 2300}}, 0.2, -45},
    {AEFFECT_HIGH_PASS, 3000, 0, 11025, 64, {{4000, 5512}}, {{0, 2000}}, 0.3, -40},
    {AEFFECT_HIGH_PASS, 1000, 0, 22050, 128, {{1800, 11025}}, {{0, 400}}, 0.3, -40},
    {AEFFECT_BAND_PASS, 1000, 5000, 44100, 256, {{1600, 4400}}, {{0, 400}, {5800, 22050}}, 0.3, -40},
    {AEFFECT_BAND_PASS, 600, 3001, 22050, 128, {{1100, 2500}}, {{0, 100}, {4200, 11025}}, 0.5, -35},
    {AEFFECT_BAND_STOP, 300, 6000, 44100, 256, {{0, 40}, {7000, 22050}}, {{1100, 5200}}, 0.5, -40},
    {AEFFECT_BAND_STOP, 1000, 8001, 48000, 128, {{0, 100}, {10000, 24000}}, {{2500, 6500}}, 0.5, -35},
};

void PrintTo(const design_case& c, std::ostream* os) {
  *os << "kind " << c.kind << " " << c.low_hz << "-" << c.high_hz << " Hz at " << c.rate << " Hz, " << c.nominal
      << " taps";
}

class FirDesign : public ::testing::TestWithParam<design_case> {};

TEST_P(FirDesign, MeetsItsPassAndStopBands) {
  const design_case& c = GetParam();
  const fir_edges e = fir_edges_of(c.kind, c.low_hz, c.high_hz, c.rate);
  std::vector<double> taps;
  ASSERT_EQ(design_fir(taps, c.nominal, e.fl, e.fh, c.kind), c.nominal + 1);
  ASSERT_EQ(taps.size(), std::size_t(c.nominal + 1));
  const std::vector<double> db = response_db(taps);
  for (auto [from, to] : c.pass) {
    const band b = levels(db, c.rate, from, to);
    EXPECT_LT(b.max_db, c.pass_db) << "pass band " << from << "-" << to << " Hz";
    EXPECT_GT(b.min_db, -c.pass_db - (c.kind == AEFFECT_BAND_PASS ? 0.5 : 0.0)) << "pass band " << from << "-" << to;
  }
  for (auto [from, to] : c.stop)
    EXPECT_LT(levels(db, c.rate, from, to).max_db, c.stop_db) << "stop band " << from << "-" << to << " Hz";
  // Linear phase: the taps mirror about the centre.
  for (std::size_t i = 0; i < taps.size(); ++i) EXPECT_NEAR(taps[i], taps[taps.size() - 1 - i], 1e-12) << i;
}

INSTANTIATE_TEST_SUITE_P(Kinds, FirDesign, ::testing::ValuesIn(CASES));

TEST(FirDesignGain, LowAndBandStopPassDcAtUnitGainAndHighPassPassesNyquist) {
  struct gain_case {
    int kind, low, high, rate, nominal;
    double at;  // 0 DC, 1 Nyquist
  };
  for (const gain_case& g :
       {gain_case{AEFFECT_BAND_STOP, 300, 6000, 44100, 8, 0.0}, gain_case{AEFFECT_BAND_STOP, 500, 9000, 22050, 64, 0.0},
        gain_case{AEFFECT_BAND_STOP, 2000, 12000, 48000, 256, 0.0},
        gain_case{AEFFECT_LOW_PASS, 0, 3000, 22050, 16, 0.0}, gain_case{AEFFECT_HIGH_PASS, 3000, 0, 11025, 16, 1.0}}) {
    const fir_edges e = fir_edges_of(g.kind, g.low, g.high, g.rate);
    std::vector<double> taps;
    ASSERT_GT(design_fir(taps, g.nominal, e.fl, e.fh, g.kind), 0);
    double sum = 0.0;
    for (std::size_t i = 0; i < taps.size(); ++i) sum += (g.at == 1.0 && i % 2 == 1 ? -1.0 : 1.0) * taps[i];
    EXPECT_NEAR(std::abs(sum), 1.0, 1e-12) << "kind " << g.kind << " with " << g.nominal << " taps";
  }
}

TEST(FirDesignGain, BandStopCentreTapIsItsBandWidthBeforeNormalising) {
  // 300 and 6000 Hz at 44100 Hz: after the swap the upper edge is 0.272 and
  // the lower 0.0136; the windowed centre tap, negated, plus one, over |S + 1|.
  const fir_edges e = fir_edges_of(AEFFECT_BAND_STOP, 300, 6000, 44100);
  EXPECT_NEAR(e.fl, 12000.0 / 44100, 1e-12);
  EXPECT_NEAR(e.fh, 600.0 / 44100, 1e-12);
  std::vector<double> taps;
  ASSERT_EQ(design_fir(taps, 4, e.fl, e.fh, AEFFECT_BAND_STOP), 5);
  // Centre c = 2 with window 1 there; S is the sum of the negated windowed taps.
  const double w1 = 0.54 - 0.46 * std::cos(2 * M_PI * 1 / 4);  // also w(3); w(0) = w(4) = 0.08
  auto ideal = [&](int k) {
    return 2.0 / (M_PI * k) * std::sin((e.fl - e.fh) * M_PI * k / 2) * std::cos((e.fl + e.fh) * M_PI * k / 2);
  };
  const double centre = -(e.fl - e.fh);
  const double s = centre + 2 * (-w1 * ideal(1)) + 2 * (-0.08 * ideal(2));
  EXPECT_NEAR(taps[2], (centre + 1.0) / std::abs(s + 1.0), 1e-12);
  EXPECT_NEAR(taps[1], -w1 * ideal(1) / std::abs(s + 1.0), 1e-12);
}

TEST(FirDesignEdges, AnEdgeAtOrAboveNyquistIsPulledBelowItAndEveryTapIsSet) {
  // A low-pass whose cut-off slider is above half the rate, and a band-pass
  // and band-stop whose upper edge is: the design still filters (no
  // undefined taps), and the result is the one at the limit.
  struct edge_case {
    int kind, low, high, rate;
  };
  for (const edge_case& c :
       {edge_case{AEFFECT_LOW_PASS, 300, 8000, 11025}, edge_case{AEFFECT_LOW_PASS, 300, 4000, 8000},
        edge_case{AEFFECT_BAND_PASS, 300, 9000, 11025}, edge_case{AEFFECT_BAND_STOP, 300, 12000, 22050}}) {
    const fir_edges e = fir_edges_of(c.kind, c.low, c.high, c.rate);
    std::vector<double> taps(3, std::nan("")), limit;
    ASSERT_EQ(design_fir(taps, 32, e.fl, e.fh, c.kind), 33);
    for (double t : taps) ASSERT_TRUE(std::isfinite(t)) << "kind " << c.kind;
    const double upper = c.kind == AEFFECT_BAND_STOP ? e.fh : e.fl;
    if (c.kind == AEFFECT_BAND_STOP)
      design_fir(limit, 32, FIR_EDGE_LIMIT, upper, c.kind);
    else
      design_fir(limit, 32, upper, FIR_EDGE_LIMIT, c.kind);
    EXPECT_EQ(taps, limit) << "kind " << c.kind;
  }
  // The clamped low-pass still stops nothing it should pass: DC at 0 dB.
  std::vector<double> taps;
  design_fir(taps, 64, 0.0, 1.6, AEFFECT_LOW_PASS);
  double sum = 0.0;
  for (double t : taps) sum += t;
  EXPECT_NEAR(sum, 1.0, 1e-12);
}

TEST(FirDesignEdges, EdgesThatDescribeNoFilterPassTheSoundUnchanged) {
  // A band-pass whose edges cross once clamped (both at or above Nyquist).
  std::vector<double> taps;
  ASSERT_EQ(design_fir(taps, 8, 1.2, 1.5, AEFFECT_BAND_PASS), 9);
  std::vector<double> identity(9, 0.0);
  identity[4] = 1.0;
  EXPECT_EQ(taps, identity);
}

TEST(FirDesignCounts, OddCountsStayAndTheIndexTableNamesTheNominalCount) {
  std::vector<double> taps;
  EXPECT_EQ(design_fir(taps, 4, 0.0, 0.5, AEFFECT_LOW_PASS), 5);
  EXPECT_EQ(design_fir(taps, 7, 0.0, 0.5, AEFFECT_LOW_PASS), 7);
  EXPECT_EQ(design_fir(taps, 0, 0.0, 0.5, AEFFECT_LOW_PASS), -1);
  EXPECT_EQ(design_fir(taps, 513, 0.0, 0.5, AEFFECT_LOW_PASS), -1);
  const int expected[] = {4, 8, 16, 32, 64, 128, 256, 512, 512};
  const int index[] = {0, 1, 2, 3, 4, 5, 6, 7, -1};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(fir_nominal_taps(index[i]), expected[i]) << index[i];
}

TEST(FirDesignEdges, KindAdjustmentsAndTheDialogsChoiceByValues) {
  EXPECT_EQ(fir_edges_of(AEFFECT_LOW_PASS, 300, 6000, 44100).fl, 0.0);
  EXPECT_EQ(fir_edges_of(AEFFECT_HIGH_PASS, 3000, 9999, 44100).fh, 1.0);
  EXPECT_NEAR(fir_edges_of(AEFFECT_BAND_PASS, 300, 6000, 44100).fl, 600.0 / 44100, 1e-15);
  EXPECT_EQ(fir_edges_of(AEFFECT_BAND_PASS, 300, 6000, 0).fh, 0.0);
  EXPECT_EQ(fir_kind_of_edges(0.0, 0.3), AEFFECT_LOW_PASS);
  EXPECT_EQ(fir_kind_of_edges(0.1, 1.0), AEFFECT_HIGH_PASS);
  EXPECT_EQ(fir_kind_of_edges(0.1, 0.3), AEFFECT_BAND_PASS);
  EXPECT_EQ(fir_kind_of_edges(0.3, 0.1), AEFFECT_BAND_STOP);
}

}  // namespace
