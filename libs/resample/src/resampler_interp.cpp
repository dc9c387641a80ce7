// Streaming side of the resampler: the input window fed from the FIFO and the
// interpolation of one block of one channel through the polyphase table.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <immintrin.h>

#include "machine.h"
#include "time_advance.h"
#include "zarvresample/zarvpcmchange.h"

namespace {

// sum of h[j] * x[-j] for j < n. This is where conversion spends its time:
// the taps are contiguous, x is read backwards four samples at a time, and
// four independent partial sums let the additions overlap. Products and sums
// are in double precision, which keeps the sum exact well beyond the 32-bit
// result. One version for every x86-64, one for AVX2 with FMA.
inline __m128 backwards4(const float* x) {
  const __m128 v = _mm_loadu_ps(x - 3);
  return _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 1, 2, 3));
}

float dot_baseline(const float* x, const float* h, int n) {
  __m128d a0 = _mm_setzero_pd(), a1 = _mm_setzero_pd(), a2 = _mm_setzero_pd(), a3 = _mm_setzero_pd();
  int j = 0;
  for (; j + 8 <= n; j += 8) {
    const __m128 h0 = _mm_loadu_ps(h + j), x0 = backwards4(x - j);
    const __m128 h1 = _mm_loadu_ps(h + j + 4), x1 = backwards4(x - j - 4);
    a0 = _mm_add_pd(a0, _mm_mul_pd(_mm_cvtps_pd(h0), _mm_cvtps_pd(x0)));
    a1 = _mm_add_pd(a1, _mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(h0, h0)), _mm_cvtps_pd(_mm_movehl_ps(x0, x0))));
    a2 = _mm_add_pd(a2, _mm_mul_pd(_mm_cvtps_pd(h1), _mm_cvtps_pd(x1)));
    a3 = _mm_add_pd(a3, _mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(h1, h1)), _mm_cvtps_pd(_mm_movehl_ps(x1, x1))));
  }
  const __m128d s = _mm_add_pd(_mm_add_pd(a0, a1), _mm_add_pd(a2, a3));
  double sum = _mm_cvtsd_f64(s) + _mm_cvtsd_f64(_mm_unpackhi_pd(s, s));
  for (; j < n; ++j) sum += static_cast<double>(h[j]) * static_cast<double>(x[-j]);
  return static_cast<float>(sum);
}

__attribute__((target("avx2,fma"))) float dot_avx2(const float* x, const float* h, int n) {
  __m256d a0 = _mm256_setzero_pd(), a1 = _mm256_setzero_pd(), a2 = _mm256_setzero_pd(), a3 = _mm256_setzero_pd();
  int j = 0;
  for (; j + 16 <= n; j += 16) {
    a0 = _mm256_fmadd_pd(_mm256_cvtps_pd(_mm_loadu_ps(h + j)), _mm256_cvtps_pd(backwards4(x - j)), a0);
    a1 = _mm256_fmadd_pd(_mm256_cvtps_pd(_mm_loadu_ps(h + j + 4)), _mm256_cvtps_pd(backwards4(x - j - 4)), a1);
    a2 = _mm256_fmadd_pd(_mm256_cvtps_pd(_mm_loadu_ps(h + j + 8)), _mm256_cvtps_pd(backwards4(x - j - 8)), a2);
    a3 = _mm256_fmadd_pd(_mm256_cvtps_pd(_mm_loadu_ps(h + j + 12)), _mm256_cvtps_pd(backwards4(x - j - 12)), a3);
  }
  for (; j + 4 <= n; j += 4)
    a0 = _mm256_fmadd_pd(_mm256_cvtps_pd(_mm_loadu_ps(h + j)), _mm256_cvtps_pd(backwards4(x - j)), a0);
  const __m256d s4 = _mm256_add_pd(_mm256_add_pd(a0, a1), _mm256_add_pd(a2, a3));
  const __m128d s = _mm_add_pd(_mm256_castpd256_pd128(s4), _mm256_extractf128_pd(s4, 1));
  double sum = _mm_cvtsd_f64(s) + _mm_cvtsd_f64(_mm_unpackhi_pd(s, s));
  for (; j < n; ++j) sum += static_cast<double>(h[j]) * static_cast<double>(x[-j]);
  return static_cast<float>(sum);
}

using dot_fn = float (*)(const float*, const float*, int);

// One block of one channel (see RSinterp), with the dot product of the
// machine inlined.
template <dot_fn dot>
void interp_loop(const float* x, float* y, int ny, double step_phases, Tval_T at, const Fpoly_T& p) {
  const int count = p.subfilter_count;
  const pcm::time_stepper stepper(step_phases, at.phases);
  const auto sub_filter = [&](int j) { return dot(x + at.sample - p.skips[j], p.coefs[j], p.lengths[j]); };
  for (int i = 0; i < ny; ++i) {
    const pcm::subfilter_pick pick = pcm::pick_subfilters(at, count);
    switch (pick.kind) {
      case pcm::subfilter_pick::lower: y[i] = sub_filter(pick.j); break;
      case pcm::subfilter_pick::upper: y[i] = sub_filter(pick.j + 1); break;
      case pcm::subfilter_pick::blend:
        y[i] = static_cast<float>(sub_filter(pick.j + 1) * pick.f + sub_filter(pick.j) * (1.0 - pick.f));
        break;
    }
    stepper.advance(at);
  }
}

using interp_fn = void (*)(const float*, float*, int, double, Tval_T, const Fpoly_T&);

__attribute__((flatten)) void interp_baseline(const float* x, float* y, int ny, double step_phases, Tval_T at,
                                              const Fpoly_T& p) {
  interp_loop<dot_baseline>(x, y, ny, step_phases, at, p);
}

__attribute__((target("avx2,fma"), flatten)) void interp_avx2(const float* x, float* y, int ny, double step_phases,
                                                              Tval_T at, const Fpoly_T& p) {
  interp_loop<dot_avx2>(x, y, ny, step_phases, at, p);
}

interp_fn machine_interp() { return pcm::machine_has_avx2_fma() ? interp_avx2 : interp_baseline; }

}  // namespace

float Czarvpcmchange::RS_conv(const float* x, const float* h, int n) { return dot_baseline(x, h, n); }

void Czarvpcmchange::RSinterp(const float* x, int nx, float* y, int ny, double step_phases, const Tval_T* t,
                              const Fpoly_T* p) {
  // The caller placed the window so that index max_length - 1 holds the
  // current input sample.
  Tval_T at = *t;
  at.sample = p->max_length - 1;
  if (at.phases <= 0) return;
  static const interp_fn interp = machine_interp();
  interp(x, y, ny, step_phases, at, *p);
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
  fifo += take;
  fifo_fill -= take;
  if (fifo_fill == 0 && fifo_storage) fifo = fifo_storage;
  window_start = static_cast<int>(start);
  window_end = static_cast<int>(start) + n;
  return take;
}
