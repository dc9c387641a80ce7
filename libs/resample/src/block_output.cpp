#include "block_output.h"

#include <cmath>

#include "pcm_floats.h"
#include "pcm_samples.h"

namespace pcm {
namespace {

// One interpolated value as an output sample of the same channel, before any
// mixing; 8-bit values stay unsigned, 16-bit values signed.
int to_16_from_16(float y) { return trunc16(y); }
int to_8_from_16(float y) { return clamp8(128 + trunc16(y) / 256); }
int to_16_from_8(float y) { return clamp16(std::int64_t{trunc_small(y - 128.0)} * 256); }
int to_8_from_8(float y) { return clamp8(trunc_small(y)); }

int single_value(bool in16, bool out16, float y) {
  if (in16) return out16 ? to_16_from_16(y) : to_8_from_16(y);
  return out16 ? to_16_from_8(y) : to_8_from_8(y);
}

// Two adjacent interpolated values mixed into one output sample.
int pair_value(const Czarvpcmchange& s, bool in16, bool out16, float y0, float y1) {
  if (in16 && out16) return clamp16(mix_signed(trunc16(y0), trunc16(y1), half_scale(s.out_bits)));
  if (in16) {
    const int v = clamp16(mix_signed(trunc16(y0), trunc16(y1), half_scale(s.in_bits)));
    return clamp8(v / 256 + 128);
  }
  if (out16) {
    const int a = to_16_from_8(y0);
    const int b = to_16_from_8(y1);
    return clamp16(mix_signed(a, b, half_scale(s.out_bits)));
  }
  const double x = std::ldexp(1.0, s.out_bits - 1);
  return clamp8(trunc_small(128.0 + mix_signed_real(y0 - 128.0, y1 - 128.0, x)));
}

void put(unsigned char*& out, bool out16, int v) {
  if (out16) {
    write16(out, v);
    out += 2;
  } else {
    *out++ = static_cast<unsigned char>(v);
  }
}

}  // namespace

channel_map channel_map_of(const Czarvpcmchange& s) {
  if (s.out_channels == s.in_channels) return channel_map::same_count;
  if (s.in_channels == 1) return channel_map::input_mono;
  return channel_map::pair_mix;
}

int block_bytes(const Czarvpcmchange& s, int frames) {
  const int bytes_per_sample = s.out_bits > 8 ? 2 : 1;
  switch (channel_map_of(s)) {
    case channel_map::same_count: return s.in_channels * frames * bytes_per_sample;
    case channel_map::input_mono: return 2 * frames * bytes_per_sample;
    case channel_map::pair_mix: break;
  }
  return s.in_channels * frames / 2 * bytes_per_sample;
}

int convert_block(const Czarvpcmchange& s, const float* y, int frames, unsigned char* out) {
  const bool in16 = s.in_bits > 8;
  const bool out16 = s.out_bits > 8;
  const int samples = s.in_channels * frames;
  unsigned char* p = out;
  switch (channel_map_of(s)) {
    case channel_map::same_count:
      // The editor's case, and the only one with a loop of its own: the
      // test of the widths per sample would cost as much as the sample.
      if (in16 && out16) {
        floats_to_16(y, samples, p);
        p += 2 * samples;
        break;
      }
      for (int i = 0; i < samples; ++i) put(p, out16, single_value(in16, out16, y[i]));
      break;
    case channel_map::input_mono:
      for (int i = 0; i < samples; ++i) {
        const int v = single_value(in16, out16, y[i]);
        put(p, out16, v);
        put(p, out16, v);
      }
      break;
    case channel_map::pair_mix:
      for (int i = 0; i + 1 < samples; i += 2) put(p, out16, pair_value(s, in16, out16, y[i], y[i + 1]));
      break;
  }
  return static_cast<int>(p - out);
}

}  // namespace pcm
