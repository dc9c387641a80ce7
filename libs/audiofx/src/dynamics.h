// Effects 2 and 10: the compressor and the noise gate. Each keeps one state
// for all channels: the channel passes follow one another in it.
#pragma once

#include <cstdint>

namespace audiofx {

class compressor {
public:
  // Coefficients from the record's threshold (dB), slope (tenths), attack
  // and release (ms); the envelope and the gain run on.
  void configure(std::int32_t threshold_db, std::int32_t slope, std::int32_t attack_ms, std::int32_t release_ms,
                 int rate);
  void reset_gain() { gain_ = 1; }
  void process(float* values, int n);

private:
  double envelope_ = 0, gain_ = 1;
  double threshold_ = 0, slope_ = 0;
  double attack_ = 0, release_ = 0, envelope_coef_ = 0;
};

struct gate_settings {
  std::int32_t open = 500, close = 410;
  std::int32_t hold = 0, release = 0, attack = 0;  // samples over all channels
};

class noise_gate {
public:
  void set(const gate_settings& s) { settings_ = s; }
  void process(float* values, int n);

private:
  gate_settings settings_;
  bool open_ = false;
  std::int32_t hold_count_ = 0, release_count_ = 0, attack_count_ = 0;
  double release_gain_ = 1, attack_gain_ = 1;
};

}  // namespace audiofx
