// Filter design of the resampler: a Kaiser-windowed sinc prototype, settled
// from "choose" values, trimmed of its zero ends and split into polyphase
// sub-filters.
#include <cfloat>
#include <cmath>
#include <mutex>
#include <numbers>

#include "zarvresample/zarvpcmchange.h"

namespace {

// More sub-filters than this gain nothing audible and only cost memory.
constexpr int MAX_SUBFILTERS = 24;

// A sub-filter longer than the whole work window could never be used.
constexpr int MAX_TAPS_PER_SUBFILTER = 8192;

// The last alpha a window value was asked for, and I0 of it. Shared by every
// object of the process, so it is guarded: streams may be designed on
// different threads.
struct kaiser_cache {
  std::mutex lock;
  double alpha = 0.0;
  double i0_alpha = 1.0;
};

kaiser_cache& the_kaiser_cache() {
  static kaiser_cache cache;
  return cache;
}

}  // namespace

double Czarvpcmchange::FNbessI0(double x) {
  const double y = x / 2.0;
  double term = 1.0;
  double sum = 1.0;
  double term2;
  int k = 0;
  // Written so that a NaN or infinite argument ends the series too.
  do {
    ++k;
    term *= y / k;
    term2 = term * term;
    sum += term2;
  } while (term2 > sum * 1e-16);
  return sum;
}

double Czarvpcmchange::FIxKaiser(double x, double alpha) {
  double i0_alpha;
  {
    kaiser_cache& cache = the_kaiser_cache();
    std::lock_guard<std::mutex> hold(cache.lock);
    if (alpha != cache.alpha) {
      cache.alpha = alpha;
      cache.i0_alpha = FNbessI0(alpha);
    }
    i0_alpha = cache.i0_alpha;
  }
  if (!(x >= -1.0 && x <= 1.0)) return 0.0;
  return FNbessI0(alpha * std::sqrt(1.0 - x * x)) / i0_alpha;
}

double Czarvpcmchange::FNsinc(double x) {
  if (x == 0.0) return 1.0;
  // Whole numbers give an exact zero, which the design relies on to trim
  // sub-filters.
  if (x == std::floor(x)) return 0.0;
  return std::sin(std::numbers::pi * std::fmod(x, 2.0)) / (std::numbers::pi * x);
}

double Czarvpcmchange::RSKattenXalpha(double att_db) {
  if (att_db <= 21.0) return 0.0;
  if (att_db <= 50.0) return 0.5842 * std::pow(att_db - 21.0, 0.4) + 0.07886 * (att_db - 21.0);
  return 0.1102 * (att_db - 8.7);
}

double Czarvpcmchange::RSKalphaXatt(double alpha) {
  const double a = std::fabs(alpha);
  if (a >= RSKattenXalpha(50.0)) return a * 9.074410163339383 + 8.7;
  double lo = 21.0;
  double hi = 50.0;
  for (int i = 0; i < 15; ++i) {
    const double mid = (lo + hi) / 2.0;
    if (RSKattenXalpha(mid) < a)
      lo = mid;
    else
      hi = mid;
  }
  return (lo + hi) / 2.0;
}

double Czarvpcmchange::RSKalphaXD(double alpha) {
  const double att = RSKalphaXatt(alpha);
  if (att <= 21.0) return 0.9222;
  return (att - 7.95) * 0.06963788300835655;
}

void Czarvpcmchange::RS_parFilt(double ratio, double delay, Fspec_T* in, Fspec_T* out) {
  Fspec_T s = *in;
  if (s.subfilter_count == 0) {
    LONG num = 0;
    LONG den = 0;
    MSratio(ratio, &num, &den, 0.0, 2147483647, 2147483647);
    s.subfilter_count = num > MAX_SUBFILTERS ? MAX_SUBFILTERS : static_cast<int>(num);
  }
  if (s.cutoff == 0.0) s.cutoff = ratio >= 1.0 ? 0.5 : 0.5 * ratio;
  if (s.gain == 0.0) s.gain = s.subfilter_count;
  const bool taps_chosen = s.taps == 0;
  if (taps_chosen) {
    // The transition band is 15 % of the cut-off.
    const double d = RSKalphaXD(s.alpha);
    double m = std::ceil(d * s.subfilter_count / (0.15 * s.cutoff));
    if (!(m < 1e9)) m = 1e9;  // keeps absurd cut-offs within int range
    const int two_count = 2 * s.subfilter_count;
    s.taps = two_count == 0 ? 0 : two_count * MSiCeil(static_cast<int>(m), two_count) + 1;
  }
  if (s.span == DBL_MAX) s.span = s.taps - 1;
  if (s.offset == DBL_MAX) {
    const double x = s.subfilter_count * delay;
    s.offset = x - std::floor(x);
  }
  s.delay = s.span / 2.0 - s.offset;
  if (s.offset != 0.0 && taps_chosen) s.taps -= 1;
  *out = s;
}

