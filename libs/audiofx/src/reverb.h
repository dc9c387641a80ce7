// Effect 12: the reverb, random early reflections read from a feedback comb;
// one instance per channel, each with its own random taps.
#pragma once

#include <cstdint>
#include <vector>

namespace audiofx {

struct reverb_settings {
  std::int16_t taps = 20;
  std::int32_t spread = 20, offset = 5, decay = 10, feedback_delay = 20;  // metres
  std::int32_t feedback_gain = -10, level = -10;                          // dB
};

// A distance in metres as a delay in samples at the speed of sound.
std::int32_t reverb_distance_samples(std::int32_t metres, int rate);

class reverb_rec {
public:
  reverb_rec();
  // Draws new random taps from the settings and zeroes the comb.
  void make(const reverb_settings& s, int rate);
  // The comb's feedback gain and the reverberation level, in dB.
  void set_levels(std::int32_t feedback_gain_db, std::int32_t level_db);
  void clear();
  void process(float* values, int n);
  std::int16_t tap_delay(int k) const { return delays_[k]; }
  float tap_gain(int k) const { return gains_[k]; }
  std::int16_t feedback_delay() const { return feedback_delay_; }

private:
  static constexpr int MAX_TAPS = 100;
  std::uint16_t position_ = 0;
  std::int16_t tap_count_ = 0;
  std::int16_t delays_[MAX_TAPS] = {};
  float gains_[MAX_TAPS] = {};
  std::int16_t feedback_delay_ = 0;
  float g1_ = 0, g2_ = 0;
  std::vector<float> buffer_;  // 65536 entries, indexed modulo 65536
};

}  // namespace audiofx
