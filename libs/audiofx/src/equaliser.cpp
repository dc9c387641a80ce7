/*
 * Computes coefficient tables for banks of second-order band-pass sections and runs 16-bit samples
 * through them. set_band_count must come before process has any effect: it picks a table by rate
 * and band count, sets the gains to 0 dB and clears the state. The tables are function statics, so
 * the pointer an equaliser keeps stays valid. process scales each sample by the preamp, sums the
 * weighted band outputs, optionally sends the sum through the bank again, and adds part of the
 * direct signal. Ring and dither positions carry over between calls.
 */
#include "equaliser.h"

#include "random.h"
#include "sample.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

namespace audiofx {
namespace {

// Solves a quadratic for the pole parameter that gives a squared gain of 0.5 at the lower band
// edge. As c is a / 4, the doubled roots multiply to 1, so the smaller root keeps 2 * beta0 below
// 1 and the feedback stable. The section then has gain 1 at fc and blocks both 0 Hz and fs / 2.
eq_band_rec design_band(double fc, double fs, double width_octaves) {
  const double theta0 = 2 * PI * fc / fs;
  const double edge = fc / std::pow(2.0, width_octaves / 2);
  const double theta1 = 2 * PI * edge / fs;
  const double g = 0.5;  // squared gain at the band edge
  const double c0 = std::cos(theta0), c1 = std::cos(theta1), s1 = std::sin(theta1);
  const double a = g * c0 * c0 - 2 * g * c1 * c0 + g - s1 * s1;
  const double b = 2 * g * c1 * c1 + g * c0 * c0 - 2 * g * c1 * c0 - g + s1 * s1;
  const double c = 0.25 * g * c0 * c0 - 0.5 * g * c1 * c0 + 0.25 * g - 0.25 * s1 * s1;
  const double root = std::sqrt(b * b - 4 * a * c);
  const double r1 = (-b + root) / (2 * a), r2 = (-b - root) / (2 * a);
  const double beta0 = std::min(r1, r2);

  eq_band_rec band;
  band.centre = static_cast<float>(fc);
  char label[32];
  if (fc >= 1000)
    std::snprintf(label, sizeof label, "%gK", fc / 1000);
  else
    std::snprintf(label, sizeof label, "%g", fc);
  // string::copy writes no terminator; the zeroed label and the byte held back supply it. A centre
  // of 5500 gives "5.5K".
  std::string(label).copy(band.label, sizeof band.label - 1);
  band.beta = static_cast<float>(2 * beta0);
  band.alpha = static_cast<float>(0.5 - beta0);
  band.gamma = static_cast<float>((1 + 2 * beta0) * c0);
  return band;
}

std::vector<eq_band_rec> design_table(double fs, double width, std::initializer_list<double> centres) {
  std::vector<eq_band_rec> table;
  for (double fc : centres) table.push_back(design_band(fc, fs, width));
  return table;
}

// The top centre must stay below half the rate: 5500 under 5512.5 here, 11000 under 11025 in the
// next list.
constexpr std::initializer_list<double> K10_11025 = {31, 62, 125, 250, 500, 1000, 2000, 3000, 4000, 5500};
constexpr std::initializer_list<double> K10_22050 = {31, 62, 125, 250, 500, 1000, 2000, 4000, 8000, 11000};
constexpr std::initializer_list<double> K10 = {31, 62, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};
constexpr std::initializer_list<double> K15 = {25,   40,   63,   100,  160,  250,   400,  630,
                                               1000, 1600, 2500, 4000, 6300, 10000, 16000};
constexpr std::initializer_list<double> K25 = {20,   31.5, 40,   50,    80,    100,   125,  160,  250,
                                               315,  400,  500,  800,   1000,  1250,  1600, 2500, 3150,
                                               4000, 5000, 8000, 10000, 12500, 16000, 20000};
constexpr std::initializer_list<double> K31 = {20,   25,   31.5, 40,   50,   63,    80,    100,   125,  160,  200,
                                               250,  315,  400,  500,  630,  800,   1000,  1250,  1600, 2000, 2500,
                                               3150, 4000, 5000, 6300, 8000, 10000, 12500, 16000, 20000};

// The first call builds all eight tables. The band width narrows as the count grows, from one
// octave for 10 bands to a third for 25 and 31; any other count falls to the ten-band table.
const std::vector<eq_band_rec>& table_for(double fs, int band_count) {
  static const std::vector<eq_band_rec> t44_10 = design_table(44100, 1, K10);
  static const std::vector<eq_band_rec> t44_15 = design_table(44100, 2.0 / 3, K15);
  static const std::vector<eq_band_rec> t44_25 = design_table(44100, 1.0 / 3, K25);
  static const std::vector<eq_band_rec> t44_31 = design_table(44100, 1.0 / 3, K31);
  static const std::vector<eq_band_rec> t48_10 = design_table(48000, 1, K10);
  static const std::vector<eq_band_rec> t48_15 = design_table(48000, 2.0 / 3, K15);
  static const std::vector<eq_band_rec> t48_25 = design_table(48000, 1.0 / 3, K25);
  static const std::vector<eq_band_rec> t48_31 = design_table(48000, 1.0 / 3, K31);
  const bool r48 = fs == 48000;
  switch (band_count) {
    case 15: return r48 ? t48_15 : t44_15;
    case 25: return r48 ? t48_25 : t44_25;
    case 31: return r48 ? t48_31 : t44_31;
    default: return r48 ? t48_10 : t44_10;
  }
}

}  // namespace

bool equaliser_rate(int rate) { return rate == 11025 || rate == 22050 || rate == 44100 || rate == 48000; }

const std::vector<eq_band_rec>& eq_band_table(int rate, int band_count) {
  static const std::vector<eq_band_rec> t11 = design_table(11025, 1, K10_11025);
  static const std::vector<eq_band_rec> t22 = design_table(22050, 1, K10_22050);
  if (rate == 11025) return t11;
  if (rate == 22050) return t22;
  return table_for(rate == 48000 ? 48000 : 44100, band_count);
}

// 0 dB gives a weight of almost exactly 0, +12 dB about 0.41 and -12 dB about -0.16: a cut
// subtracts the band from the direct signal.
double eq_band_gain(double db) {
  return 0.25220207857061455 * std::exp(0.080178361802353992 * db) - 0.25220207852836563;
}

// The factor doubles every 10 dB: +10 gives about 2, -10 about 0.5.
double eq_preamp_gain(double db) {
  return 0.99999946497217584 * std::exp(0.069314738656671843 * db) + 3.7119444716771826e-7;
}

void equaliser::set_band_count(int band_count, int rate) {
  band_count_ = band_count;
  table_ = &eq_band_table(rate, band_count);
  for (int c = 0; c < CHANNELS; ++c) {
    set_preamp(c, 0);
    // Resets the bands beyond the current count too, so a later, larger table starts flat.
    for (int b = 0; b < EQ_MAX_BANDS; ++b) set_band_gain(b, c, 0);
  }
  clear_and_renew();
}

void equaliser::set_band_gain(int band, int channel, double db) {
  if (band >= 0 && band < EQ_MAX_BANDS && channel >= 0 && channel < CHANNELS) gain_[band][channel] = eq_band_gain(db);
}

void equaliser::set_preamp(int channel, double db) {
  if (channel >= 0 && channel < CHANNELS) preamp_[channel] = eq_preamp_gain(db);
}

void equaliser::clear_and_renew() {
  for (auto& band : first_)
    for (auto& h : band) h = history{};
  for (auto& band : second_)
    for (auto& h : band) h = history{};
  // A non-negative draw yields -2, -1, 0 or 1.
  for (double& d : dither_) d = fx_rand() % 4 - 2;
  dither_index_ = 0;
}

// Expects interleaved samples of at most two channels, the size of the gain and history arrays.
// Without a table the samples stay untouched.
void equaliser::process(std::int16_t* pcm, int frames, int channels, bool second_stage) {
  if (!table_) return;
  const int bands = static_cast<int>(table_->size());
  const eq_band_rec* coef = table_->data();
  for (int i = 0; i < frames; ++i) {
    const double dither = dither_[dither_index_];
    for (int c = 0; c < channels; ++c) {
      std::int16_t& sample = pcm[i * channels + c];
      const double x = sample * preamp_[c] + dither;
      double acc = 0;
      for (int b = 0; b < bands; ++b) {
        history& h = first_[b][c];
        h.x[current_] = x;
        const double y =
            coef[b].alpha * (x - h.x[minus2_]) + coef[b].gamma * h.y[minus1_] - coef[b].beta * h.y[minus2_];
        h.y[current_] = y;
        acc += y * gain_[b][c];
      }
      if (second_stage) {
        // Unlike the first pass, this one runs in series: each band filters the sum already
        // changed by the bands before it.
        for (int b = 0; b < bands; ++b) {
          history& h = second_[b][c];
          h.x[current_] = acc;
          const double y =
              coef[b].alpha * (acc - h.x[minus2_]) + coef[b].gamma * h.y[minus1_] - coef[b].beta * h.y[minus2_];
          h.y[current_] = y;
          acc += 2 * y * gain_[b][c];
        }
      }
      // With flat bands, no second pass, sample 1000 and dither 1, x is about 1001, out about
      // 450.2, r 450, and 562.5 goes to to_sample.
      const double out = acc + 0.45 * x - 0.25 * dither;
      const double r = limit_sample(std::nearbyint(out));  // halves to even
      sample = to_sample(r * 1.25);
    }
    // The three positions rotate once per frame, after every channel and both passes have used
    // them; the slot just written becomes minus1_ and the oldest is overwritten next.
    current_ = (current_ + 1) % 3;
    minus2_ = (minus2_ + 1) % 3;
    minus1_ = (minus1_ + 1) % 3;
    dither_index_ = (dither_index_ + 1) % DITHER;
  }
}

}  // namespace audiofx
