#include "drive.h"

#include "sample.h"

#include <cmath>
#include <initializer_list>

namespace audiofx {

void distortion::configure(const distortion_settings& s, int rate, int channels) {
  settings_ = s;
  preemphasis_.reset(4, 1.5);
  preemphasis_.design(s.preemphasis, rate, channels);
  resonator_.reset(4, 1.0);
  resonator_.design(s.resonance, rate, channels);
}

void distortion::process(float* values, int n, int channel, int rate, int channels) {
  preemphasis_.pass(values, n, channel, rc_section_rec::HIGH_PASS);
  const double slew = settings_.slew;
  std::int32_t& previous = previous_[channel];
  for (int i = 0; i < n; ++i) {
    double v = settings_.drive * double(values[i]) / 16;
    if (v - previous > slew) v = previous + slew;
    if (previous - v > slew) v = previous - slew;
    previous = to_int32(v);
    values[i] = static_cast<float>(settings_.level * v / 256);
  }
  resonator_.resonate(values, n, channel, settings_.resonance, rate, channels);
  for (int i = 0; i < n; ++i) values[i] = limit_sample(values[i]);
}

void overdrive::reset(const overdrive_settings& s, int rate, int channels) {
  previous_input_ = 0;
  smoothing_ = 0;
  vd_[0] = vd_[1] = 0;
  const double sub = 1.0 / (4.0 * rate);
  k1_ = sub / (sub + 0.0002209);
  k2_ = 0.0002209 / (sub + 0.0002209);
  first_.design(4.0 * rate, 12000);
  second_.design(4.0 * rate, 5500);
  for (int c = 0; c < 2; ++c) first_state_[c] = second_state_[c] = {};
  tone_.reset(10, 1.0);
  configure(s, rate, channels);
}

void overdrive::configure(const overdrive_settings& s, int rate, int channels) {
  settings_ = s;
  tone_.design(s.tone_corner, rate, channels);
}

// Newton's method on the clipper's node equation, from the channel's last
// voltage. The function is monotonic, so it converges; the cap only guards
// against a step that stops shrinking in floating point.
double overdrive::clipper_voltage(double u, int channel) {
  constexpr int MAX_STEPS = 100;
  const double rs = settings_.resistance;
  const double i_in = (u - smoothing_) / 4700;
  double& vd = vd_[channel];
  for (int step = 0; step < MAX_STEPS; ++step) {
    const double w = u - vd;
    const double e = std::exp(w / 0.3);
    const double f = w / rs + 1e-11 * (e - 1 / e) + i_in;
    const double df = -1 / rs - (1e-11 / 0.3) * (e + 1 / e);
    const double delta = f / df;
    if (!std::isfinite(delta)) break;
    vd -= delta;
    if (std::fabs(delta) <= 0.01) break;
  }
  return vd;
}

void overdrive::process(float* values, int n, int channel) {
  bool silent = values[n - 1] == 0;
  for (int position : {0, 1, 16, 17, 24, 25, 32, 33})
    if (position < n && values[position] != 0) silent = false;
  if (silent) {
    previous_input_ = 0;
    vd_[0] = vd_[1] = 0;
    return;
  }
  for (int i = 0; i < n; ++i) {
    const double v = values[i] * 0.0032;
    double z = 0;
    for (int k = 0; k < 4; ++k) {
      const double u = previous_input_ + (v - previous_input_) * k / 4;
      smoothing_ = k1_ * u + k2_ * smoothing_;
      const double vd = clipper_voltage(u, channel);
      const double y = first_.filter(first_state_[channel], vd);
      z = second_.filter(second_state_[channel], y);
    }
    previous_input_ = v;
    values[i] = static_cast<float>(limit_sample(z * 1000));
  }
  if (settings_.tone_on > 0) tone_.pass(values, n, channel, rc_section_rec::LOW_PASS);
}

}  // namespace audiofx
