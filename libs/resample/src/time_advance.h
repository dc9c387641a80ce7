// Advancing a time position by a step in phases; shared by RSincTime and the
// interpolation kernel, which runs it once per output sample.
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

}  // namespace pcm
