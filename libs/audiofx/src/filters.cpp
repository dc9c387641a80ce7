/*
 * Runs float samples in 16-bit scale through biquad filters, or negates them. Both filters divide
 * by 32767, share biquad_step, limit the result to +-1 and scale back; the feedback keeps the
 * unlimited value. The wah redesigns its coefficients while it runs, the shelf only when design is
 * called.
 */
#include "filters.h"

#include "sample.h"

#include <algorithm>
#include <cmath>

namespace audiofx {
namespace {
// Only NaN differs from itself, so it becomes 0; infinities become +-1.
float limit_unit(float y) { return y == y ? std::clamp(y, -1.0f, 1.0f) : 0.0f; }

// One sample (scaled to +-1) through the biquad with these coefficients; the
// state moves on, a result that is not a number restarting the feedback at 0.
float biquad_step(biquad_state& s, float x, float b0, float b1, float b2, float a0, float a1, float a2) {
  const float y = (b0 * x + b1 * s.x1 + b2 * s.x2 - a1 * s.y1 - a2 * s.y2) / a0;
  s.x2 = s.x1;
  s.x1 = x;
  s.y2 = s.y1;
  s.y1 = y == y ? y : 0.0f;
  return y;
}
}  // namespace

void wah_rec::reset(float step, float depth, float resonance, float start_phase) {
  step_ = step;
  depth_ = depth;
  // A resonance of 0 would divide by zero in the design; the smallest
  // setting the window offers above it stands in.
  resonance_ = std::max(resonance, 0.1f);
  start_phase_ = start_phase;
  counter_ = 0;
  state_ = {};
  b0_ = b1_ = b2_ = a0_ = a1_ = a2_ = 0;
}

void wah_rec::design() {
  // o swings between 0 and 1. With floor 0.3 and depth 0.7 the cutoff moves between about 0.015
  // and 0.284 of half the sample rate.
  const double o = (std::cos((counter_ + 1) * double(step_) + start_phase_) + 1) / 2;
  const double w0 = PI * std::exp(6 * (floor_ + (1 - floor_) * depth_ * o - 1));
  const double c = std::cos(w0);
  const double alpha = std::sin(w0) / (2 * resonance_);
  b0_ = static_cast<float>((1 - c) / 2);
  b1_ = static_cast<float>(1 - c);
  b2_ = static_cast<float>((1 - c) / 2);
  a0_ = static_cast<float>(1 + alpha);
  a1_ = static_cast<float>(-2 * c);
  a2_ = static_cast<float>(1 - alpha);
}

void wah_rec::process(float* values, int n) {
  for (int i = 0; i < n; ++i) {
    const float x = values[i] / 32767;
    // Counter 0 forces a design before the first sample, when a0_ is still 0 after reset. The
    // count runs on across calls, so block size does not alter the sweep.
    if (counter_ % 30 == 0) design();
    ++counter_;
    values[i] = limit_unit(biquad_step(state_, x, b0_, b1_, b2_, a0_, a1_, a2_)) * 32767;
  }
}

void shelf_rec::design(float frequency, float gain_db, int rate) {
  const double w = 2 * PI * frequency / rate;
  // The square root of the linear gain: 20 dB gives 3.16 here and a gain of 10 at 0 Hz.
  const double a = std::pow(10.0, gain_db / 40);
  const double beta = std::sqrt((a * a + 1) - (a - 1) * (a - 1));
  const double cw = std::cos(w), sw = std::sin(w);
  b0_ = static_cast<float>(a * ((a + 1) - (a - 1) * cw + beta * sw));
  b1_ = static_cast<float>(2 * a * ((a - 1) - (a + 1) * cw));
  b2_ = static_cast<float>(a * ((a + 1) - (a - 1) * cw - beta * sw));
  a0_ = static_cast<float>((a + 1) + (a - 1) * cw + beta * sw);
  a1_ = static_cast<float>(-2 * ((a - 1) + (a + 1) * cw));
  a2_ = static_cast<float>((a + 1) + (a - 1) * cw - beta * sw);
  state_ = {};
}

void shelf_rec::process(float* values, int n) {
  for (int i = 0; i < n; ++i) {
    const float x = values[i] / 32767;
    values[i] = limit_unit(biquad_step(state_, x, b0_, b1_, b2_, a0_, a1_, a2_)) * 32767;
  }
}

// Negating -32768 gives 32768, one past the 16-bit range, hence the limit.
void invert(float* values, int n) {
  for (int i = 0; i < n; ++i) values[i] = limit_sample(-values[i]);
}

}  // namespace audiofx
