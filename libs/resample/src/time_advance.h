// Advancing a time position by a step in phases, and the sub-filters a
// position reads; shared by RSincTime and the interpolation kernels.
#pragma once

#include <cmath>
#include <cstdint>

#include "zarvresample/zarvpcmchange.h"

namespace pcm {

inline void advance_time(Tval_T& t, double s) {
  if (s == std::floor(s)) {
    // A whole step moves by integers only, so a rational ratio never drifts.
    const std::int64_t q = static_cast<std::int64_t>(s) + t.phase;
    t.sample += static_cast<int>(q / t.phases);
    t.phase = static_cast<int>(q % t.phases);
    return;
  }
  double r = t.phase + s + t.fraction;
  const double k = std::floor(r / t.phases);
  t.sample += static_cast<int>(k);
  r -= k * t.phases;
  t.phase = static_cast<int>(std::floor(r));
  t.fraction = r - t.phase;
}

// The same advance by one fixed step, repeated for every output sample of a
// block: a whole step is split once into samples and phases, so that each
// advance needs no division (the result is the same as advance_time's).
class time_stepper {
public:
  time_stepper(double s, int phases)
      : step_(s),
        whole_(s == std::floor(s)),
        samples_(whole_ ? static_cast<int>(static_cast<std::int64_t>(s) / phases) : 0),
        phases_(whole_ ? static_cast<int>(static_cast<std::int64_t>(s) % phases) : 0) {}

  void advance(Tval_T& t) const {
    if (!whole_) {
      advance_time(t, step_);
      return;
    }
    t.sample += samples_;
    t.phase += phases_;
    if (t.phase >= t.phases) {
      t.phase -= t.phases;
      t.sample += 1;
    }
  }

private:
  double step_;
  bool whole_;
  int samples_;
  int phases_;
};

// The sub-filters an output at a time position reads: sub-filter j alone,
// j + 1 alone, or the two blended linearly, j + 1 with weight f. Positions
// within 1e-10 of a sub-filter take it alone, so that a fraction rounded just
// off a whole value costs no second dot product.
struct subfilter_pick {
  enum kind_t { lower, upper, blend };
  kind_t kind;
  int j;
  double f;
};

inline subfilter_pick pick_subfilters(const Tval_T& t, int subfilter_count) {
  const double d = (t.phase + t.fraction) / t.phases * subfilter_count;
  const int j = static_cast<int>(d);
  const double f = d - j;
  if (f <= 1e-10) return {subfilter_pick::lower, j, f};
  if (f >= 0.9999999999) return {subfilter_pick::upper, j, f};
  return {subfilter_pick::blend, j, f};
}

}  // namespace pcm
