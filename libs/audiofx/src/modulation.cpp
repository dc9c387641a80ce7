/*
 * Applies three oscillator-driven effects in place to blocks of float samples. Each object carries
 * its oscillator position from one call to the next, so a sweep runs on smoothly across blocks.
 * The phaser also keeps its filter state and the vibrato its delay buffers. The vibrato must be
 * reset before it has any effect, and its settings applied after that, because a reset restores
 * the default depth and period.
 */
#include "modulation.h"

#include "sample.h"

#include <algorithm>
#include <cmath>

namespace audiofx {

void amplitude_modulation::set(std::int16_t depth_percent, std::int16_t period_ms, bool triangle) {
  depth_ = depth_percent * 0.01;
  period_ms_ = std::max<int>(period_ms, 1);
  triangle_ = triangle;
}

void amplitude_modulation::process(float* values, int n, int rate) {
  // The sine turns through 2 pi per period, the triangle through 1.
  const double turn = triangle_ ? 1.0 : 2 * PI;
  const double w = turn * 1000 / (double(period_ms_) * rate);
  for (int i = 0; i < n; ++i) {
    const double phi = i * w + phase_;
    double o;
    if (triangle_) {
      const double t = std::fmod(phi, 1.0);
      // The triangle runs from -1 up to 0 and back, so depth 0.2 gives gains of 0.8 to 1, while
      // the sine gives 0.8 to 1.2.
      o = t < 0.5 ? 2 * t - 1 : 1 - 2 * t;
    } else {
      o = std::sin(phi);
    }
    values[i] = static_cast<float>(limit_sample(values[i] * (1 + depth_ * o)));
  }
  phase_ = static_cast<float>(std::fmod(phase_ + n * w, turn));
}

void phaser_rec::set_sweep(const phaser_settings& s, int rate) {
  const float half = rate / 2.0f;
  // Sweep limits become fractions of half the sample rate: 440 Hz at 44100 is about 0.02. The
  // sweep rate is in hundredths of a hertz, so 50 is 0.5 Hz.
  low_ = static_cast<float>(static_cast<std::int32_t>(s.lowest)) / half;
  high_ = static_cast<float>(static_cast<std::int32_t>(s.highest)) / half;
  step_ = static_cast<float>(2 * PI * (static_cast<std::int32_t>(s.sweep) * 0.01) / rate);
}

void phaser_rec::set(const phaser_settings& s, int rate) {
  set_sweep(s, rate);
  feedback_ = s.feedback * 0.01f;
  wet_ = s.wet * 0.1f;
}

void phaser_rec::process(float* values, int n) {
  for (int i = 0; i < n; ++i) {
    const float x = values[i];
    const float s = low_ + (high_ - low_) * (std::sin(phase_) + 1) / 2;
    phase_ += step_;
    if (phase_ >= 6.28318f) phase_ -= 6.28318f;
    const float a = (1 - s) / (1 + s);
    // Feeds back the last stage's output for the previous sample.
    float u = x + feedback_ * last_;
    for (stage& st : stages_) {
      st.a = a;
      const float y = st.z - a * u;
      st.z = a * y + u;
      u = y;
    }
    last_ = u;
    values[i] = limit_sample(0.9f * (x + wet_ * u));
  }
}

void vibrato::reset(int rate) {
  length_ = std::max(rate, 1);
  for (auto& b : buffer_) b.assign(std::size_t(length_), 0.0);
  write_[0] = write_[1] = 0;
  read_[0] = read_[1] = 0;
  depth_ = 25;
  period_ = std::max<std::int64_t>(static_cast<std::int64_t>(rate * 0.1), 1);
  build_table();
}

void vibrato::set(std::int32_t period, std::int32_t depth, int rate, int channels) {
  depth_ = depth;
  // The index advances on every channel pass: 20 hundredths in stereo at 48000 make 19200 steps,
  // which is 9600 frames or 0.2 seconds.
  period_ = std::max<std::int64_t>(static_cast<std::int64_t>(double(period) * channels * rate * 0.01), 1);
  build_table();
}

void vibrato::release() {
  for (auto& b : buffer_) b = {};
  table_ = {};
}

void vibrato::build_table() {
  // The delay swings between D and 3D: keep 3D inside the buffer.
  depth_ = std::clamp(depth_, 0, (length_ - 1) / 3);
  table_.resize(std::size_t(length_));
  for (int k = 0; k < length_; ++k) table_[k] = depth_ * std::sin(2 * PI * k / length_);
}

void vibrato::process(float* values, int n, int channel) {
  std::vector<double>& b = buffer_[channel];
  // Without a reset, or after release, the samples pass through unchanged.
  if (b.size() != std::size_t(length_) || table_.empty()) return;
  int& w = write_[channel];
  int& r = read_[channel];
  for (int i = 0; i < n; ++i) {
    b[w] = values[i];
    if (++w == length_) w = 0;
    // When the writer has wrapped and the reader has not, the writer counts as one length ahead:
    // with length 48000, w = 10 becomes 48010.
    const int wrapped = w < r ? w + length_ : w;
    if (++index_ >= period_) index_ = 0;
    const std::int64_t t = std::int64_t(length_) * index_ / period_;
    int next = static_cast<int>(wrapped - 2 * depth_ - table_[t]);
    if (next >= length_) next -= length_;
    // Until enough samples are written the position is negative, so the reader waits at 0.
    if (next < 0) next = 0;
    r = next;
    values[i] = static_cast<float>(b[r]);
  }
}

}  // namespace audiofx
