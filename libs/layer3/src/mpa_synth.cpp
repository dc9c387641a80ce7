#include "mpa_synth.h"

#include <cmath>
#include <cstring>

namespace mpa_detail {
namespace {

// The standard's synthesis window D[0..256] in units of 2^-16; the other
// half follows by symmetry (negated except at multiples of 64).
const int32_t window_half[257] = {
    0, -1, -1, -1, -1, -1, -1, -2, -2, -2, -2, -3,
    -3, -4, -4, -5, -5, -6, -7, -7, -8, -9, -10, -11,
    -13, -14, -16, -17, -19, -21, -24, -26, -29, -31, -35, -38,
    -41, -45, -49, -53, -58, -63, -68, -73, -79, -85, -91, -97,
    -104, -111, -117, -125, -132, -139, -147, -154, -161, -169, -176, -183,
    -190, -196, -202, -208, 213, 218, 222, 225, 227, 228, 228, 227,
    224, 221, 215, 208, 200, 189, 177, 163, 146, 127, 106, 83,
    57, 29, -2, -36, -72, -111, -153, -197, -244, -294, -347, -401,
    -459, -519, -581, -645, -711, -779, -848, -919, -991, -1064, -1137, -1210,
    -1283, -1356, -1428, -1498, -1567, -1634, -1698, -1759, -1817, -1870, -1919, -1962,
    -2001, -2032, -2057, -2075, -2085, -2087, -2080, -2063, 2037, 2000, 1952, 1893,
    1822, 1739, 1644, 1535, 1414, 1280, 1131, 970, 794, 605, 402, 185,
    -45, -288, -545, -814, -1095, -1388, -1692, -2006, -2330, -2663, -3004, -3351,
    -3705, -4063, -4425, -4788, -5153, -5517, -5879, -6237, -6589, -6935, -7271, -7597,
    -7910, -8209, -8491, -8755, -8998, -9219, -9416, -9585, -9727, -9838, -9916, -9959,
    -9966, -9935, -9863, -9750, -9592, -9389, -9139, -8840, -8492, -8092, -7640, -7134,
    6574, 5959, 5288, 4561, 3776, 2935, 2037, 1082, 70, -998, -2122, -3300,
    -4533, -5818, -7154, -8540, -9975, -11455, -12980, -14548, -16155, -17799, -19478, -21189,
    -22929, -24694, -26482, -28289, -30112, -31947, -33791, -35640, -37489, -39336, -41176, -43006,
    -44821, -46617, -48390, -50137, -51853, -53534, -55178, -56778, -58333, -59838, -61289, -62684,
    -64019, -65290, -66494, -67629, -68692, -69679, -70590, -71420, -72169, -72835, -73415, -73908,
    -74313, -74630, -74856, -74992, 75038,
};

double window_value(int n) {
    if (n <= 256) return window_half[n] / 65536.0;
    int i = 512 - n;
    return (i % 64 != 0 ? -window_half[i] : window_half[i]) / 65536.0;
}

struct synth_tables {
    // Butterfly factors 1 / (2 cos((2k + 1) pi / 2N)) of the fast DCT, for
    // N = 32, 16, 8, 4, 2 one after another (16 + 8 + 4 + 2 + 1 values).
    float dct[31];
    // out[j] = sum over the 16 stored blocks a of coef[j][a] x the value at
    // ring position (offset + 32a + index[j][a & 1]).
    float coef[32][16];
    int index[32][2];
};

// The 64-value matrixing vector V of the standard is Y[16 + i] of the
// 32-point DCT Y, or -Y[48 - i], or -Y[i - 48]: only Y is stored.
synth_tables make_tables() {
    synth_tables t{};
    int pos = 0;
    for (int n = 32; n >= 2; n /= 2)
        for (int k = 0; k < n / 2; ++k)
            t.dct[pos++] = float(0.5 / std::cos((2 * k + 1) * M_PI / (2.0 * n)));
    for (int j = 0; j < 32; ++j) {
        // Even blocks read V[j], odd blocks V[32 + j].
        double even_sign, odd_sign;
        if (j < 16) { t.index[j][0] = 16 + j; even_sign = 1; }
        else if (j == 16) { t.index[j][0] = 0; even_sign = 0; }
        else { t.index[j][0] = 48 - j; even_sign = -1; }
        if (j <= 16) { t.index[j][1] = 16 - j; odd_sign = -1; }
        else { t.index[j][1] = j - 16; odd_sign = -1; }
        for (int i = 0; i < 8; ++i) {
            t.coef[j][2 * i] = float(even_sign * window_value(64 * i + j));
            t.coef[j][2 * i + 1] = float(odd_sign * window_value(64 * i + 32 + j));
        }
    }
    return t;
}

const synth_tables &tables() {
    static const synth_tables t = make_tables();
    return t;
}

// out[m] = sum in[k] cos(pi m (2k + 1) / 2N), by halving (Lee's method).
template <int N>
void fast_dct(const float *in, float *out, const float *factors) {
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

}  // namespace

int16_t synth_to_pcm(double sum) {
    if (sum > 32767.0) return 32767;
    if (sum < -32768.0) return -32768;
    return int16_t(sum);  // truncation toward zero
}

void synth_reset(synth_channel &ch) {
    std::memset(ch.ring, 0, sizeof ch.ring);
    ch.offset = 0;
}

void synth_block(synth_channel &ch, const float *subbands, int16_t *out, int stride) {
    const synth_tables &t = tables();
    const int o = ch.offset;
    fast_dct<32>(subbands, ch.ring + o, t.dct);
    for (int j = 0; j < 32; ++j) {
        double sum = 0.0;
        const float *c = t.coef[j];
        const int even = o + t.index[j][0], odd = o + t.index[j][1];
        for (int a = 0; a < 16; a += 2) {
            sum += double(c[a] * ch.ring[(even + 32 * a) & 511]);
            sum += double(c[a + 1] * ch.ring[(odd + 32 * (a + 1)) & 511]);
        }
        out[j * stride] = synth_to_pcm(sum);
    }
    ch.offset = (o - 32) & 511;
}

void synth_mono(synth_channel &ch, const float (*blocks)[SUBBANDS], int16_t *pcm, int n) {
    for (int b = 0; b < n; ++b) synth_block(ch, blocks[b], pcm + 32 * b, 1);
}

void synth_stereo(synth_channel *ch, const float (*left)[SUBBANDS],
                  const float (*right)[SUBBANDS], int16_t *pcm, int n) {
    for (int b = 0; b < n; ++b) {
        synth_block(ch[0], left[b], pcm + 64 * b, 2);
        synth_block(ch[1], right[b], pcm + 64 * b + 1, 2);
    }
}

void synth_granule(synth_channel &ch, const float (*blocks)[SUBBANDS], int16_t *pcm, int stride) {
    for (int b = 0; b < 18; ++b) synth_block(ch, blocks[b], pcm + 32 * stride * b, stride);
}

}  // namespace mpa_detail
