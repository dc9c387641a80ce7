// Runs a per-channel float filter over interleaved 8-bit or 16-bit PCM in
// place, one channel at a time through a small work array.
#pragma once

#include <algorithm>
#include <cmath>

#include "pcm_samples.h"

namespace pcm {

// Frames of one channel filtered per pass. Filter state carries over from
// pass to pass, so any number of frames is handled in one call.
constexpr int FILTER_CHUNK = 4096;

inline float from_sample(const unsigned char* pcm, int index, bool wide) {
  if (wide) return static_cast<float>(read16(pcm + 2 * index));
  return static_cast<float>((pcm[index] - 128) * 256);
}

inline void to_sample(unsigned char* pcm, int index, bool wide, float value) {
  // A filter left unstable by its arguments may run to NaN; that becomes
  // silence rather than an undefined conversion.
  const double v = std::isnan(value) ? 0.0 : static_cast<double>(value);
  const int t = trunc16(v);
  if (wide)
    write16(pcm + 2 * index, t);
  else
    pcm[index] = static_cast<unsigned char>(clamp8(t / 256 + 128));
}

// run(float* x, int frames, int channel) filters one channel's frames in place.
// Channels from max_channels on have no filter state and stay as they are.
template <class Run>
void filter_channels(unsigned char* pcm, int len, int channels, int bits, int max_channels, Run&& run) {
  if (channels <= 0 || len <= 0 || !pcm) return;
  const bool wide = bits > 8;
  const int samples = wide ? len / 2 : len;
  const int frames = samples / channels;
  float work[FILTER_CHUNK];
  for (int ch = 0; ch < std::min(channels, max_channels); ++ch) {
    for (int first = 0; first < frames; first += FILTER_CHUNK) {
      const int count = std::min(FILTER_CHUNK, frames - first);
      for (int i = 0; i < count; ++i) work[i] = from_sample(pcm, ch + (first + i) * channels, wide);
      run(work, count, ch);
      for (int i = 0; i < count; ++i) to_sample(pcm, ch + (first + i) * channels, wide, work[i]);
    }
  }
}

}  // namespace pcm
