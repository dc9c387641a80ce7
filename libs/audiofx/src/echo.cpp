#include "echo.h"

#include "sample.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace audiofx {
namespace {
constexpr int MAX_BLOCK_FRAMES = 4096;
constexpr float LONGEST_DELAY = 1.6f;
constexpr int SHIFT_EXTRA = 15000;  // d3 runs 30000 bytes past d2

// The delay in samples, computed as the product of the integer rate x
// channels and the single-precision delay.
int delay_of(float seconds, std::int64_t samples_per_second) {
  return static_cast<int>(static_cast<float>(samples_per_second) * seconds);
}
}  // namespace

void echo_effect::allocate(int rate, int channels) {
  const std::int64_t per_second = std::int64_t(rate) * channels;
  const std::int64_t five_seconds = per_second * 5;
  const std::int64_t needed =
      std::int64_t(MAX_BLOCK_FRAMES) * channels + delay_of(LONGEST_DELAY, 2 * per_second) + SHIFT_EXTRA;
  const std::size_t size = static_cast<std::size_t>(std::max(five_seconds, needed));
  line_a_.assign(size, 0);
  line_c_.assign(2 * size, 0);
  dry_.assign(std::size_t(MAX_BLOCK_FRAMES) * channels, 0);
}

void echo_effect::release() {
  line_a_ = {};
  line_c_ = {};
  dry_ = {};
}

void echo_effect::set_delay(float seconds, int rate, int channels) {
  const std::int64_t per_second = std::int64_t(rate) * channels;
  if (!std::isfinite(seconds)) seconds = 0;
  seconds = std::clamp(seconds, 0.0f, LONGEST_DELAY);  // what the lines are sized for
  d1_ = delay_of(seconds, per_second);
  d2_ = delay_of(seconds, 2 * per_second);
  d3_ = d2_ + SHIFT_EXTRA;
}

void echo_effect::clear() {
  std::fill(line_a_.begin(), line_a_.end(), 0);
  std::fill(line_c_.begin(), line_c_.end(), 0);
}

void echo_effect::process(std::int16_t* pcm, int samples, float level, float q) {
  if (!ready() || samples <= 0) return;
  // The output of a sample is fed back from the next piece on, so a delay
  // shorter than the block goes through in pieces of the delay's length;
  // otherwise the echo of the block's start would be lost.
  const int piece = d1_ > 0 ? std::min(samples, d1_) : samples;
  for (int done = 0; done < samples; done += piece)
    process_piece(pcm + done, std::min(piece, samples - done), level, q);
}

void echo_effect::process_piece(std::int16_t* pcm, int samples, float level, float q) {
  // The lines fit the longest delay and block of their stream; a block of
  // another stream's format is not echoed rather than overrun them.
  if (std::size_t(samples) + d3_ > line_a_.size() || std::size_t(samples) > dry_.size()) return;
  std::copy(pcm, pcm + samples, dry_.begin());
  const float dry_weight = 1 + 0.2f * level;
  for (int j = 0; j < samples; ++j) {
    const float a = dry_[j], b = line_a_[j], c = line_c_[j];
    pcm[j] = to_sample(q * (dry_weight * a + level * b + 0.5f * level * c));
  }
  std::copy_n(line_a_.begin() + d1_, samples, line_c_.begin() + d2_);
  std::copy_n(pcm, samples, line_a_.begin() + d1_);
  std::memmove(line_a_.data(), line_a_.data() + samples, std::size_t(d3_) * sizeof(std::int16_t));
  std::memmove(line_c_.data(), line_c_.data() + samples, std::size_t(d3_) * sizeof(std::int16_t));
}

}  // namespace audiofx
