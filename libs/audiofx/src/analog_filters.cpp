/*
 * The RC bank filters one channel's block in place and keeps its states between calls, so a stream
 * can arrive in pieces. Before pass runs, reset must have set the order and gain and design the
 * corner; resonate uses none of the three. The Chebyshev design only computes coefficients, and
 * its caller holds the states.
 */
#include "analog_filters.h"

#include "sample.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace audiofx {

// The channel count cancels out, leaving a = 2000 * PI * corner / rate: a corner of 1000 at rate
// 48000 gives about 131, so a state loses about 13 % per sample.
void rc_section_rec::design(double corner, int rate, int channels) {
  const double r = 1 / (2 * PI * channels * corner * 1000);
  a_ = 1 / (rate * channels * r);
  // Each section updates its state by (1 - a / 1000); beyond a = 2000 a
  // corner close to the sample rate would make it grow without end.
  a_ = std::min(a_, 1999.0);
}

void rc_section_rec::reset(int order, double gain) {
  // Each section takes four slots, two modes by two channels, so 40 slots hold at most ten
  // sections.
  order_ = std::clamp(order, 0, SLOTS / 4);
  gain_ = gain;
  std::fill(std::begin(s_), std::end(s_), 0.0);
  std::fill(std::begin(p_), std::end(p_), 0.0);
  std::fill(std::begin(v_), std::end(v_), 0.0);
}

void rc_section_rec::pass(float* values, int n, int channel, mode_kind mode) {
  const int sections = static_cast<int>(order_);
  for (int i = 0; i < sections; ++i) {
    const int j = 4 * i + 2 * mode + channel;
    for (int k = 0; k < n; ++k) {
      const double x = values[k];
      const double d = x - p_[j];
      p_[j] = x;
      s_[j] += (d - a_ * s_[j]) * 0.001;
      const double y = mode == HIGH_PASS ? 1000 * s_[j] : x - 1000 * s_[j];
      // The gain applies in every section: four sections at 1.5 multiply by about 5.06.
      values[k] = static_cast<float>(y * gain_);
    }
  }
}

void rc_section_rec::resonate(float* values, int n, int channel, double f, int rate, int channels) {
  // These are also the slots of the second high-pass section, so one bank should not serve both
  // uses.
  const int j = 4 + channel;
  const double w = PI * channels * f;
  const double b = 0.2 * w * w / (double(rate) * channels);
  const double g = 1 / (0.05 * rate * channels);
  for (int k = 0; k < n; ++k) {
    const double x = values[k];
    const double d = x - p_[j];
    p_[j] = x;
    v_[j] += g * (d - b * s_[j] - 300 * v_[j]);
    s_[j] += v_[j];
    values[k] = static_cast<float>(to_int32(500 * s_[j]));
  }
}

void cheby_biquad_rec::design(double fs, double fc) {
  double rp = -std::cos(PI / 4), ip = std::sin(PI / 4);
  const double es = std::sqrt(std::pow(100.0 / (100 - 1), 2) - 1);
  const double vx = 0.5 * std::log(1 / es + std::sqrt(1 / (es * es) + 1));
  double kx = 0.5 * std::log(1 / es + std::sqrt(1 / (es * es) - 1));
  kx = (std::exp(kx) + std::exp(-kx)) / 2;
  rp = rp * ((std::exp(vx) - std::exp(-vx)) / 2) / kx;
  ip = ip * ((std::exp(vx) + std::exp(-vx)) / 2) / kx;

  const double t = 2 * std::tan(0.5);
  const double m = rp * rp + ip * ip;
  const double d = 4 - 4 * rp * t + m * t * t;
  const double x0 = t * t / d, x1 = 2 * t * t / d, x2 = t * t / d;
  const double y1 = (8 - 2 * m * t * t) / d, y2 = (-4 - 4 * rp * t - m * t * t) / d;

  const double w = 2 * PI * fc / fs;
  // Moves the prototype's cutoff from 1 radian per sample to w; at w = 1, k is 0 and the
  // coefficients stay unchanged.
  const double k = std::sin(0.5 - w / 2) / std::sin(0.5 + w / 2);
  const double dd = 1 + y1 * k - y2 * k * k;
  a0 = (x0 - x1 * k + x2 * k * k) / dd;
  a1 = (-2 * x0 * k + x1 + x1 * k * k - 2 * x2 * k) / dd;
  a2 = (x0 * k * k - x1 * k + x2) / dd;
  b1 = (2 * k + y1 + y1 * k * k - 2 * y2 * k) / dd;
  b2 = (-k * k - y1 * k + y2) / dd;
}

}  // namespace audiofx
