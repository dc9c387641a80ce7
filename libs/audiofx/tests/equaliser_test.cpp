// The graphic equaliser: its flat response, its measured band gains against
// the preset's, and the rates and channel counts it works at.
#include "engine_fixture.h"
#include "equaliser.h"

#include <cmath>
#include <complex>

namespace audiofx::test {
namespace {

constexpr double PI_D = 3.14159265358979323846;

std::vector<std::int16_t> sine(int frames, int channels, double hz, int rate, double amplitude) {
  std::vector<std::int16_t> v(std::size_t(frames) * channels);
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      v[std::size_t(i) * channels + c] = static_cast<std::int16_t>(amplitude * std::sin(2 * PI_D * hz * i / rate));
  return v;
}

// The amplitude of one frequency in channel 0 from `from` on (one DFT bin).
double amplitude_at(const std::vector<std::int16_t>& v, int channels, std::size_t from, double hz, int rate) {
  std::complex<double> sum = 0;
  std::size_t n = 0;
  for (std::size_t i = from; i * channels < v.size(); ++i, ++n)
    sum += double(v[i * channels]) * std::polar(1.0, -2 * PI_D * hz * double(i) / rate);
  return 2 * std::abs(sum) / double(n);
}

// Runs a sine through the equaliser in blocks and measures it after the
// filters have settled.
double measured_gain_db(int rate, int channels, double hz) {
  const int frames = rate / 2;  // half a second
  auto in = sine(frames, channels, hz, rate, 4000);
  auto out = in;
  for (int done = 0; done < frames; done += 2048) {
    const int n = std::min(2048, frames - done);
    engine_change(engine(), out.data() + std::size_t(done) * channels, n * channels * 2);
  }
  const std::size_t settle = frames / 2;  // several time constants of the narrowest band
  return 20 * std::log10(amplitude_at(out, channels, settle, hz, rate) / amplitude_at(in, channels, settle, hz, rate));
}

zarvmix_param_rec eq_record(int bands, const std::vector<int>& gains) {
  zarvmix_param_rec r = solo_record(ZARVMIX_EQUALISER, 0);
  put_i32(r, 4 + 64, bands);
  for (int b = 0; b < 31; ++b) put_i32(r, 4 + 68 + 4 * b, b < int(gains.size()) ? gains[b] : 0);
  return r;
}

TEST(Equaliser, FlatSettingSettlesNearFiveNinthsOfAConstant) {
  for (const auto& f : supported_formats()) {
    SCOPED_TRACE(f.rate);
    start_stream(f.rate, f.channels);
    engine_set(engine(), eq_record(10, {}));
    std::vector<std::int16_t> block(std::size_t(4096) * f.channels, 10000);
    for (int k = 0; k < 4; ++k) block = run(std::vector<std::int16_t>(block.size(), 10000));
    for (std::size_t i = block.size() - 100; i < block.size(); ++i) EXPECT_NEAR(block[i], 5625, 3) << i;
  }
}

TEST(Equaliser, BandGainFormulaAtMinusTwentyDb) {
  EXPECT_NEAR(eq_band_gain(-20), 0.25220207857061455 * std::exp(-1.6035672) - 0.25220207852836563, 1e-7);
  EXPECT_NEAR(eq_band_gain(-20), -0.2014, 1e-4);
  EXPECT_NEAR(eq_band_gain(0), 0, 1e-9);
  EXPECT_NEAR(eq_preamp_gain(0), 1, 1e-6);
}

TEST(Equaliser, TablesFollowTheRateAndBandCount) {
  EXPECT_EQ(eq_band_table(11025, 31).size(), 10u);
  EXPECT_EQ(eq_band_table(22050, 15).size(), 10u);
  EXPECT_EQ(eq_band_table(44100, 25).size(), 25u);
  EXPECT_EQ(eq_band_table(48000, 31).size(), 31u);
  EXPECT_EQ(eq_band_table(48000, 12).size(), 10u);
  EXPECT_FLOAT_EQ(eq_band_table(11025, 10)[9].centre, 5500);
  EXPECT_STREQ(eq_band_table(11025, 10)[9].label, "5.5K");
  EXPECT_STREQ(eq_band_table(44100, 31)[2].label, "31.5");
  EXPECT_STREQ(eq_band_table(44100, 31)[18].label, "1.25K");
}

struct band_case {
  int rate, bands;
};

class EqualiserBands : public testing::TestWithParam<band_case> {};

// Each band set alone to a preset gain, measured at its centre against the
// flat setting. A band's filter passes its centre at unit gain and adds
// there to the 0.45 x input path, so a gain of g dB is heard as
// 20 log10(1 + weight(g) / 0.45) dB.
double heard_db(int preset_db) { return 20 * std::log10(1 + eq_band_gain(preset_db) / 0.45); }

TEST_P(EqualiserBands, MeasuredGainsFollowThePreset) {
  const auto [rate, bands] = GetParam();
  const auto& table = eq_band_table(rate, bands);
  start_stream(rate, 1);
  engine_set(engine(), eq_record(bands, {}));
  std::vector<double> flat;
  for (const auto& band : table) flat.push_back(measured_gain_db(rate, 1, band.centre));
  for (std::size_t b = 0; b < table.size(); b += 3) {
    if (table[b].centre > 0.45 * rate) continue;
    SCOPED_TRACE(table[b].label);
    for (int preset_db : {20, 12, -12, -20}) {
      std::vector<int> gains(31, 0);
      gains[b] = preset_db;
      start_stream(rate, 1);
      engine_set(engine(), eq_record(bands, gains));
      EXPECT_NEAR(measured_gain_db(rate, 1, table[b].centre) - flat[b], heard_db(preset_db), 0.6) << preset_db;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Tables, EqualiserBands,
                         testing::Values(band_case{11025, 10}, band_case{22050, 10}, band_case{44100, 10},
                                         band_case{44100, 15}, band_case{44100, 25}, band_case{44100, 31},
                                         band_case{48000, 10}, band_case{48000, 31}),
                         [](const auto& info) {
                           return std::to_string(info.param.rate) + "Hz_" + std::to_string(info.param.bands);
                         });

TEST(Equaliser, MonoStreamsAreEqualisedOnEverySample) {
  start_stream(44100, 1);
  engine_set(engine(), eq_record(10, {}));
  const auto in = sine(4096, 1, 1000, 44100, 8000);
  const auto out = run(in);
  for (std::size_t i = 2048; i < in.size(); ++i) EXPECT_NEAR(out[i], 0.5625 * in[i], 40) << i;
}

TEST(Equaliser, SkipsRatesOtherThanItsFour) {
  start_stream(32000, 2);
  engine().params.eq_on = 1;
  const auto in = sine(2048, 2, 1000, 32000, 8000);
  EXPECT_EQ(run(in), in);
}

TEST(Equaliser, SecondStageAddsASecondPass) {
  start_stream(44100, 2);
  std::vector<int> gains(31, 0);
  gains[5] = 10;
  auto rec = eq_record(10, gains);
  engine_set(engine(), rec);
  const auto in = sine(4096, 2, 1000, 44100, 6000);
  const auto one = run(in);
  start_stream(44100, 2);
  put_u8(rec, 200, 1);
  engine_set(engine(), rec);
  const auto two = run(in);
  EXPECT_GT(amplitude_at(two, 2, 2048, 1000, 44100), amplitude_at(one, 2, 2048, 1000, 44100) * 1.2);
}

// At the flat setting the band filters weigh in with about nothing, so each
// sample comes out as 1.25 x round(0.45 (s + d) - 0.25 d), d being the
// frame's dither: one value for both channels of a frame, taken in turn
// from a table of 256 values (random() mod 4) - 2 that the set-up draws and
// a renewal draws afresh, starting again at its first value.
TEST(Equaliser, EachFrameTakesTheNextDitherOfItsTable) {
  constexpr std::uint32_t seed = 4321;
  fx_srand(seed);
  std::vector<int> drawn(512);  // the set-up's table, then the renewal's
  for (int& d : drawn) d = fx_rand() % 4 - 2;
  fx_srand(seed);
  equaliser eq;
  eq.set_band_count(10, 44100);

  const double preamp = 0.99999946497217584 + 3.7119444716771826e-7;  // 0 dB
  auto flat = [&](int s, int d) {
    return static_cast<std::int16_t>(std::trunc(1.25 * std::nearbyint(0.45 * (s * preamp + d) - 0.25 * d)));
  };
  // Odd samples keep 0.45 (s + d) - 0.25 d away from the halves, where the
  // tiny band weights could tip the rounding.
  const int frames = 600;  // past the end of the table
  std::vector<std::int16_t> in(2 * frames);
  for (int i = 0; i < frames; ++i) {
    in[2 * i] = static_cast<std::int16_t>((i * 37) % 500 * 2 - 499);
    in[2 * i + 1] = static_cast<std::int16_t>(-in[2 * i] + 2 * (i % 3 == 0));
  }
  auto check = [&](int table) {
    auto out = in;
    eq.process(out.data(), frames, 2, false);
    int wrong = 0;
    for (int i = 0; i < frames; ++i) {
      const int d = drawn[256 * table + i % 256];
      for (int c = 0; c < 2; ++c) wrong += out[2 * i + c] != flat(in[2 * i + c], d);
    }
    EXPECT_EQ(wrong, 0) << "samples off the dither of their frame, table " << table;
  };
  check(0);
  eq.clear_and_renew();
  check(1);
}

}  // namespace
}  // namespace audiofx::test
