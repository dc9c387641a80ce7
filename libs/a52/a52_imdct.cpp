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

constexpr double PI = 3.14159265358979323846;

// Pre- and post-twiddles: -(cos + j sin) of (8k + 1) 2 pi / 4096 for the
// long transform and of (8k + 1) 2 pi / 2048 for the short one.
cpx g_twiddle_long[128];
cpx g_twiddle_short[64];
// The bit reversals of both FFT sizes.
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
    sum += bessel_i0(PI * alpha * std::sqrt(1.0 - r * r));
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

// A transform's values as separate real and imaginary arrays, so that the
// butterflies of a stage run over contiguous data.
struct split {
  float re[128];
  float im[128];
};

// Roots e^(j 2 pi k / (2 half)) of the stages from half 4 on, each stage's
// roots contiguous from stage_root[half].
float g_stage_re[128];
float g_stage_im[128];

// In place, z[n] = sum over k of Z[k] e^(+j 2 pi k n / size); the input
// arrives in bit-reversed order (the pre-twiddle stores it so). The first
// two stages multiply by 1 and j only.
void inverse_fft(split& z, int size) {
  float* re = z.re;
  float* im = z.im;
  for (int i = 0; i < size; i += 4) {
    const float a0r = re[i] + re[i + 1], a0i = im[i] + im[i + 1];
    const float a1r = re[i] - re[i + 1], a1i = im[i] - im[i + 1];
    const float b0r = re[i + 2] + re[i + 3], b0i = im[i + 2] + im[i + 3];
    const float b1r = re[i + 2] - re[i + 3], b1i = im[i + 2] - im[i + 3];
    re[i] = a0r + b0r, im[i] = a0i + b0i;
    re[i + 2] = a0r - b0r, im[i + 2] = a0i - b0i;
    re[i + 1] = a1r - b1i, im[i + 1] = a1i + b1r;  // a1 + j b1
    re[i + 3] = a1r + b1i, im[i + 3] = a1i - b1r;  // a1 - j b1
  }
  for (int half = 4; half < size; half *= 2) {
    const float* wr = g_stage_re + half;
    const float* wi = g_stage_im + half;
    for (int start = 0; start < size; start += 2 * half) {
      float* ar = re + start;
      float* ai = im + start;
      float* br = re + start + half;
      float* bi = im + start + half;
      for (int k = 0; k < half; ++k) {
        const float tr = br[k] * wr[k] - bi[k] * wi[k];
        const float ti = br[k] * wi[k] + bi[k] * wr[k];
        br[k] = ar[k] - tr;
        bi[k] = ai[k] - ti;
        ar[k] += tr;
        ai[k] += ti;
      }
    }
  }
}

// Post-twiddle of n values in place.
void post_twiddle(split& z, const cpx* twiddle, int n) {
  for (int k = 0; k < n; ++k) {
    const float r = z.re[k] * twiddle[k].re - z.im[k] * twiddle[k].im;
    z.im[k] = z.re[k] * twiddle[k].im + z.im[k] * twiddle[k].re;
    z.re[k] = r;
  }
}

// Window, de-interleave and overlap in one pass over the post-twiddled
// transform output: y1 gives the first half of the 512 windowed samples,
// y2 the second; for a long block both are the one 128-value output and
// the reads run from the middle (mid 64), for short blocks each is a
// 64-value output read from its start (mid 0).
void window_out(const split& y1, const split& y2, int mid, float* delay, float* out) {
  const float* w = g_window;
  const int last = mid + 63;
  for (int n = 0; n < 64; ++n) {
    const float x0 = -y1.im[mid + n] * w[2 * n];
    const float x1 = y1.re[63 - n] * w[2 * n + 1];
    const float x2 = -y1.re[n] * w[128 + 2 * n];
    const float x3 = y1.im[last - n] * w[128 + 2 * n + 1];
    out[2 * n] = 2.0f * (x0 + delay[2 * n]);
    out[2 * n + 1] = 2.0f * (x1 + delay[2 * n + 1]);
    out[128 + 2 * n] = 2.0f * (x2 + delay[128 + 2 * n]);
    out[128 + 2 * n + 1] = 2.0f * (x3 + delay[128 + 2 * n + 1]);
    delay[2 * n] = -y2.re[mid + n] * w[255 - 2 * n];
    delay[2 * n + 1] = y2.im[63 - n] * w[254 - 2 * n];
    delay[128 + 2 * n] = y2.im[n] * w[127 - 2 * n];
    delay[128 + 2 * n + 1] = -y2.re[last - n] * w[126 - 2 * n];
  }
}

}  // namespace

void imdct_init() {
  if (g_ready) return;
  for (int k = 0; k < 128; ++k) g_twiddle_long[k] = unit((8 * k + 1) * 2.0 * PI / 4096.0, -1.0);
  for (int k = 0; k < 64; ++k) g_twiddle_short[k] = unit((8 * k + 1) * 2.0 * PI / 2048.0, -1.0);
  // The roots of unity of the 128-point FFT, by stage.
  for (int half = 4; half < 128; half *= 2)
    for (int k = 0; k < half; ++k) {
      const cpx r = unit(PI * k / half, 1.0);
      g_stage_re[half + k] = r.re;
      g_stage_im[half + k] = r.im;
    }
  for (int i = 0; i < 128; ++i) g_reverse128[i] = reverse_bits(i, 7);
  for (int i = 0; i < 64; ++i) g_reverse64[i] = reverse_bits(i, 6);
  build_window();
  g_ready = true;
}

void imdct_long(const float* coeff, float* delay, float* out) {
  split z;
  for (int k = 0; k < 128; ++k) {
    const cpx v = mul({coeff[255 - 2 * k], coeff[2 * k]}, g_twiddle_long[k]);
    z.re[g_reverse128[k]] = v.re;
    z.im[g_reverse128[k]] = v.im;
  }
  inverse_fft(z, 128);
  post_twiddle(z, g_twiddle_long, 128);
  window_out(z, z, 64, delay, out);
}

void imdct_short(const float* coeff, float* delay, float* out) {
  // The even coefficients form the first transform, the odd ones the second.
  split z1, z2;
  for (int k = 0; k < 64; ++k) {
    const int r = g_reverse64[k];
    const cpx v1 = mul({coeff[2 * (127 - 2 * k)], coeff[2 * (2 * k)]}, g_twiddle_short[k]);
    const cpx v2 = mul({coeff[2 * (127 - 2 * k) + 1], coeff[2 * (2 * k) + 1]}, g_twiddle_short[k]);
    z1.re[r] = v1.re, z1.im[r] = v1.im;
    z2.re[r] = v2.re, z2.im[r] = v2.im;
  }
  inverse_fft(z1, 64);
  inverse_fft(z2, 64);
  post_twiddle(z1, g_twiddle_short, 64);
  post_twiddle(z2, g_twiddle_short, 64);
  window_out(z1, z2, 0, delay, out);
}

}  // namespace a52
