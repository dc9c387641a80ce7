#include "a52_imdct.h"

#include <cmath>
#include <complex>

namespace a52 {

namespace {

using cfloat = std::complex<float>;

constexpr double k_pi = 3.14159265358979323846;

// Pre- and post-twiddles: -(cos + j sin) of (8k + 1) 2 pi / 4096 for the
// long transform and of (8k + 1) 2 pi / 2048 for the short one.
cfloat g_twiddle_long[128];
cfloat g_twiddle_short[64];
// Roots of unity of the 128-point complex FFT (the 64-point one uses every
// second), and the bit reversals of both sizes.
cfloat g_root[64];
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

// In place, z[n] = sum over k of Z[k] e^(+j 2 pi k n / size).
void inverse_fft(cfloat* z, int size) {
  const int* reverse = size == 128 ? g_reverse128 : g_reverse64;
  for (int i = 0; i < size; ++i)
    if (i < reverse[i]) std::swap(z[i], z[reverse[i]]);
  for (int half = 1; half < size; half *= 2) {
    const int step = 64 / half;  // e^(j 2 pi k / (2 half)) is root k x step
    for (int start = 0; start < size; start += 2 * half)
      for (int k = 0; k < half; ++k) {
        const cfloat t = z[start + half + k] * g_root[k * step];
        z[start + half + k] = z[start + k] - t;
        z[start + k] += t;
      }
  }
}

// Windowed samples: the first half of the 512 goes out overlapped with the
// delay, the second half becomes the next block's delay.
void overlap(const float* x, float* delay, float* out) {
  for (int n = 0; n < 256; ++n) {
    out[n] = 2.0f * (x[n] + delay[n]);
    delay[n] = x[256 + n];
  }
}

}  // namespace

void imdct_init() {
  if (g_ready) return;
  for (int k = 0; k < 128; ++k) {
    const double a = (8 * k + 1) * 2.0 * k_pi / 4096.0;
    g_twiddle_long[k] = cfloat(static_cast<float>(-std::cos(a)), static_cast<float>(-std::sin(a)));
  }
  for (int k = 0; k < 64; ++k) {
    const double a = (8 * k + 1) * 2.0 * k_pi / 2048.0;
    g_twiddle_short[k] = cfloat(static_cast<float>(-std::cos(a)), static_cast<float>(-std::sin(a)));
  }
  for (int k = 0; k < 64; ++k) {
    const double a = 2.0 * k_pi * k / 128.0;
    g_root[k] = cfloat(static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a)));
  }
  for (int i = 0; i < 128; ++i) g_reverse128[i] = reverse_bits(i, 7);
  for (int i = 0; i < 64; ++i) g_reverse64[i] = reverse_bits(i, 6);
  build_window();
  g_ready = true;
}

void imdct_long(const float* coeff, float* delay, float* out) {
  cfloat z[128];
  for (int k = 0; k < 128; ++k) z[k] = cfloat(coeff[255 - 2 * k], coeff[2 * k]) * g_twiddle_long[k];
  inverse_fft(z, 128);
  for (int n = 0; n < 128; ++n) z[n] *= g_twiddle_long[n];
  const float* w = g_window;
  float x[512];
  for (int n = 0; n < 64; ++n) {
    x[2 * n] = -z[64 + n].imag() * w[2 * n];
    x[2 * n + 1] = z[63 - n].real() * w[2 * n + 1];
    x[128 + 2 * n] = -z[n].real() * w[128 + 2 * n];
    x[128 + 2 * n + 1] = z[127 - n].imag() * w[128 + 2 * n + 1];
    x[256 + 2 * n] = -z[64 + n].real() * w[255 - 2 * n];
    x[256 + 2 * n + 1] = z[63 - n].imag() * w[254 - 2 * n];
    x[384 + 2 * n] = z[n].imag() * w[127 - 2 * n];
    x[384 + 2 * n + 1] = -z[127 - n].real() * w[126 - 2 * n];
  }
  overlap(x, delay, out);
}

void imdct_short(const float* coeff, float* delay, float* out) {
  // The even coefficients form the first transform, the odd ones the second.
  cfloat z1[64], z2[64];
  for (int k = 0; k < 64; ++k) {
    z1[k] = cfloat(coeff[2 * (127 - 2 * k)], coeff[2 * (2 * k)]) * g_twiddle_short[k];
    z2[k] = cfloat(coeff[2 * (127 - 2 * k) + 1], coeff[2 * (2 * k) + 1]) * g_twiddle_short[k];
  }
  inverse_fft(z1, 64);
  inverse_fft(z2, 64);
  for (int n = 0; n < 64; ++n) {
    z1[n] *= g_twiddle_short[n];
    z2[n] *= g_twiddle_short[n];
  }
  const float* w = g_window;
  float x[512];
  for (int n = 0; n < 64; ++n) {
    x[2 * n] = -z1[n].imag() * w[2 * n];
    x[2 * n + 1] = z1[63 - n].real() * w[2 * n + 1];
    x[128 + 2 * n] = -z1[n].real() * w[128 + 2 * n];
    x[128 + 2 * n + 1] = z1[63 - n].imag() * w[128 + 2 * n + 1];
    x[256 + 2 * n] = -z2[n].real() * w[255 - 2 * n];
    x[256 + 2 * n + 1] = z2[63 - n].imag() * w[254 - 2 * n];
    x[384 + 2 * n] = z2[n].imag() * w[127 - 2 * n];
    x[384 + 2 * n + 1] = -z2[63 - n].real() * w[126 - 2 * n];
  }
  overlap(x, delay, out);
}

}  // namespace a52
