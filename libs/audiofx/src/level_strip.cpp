/*
 * Turns interleaved 16-bit samples into levels per frame, averages them per column and hands the
 * result to the painter.
 */
#include "level_strip.h"

#include <algorithm>
#include <cstdlib>

namespace audiofx {
namespace {
// Widening to int first lets -32768 be negated; it gives 128, the highest level.
std::uint8_t level_of(std::int16_t sample) {
  return static_cast<std::uint8_t>(std::min(std::abs(int(sample)) / 256, 255));
}
}  // namespace

void level_strip::update(const std::int16_t* pcm, int block_frames, int channels) {
  frames = std::min(block_frames, MAX_FRAMES);
  for (int i = 0; i < frames; ++i) {
    left[i] = level_of(pcm[i * channels]);
    right[i] = channels >= 2 ? level_of(pcm[i * channels + 1]) : 0;
  }
  if (!painter || width <= 0 || width > MAX_COLUMNS || frames / width < 1) return;
  // Rounds down: 1000 frames on 300 columns give 3 each, and the last 100 are not averaged.
  const int per = frames / width;
  for (int x = 0; x < width; ++x) {
    int l = 0, r = 0;
    for (int k = 0; k < per; ++k) {
      l += left[x * per + k];
      r += right[x * per + k];
    }
    left_average[x] = static_cast<std::uint8_t>(l / per);
    right_average[x] = static_cast<std::uint8_t>(r / per);
  }
  painter(*this);
}

}  // namespace audiofx
