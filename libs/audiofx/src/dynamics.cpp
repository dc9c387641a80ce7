/*
 * Evens out loud passages and mutes quiet ones, sample by sample and in place, on floats at 16-bit
 * scale. The compressor follows the signal's power and steers a smoothed gain from it, while the
 * gate counts samples to time its attack, hold and release. Settings must be in place before a
 * block is processed, and the running state carries over from one block to the next.
 */
#include "dynamics.h"

#include <algorithm>
#include <cmath>

namespace audiofx {
namespace {
// 1 - 1 / (time in samples); a time shorter than one sample follows at once.
double follow_coefficient(std::int32_t ms, int rate) {
  const double samples = ms * double(rate) * 0.001;
  return samples < 1 ? 0.0 : 1 - 1 / samples;
}
}  // namespace

void compressor::configure(std::int32_t threshold_db, std::int32_t slope, std::int32_t attack_ms,
                           std::int32_t release_ms, int rate) {
  // The working threshold is 3 dB below the record's, taken as 16 bits.
  threshold_ = std::pow(10.0, static_cast<std::int16_t>(threshold_db - 3) / 20.0);
  slope_ = slope * 0.1;
  attack_ = follow_coefficient(attack_ms, rate);
  release_ = follow_coefficient(release_ms, rate);
  // The envelope follows the shorter of the two times.
  envelope_coef_ = attack_ms < release_ms ? attack_ : release_;
}

void compressor::process(float* values, int n) {
  const double t2 = threshold_ * threshold_;
  // Halved because envelope_ is a power. Slope 6 gives 0.6 and an exponent of -0.2, so a power of
  // four times t2 (6 dB over) aims at a gain of 0.76.
  const double exponent = (slope_ - 1) / 2;
  for (int i = 0; i < n; ++i) {
    const double s = values[i] / 32768.0;
    envelope_ = (1 - envelope_coef_) * s * s + envelope_coef_ * envelope_;
    const double target = envelope_ < t2 ? 1.0 : std::pow(envelope_ / t2, exponent);
    if (target < gain_)
      gain_ = (1 - attack_) * target + attack_ * gain_;
    else
      gain_ = (1 - release_) * target + release_ * gain_;
    double out = s * gain_;
    // NaN alone differs from itself, and clamp would let it through.
    if (!(out == out)) out = 0;
    out = std::clamp(out, -1.0, 1.0) * 32768;
    values[i] = static_cast<float>(std::min(out, 32767.0));
  }
}

void noise_gate::process(float* values, int n) {
  const gate_settings& s = settings_;
  for (int i = 0; i < n; ++i) {
    const double x = values[i];
    const double magnitude = std::fabs(x);
    // An open gate stays open down to the lower level: by default it opens at 500 and holds until
    // 410.
    const bool loud = magnitude >= (open_ ? s.close : s.open);
    if (loud) {
      open_ = true;
      hold_count_ = 0;
      release_count_ = 0;
      release_gain_ = 1;
      if (s.attack > 0 && attack_count_ < s.attack) {
        ++attack_count_;
        attack_gain_ = double(attack_count_) / s.attack;
      } else {
        attack_gain_ = 1;
      }
    } else {
      // Stops at the limit, so long silence cannot overflow the count.
      if (hold_count_ < INT32_MAX) ++hold_count_;
      if (hold_count_ >= s.hold) {
        if (magnitude < s.close) {
          open_ = false;
          attack_gain_ = 1;
          attack_count_ = 0;
        }
        if (s.release == 0) {
          release_gain_ = 0;
        } else if (release_count_ < s.release) {
          ++release_count_;
          release_gain_ = double(s.release - release_count_) / s.release;
        }
      }
    }
    values[i] = static_cast<float>(x * release_gain_ * attack_gain_);
  }
}

}  // namespace audiofx
