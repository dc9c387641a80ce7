// Filter building blocks of the distortion and the overdrive: a bank of
// one-pole RC sections (with a resonator state) for two channels, and a
// two-pole Chebyshev low-pass.
#pragma once

namespace audiofx {

class rc_section_rec {
public:
  enum mode_kind { HIGH_PASS = 0, LOW_PASS = 1 };
  // Sets the corner; order, gain and states stay.
  void design(double corner, int rate, int channels);
  void reset(int order, double gain);
  // The cascade of `order` sections over the values of one channel.
  void pass(float* values, int n, int channel, mode_kind mode);
  // The distortion's resonant output stage at frequency f, on the states of
  // slot 4 + channel.
  void resonate(float* values, int n, int channel, double f, int rate, int channels);

private:
  static constexpr int SLOTS = 40;
  double s_[SLOTS] = {};
  double p_[SLOTS] = {};
  double v_[SLOTS] = {};
  double order_ = 0;
  double gain_ = 1;
  double a_ = 0;
};

struct cheby_biquad_rec {
  double a0 = 0, a1 = 0, a2 = 0, b1 = 0, b2 = 0;
  struct state {
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  };
  void design(double fs, double fc);  // 1 % ripple, one pole pair
  double filter(state& s, double x) const {
    const double y = a0 * x + a1 * s.x1 + a2 * s.x2 + b1 * s.y1 + b2 * s.y2;
    s.x2 = s.x1;
    s.x1 = x;
    s.y2 = s.y1;
    s.y1 = y;
    return y;
  }
};

}  // namespace audiofx
