#include "mpa_synth.h"

#include <cmath>
#include <cstring>

namespace mpa_detail {
namespace {

// The standard's synthesis window D[0..256] in units of 2^-16; the other
// half follows by symmetry (negated except at multiples of 64).
const int32_t WINDOW_HALF[257] = {
    0,      -1,     -1,     -1,     -1,     -1,     -1,     -2,     -2,     -2,     -2,     -3,     -3,     -4,
    -4,     -5,     -5,     -6,     -7,     -7,     -8,     -9,     -10,    -11,    -13,    -14,    -16,    -17,
    -19,    -21,    -24,    -26,    -29,    -31,    -35,    -38,    -41,    -45,    -49,    -53,    -58,    -63,
    -68,    -73,    -79,    -85,    -91,    -97,    -104,   -111,   -117,   -125,   -132,   -139,   -147,   -154,
    -161,   -169,   -176,   -183,   -190,   -196,   -202,   -208,   213,    218,    222,    225,    227,    228,
    228,    227,    224,    221,    215,    208,    200,    189,    177,    163,    146,    127,    106,    83,
    57,     29,     -2,     -36,    -72,    -111,   -153,   -197,   -244,   -294,   -347,   -401,   -459,   -519,
    -581,   -645,   -711,   -779,   -848,   -919,   -991,   -1064,  -1137,  -1210,  -1283,  -1356,  -1428,  -1498,
    -1567,  -1634,  -1698,  -1759,  -1817,  -1870,  -1919,  -1962,  -2001,  -2032,  -2057,  -2075,  -2085,  -2087,
    -2080,  -2063,  2037,   2000,   1952,   1893,   1822,   1739,   1644,   1535,   1414,   1280,   1131,   970,
    794,    605,    402,    185,    -45,    -288,   -545,   -814,   -1095,  -1388,  -1692,  -2006,  -2330,  -2663,
    -3004,  -3351,  -3705,  -4063,  -4425,  -4788,  -5153,  -5517,  -5879,  -6237,  -6589,  -6935,  -7271,  -7597,
    -7910,  -8209,  -8491,  -8755,  -8998,  -9219,  -9416,  -9585,  -9727,  -9838,  -9916,  -9959,  -9966,  -9935,
    -9863,  -9750,  -9592,  -9389,  -9139,  -8840,  -8492,  -8092,  -7640,  -7134,  6574,   5959,   5288,   4561,
    3776,   2935,   2037,   1082,   70,     -998,   -2122,  -3300,  -4533,  -5818,  -7154,  -8540,  -9975,  -11455,
    -12980, -14548, -16155, -17799, -19478, -21189, -22929, -24694, -26482, -28289, -30112, -31947, -33791, -35640,
    -37489, -39336, -41176, -43006, -44821, -46617, -48390, -50137, -51853, -53534, -55178, -56778, -58333, -59838,
    -61289, -62684, -64019, -65290, -66494, -67629, -68692, -69679, -70590, -71420, -72169, -72835, -73415, -73908,
    -74313, -74630, -74856, -74992, 75038,
};

double window_value(int n) {
  if (n <= 256) return WINDOW_HALF[n] / 65536.0;
  int i = 512 - n;
  return (i % 64 != 0 ? -WINDOW_HALF[i] : WINDOW_HALF[i]) / 65536.0;
}

struct synth_tables {
  // Butterfly factors 1 / (2 cos((2k + 1) pi / 2N)) of the fast DCT, for
  // N = 32, 16, 8, 4, 2 one after another (16 + 8 + 4 + 2 + 1 values).
  float dct[31];
  // The standard's synthesis window D, in the order the output step reads it.
  float window[512];
};

synth_tables make_tables() {
  synth_tables t{};
  int pos = 0;
  for (int n = 32; n >= 2; n /= 2)
    for (int k = 0; k < n / 2; ++k) t.dct[pos++] = float(0.5 / std::cos((2 * k + 1) * M_PI / (2.0 * n)));
  for (int n = 0; n < 512; ++n) t.window[n] = float(window_value(n));
  return t;
}

const synth_tables& tables() {
  static const synth_tables t = make_tables();
  return t;
}

// out[m] = sum in[k] cos(pi m (2k + 1) / 2N), by halving (Lee's method).
template <int N>
[[gnu::always_inline]] inline void fast_dct(const float* in, float* out, const float* factors) {
  if constexpr (N == 1) {
    out[0] = in[0];
  } else {
    float a[N / 2], b[N / 2], ya[N / 2], yb[N / 2 + 1];
    for (int k = 0; k < N / 2; ++k) {
      a[k] = in[k] + in[N - 1 - k];
      b[k] = (in[k] - in[N - 1 - k]) * factors[k];
    }
    fast_dct<N / 2>(a, ya, factors + N / 2);
    fast_dct<N / 2>(b, yb, factors + N / 2);
    yb[N / 2] = 0.0f;
    for (int m = 0; m < N / 2; ++m) {
      out[2 * m] = ya[m];
      out[2 * m + 1] = yb[m] + yb[m + 1];
    }
  }
}

// The standard's 64-value matrixing vector V from the 32-point DCT Y:
// V[i] = Y[16 + i] (i <= 16, Y[32] = 0), -Y[48 - i] (17 ... 48), -Y[i - 48] (49 ... 63).
void expand(const float* y, float* v) {
  for (int i = 0; i < 16; ++i) v[i] = y[16 + i];
  v[16] = 0.0f;
  for (int i = 17; i <= 48; ++i) v[i] = -y[48 - i];
  for (int i = 49; i < 64; ++i) v[i] = -y[i - 48];
}

}  // namespace

int16_t synth_to_pcm(double sum) {
  if (sum > 32767.0) return 32767;
  if (sum < -32768.0) return -32768;
  return int16_t(sum);  // truncation toward zero
}

void synth_reset(synth_channel& ch) {
  std::memset(ch.ring, 0, sizeof ch.ring);
  ch.offset = 0;
}

// The window sums of one block: out[j] sums, over the 16 stored blocks a
// (newest first), the window times V[j] of the even blocks and V[32 + j]
// of the odd ones; products in single precision, sums in double.
using float4 = float __attribute__((vector_size(16)));
using double2 = double __attribute__((vector_size(16)));

void window_sums_sse2(const synth_channel& ch, const float* window, double* out) {
  for (int half = 0; half < 32; half += 16) {
    double2 sum[8] = {};
    for (int a = 0; a < 16; ++a) {
      const float* v = ch.ring[(ch.offset + a) & 15] + 32 * (a & 1) + half;
      const float* w = window + 64 * (a >> 1) + 32 * (a & 1) + half;
      for (int q = 0; q < 4; ++q) {
        float4 vv, ww;
        std::memcpy(&vv, v + 4 * q, sizeof vv);
        std::memcpy(&ww, w + 4 * q, sizeof ww);
        const float4 p = vv * ww;
        sum[2 * q] += __builtin_convertvector(__builtin_shufflevector(p, p, 0, 1), double2);
        sum[2 * q + 1] += __builtin_convertvector(__builtin_shufflevector(p, p, 2, 3), double2);
      }
    }
    std::memcpy(out + half, sum, sizeof sum);
  }
}

using float8 = float __attribute__((vector_size(32)));
using double4 = double __attribute__((vector_size(32)));

// The same sums eight products at a time, on processors with AVX2.
__attribute__((target("avx2"))) void window_sums_avx2(const synth_channel& ch, const float* window, double* out) {
  double4 sum[8] = {};
  for (int a = 0; a < 16; ++a) {
    const float* v = ch.ring[(ch.offset + a) & 15] + 32 * (a & 1);
    const float* w = window + 64 * (a >> 1) + 32 * (a & 1);
    for (int q = 0; q < 4; ++q) {
      float8 vv, ww;
      std::memcpy(&vv, v + 8 * q, sizeof vv);
      std::memcpy(&ww, w + 8 * q, sizeof ww);
      const float8 p = vv * ww;
      sum[2 * q] += __builtin_convertvector(__builtin_shufflevector(p, p, 0, 1, 2, 3), double4);
      sum[2 * q + 1] += __builtin_convertvector(__builtin_shufflevector(p, p, 4, 5, 6, 7), double4);
    }
  }
  std::memcpy(out, sum, sizeof sum);
}

void synth_block(synth_channel& ch, const float* subbands, int16_t* out, int stride) {
  static const auto window_sums = __builtin_cpu_supports("avx2") ? window_sums_avx2 : window_sums_sse2;
  const synth_tables& t = tables();
  float y[32];
  fast_dct<32>(subbands, y, t.dct);
  expand(y, ch.ring[ch.offset]);
  double sum[32];
  window_sums(ch, t.window, sum);
  for (int j = 0; j < 32; ++j) out[j * stride] = synth_to_pcm(sum[j]);
  ch.offset = (ch.offset - 1) & 15;
}

void synth_mono(synth_channel& ch, const float (*blocks)[SUBBANDS], int16_t* pcm, int n) {
  for (int b = 0; b < n; ++b) synth_block(ch, blocks[b], pcm + 32 * b, 1);
}

void synth_stereo(synth_channel* ch, const float (*left)[SUBBANDS], const float (*right)[SUBBANDS], int16_t* pcm,
                  int n) {
  for (int b = 0; b < n; ++b) {
    synth_block(ch[0], left[b], pcm + 64 * b, 2);
    synth_block(ch[1], right[b], pcm + 64 * b + 1, 2);
  }
}

void synth_granule(synth_channel& ch, const float (*blocks)[SUBBANDS], int16_t* pcm, int stride) {
  for (int b = 0; b < 18; ++b) synth_block(ch, blocks[b], pcm + 32 * stride * b, stride);
}

}  // namespace mpa_detail
