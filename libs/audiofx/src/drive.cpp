#include "drive.h"

#include "sample.h"

#include <algorithm>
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

namespace {

constexpr int MAX_NEWTON_STEPS = 100;

// One step of Newton's method on the clipper's node equation for the diode
// voltage vd; false once the step is small enough (or no longer finite, in
// which case vd stays). The function is monotonic, so it converges; the cap
// on the steps only guards against a step that stops shrinking in floating
// point.
inline bool newton_step(double& vd, double u, double i_in, double rs) {
  const double w = u - vd;
  const double e = std::exp(w / 0.3);
  const double f = w / rs + 1e-11 * (e - 1 / e) + i_in;
  const double df = -1 / rs - (1e-11 / 0.3) * (e + 1 / e);
  const double delta = f / df;
  if (!std::isfinite(delta)) return false;
  vd -= delta;
  return std::fabs(delta) > 0.01;
}

}  // namespace

// A block is taken for silence from a few sampled positions and its end.
bool overdrive::silent(const float* values, int n) {
  if (values[n - 1] != 0) return false;
  for (int position : {0, 1, 16, 17, 24, 25, 32, 33})
    if (position < n && values[position] != 0) return false;
  return true;
}

// The input side of the circuit for one sample: the input interpolated to
// four sub-samples, each with the current into the clipper through the
// smoothing stage. It depends on the input alone, never on the clipper, so
// it can run ahead of it.
void overdrive::drive_inputs(double v, double u[4], double i_in[4]) {
  for (int k = 0; k < 4; ++k) {
    u[k] = previous_input_ + (v - previous_input_) * k / 4;
    smoothing_ = k1_ * u[k] + k2_ * smoothing_;
    i_in[k] = (u[k] - smoothing_) / 4700;
  }
  previous_input_ = v;
}

// The clipper's voltage for one sub-sample, from the channel's last one.
double overdrive::clipper_voltage(double u, double i_in, int channel) {
  const double rs = settings_.resistance;
  double& vd = vd_[channel];
  for (int step = 0; step < MAX_NEWTON_STEPS && newton_step(vd, u, i_in, rs); ++step) {}
  return vd;
}

// The two anti-alias filters after the clipper; the output of the last one.
double overdrive::anti_alias(double vd, int channel) {
  const double y = first_.filter(first_state_[channel], vd);
  return second_.filter(second_state_[channel], y);
}

void overdrive::process(float* values, int n, int channel) {
  if (silent(values, n)) {
    previous_input_ = 0;
    vd_[0] = vd_[1] = 0;
    return;
  }
  for (int i = 0; i < n; ++i) {
    double u[4], i_in[4], z = 0;
    drive_inputs(values[i] * 0.0032, u, i_in);
    for (int k = 0; k < 4; ++k) z = anti_alias(clipper_voltage(u[k], i_in[k], channel), channel);
    values[i] = static_cast<float>(limit_sample(z * 1000));
  }
  if (settings_.tone_on > 0) tone_.pass(values, n, channel, rc_section_rec::LOW_PASS);
}

// The same as process(left, n, 0) and then process(right, n, 1). The input
// side is shared (the right block goes on from where the left one left it),
// but the clippers and filters of the two channels are apart: they run side
// by side, so that the processor overlaps the two chains of Newton steps,
// whose every operation waits for the one before.
void overdrive::process_pair(float* left, float* right, int n) {
  if (silent(left, n) || silent(right, n)) {
    process(left, n, 0);
    process(right, n, 1);
    return;
  }
  // The right block's input side starts where the whole left block ends.
  double inputs[2][2] = {{previous_input_, smoothing_}, {}};
  double u[4], i_in[4];
  for (int i = 0; i < n; ++i) drive_inputs(left[i] * 0.0032, u, i_in);
  inputs[1][0] = previous_input_;
  inputs[1][1] = smoothing_;
  const double rs = settings_.resistance;
  float* values[2] = {left, right};
  for (int start = 0; start < n; start += PAIR_CHUNK) {
    const int count = std::min(PAIR_CHUNK, n - start);
    double chunk_u[2][4 * PAIR_CHUNK], chunk_i[2][4 * PAIR_CHUNK];
    for (int c = 0; c < 2; ++c) {
      previous_input_ = inputs[c][0];
      smoothing_ = inputs[c][1];
      for (int i = 0; i < count; ++i)
        drive_inputs(values[c][start + i] * 0.0032, &chunk_u[c][4 * i], &chunk_i[c][4 * i]);
      inputs[c][0] = previous_input_;
      inputs[c][1] = smoothing_;
    }
    for (int i = 0; i < count; ++i) {
      double z[2] = {0, 0};
      for (int k = 4 * i; k < 4 * i + 4; ++k) {
        bool going[2] = {true, true};
        for (int step = 0; step < MAX_NEWTON_STEPS && (going[0] || going[1]); ++step)
          for (int c = 0; c < 2; ++c)
            if (going[c]) going[c] = newton_step(vd_[c], chunk_u[c][k], chunk_i[c][k], rs);
        for (int c = 0; c < 2; ++c) z[c] = anti_alias(vd_[c], c);
      }
      for (int c = 0; c < 2; ++c) values[c][start + i] = static_cast<float>(limit_sample(z[c] * 1000));
    }
  }
  // The state the right block leaves.
  previous_input_ = inputs[1][0];
  smoothing_ = inputs[1][1];
  if (settings_.tone_on > 0) {
    tone_.pass(left, n, 0, rc_section_rec::LOW_PASS);
    tone_.pass(right, n, 1, rc_section_rec::LOW_PASS);
  }
}

}  // namespace audiofx
