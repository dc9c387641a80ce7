/*
 * Sweeps a delay along a 360-entry sine table and mixes the delayed signal with the input. Until
 * create_lines has run, and again after release, process leaves the block as it is. Each channel
 * has its own line, but both advance one phase, so a pass starts where the previous pass left the
 * sweep.
 */
#include "sweep_delay.h"

#include "sample.h"

#include <algorithm>
#include <cmath>

namespace audiofx {
namespace {
// The deepest sweep: the chorus at depth 50 and table value 1024.
constexpr int DEEPEST_DELAY = ((1024 / 16) + 1024) * 50 * 128 / 2048;
}  // namespace

void delay_line_rec::create(int n) {
  size_ = n + 1;
  values_.assign(std::size_t(size_), 0.0f);
  position_ = 0;
}

int sweep_delay::table_value(int degrees) {
  return static_cast<int>(std::lround(1024 * std::sin(2 * PI * degrees / 360)));
}

sweep_delay::sweep_delay(mode_kind mode) : mode_(mode) {
  for (int k = 0; k < 360; ++k) table_[k] = table_value(k);
}

void sweep_delay::create_lines(int rate) {
  for (auto& line : lines_) line.create(std::max(rate, DEEPEST_DELAY));
}

void sweep_delay::release() {
  for (auto& line : lines_) line = delay_line_rec{};
}

int sweep_delay::delay_for(int t) const {
  const int d =
      mode_ == FLANGER ? ((t + 1024) * settings_.depth * 8) / 2048 : ((t / 16) + 1024) * settings_.depth * 128 / 2048;
  return std::max(d, 0);
}

void sweep_delay::process(float* values, int n, int channel) {
  delay_line_rec& line = lines_[channel];
  if (line.size() == 0) return;
  const float step = settings_.speed / 1000.0f;
  const float dry = static_cast<float>(settings_.dry), wet = static_cast<float>(settings_.wet);
  const float feedback = static_cast<float>(settings_.feedback);
  for (int i = 0; i < n; ++i) {
    const float x = values[i];
    const int d = delay_for(table_[static_cast<int>(phase_)]);
    phase_ += step;
    // A phase that reaches 359 starts over, so a forward sweep reads entries 0 to 358.
    if (phase_ >= 359) phase_ = 0;
    // The read precedes the push, so the wet signal arrives d + 1 samples late, even at a delay of
    // 0.
    const float y = line.read(d);
    values[i] = limit_sample(0.85f * (dry * x / 256 + wet * y / 256));
    line.push(x + feedback * y / 256);
  }
}

}  // namespace audiofx