void Czarvpcmchange::RSKaiserLPF(float* h, int n, double fc, double alpha, double gain, double offset, double span) {
  const double half = span / 2.0;
  const auto value = [&](double t) { return 2.0 * fc * gain * FNsinc(2.0 * fc * t) * FIxKaiser(t / half, alpha); };
  // From both ends towards the middle: the prototype is symmetric whenever
  // the offset is 0, and then each window value is computed once.
  for (int i = 0, k = n - 1; i <= k; ++i, --k) {
    const double ti = i - half + offset;
    h[i] = static_cast<float>(value(ti));
    if (k == i) break;
    const double tk = k - half + offset;
    h[k] = tk == -ti ? h[i] : static_cast<float>(value(tk));
  }
}

void Czarvpcmchange::RS_polyphase(const float* h, int n, int count, Fpoly_T* out) {
  *out = Fpoly_T{};
  if (count < 1 || n < 1) return;
  int* table = static_cast<int*>(UTmalloc(2 * (count + 1) * static_cast<int>(sizeof(int))));
  if (!table) return;
  int* skips = table;
  int* lengths = table + count + 1;
  int max_length = 0;
  for (int i = 0; i < count; ++i) {
    const int candidates = n > i ? (n - i + count - 1) / count : 0;
    int first = 0;
    while (first < candidates && h[i + count * first] == 0.0f) ++first;
    int last = candidates - 1;
    while (last >= first && h[i + count * last] == 0.0f) --last;
    skips[i] = first;
    lengths[i] = last >= first ? last - first + 1 : 0;
    if (lengths[i] > max_length) max_length = lengths[i];
  }
  float** rows = max_length > 0 ? MAfAllocMat(count + 1, max_length) : nullptr;
  if (!rows) {
    UTfree(table);
    return;
  }
  for (int i = 0; i < count; ++i) {
    for (int k = 0; k < max_length; ++k) rows[i][k] = k < lengths[i] ? h[i + count * (skips[i] + k)] : 0.0f;
  }
  // Sub-filter 0 one input sample later, for positions past the last
  // sub-filter.
  rows[count] = rows[0];
  lengths[count] = lengths[0];
  skips[count] = skips[0] - 1;
  out->coefs = rows;
  out->skips = skips;
  out->lengths = lengths;
  out->max_length = max_length;
  out->subfilter_count = count;
}

void Czarvpcmchange::RSintFilt(double ratio, double delay, Fspec_T* spec, Fpoly_T* out, double* delay_out, FILE* log) {
  *out = Fpoly_T{};
  *delay_out = 0.0;
  RS_parFilt(ratio, delay, spec, spec);
  const int count = spec->subfilter_count;
  const int taps = spec->taps;
  if (count < 1 || taps < 1 || taps / count > MAX_TAPS_PER_SUBFILTER) return;

  float* h = static_cast<float*>(UTmalloc(taps * static_cast<int>(sizeof(float))));
  if (!h) return;
  RSKaiserLPF(h, taps, spec->cutoff / count, spec->alpha, spec->gain, spec->offset, spec->span);
  int first = 0;
  while (first < taps && h[first] == 0.0f) ++first;
  int last = taps - 1;
  while (last > first && h[last] == 0.0f) --last;
  if (first < taps) {
    spec->delay -= first;
    RS_polyphase(h + first, last - first + 1, count, out);
  }
  UTfree(h);
  *delay_out = spec->delay / count;
}
