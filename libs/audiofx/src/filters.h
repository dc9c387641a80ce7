// Effects 13, 14 and 15: the wah-wah (a resonant low-pass swept by an
// oscillator), the super bass (a low shelf) and invert.
#pragma once

#include <cstdint>

namespace audiofx {

struct biquad_state {
  float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

class wah_rec {
public:
  // Zeroed states and coefficients, counter 0.
  void reset(float step, float depth, float resonance, float start_phase);
  void process(float* values, int n);

private:
  void design();
  float start_phase_ = 0;
  float step_ = static_cast<float>(2 * 3.14159265358979323846 * 2 / 44100);
  std::int64_t counter_ = 0;
  biquad_state state_;
  float b0_ = 0, b1_ = 0, b2_ = 0, a0_ = 0, a1_ = 0, a2_ = 0;
  float depth_ = 0.7f, floor_ = 0.3f, resonance_ = 2.5f;
};

class shelf_rec {
public:
  // Designs the shelf for F Hz and G dB, states zeroed.
  void design(float frequency, float gain_db, int rate);
  void process(float* values, int n);

private:
  biquad_state state_;
  float b0_ = 1, b1_ = 0, b2_ = 0, a0_ = 1, a1_ = 0, a2_ = 0;
};

void invert(float* values, int n);

}  // namespace audiofx
