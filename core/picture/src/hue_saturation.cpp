#include "picture/hue_saturation.h"

#include <immintrin.h>

#include <algorithm>

namespace {

BYTE clamp255(int v) { return static_cast<BYTE>(std::clamp(v, 0, 255)); }

// The steps of the adjustment for extended (long double) and double
// precision alike.
template <typename real>
struct hsl_steps {
  real p = 0, q = 0, hue = 0, lightness = 0;
  bool grey = false;  // no saturation: every channel is the lightness

  // factor: 1/255 as the definition writes it, 0.00392156862745098.
  hsl_steps(const BYTE* px, int kh, int ks, real factor) {
    const real B = px[0] * factor, G = px[1] * factor, R = px[2] * factor;
    const real mx = std::max({R, G, B}), mn = std::min({R, G, B});
    const real L = (mx + mn) / 2;
    real H = 0, S = 0;
    if (mx != mn) {
      const real d = mx - mn;
      S = L < real(0.5) ? d / (mx + mn) : d / (2 - mx - mn);
      if (R == mx)
        H = (G - B) / d;
      else if (G == mx)
        H = (B - R) / d + 2;
      else
        H = (R - G) / d + 4;
      H /= 6;
      if (H < 0) H += 1;
    }
    if (kh != 128) H = H * kh / 128;
    if (ks != 128) S = S * ks / 128;
    lightness = L;
    hue = H;
    grey = S == 0;
    if (grey) return;
    q = L <= real(0.5) ? L * (1 + S) : L + S - L * S;
    p = 2 * L - q;
  }

  real ramp(real t) const {
    if (t < 0) t += 1;
    if (t > 1) t -= 1;
    if (6 * t < 1) return p + (q - p) * 6 * t;
    if (2 * t < 1) return q;
    if (3 * t < 2) return p + (q - p) * (real(2) / 3 - t) * 6;
    return p;
  }
  // The red, green and blue values, 0 .. 1 before the limits.
  void values(real out[3]) const {
    if (grey) {
      out[0] = out[1] = out[2] = lightness;
      return;
    }
    out[0] = ramp(hue + real(1) / 3);
    out[1] = ramp(hue);
    out[2] = ramp(hue - real(1) / 3);
  }
};

// The channel of a value in double precision, or -1 when double precision
// cannot decide it. The value times 255 is truncated and limited; double
// precision computes it to within about 1e-12 of the extended result. Near
// a whole number n of 1 .. 255 (which happens whenever the exact result is
// n, as for unchanged channels) the decimal factor decides: it is a little
// below 1/255, so the extended result lies just below n, and the channel
// is n - 1. For small n the extended precision's own rounding can outweigh
// that margin; the reference then decides.
constexpr double NEAR_WHOLE = 1e-8;
constexpr int DECIDED_BELOW = 16;

int channel_of(double v) {
  const double s = v * 255;
  const double n = static_cast<double>(static_cast<long>(s + 0.5));
  if (n >= 1 && n <= 255 && s - n < NEAR_WHOLE && n - s < NEAR_WHOLE)
    return n < DECIDED_BELOW ? -1 : static_cast<int>(n) - 1;
  return clamp255(static_cast<int>(s));
}

BYTE to_channel(long double v) { return clamp255(static_cast<int>(v * 255)); }

// Which part of the ramp a channel's t falls on, when double precision
// takes every one of the ramp's comparisons the way the extended precision
// does (none is closer than the margin to its edge).
enum class ramp_part { rising, top, falling, bottom, unsure };

ramp_part part_of(double t) {
  constexpr double MARGIN = 1e-9;
  auto clear = [](double a, double b) { return a - b > MARGIN || b - a > MARGIN; };
  if (!clear(t, 0) || !clear(t, 1)) return ramp_part::unsure;
  if (t < 0) t += 1;
  if (t > 1) t -= 1;
  if (!clear(6 * t, 1) || !clear(2 * t, 1) || !clear(3 * t, 2) || !clear(t, 0) || !clear(t, 1))
    return ramp_part::unsure;
  if (6 * t < 1) return ramp_part::rising;
  if (2 * t < 1) return ramp_part::top;
  if (3 * t < 2) return ramp_part::falling;
  return ramp_part::bottom;
}

}  // namespace

