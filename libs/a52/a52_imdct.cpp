#include "a52_imdct.h"

#include <cmath>
#include <utility>

namespace a52 {

namespace {

// Complex values as plain pairs: the transform multiplies them by hand,
// without the special-value handling of std::complex.
struct cpx {
  float re, im;
};
inline cpx mul(cpx a, cpx b) { return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re}; }

constexpr double k_pi = 3.14159265358979323846;

// Pre- and post-twiddles: -(cos + j sin) of (8k + 1) 2 pi / 4096 for the
// long transform and of (8k + 1) 2 pi / 2048 for the short one.
cpx g_twiddle_long[128];
cpx g_twiddle_short[64];
// Roots of unity of the 128-point complex FFT (the 64-point one uses every
// second), and the bit reversals of both sizes.
cpx g_root[64];
int g_reverse128[128];
int g_reverse64[64];
// The Kaiser-Bessel derived window (alpha 5) of 512 points, first half.
float g_window[256];
bool g_ready = false;

double bessel_i0(double x) {
  double sum = 1.0, term = 1.0;
  for (int k = 1; k < 50; ++k) {
    term *= (x / (2.0 * k)) * (x / (2.0 * k));
    sum += term;
  }
  return sum;
}

void build_window() {
  const double alpha = 5.0;
  double cumulative[256];
  double sum = 0.0;
  for (int n = 0; n < 256; ++n) {
    const double r = 2.0 * n / 256.0 - 1.0;
    sum += bessel_i0(k_pi * alpha * std::sqrt(1.0 - r * r));
    cumulative[n] = sum;
  }
  sum += 1.0;  // the kernel's last point, I0(0)
  for (int n = 0; n < 256; ++n) g_window[n] = static_cast<float>(std::sqrt(cumulative[n] / sum));
}

int reverse_bits(int v, int bits) {
  int r = 0;
  for (int i = 0; i < bits; ++i) r |= ((v >> i) & 1) << (bits - 1 - i);
  return r;
}

cpx unit(double angle, double sign) {
  return {static_cast<float>(sign * std::cos(angle)), static_cast<float>(sign * std::sin(angle))};
}

// In place, z[n] = sum over k of Z[k] e^(+j 2 pi k n / size); the input
// arrives in bit-reversed order (the pre-twiddle stores it so). The first
// two stages multiply by 1 and j only.
void inverse_fft(cpx* z, int size) {
  for (int i = 0; i < size; i += 4) {
    const cpx a0{z[i].re + z[i + 1].re, z[i].im + z[i + 1].im};
    const cpx a1{z[i].re - z[i + 1].re, z[i].im - z[i + 1].im};
    const cpx b0{z[i + 2].re + z[i + 3].re, z[i + 2].im + z[i + 3].im};
    const cpx b1{z[i + 2].re - z[i + 3].re, z[i + 2].im - z[i + 3].im};
    z[i] = {a0.re + b0.re, a0.im + b0.im};
    z[i + 2] = {a0.re - b0.re, a0.im - b0.im};
    z[i + 1] = {a1.re - b1.im, a1.im + b1.re};  // a1 + j b1
    z[i + 3] = {a1.re + b1.im, a1.im - b1.re};  // a1 - j b1
  }
  for (int half = 4; half < size; half *= 2) {
    const int step = 64 / half;  // e^(j 2 pi k / (2 half)) is root k x step
    for (int start = 0; start < size; start += 2 * half) {
      cpx* a = z + start;
      cpx* b = z + start + half;
      for (int k = 0; k < half; ++k) {
        const cpx t = mul(b[k], g_root[k * step]);
        b[k] = {a[k].re - t.re, a[k].im - t.im};
        a[k] = {a[k].re + t.re, a[k].im + t.im};
      }
    }
  }
}

// Window, de-interleave and overlap in one pass over the post-twiddled
// transform output: y1 gives the first half of the 512 windowed samples,
// y2 the second; for a long block both are the one 128-value output and
// the reads run from the middle (mid 64), for short blocks each is a
// 64-value output read from its start (mid 0).
void window_out(const cpx* y1, const cpx* y2, int mid, float* delay, float* out) {
  const float* w = g_window;
  const int last = mid + 63;
  for (int n = 0; n < 64; ++n) {
    const float x0 = -y1[mid + n].im * w[2 * n];
    const float x1 = y1[63 - n].re * w[2 * n + 1];
    const float x2 = -y1[n].re * w[128 + 2 * n];
    const float x3 = y1[last - n].im * w[128 + 2 * n + 1];
    out[2 * n] = 2.0f * (x0 + delay[2 * n]);
    out[2 * n + 1] = 2.0f * (x1 + delay[2 * n + 1]);
    out[128 + 2 * n] = 2.0f * (x2 + delay[128 + 2 * n]);
    out[128 + 2 * n + 1] = 2.0f * (x3 + delay[128 + 2 * n + 1]);
    delay[2 * n] = -y2[mid + n].re * w[255 - 2 * n];
    delay[2 * n + 1] = y2[63 - n].im * w[254 - 2 * n];
    delay[128 + 2 * n] = y2[n].im * w[127 - 2 * n];
    delay[128 + 2 * n + 1] = -y2[last - n].re * w[126 - 2 * n];
  }
}

}  // namespace

void imdct_init() {
  if (g_ready) return;
  for (int k = 0; k < 128; ++k) g_twiddle_long[k] = unit((8 * k + 1) * 2.0 * k_pi / 4096.0, -1.0);
  for (int k = 0; k < 64; ++k) g_twiddle_short[k] = unit((8 * k + 1) * 2.0 * k_pi / 2048.0, -1.0);
  for (int k = 0; k < 64; ++k) g_root[k] = unit(2.0 * k_pi * k / 128.0, 1.0);
  for (int i = 0; i < 128; ++i) g_reverse128[i] = reverse_bits(i, 7);
  for (int i = 0; i < 64; ++i) g_reverse64[i] = reverse_bits(i, 6);
  build_window();
  g_ready = true;
}

void imdct_long(const float* coeff, float* delay, float* out) {
  cpx z[128];
  for (int k = 0; k < 128; ++k) z[g_reverse128[k]] = mul({coeff[255 - 2 * k], coeff[2 * k]}, g_twiddle_long[k]);
  inverse_fft(z, 128);
  for (int n = 0; n < 128; ++n) z[n] = mul(z[n], g_twiddle_long[n]);
  window_out(z, z, 64, delay, out);
}

void imdct_short(const float* coeff, float* delay, float* out) {
  // The even coefficients form the first transform, the odd ones the second.
  cpx z1[64], z2[64];
  for (int k = 0; k < 64; ++k) {
    z1[g_reverse64[k]] = mul({coeff[2 * (127 - 2 * k)], coeff[2 * (2 * k)]}, g_twiddle_short[k]);
    z2[g_reverse64[k]] = mul({coeff[2 * (127 - 2 * k) + 1], coeff[2 * (2 * k) + 1]}, g_twiddle_short[k]);
  }
  inverse_fft(z1, 64);
  inverse_fft(z2, 64);
  for (int n = 0; n < 64; ++n) {
    z1[n] = mul(z1[n], g_twiddle_short[n]);
    z2[n] = mul(z2[n], g_twiddle_short[n]);
  }
  window_out(z1, z2, 0, delay, out);
}

}  // namespace a52
