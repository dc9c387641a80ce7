// Effects 4 and 5: the distortion (pre-emphasis, drive, slew limiting and a
// resonant output stage) and the overdrive (a diode clipper solved at four
// times the sample rate between anti-alias filters, with a tone filter).
#pragma once

#include "analog_filters.h"

#include <cstdint>

namespace audiofx {

struct distortion_settings {
  std::int32_t slew = 10000, level = 20, drive = 555, preemphasis = 350, resonance = 3000;
};

class distortion {
public:
  // Resets and designs both filter banks for the settings.
  void configure(const distortion_settings& s, int rate, int channels);
  void process(float* values, int n, int channel, int rate, int channels);

private:
  distortion_settings settings_;
  rc_section_rec preemphasis_, resonator_;
  std::int32_t previous_[2] = {};
};

struct overdrive_settings {
  std::int32_t resistance = 520, tone_corner = 3500, tone_on = 0;
};

class overdrive {
public:
  // Clipper and smoothing restart from 0, both anti-alias filters designed
  // for four times the rate with zeroed states, the tone bank reset.
  void reset(const overdrive_settings& s, int rate, int channels);
  // A new setting: the tone bank is designed again, its states stay.
  void configure(const overdrive_settings& s, int rate, int channels);
  void process(float* values, int n, int channel);
  // Both channels of a stereo block: the same results as process(left, n,
  // 0) followed by process(right, n, 1), in about half the time.
  void process_pair(float* left, float* right, int n);

private:
  static constexpr int PAIR_CHUNK = 256;  // samples of each channel per round
  static bool silent(const float* values, int n);
  void drive_inputs(double v, double u[4], double i_in[4]);
  double clipper_voltage(double u, double i_in, int channel);
  double anti_alias(double vd, int channel);
  overdrive_settings settings_;
  double vd_[2] = {};
  double previous_input_ = 0, smoothing_ = 0;
  double k1_ = 0, k2_ = 0;
  cheby_biquad_rec first_, second_;
  cheby_biquad_rec::state first_state_[2], second_state_[2];
  rc_section_rec tone_;
};

}  // namespace audiofx
