#include "a52_imdct.h"

#include <xmmintrin.h>

#include <cmath>

namespace a52 {

// The transform runs on four values at a time with SSE, which every x86-64
// processor has. The 512-point transform is a 128-point complex inverse
// FFT between a pre- and a post-twiddle; a block-switched channel takes two
// 256-point transforms, each a 64-point FFT.

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr int LONG_SIZE = 128;
constexpr int SHORT_SIZE = 64;

// A transform's values as separate real and imaginary arrays, so that each
// vector holds four neighbours.
struct alignas(16) split {
  float re[LONG_SIZE];
  float im[LONG_SIZE];
};

// -(cos + j sin) of (8k + 1) 2 pi / 4096 (long) and of (8k + 1) 2 pi / 2048
// (short): the pre- and post-twiddles.
struct alignas(16) twiddles {
  float re[LONG_SIZE];
  float im[LONG_SIZE];
};
twiddles g_twiddle_long;
twiddles g_twiddle_short;

// Roots e^(j pi k / half) of the FFT stages from half 4 on, each stage's
// roots contiguous from index half.
alignas(16) float g_stage_re[LONG_SIZE];
alignas(16) float g_stage_im[LONG_SIZE];

// Where the first stage's quads go: the bit reversal of the quad number
// (5 bits for the long FFT, 4 for the short one).
int g_quad_long[LONG_SIZE / 4];
int g_quad_short[SHORT_SIZE / 4];

// The Kaiser-Bessel derived window (alpha 5), rearranged for the output
// pass: the four output factors and the four delay factors for the vector
// of outputs n..n+3, the factor 2 of the transform and the signs folded in.
struct alignas(16) window_tables {
  float out[4][64];
  float delay[4][64];
};
window_tables g_window;
bool g_ready = false;

double bessel_i0(double x) {
  double sum = 1.0, term = 1.0;
  for (int k = 1; k < 50; ++k) {
    term *= (x / (2.0 * k)) * (x / (2.0 * k));
    sum += term;
  }
  return sum;
}

// The 512-point window's first half (the second mirrors it).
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
  float w[256];
  for (int n = 0; n < 256; ++n) w[n] = static_cast<float>(std::sqrt(cumulative[n] / sum));
  for (int n = 0; n < 64; ++n) {
    g_window.out[0][n] = -2.0f * w[2 * n];
    g_window.out[1][n] = 2.0f * w[2 * n + 1];
    g_window.out[2][n] = -2.0f * w[128 + 2 * n];
    g_window.out[3][n] = 2.0f * w[128 + 2 * n + 1];
    g_window.delay[0][n] = -2.0f * w[255 - 2 * n];
    g_window.delay[1][n] = 2.0f * w[254 - 2 * n];
    g_window.delay[2][n] = 2.0f * w[127 - 2 * n];
    g_window.delay[3][n] = -2.0f * w[126 - 2 * n];
  }
}

int reverse_bits(int v, int bits) {
  int r = 0;
  for (int i = 0; i < bits; ++i) r |= ((v >> i) & 1) << (bits - 1 - i);
  return r;
}

void build_twiddles(twiddles& t, int size, double period) {
  for (int k = 0; k < size; ++k) {
    const double angle = (8 * k + 1) * 2.0 * PI / period;
    t.re[k] = static_cast<float>(-std::cos(angle));
    t.im[k] = static_cast<float>(-std::sin(angle));
  }
}

inline __m128 reversed(__m128 v) { return _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 1, 2, 3)); }

// p[0], p[STEP], p[2 STEP], p[3 STEP], reading nothing past p[3 STEP + 1].
template <int STEP>
inline __m128 load_up(const float* p) {
  if constexpr (STEP == 2) {
    return _mm_shuffle_ps(_mm_loadu_ps(p), _mm_loadu_ps(p + 4), _MM_SHUFFLE(2, 0, 2, 0));
  } else {
    return _mm_setr_ps(p[0], p[STEP], p[2 * STEP], p[3 * STEP]);
  }
}

// p[0], p[-STEP], p[-2 STEP], p[-3 STEP], reading nothing past p[0] or
// before p[-3 STEP - 1].
template <int STEP>
inline __m128 load_down(const float* p) {
  if constexpr (STEP == 2) {
    return _mm_shuffle_ps(_mm_loadu_ps(p - 3), _mm_loadu_ps(p - 7), _MM_SHUFFLE(1, 3, 1, 3));
  } else {
    return _mm_setr_ps(p[0], p[-STEP], p[-2 * STEP], p[-3 * STEP]);
  }
}

