// Streaming side of the resampler: the input window fed from the FIFO and the
// interpolation of one block of one channel through the polyphase table.
#include <algorithm>
#include <cstring>

#include "zarvresample/zarvpcmchange.h"

float Czarvpcmchange::RS_conv(const float* x, const float* h, int n) {
  // This is where conversion spends its time: contiguous taps, no branch,
  // and a reduction the compiler may vectorise. Double precision keeps the
  // sum exact well beyond the 32-bit result.
  double acc = 0.0;
#pragma omp simd reduction(+ : acc)
  for (int j = 0; j < n; ++j) acc += static_cast<double>(h[j]) * static_cast<double>(x[-j]);
  return static_cast<float>(acc);
}

void Czarvpcmchange::RSinterp(const float* x, int nx, float* y, int ny, double step_phases,
                              const Tval_T* t, const Fpoly_T* p) {
  // The caller placed the window so that index max_length - 1 holds the
  // current input sample.
  Tval_T at = *t;
  at.sample = p->max_length - 1;
  const int count = p->subfilter_count;
  const auto conv = [&](int j) {
    return RS_conv(x + at.sample - p->skips[j], p->coefs[j], p->lengths[j]);
  };
  for (int i = 0; i < ny; ++i) {
    const double d = (at.phase + at.fraction) / at.phases * count;
    const int j = static_cast<int>(d);
    const double f = d - j;
    if (f <= 1e-10)
      y[i] = conv(j);
    else if (f >= 0.9999999999)
      y[i] = conv(j + 1);
    else
      y[i] = static_cast<float>(conv(j + 1) * f + conv(j) * (1.0 - f));
    RSincTime(&at, step_phases);
  }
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