void hue_saturation_reference(BYTE* px, int kh, int ks) {
  const hsl_steps<long double> steps(px, kh, ks, 0.00392156862745098L);
  long double v[3];
  steps.values(v);
  px[2] = to_channel(v[0]);
  px[1] = to_channel(v[1]);
  px[0] = to_channel(v[2]);
}

hue_saturation_adjuster::hue_saturation_adjuster(int kh, int ks) : kh_(kh), ks_(ks), extremes_(256 * 256) {}

const hue_saturation_adjuster::extremes& hue_saturation_adjuster::extremes_of(int mx, int mn) {
  extremes& e = extremes_[mx * 256 + mn];
  if (!e.known) {
    const BYTE px[3] = {static_cast<BYTE>(mn), static_cast<BYTE>(mn), static_cast<BYTE>(mx)};
    const hsl_steps<long double> steps(px, 128, ks_, 0.00392156862745098L);
    e = {to_channel(steps.lightness), to_channel(steps.q), to_channel(steps.p), true};
  }
  return e;
}

bool hue_saturation_adjuster::settle(const BYTE* px, double hue, bool grey, int channel[3]) {
  const int mx = std::max({px[0], px[1], px[2]}), mn = std::min({px[0], px[1], px[2]});
  const extremes& e = extremes_of(mx, mn);
  const double third = 1.0 / 3;
  const double ts[3] = {hue + third, hue, hue - third};
  for (int c = 0; c < 3; ++c) {
    if (channel[c] >= 0) continue;
    const ramp_part part = grey ? ramp_part::top : part_of(ts[c]);
    if (part == ramp_part::top || part == ramp_part::bottom)
      channel[c] = grey ? e.grey : part == ramp_part::top ? e.top : e.bottom;
    else
      return false;
  }
  return true;
}

void hue_saturation_adjuster::pixel(BYTE* px) {
  const hsl_steps<double> steps(px, kh_, ks_, 0.00392156862745098);
  double v[3];
  steps.values(v);
  int channel[3] = {channel_of(v[0]), channel_of(v[1]), channel_of(v[2])};
  finish(px, channel, steps.hue, steps.grey);
}

void hue_saturation_adjuster::finish(BYTE* px, int channel[3], double hue, bool grey) {
  if ((channel[0] < 0 || channel[1] < 0 || channel[2] < 0) && !settle(px, hue, grey, channel)) {
    hue_saturation_reference(px, kh_, ks_);
    return;
  }
  px[2] = static_cast<BYTE>(channel[0]);
  px[1] = static_cast<BYTE>(channel[1]);
  px[0] = static_cast<BYTE>(channel[2]);
}