struct cvec {
  __m128 re, im;
};
inline cvec operator+(cvec a, cvec b) { return {_mm_add_ps(a.re, b.re), _mm_add_ps(a.im, b.im)}; }
inline cvec operator-(cvec a, cvec b) { return {_mm_sub_ps(a.re, b.re), _mm_sub_ps(a.im, b.im)}; }
inline cvec operator*(cvec a, cvec b) {
  return {_mm_sub_ps(_mm_mul_ps(a.re, b.re), _mm_mul_ps(a.im, b.im)),
          _mm_add_ps(_mm_mul_ps(a.re, b.im), _mm_mul_ps(a.im, b.re))};
}
inline cvec load(const float* re, const float* im) { return {_mm_load_ps(re), _mm_load_ps(im)}; }
inline void store(float* re, float* im, cvec v) {
  _mm_store_ps(re, v.re);
  _mm_store_ps(im, v.im);
}

// Pre-twiddle and the FFT's first two stages. Value k of the transform
// input is (coeff[real0 - STEP k] + j coeff[imag0 + STEP k]) times
// twiddle k, and the FFT takes it at the bit reversal of k. With k = r M +
// m (M = size / 4), that is quad reverse(m), element reverse(r): the four
// values of a vector (four m, one r) feed four first-stage radix-4
// butterflies alike, and a transpose stores their results as quads.
template <int STEP>
void pre_twiddle(const float* coeff, int real0, int imag0, int size, const twiddles& tw, const int* quad, split& z) {
  const int m_count = size / 4;
  for (int m = 0; m < m_count; m += 4) {
    cvec v[4];
    for (int r = 0; r < 4; ++r) {
      const int k = r * m_count + m;
      const cvec x = {load_down<STEP>(coeff + real0 - STEP * k), load_up<STEP>(coeff + imag0 + STEP * k)};
      v[r] = x * load(tw.re + k, tw.im + k);
    }
    // Elements 0..3 of the quads are r = 0, 2, 1, 3.
    const cvec a0 = v[0] + v[2], a1 = v[0] - v[2];
    const cvec b0 = v[1] + v[3], b1 = v[1] - v[3];
    cvec out[4] = {a0 + b0,
                   {_mm_sub_ps(a1.re, b1.im), _mm_add_ps(a1.im, b1.re)},  // a1 + j b1
                   a0 - b0,
                   {_mm_add_ps(a1.re, b1.im), _mm_sub_ps(a1.im, b1.re)}};  // a1 - j b1
    _MM_TRANSPOSE4_PS(out[0].re, out[1].re, out[2].re, out[3].re);
    _MM_TRANSPOSE4_PS(out[0].im, out[1].im, out[2].im, out[3].im);
    for (int l = 0; l < 4; ++l) store(z.re + 4 * quad[m + l], z.im + 4 * quad[m + l], out[l]);
  }
}

inline cvec times_j(cvec a) { return {_mm_sub_ps(_mm_setzero_ps(), a.im), a.re}; }

// Two radix-2 stages in one pass, half and 2 half: over each run of
// 4 half values a, b, c, d (each a vector of four neighbours k), the first
// stage pairs a with b and c with d by the roots of half, the second the
// results by the roots of 2 half (those of k + half are j times those of k).
void fft_stage_pair(split& z, int size, int half) {
  const float* w1r = g_stage_re + half;
  const float* w1i = g_stage_im + half;
  const float* w2r = g_stage_re + 2 * half;
  const float* w2i = g_stage_im + 2 * half;
  for (int start = 0; start < size; start += 4 * half) {
    float* re = z.re + start;
    float* im = z.im + start;
    for (int k = 0; k < half; k += 4) {
      const cvec w1 = load(w1r + k, w1i + k), w2 = load(w2r + k, w2i + k);
      const cvec a = load(re + k, im + k);
      const cvec b = load(re + half + k, im + half + k) * w1;
      const cvec c = load(re + 2 * half + k, im + 2 * half + k);
      const cvec d = load(re + 3 * half + k, im + 3 * half + k) * w1;
      const cvec ab0 = a + b, ab1 = a - b;
      const cvec cd0 = (c + d) * w2, cd1 = times_j((c - d) * w2);
      store(re + k, im + k, ab0 + cd0);
      store(re + 2 * half + k, im + 2 * half + k, ab0 - cd0);
      store(re + half + k, im + half + k, ab1 + cd1);
      store(re + 3 * half + k, im + 3 * half + k, ab1 - cd1);
    }
  }
}

// The stages after the first two, in place: z[n] = sum over k of Z[k]
// e^(+j 2 pi k n / size) once all have run. Pairs of stages share a pass;
// the long FFT's last stage (half 64) runs alone.
void fft_stages(split& z, int size) {
  int half = 4;
  for (; 4 * half <= size; half *= 4) fft_stage_pair(z, size, half);
  for (; half < size; half *= 2) {
    const float* wr = g_stage_re + half;
    const float* wi = g_stage_im + half;
    for (int start = 0; start < size; start += 2 * half) {
      float* ar = z.re + start;
      float* ai = z.im + start;
      for (int k = 0; k < half; k += 4) {
        const cvec t = load(ar + half + k, ai + half + k) * load(wr + k, wi + k);
        const cvec a = load(ar + k, ai + k);
        store(ar + k, ai + k, a + t);
        store(ar + half + k, ai + half + k, a - t);
      }
    }
  }
}

