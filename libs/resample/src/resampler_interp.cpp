// Streaming side of the resampler: the input window fed from the FIFO and the
// interpolation of one block of one channel through the polyphase table.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "time_advance.h"
#include "zarvresample/zarvpcmchange.h"

namespace {

using pcm::advance_time;

// Four taps as doubles: h[0..3] forwards, and x[0], x[-1], x[-2], x[-3].
using double4 = double __attribute__((vector_size(32)));
using float4 = float __attribute__((vector_size(16)));

[[gnu::always_inline]] inline double4 taps_forward(const float* h) {
  float4 f;
  std::memcpy(&f, h, sizeof f);
  return __builtin_convertvector(f, double4);
}

[[gnu::always_inline]] inline double4 samples_backward(const float* x) {
  float4 f;
  std::memcpy(&f, x - 3, sizeof f);
  return __builtin_convertvector(__builtin_shufflevector(f, f, 3, 2, 1, 0), double4);
}

// sum of h[j] * x[-j] for j < n. This is where conversion spends its time:
// the taps are contiguous, and four independent partial sums let the adds
// overlap. Double precision keeps the sum exact well beyond the 32-bit
// result.
[[gnu::always_inline]] inline float dot_backwards(const float* x, const float* h, int n) {
  double4 a0{}, a1{}, a2{}, a3{};
  int j = 0;
  for (; j + 16 <= n; j += 16) {
    a0 += taps_forward(h + j) * samples_backward(x - j);
    a1 += taps_forward(h + j + 4) * samples_backward(x - j - 4);
    a2 += taps_forward(h + j + 8) * samples_backward(x - j - 8);
    a3 += taps_forward(h + j + 12) * samples_backward(x - j - 12);
  }
  for (; j + 4 <= n; j += 4) a0 += taps_forward(h + j) * samples_backward(x - j);
  const double4 s = (a0 + a1) + (a2 + a3);
  double sum = (s[0] + s[1]) + (s[2] + s[3]);
  for (; j < n; ++j) sum += static_cast<double>(h[j]) * static_cast<double>(x[-j]);
  return static_cast<float>(sum);
}

// Sub-filter j at the position `at` of window x.
[[gnu::always_inline]] inline float sub_filter(const float* x, const Tval_T& at, const Fpoly_T& p, int j) {
  return dot_backwards(x + at.sample - p.skips[j], p.coefs[j], p.lengths[j]);
}

// One block of one channel (see RSinterp). Built for the baseline and for
// AVX2 machines; the loader picks one once.
__attribute__((target_clones("arch=x86-64-v3", "default")))
void interp_block(const float* x, float* y, int ny, double step_phases, Tval_T at, const Fpoly_T& p) {
  const int count = p.subfilter_count;
  for (int i = 0; i < ny; ++i) {
    const double d = (at.phase + at.fraction) / at.phases * count;
    const int j = static_cast<int>(d);
    const double f = d - j;
    if (f <= 1e-10)
      y[i] = sub_filter(x, at, p, j);
    else if (f >= 0.9999999999)
      y[i] = sub_filter(x, at, p, j + 1);
    else
      y[i] = static_cast<float>(sub_filter(x, at, p, j + 1) * f + sub_filter(x, at, p, j) * (1.0 - f));
    advance_time(at, step_phases);
  }
}

}  // namespace

float Czarvpcmchange::RS_conv(const float* x, const float* h, int n) { return dot_backwards(x, h, n); }

void Czarvpcmchange::RSinterp(const float* x, int nx, float* y, int ny, double step_phases,
                              const Tval_T* t, const Fpoly_T* p) {
  // The caller placed the window so that index max_length - 1 holds the
  // current input sample.
  Tval_T at = *t;
  at.sample = p->max_length - 1;
  if (at.phases <= 0) return;
  interp_block(x, y, ny, step_phases, at, *p);
}

void Czarvpcmchange::VRfShift(float* x, int n, int shift) {
  if (shift > 0) {
    for (int i = 0; i < n; ++i) x[i] = x[i + shift];
  } else if (shift < 0) {
    for (int i = n - 1; i >= 0; --i) x[i - shift] = x[i];
  }
}

int Czarvpcmchange::RSrefresh(LONG start, float* const win, int n) {
  if (n == 0) {
    window_start = window_end = 0;
    return 0;
  }
  int keep = 0;
  if (window_start <= start && start < window_end) {
    keep = std::min(window_end - static_cast<int>(start), n);
    if (keep == n || fifo_fill <= n - keep) return -1;
    VRfShift(win, keep, static_cast<int>(start) - window_start);
  } else if (fifo_fill < n) {
    // Only the first block after pcm_init lands here, and pcm_change has
    // checked the fill already; this keeps any other caller inside the FIFO.
    return -1;
  }
  const int take = n - keep;
  std::memcpy(win + keep, fifo, static_cast<std::size_t>(take) * sizeof(float));
  std::memmove(fifo, fifo + take, static_cast<std::size_t>(fifo_fill - take) * sizeof(float));
  fifo_fill -= take;
  window_start = static_cast<int>(start);
  window_end = static_cast<int>(start) + n;
  return take;
}
