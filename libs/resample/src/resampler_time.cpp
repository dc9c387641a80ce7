// Sampling ratio and time arithmetic of the resampler: time is kept as an
// input sample, a phase (sub-sample) and a fraction of a phase, so that a
// rational ratio advances it without rounding drift.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "time_advance.h"
#include "zarvresample/zarvpcmchange.h"

void Czarvpcmchange::MSratio(double x, LONG* num, LONG* den, double tol, LONG max_num, LONG max_den) {
  // Continued fractions on |x|; convergents are kept as doubles so that a
  // large partial quotient cannot overflow before it is compared to the
  // limits.
  if (std::isnan(x)) {
    *num = 0;
    *den = 1;
    return;
  }
  const double ax = std::fabs(x);
  double p = 1.0, q = 0.0;  // current convergent
  double p_before = 0.0, q_before = 1.0;
  double e = ax;
  for (;;) {
    const double a = std::floor(e);
    const double p_next = a * p + p_before;
    const double q_next = a * q + q_before;
    if (p_next > max_num || q_next > max_den) {
      // A zero numerator or denominator sets no bound on k.
      const double kp = p > 0.0 ? std::floor((max_num - p_before) / p) : HUGE_VAL;
      const double kq = q > 0.0 ? std::floor((max_den - q_before) / q) : HUGE_VAL;
      const double k = kp < kq ? kp : kq;
      if (k > 0.0 && k < HUGE_VAL) {
        const double ps = p_before + k * p;
        const double qs = q_before + k * q;
        const double err_p = q > 0.0 ? std::fabs(ax - p / q) : HUGE_VAL;
        if (std::fabs(ax - ps / qs) < err_p) {
          p = ps;
          q = qs;
        }
      }
      break;
    }
    p_before = p;
    q_before = q;
    p = p_next;
    q = q_next;
    if (std::fabs(ax - p / q) <= tol) break;
    const double rest = e - a;
    if (!(rest > 0.0)) break;
    e = 1.0 / rest;
  }
  *num = static_cast<LONG>(x < 0.0 ? -p : p);
  *den = static_cast<LONG>(q);
}

void Czarvpcmchange::RSratio(double ratio, int count, LONG* phases_out, double* step_out, LONG max_phases,
                             LONG max_step, FILE* log) {
  LONG n = 0;
  LONG d = 0;
  MSratio(ratio, &n, &d, 0.0, max_phases, max_step);
  LONG ph;
  double st;
  if (d > 0 && std::fabs(ratio - static_cast<double>(n) / d) < 2.220446049250313e-16 * std::fabs(ratio)) {
    ph = n;
    st = d;
    if (log) std::fprintf(log, " Sampling ratio: %ld/%ld\n", static_cast<long>(n), static_cast<long>(d));
  } else {
    ph = 1;
    st = 1.0 / ratio;
    if (log) std::fprintf(log, " Sampling ratio: %g\n", ratio);
  }
  // Make the phases a multiple of the sub-filter count where the limits
  // allow, so that every phase falls on a fixed fraction between two
  // sub-filters.
  if (count > 0 && ph > 0) {
    const LONG k = count / FNgcd(ph, count);
    if (max_step / k >= st && max_phases / k >= ph) {
      ph *= k;
      st *= k;
    }
  }
  *phases_out = ph;
  *step_out = st;
}

void Czarvpcmchange::RSexpTime(double t, LONG phases_per_sample, Tval_T* out) {
  const double sample = std::floor(t);
  const double r = (t - sample) * phases_per_sample;
  const double phase = std::floor(r);
  Tval_T v{static_cast<int>(sample), static_cast<int>(phase), r - phase, phases_per_sample};
  if (v.fraction < 1e-8) {
    v.fraction = 0.0;
  } else if (v.fraction > 0.99999999) {
    v.fraction = 0.0;
    v.phase += 1;
  }
  if (v.phase >= phases_per_sample) {
    v.phase = 0;
    v.sample += 1;
  }
  *out = v;
}

void Czarvpcmchange::RSincTime(Tval_T* t, double s) {
  if (t->phases > 0) pcm::advance_time(*t, s);
}

LONG Czarvpcmchange::FNgcd(LONG a, LONG b) {
  std::int64_t x = std::llabs(a);
  std::int64_t y = std::llabs(b);
  while (y != 0) {
    const std::int64_t r = x % y;
    x = y;
    y = r;
  }
  return static_cast<LONG>(x);
}

int Czarvpcmchange::MSiCeil(int a, int b) {
  if (b == 0) return 0;
  const int q = a / b;
  if ((b > 0 && b * q < a) || (b < 0 && a < b * q)) return q + 1;
  return q;
}