void post_twiddle(split& z, const twiddles& tw, int size) {
  for (int k = 0; k < size; k += 4) store(z.re + k, z.im + k, load(z.re + k, z.im + k) * load(tw.re + k, tw.im + k));
}

// Window, de-interleave and overlap in one pass over the post-twiddled
// transform output: y1 gives the first half of the 512 windowed samples,
// y2 the second; for a long block both are the one 128-value output and
// the reads run from the middle (mid 64), for short blocks each is a
// 64-value output read from its start (mid 0). The delay keeps its four
// quarters (even and odd samples of each half) apart, twice their value.
void window_out(const split& y1, const split& y2, int mid, float* delay, float* out) {
  const int last = mid + 63;
  float* d[4] = {delay, delay + 64, delay + 128, delay + 192};
  for (int n = 0; n < 64; n += 4) {
    const __m128 x0 =
        _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(y1.im + mid + n), _mm_load_ps(g_window.out[0] + n)), _mm_load_ps(d[0] + n));
    const __m128 x1 = _mm_add_ps(_mm_mul_ps(reversed(_mm_loadu_ps(y1.re + 60 - n)), _mm_load_ps(g_window.out[1] + n)),
                                 _mm_load_ps(d[1] + n));
    const __m128 x2 =
        _mm_add_ps(_mm_mul_ps(_mm_load_ps(y1.re + n), _mm_load_ps(g_window.out[2] + n)), _mm_load_ps(d[2] + n));
    const __m128 x3 =
        _mm_add_ps(_mm_mul_ps(reversed(_mm_loadu_ps(y1.im + last - 3 - n)), _mm_load_ps(g_window.out[3] + n)),
                   _mm_load_ps(d[3] + n));
    _mm_storeu_ps(out + 2 * n, _mm_unpacklo_ps(x0, x1));
    _mm_storeu_ps(out + 2 * n + 4, _mm_unpackhi_ps(x0, x1));
    _mm_storeu_ps(out + 128 + 2 * n, _mm_unpacklo_ps(x2, x3));
    _mm_storeu_ps(out + 128 + 2 * n + 4, _mm_unpackhi_ps(x2, x3));
    _mm_store_ps(d[0] + n, _mm_mul_ps(_mm_loadu_ps(y2.re + mid + n), _mm_load_ps(g_window.delay[0] + n)));
    _mm_store_ps(d[1] + n, _mm_mul_ps(reversed(_mm_loadu_ps(y2.im + 60 - n)), _mm_load_ps(g_window.delay[1] + n)));
    _mm_store_ps(d[2] + n, _mm_mul_ps(_mm_load_ps(y2.im + n), _mm_load_ps(g_window.delay[2] + n)));
    _mm_store_ps(d[3] + n,
                 _mm_mul_ps(reversed(_mm_loadu_ps(y2.re + last - 3 - n)), _mm_load_ps(g_window.delay[3] + n)));
  }
}

}  // namespace

void imdct_init() {
  if (g_ready) return;
  build_twiddles(g_twiddle_long, LONG_SIZE, 4096.0);
  build_twiddles(g_twiddle_short, SHORT_SIZE, 2048.0);
  for (int half = 4; half < LONG_SIZE; half *= 2)
    for (int k = 0; k < half; ++k) {
      g_stage_re[half + k] = static_cast<float>(std::cos(PI * k / half));
      g_stage_im[half + k] = static_cast<float>(std::sin(PI * k / half));
    }
  for (int m = 0; m < LONG_SIZE / 4; ++m) g_quad_long[m] = reverse_bits(m, 5);
  for (int m = 0; m < SHORT_SIZE / 4; ++m) g_quad_short[m] = reverse_bits(m, 4);
  build_window();
  g_ready = true;
}

void imdct_long(const float* coeff, float* delay, float* out) {
  split z;
  pre_twiddle<2>(coeff, 255, 0, LONG_SIZE, g_twiddle_long, g_quad_long, z);
  fft_stages(z, LONG_SIZE);
  post_twiddle(z, g_twiddle_long, LONG_SIZE);
  window_out(z, z, 64, delay, out);
}

void imdct_short(const float* coeff, float* delay, float* out) {
  // The even coefficients form the first transform, the odd ones the second.
  split z1, z2;
  pre_twiddle<4>(coeff, 254, 0, SHORT_SIZE, g_twiddle_short, g_quad_short, z1);
  pre_twiddle<4>(coeff, 255, 1, SHORT_SIZE, g_twiddle_short, g_quad_short, z2);
  fft_stages(z1, SHORT_SIZE);
  fft_stages(z2, SHORT_SIZE);
  post_twiddle(z1, g_twiddle_short, SHORT_SIZE);
  post_twiddle(z2, g_twiddle_short, SHORT_SIZE);
  window_out(z1, z2, 0, delay, out);
}

}  // namespace a52
