/*
 * Turns distances in metres and levels in dB into tap delays and gains, then runs one channel's
 * block through a feedback comb sample by sample. make draws the taps at random, sets the levels
 * and zeroes the comb; process stores each sample with its feedback, reads the taps from the comb
 * and adds their scaled sum to the input. The position runs on from block to block, so a channel's
 * blocks must arrive in order.
 */
#include "reverb.h"

#include "random.h"

#include <algorithm>
#include <cmath>

namespace audiofx {
namespace {
constexpr std::size_t BUFFER = 65536;
// 1/330 (330 m/s) in single precision: a little below the exact value, so a
// product that is an exact multiple of 330 gives one sample less.
constexpr float SECONDS_PER_METRE = 1.0f / 330.0f;

std::uint16_t wrap16(std::int64_t v) { return static_cast<std::uint16_t>(v & 0xFFFF); }
std::int16_t signed16(std::int64_t v) { return static_cast<std::int16_t>(wrap16(v)); }
}  // namespace

std::int32_t reverb_distance_samples(std::int32_t metres, int rate) {
  const double d = static_cast<std::int16_t>(metres) * static_cast<double>(rate) * double(SECONDS_PER_METRE);
  return static_cast<std::int32_t>(d);
}

reverb_rec::reverb_rec() : buffer_(BUFFER, 0.0f) {}

void reverb_rec::make(const reverb_settings& s, int rate) {
  const std::uint16_t spread = wrap16(2 * std::int64_t(reverb_distance_samples(s.spread, rate)));
  const std::uint16_t offset = wrap16(reverb_distance_samples(s.offset, rate));
  const std::uint16_t decay = wrap16(2 * std::int64_t(reverb_distance_samples(s.decay, rate)));
  tap_count_ = std::clamp<std::int16_t>(s.taps, 0, MAX_TAPS);
  for (int k = 0; k < tap_count_; ++k) {
    // Each tap takes two draws, delay first and gain second; another order gives other taps for
    // the same seed.
    const int r1 = fx_rand();
    const float x = static_cast<float>(r1) / 32767 * spread;
    delays_[k] = signed16(static_cast<std::int64_t>(offset + x));
    const int r2 = fx_rand();
    // A decay length of 0 samples leaves only a reflection at no distance.
    const double fade = decay == 0 ? (x == 0 ? 1.0 : 0.0) : std::exp(-x / decay);
    gains_[k] = static_cast<float>((2.0 * r2 - 1) / 32767 * fade);
  }
  feedback_delay_ = signed16(2 * std::int64_t(reverb_distance_samples(s.feedback_delay, rate)));
  set_levels(s.feedback_gain, s.level);
  clear();
}

void reverb_rec::set_levels(std::int32_t feedback_gain_db, std::int32_t level_db) {
  g1_ = static_cast<float>(std::pow(10.0, static_cast<std::int16_t>(feedback_gain_db) / 20.0));
  g2_ = static_cast<float>(std::pow(10.0, static_cast<std::int16_t>(level_db) / 20.0));
}

void reverb_rec::clear() { std::fill(buffer_.begin(), buffer_.end(), 0.0f); }

void reverb_rec::process(float* values, int n) {
  float* buffer = buffer_.data();
  for (int i = 0; i < n; ++i) {
    const float x = values[i] / 32768;
    // Indexes wrap modulo 65536, so a delay of 40000, kept as -25536, still reads 40000 samples
    // back. The read comes before the write: a feedback delay of 0 gets the value of 65536 samples
    // ago.
    const float w = x - g1_ * buffer[std::uint16_t(position_ - feedback_delay_)];
    buffer[position_] = w;
    float sum = x;
    for (int k = 0; k < tap_count_; ++k) sum += gains_[k] * buffer[std::uint16_t(position_ - delays_[k])];
    const float out = std::clamp(x + g2_ * sum, -1.0f, 1.0f);
    // clamp lets NaN through; the comparison with itself turns it into 0.
    values[i] = (out == out ? out : 0.0f) * 32767;
    ++position_;
  }
}

}  // namespace audiofx
