// Effects 6, 9 and 16, driven by a low-frequency oscillator: amplitude
// modulation (tremolo), the phaser (six swept all-pass stages with
// feedback) and the vibrato (a swept delay).
#pragma once

#include <cstdint>
#include <vector>

namespace audiofx {

class amplitude_modulation {
public:
  void set(std::int16_t depth_percent, std::int16_t period_ms, bool triangle);
  void process(float* values, int n, int rate);

private:
  double depth_ = 0.2;
  int period_ms_ = 1000;
  bool triangle_ = false;
  float phase_ = 0;  // one oscillator for all channel passes
};

struct phaser_settings {
  float lowest = 440, highest = 1600, sweep = 50, feedback = 69, wet = 10;
};

class phaser_rec {
public:
  // The sweep limits and rate; feedback, wet, phase and stages stay.
  void set_sweep(const phaser_settings& s, int rate);
  // Every derived value.
  void set(const phaser_settings& s, int rate);
  void process(float* values, int n);

private:
  struct stage {
    float a = 0, z = 0;
  };
  stage stages_[6];
  float low_ = 440.0f / 22050, high_ = 1600.0f / 22050;
  float feedback_ = 0.7f;
  float phase_ = 0;
  float step_ = static_cast<float>(2 * 3.14159265358979323846 * 0.5 / 44100);
  float wet_ = 0.6f;
  float last_ = 0;
};

class vibrato {
public:
  // New zeroed buffers of one second per channel, depth 25, a period of a
  // tenth of a second; the oscillator index stays.
  void reset(int rate);
  // Depth in samples and period in hundredths of a second (counted over all
  // channel passes); buffers and indices stay.
  void set(std::int32_t period, std::int32_t depth, int rate, int channels);
  void release();
  void process(float* values, int n, int channel);

private:
  void build_table();
  int length_ = 48000;  // L: buffer length, and N: table length
  int depth_ = 25;
  std::int64_t period_ = 4800;  // M, in samples
  std::int64_t index_ = 0;      // j
  std::vector<double> buffer_[2];
  int write_[2] = {}, read_[2] = {};
  std::vector<double> table_;
};

}  // namespace audiofx
