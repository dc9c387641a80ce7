#include "pcm_floats.h"

#include <emmintrin.h>

#include "pcm_samples.h"

namespace pcm {

// x86 is little-endian: a vector load of the bytes is the samples.
void floats_from_16(const unsigned char* in, int n, float* out) {
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 2 * i));
    // Each sample into the upper half of a 32-bit lane, then shifted down
    // with its sign.
    _mm_storeu_ps(out + i, _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16)));
    _mm_storeu_ps(out + i + 4, _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpackhi_epi16(v, v), 16)));
  }
  for (; i < n; ++i) out[i] = static_cast<float>(read16(in + 2 * i));
}

void floats_to_16(const float* y, int n, unsigned char* out) {
  // Held in range before the truncation, as trunc16 does: the packing
  // saturates too, but a value past the 32-bit range would truncate to the
  // wrong end.
  const __m128 lo = _mm_set1_ps(-32768.0f);
  const __m128 hi = _mm_set1_ps(32767.0f);
  const auto truncated = [&](const float* p) {
    return _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(_mm_loadu_ps(p), lo), hi));
  };
  int i = 0;
  for (; i + 8 <= n; i += 8)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), _mm_packs_epi32(truncated(y + i), truncated(y + i + 4)));
  for (; i < n; ++i) write16(out + 2 * i, trunc16(y[i]));
}

}  // namespace pcm
