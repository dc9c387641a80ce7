#include "audioedit/fir_design.h"

#include "project/effect_records.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>

namespace {

constexpr double PI = std::numbers::pi;

// The ideal low-pass of cut-off f: f at the centre, sin(f pi k) / (pi k) beside it.
double low_pass_tap(double f, int k) { return k == 0 ? f : std::sin(f * PI * k) / (PI * k); }

// The ideal band between fa and fb (fa < fb).
double band_tap(double fa, double fb, int k) {
  if (k == 0) return fb - fa;
  return 2.0 / (PI * k) * std::cos((fa + fb) * PI * k / 2.0) * std::sin((fb - fa) * PI * k / 2.0);
}

double hamming(int i, int m) { return m > 1 ? 0.54 - 0.46 * std::cos(2.0 * PI * i / (m - 1)) : 1.0; }

void divide_all(std::vector<double>& h, double by) {
  if (by == 0.0) return;
  for (double& v : h) v /= by;
}

// Fills h (M taps, centre c) with the windowed ideal response of the kind; false when the edges do not fit it.
bool fill(std::vector<double>& h, double fl, double fh, int kind) {
  const int m = int(h.size());
  const int c = (m - 1) / 2;
  auto windowed = [&](auto ideal, double sign) {
    for (int i = 0; i < m; ++i) h[std::size_t(i)] = sign * hamming(i, m) * ideal(std::abs(i - c));
  };
  switch (kind) {
    case AEFFECT_LOW_PASS: {
      if (fl != 0.0 || fh >= 1.0 || fh <= 0.0) return false;
      windowed([&](int k) { return low_pass_tap(fh, k); }, 1.0);
      double s = 0.0;
      for (double v : h) s += v;
      divide_all(h, std::abs(s));
      return true;
    }
    case AEFFECT_HIGH_PASS: {
      if (fl <= 0.0 || fl >= 1.0 || fh != 1.0) return false;
      windowed([&](int k) { return low_pass_tap(fl, k); }, -1.0);
      // The gain at Nyquist of the negated low-pass, before the centre's 1 is added.
      double a = 0.0;
      for (int i = 0; i < m; ++i) a += (i % 2 == 0 ? 1.0 : -1.0) * h[std::size_t(i)];
      h[std::size_t(c)] += 1.0;
      divide_all(h, std::abs(a + 1.0));
      return true;
    }
    case AEFFECT_BAND_PASS: {
      if (fl <= 0.0 || fh >= 1.0 || fl >= fh) return false;
      windowed([&](int k) { return band_tap(fl, fh, k); }, 1.0);
      return true;
    }
    default: {
      // Band-stop: fl is the upper edge.
      if (fh <= 0.0 || fl >= 1.0 || fl <= fh) return false;
      windowed([&](int k) { return band_tap(fh, fl, k); }, -1.0);
      double s = 0.0;
      for (double v : h) s += v;
      h[std::size_t(c)] += 1.0;
      divide_all(h, std::abs(s + 1.0));
      return true;
    }
  }
}

}  // namespace

int fir_nominal_taps(int index) {
  constexpr int COUNTS[] = {4, 8, 16, 32, 64, 128, 256};
  return index >= 0 && index < int(std::size(COUNTS)) ? COUNTS[index] : 512;
}

fir_edges fir_edges_of(int kind, int low_hz, int high_hz, int rate) {
  fir_edges e;
  if (rate < 1) return e;
  e.fl = 2.0 * low_hz / rate;
  e.fh = 2.0 * high_hz / rate;
  if (kind == AEFFECT_LOW_PASS) e.fl = 0.0;
  if (kind == AEFFECT_HIGH_PASS) e.fh = 1.0;
  if (kind == AEFFECT_BAND_STOP) std::swap(e.fl, e.fh);
  return e;
}

int fir_kind_of_edges(double fl, double fh) {
  if (fl == 0.0 && fh < 1.0) return AEFFECT_LOW_PASS;
  if (fh == 1.0) return AEFFECT_HIGH_PASS;
  return fl < fh ? AEFFECT_BAND_PASS : AEFFECT_BAND_STOP;
}

int design_fir(std::vector<double>& taps, int nominal, double fl, double fh, int kind) {
  if (nominal < 1 || nominal > 512) return -1;
  const int m = nominal % 2 == 0 ? nominal + 1 : nominal;
  try {
    taps.assign(std::size_t(m), 0.0);
  } catch (const std::bad_alloc&) {
    taps.clear();
    return -1;
  }
  // High-pass keeps fh = 1 as its mark; every other edge stays below Nyquist.
  fl = std::min(fl, FIR_EDGE_LIMIT);
  if (kind != AEFFECT_HIGH_PASS) fh = std::min(fh, FIR_EDGE_LIMIT);
  if (!fill(taps, fl, fh, kind)) {
    std::fill(taps.begin(), taps.end(), 0.0);
    taps[std::size_t((m - 1) / 2)] = 1.0;
  }
  return m;
}