namespace {

bool vector_kernel = __builtin_cpu_supports("avx2");

#define ZARV_AVX2 __attribute__((target("avx2")))

ZARV_AVX2 inline __m256d select(__m256d mask, __m256d yes, __m256d no) { return _mm256_blendv_pd(no, yes, mask); }

// The ramp of hsl_steps, four lanes at a time: every branch is computed and
// the lane's own one chosen.
ZARV_AVX2 inline __m256d ramp4(__m256d p, __m256d q, __m256d t) {
  const __m256d zero = _mm256_setzero_pd(), one = _mm256_set1_pd(1);
  t = select(_mm256_cmp_pd(t, zero, _CMP_LT_OQ), _mm256_add_pd(t, one), t);
  t = select(_mm256_cmp_pd(t, one, _CMP_GT_OQ), _mm256_sub_pd(t, one), t);
  const __m256d six = _mm256_set1_pd(6), qp = _mm256_sub_pd(q, p);
  const __m256d rising = _mm256_add_pd(p, _mm256_mul_pd(_mm256_mul_pd(qp, six), t));
  const __m256d falling =
      _mm256_add_pd(p, _mm256_mul_pd(_mm256_mul_pd(qp, _mm256_sub_pd(_mm256_set1_pd(2.0 / 3), t)), six));
  __m256d v = select(_mm256_cmp_pd(_mm256_mul_pd(_mm256_set1_pd(3), t), _mm256_set1_pd(2), _CMP_LT_OQ), falling, p);
  v = select(_mm256_cmp_pd(_mm256_mul_pd(_mm256_set1_pd(2), t), one, _CMP_LT_OQ), q, v);
  return select(_mm256_cmp_pd(_mm256_mul_pd(six, t), one, _CMP_LT_OQ), rising, v);
}

// channel_of for four lanes; a lane that double precision cannot decide
// sets its bit in `undecided`.
ZARV_AVX2 inline __m128i channels4(__m256d v, int& undecided) {
  const __m256d s = _mm256_mul_pd(v, _mm256_set1_pd(255));
  const __m256d n = _mm256_round_pd(s, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
  const __m256d off = _mm256_andnot_pd(_mm256_set1_pd(-0.0), _mm256_sub_pd(s, n));
  const __m256d near = _mm256_and_pd(
      _mm256_and_pd(_mm256_cmp_pd(n, _mm256_set1_pd(1), _CMP_GE_OQ), _mm256_cmp_pd(n, _mm256_set1_pd(255), _CMP_LE_OQ)),
      _mm256_cmp_pd(off, _mm256_set1_pd(NEAR_WHOLE), _CMP_LT_OQ));
  undecided |= _mm256_movemask_pd(_mm256_and_pd(near, _mm256_cmp_pd(n, _mm256_set1_pd(DECIDED_BELOW), _CMP_LT_OQ)));
  // Limited to -1 .. 256 first, so that the truncation stays in range.
  const __m256d limited = _mm256_min_pd(_mm256_max_pd(s, _mm256_set1_pd(-1)), _mm256_set1_pd(256));
  const __m256d whole = select(near, _mm256_sub_pd(n, _mm256_set1_pd(1)), limited);
  const __m128i c = _mm256_cvttpd_epi32(whole);
  return _mm_min_epi32(_mm_max_epi32(c, _mm_setzero_si128()), _mm_set1_epi32(255));
}

// Channel k of four pixels times the factor.
ZARV_AVX2 inline __m256d channel4(BYTE* const px[4], int k) {
  return _mm256_mul_pd(_mm256_setr_pd(px[0][k], px[1][k], px[2][k], px[3][k]), _mm256_set1_pd(0.00392156862745098));
}

// Four pixels; returns a bit per pixel that the reference must decide.
// A pixel that double precision left open: its channels (red, green, blue;
// -1 where undecided), its hue and whether it came out grey.
struct open_pixel {
  int channel[3];
  double hue;
  bool grey;
};

ZARV_AVX2 int four_pixels(BYTE* const px[4], int kh, int ks, open_pixel open[4]) {
  const __m256d B = channel4(px, 0), G = channel4(px, 1), R = channel4(px, 2);
  const __m256d mx = _mm256_max_pd(_mm256_max_pd(R, G), B), mn = _mm256_min_pd(_mm256_min_pd(R, G), B);
  const __m256d half = _mm256_set1_pd(0.5), two = _mm256_set1_pd(2), zero = _mm256_setzero_pd();
  const __m256d L = _mm256_mul_pd(_mm256_add_pd(mx, mn), half);
  const __m256d chromatic = _mm256_cmp_pd(mx, mn, _CMP_NEQ_OQ);
  const __m256d d = _mm256_sub_pd(mx, mn);
  const __m256d dark = _mm256_cmp_pd(L, half, _CMP_LT_OQ);
  __m256d S = _mm256_div_pd(d, select(dark, _mm256_add_pd(mx, mn), _mm256_sub_pd(_mm256_sub_pd(two, mx), mn)));
  const __m256d red_max = _mm256_cmp_pd(R, mx, _CMP_EQ_OQ), green_max = _mm256_cmp_pd(G, mx, _CMP_EQ_OQ);
  const __m256d numerator =
      select(red_max, _mm256_sub_pd(G, B), select(green_max, _mm256_sub_pd(B, R), _mm256_sub_pd(R, G)));
  const __m256d offset = select(red_max, zero, select(green_max, two, _mm256_set1_pd(4)));
  __m256d H = _mm256_div_pd(_mm256_add_pd(_mm256_div_pd(numerator, d), offset), _mm256_set1_pd(6));
  H = select(_mm256_cmp_pd(H, zero, _CMP_LT_OQ), _mm256_add_pd(H, _mm256_set1_pd(1)), H);
  H = _mm256_and_pd(H, chromatic);
  S = _mm256_and_pd(S, chromatic);
  const __m256d by_128 = _mm256_set1_pd(1.0 / 128);  // exact: the division by 128
  if (kh != 128) H = _mm256_mul_pd(_mm256_mul_pd(H, _mm256_set1_pd(kh)), by_128);
  if (ks != 128) S = _mm256_mul_pd(_mm256_mul_pd(S, _mm256_set1_pd(ks)), by_128);
  const __m256d grey = _mm256_cmp_pd(S, zero, _CMP_EQ_OQ);
  const __m256d q = select(_mm256_cmp_pd(L, half, _CMP_LE_OQ), _mm256_mul_pd(L, _mm256_add_pd(_mm256_set1_pd(1), S)),
                           _mm256_sub_pd(_mm256_add_pd(L, S), _mm256_mul_pd(L, S)));
  const __m256d p = _mm256_sub_pd(_mm256_mul_pd(two, L), q);
  const __m256d third = _mm256_set1_pd(1.0 / 3);
  int open_red = 0, open_green = 0, open_blue = 0;
  const __m128i red = channels4(select(grey, L, ramp4(p, q, _mm256_add_pd(H, third))), open_red);
  const __m128i green = channels4(select(grey, L, ramp4(p, q, H)), open_green);
  const __m128i blue = channels4(select(grey, L, ramp4(p, q, _mm256_sub_pd(H, third))), open_blue);
  alignas(16) int r[4], g[4], b[4];
  alignas(32) double hue[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(r), red);
  _mm_store_si128(reinterpret_cast<__m128i*>(g), green);
  _mm_store_si128(reinterpret_cast<__m128i*>(b), blue);
  _mm256_store_pd(hue, H);
  const int undecided = open_red | open_green | open_blue, grey_lanes = _mm256_movemask_pd(grey);
  for (int i = 0; i < 4; ++i) {
    if (undecided >> i & 1) {
      open[i] = {{open_red >> i & 1 ? -1 : r[i], open_green >> i & 1 ? -1 : g[i], open_blue >> i & 1 ? -1 : b[i]},
                 hue[i],
                 (grey_lanes >> i & 1) != 0};
      continue;
    }
    px[i][0] = static_cast<BYTE>(b[i]);
    px[i][1] = static_cast<BYTE>(g[i]);
    px[i][2] = static_cast<BYTE>(r[i]);
  }
  return undecided;
}

#undef ZARV_AVX2

}  // namespace

void hue_saturation_adjuster::run(BYTE* first, int count, int step) {
  int i = 0;
  if (vector_kernel) {
    for (; i + 4 <= count; i += 4) {
      BYTE* px[4] = {first + i * step, first + (i + 1) * step, first + (i + 2) * step, first + (i + 3) * step};
      open_pixel open[4];
      const int undecided = four_pixels(px, kh_, ks_, open);
      for (int k = 0; k < 4; ++k)
        if (undecided >> k & 1) finish(px[k], open[k].channel, open[k].hue, open[k].grey);
    }
  }
  for (; i < count; ++i) pixel(first + i * step);
}

void hue_saturation_run(BYTE* first, int count, int step, int kh, int ks) {
  hue_saturation_adjuster(kh, ks).run(first, count, step);
}

bool hue_saturation_use_vector_kernel(bool on) {
  const bool before = vector_kernel;
  vector_kernel = on && __builtin_cpu_supports("avx2");
  return before;
}
