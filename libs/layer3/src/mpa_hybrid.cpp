#include "mpa_hybrid.h"

#include "mpa_layer3_tables.h"

#include <algorithm>
#include <cstring>

namespace mpa_detail {
namespace {

// Eight subbands side by side, one in each lane: the long-block transform
// runs on all eight at once.
using float8 = float __attribute__((vector_size(32)));
using int8v = int __attribute__((vector_size(32)));

constexpr int LANES = 8;

// The lanes of a table row (32-byte aligned) as one vector.
using float8_lanes = float __attribute__((vector_size(32), may_alias));
inline const float8_lanes& lanes(const float* row) { return *reinterpret_cast<const float8_lanes*>(row); }

// Eight floats at any float address (rows of the block and overlap arrays),
// copied: clang keeps a vector's 32-byte alignment whatever its typedef
// says, and reads a vector referenced off that boundary with an aligned
// load, which faults.
[[gnu::always_inline]] inline void load8(const float* p, float8* v) { std::memcpy(v, p, sizeof *v); }
[[gnu::always_inline]] inline void store8(float* p, const float8* v) { std::memcpy(p, v, sizeof *v); }

// Lane l of out[k] = lane k of rows[l]: eight rows of eight.
[[gnu::always_inline]] inline void transpose8(const float8* r, float8* out) {
  float8 t[8], u[8];
  for (int p = 0; p < 8; p += 2) {
    t[p] = __builtin_shufflevector(r[p], r[p + 1], 0, 8, 1, 9, 4, 12, 5, 13);
    t[p + 1] = __builtin_shufflevector(r[p], r[p + 1], 2, 10, 3, 11, 6, 14, 7, 15);
  }
  for (int p = 0; p < 8; p += 4)
    for (int h = 0; h < 2; ++h) {
      u[p + 2 * h] = __builtin_shufflevector(t[p + h], t[p + h + 2], 0, 1, 8, 9, 4, 5, 12, 13);
      u[p + 2 * h + 1] = __builtin_shufflevector(t[p + h], t[p + h + 2], 2, 3, 10, 11, 6, 7, 14, 15);
    }
  for (int q = 0; q < 4; ++q) {
    out[q] = __builtin_shufflevector(u[q], u[q + 4], 0, 1, 2, 3, 8, 9, 10, 11);
    out[q + 4] = __builtin_shufflevector(u[q], u[q + 4], 4, 5, 6, 7, 12, 13, 14, 15);
  }
}

// The 18 lines of subbands first ... first + 7 as in[k], one subband in
// each lane; lanes of subbands at or above `subbands` are silent.
[[gnu::always_inline]] inline void gather_inputs(const float* lines, int first, int subbands, float8* in) {
  const float* row = lines + 18 * first;
  for (int k0 = 0; k0 < 16; k0 += 8) {
    float8 r[8];
    for (int l = 0; l < LANES; ++l) load8(row + 18 * l + k0, &r[l]);
    transpose8(r, in + k0);
  }
  for (int l = 0; l < LANES; ++l) {
    in[16][l] = row[18 * l + 16];
    in[17][l] = row[18 * l + 17];
  }
  const int8v lane = {0, 1, 2, 3, 4, 5, 6, 7};
  const int8v present = lane < subbands - first;
  for (int k = 0; k < 18; ++k) in[k] = (float8)((int8v)in[k] & present);
}

// The 9-point DCT x[r] = sum in[k] cos(pi r (2k + 1) / 18), by the symmetry
// of k and 8 - k: the even outputs from the sums of those pairs (and the
// middle input), the odd ones from their differences.
[[gnu::always_inline]] inline void dct9(const float8* in, float8* x) {
  const auto& c = l3_tables().dct9_lanes;
  float8 sums[4], diffs[4];
  for (int k = 0; k < 4; ++k) {
    sums[k] = in[k] + in[8 - k];
    diffs[k] = in[k] - in[8 - k];
  }
  for (int r = 0; r < 9; ++r) {
    const float8* pairs = r & 1 ? diffs : sums;
    float8 acc =
        pairs[0] * lanes(c[r][0]) + pairs[1] * lanes(c[r][1]) + pairs[2] * lanes(c[r][2]) + pairs[3] * lanes(c[r][3]);
    if (!(r & 1)) acc += r % 4 == 0 ? in[4] : -in[4];  // cos(pi r / 2)
    x[r] = acc;
  }
}

// The 18 distinct outputs u of the 36-point inverse MDCT (the others mirror
// them), a DCT-IV of the 18 inputs: scaled by 1 / (2 cos((2k + 1) pi / 72)),
// the inputs' 18-point DCT-II (halved once into two 9-point ones) gives the
// outputs as sums of neighbouring values.
[[gnu::always_inline]] inline void long_outputs(const float8* in, float8* u) {
  const layer3_tables& t = l3_tables();
  float8 v[18], a[9], b[9], even[9], odd[10];
  for (int k = 0; k < 18; ++k) v[k] = in[k] * lanes(t.imdct_pre_lanes[k]);
  for (int k = 0; k < 9; ++k) {
    a[k] = v[k] + v[17 - k];
    b[k] = (v[k] - v[17 - k]) * lanes(t.imdct_split_lanes[k]);
  }
  dct9(a, even);
  dct9(b, odd);
  odd[9] = float8{};
  // The 18-point DCT-II: dct[2r] = even[r], dct[2r + 1] = odd[r] + odd[r + 1].
  float8 dct[19];
  for (int r = 0; r < 9; ++r) {
    dct[2 * r] = even[r];
    dct[2 * r + 1] = odd[r] + odd[r + 1];
  }
  dct[18] = float8{};
  // The DCT-IV y[n] = dct[n] + dct[n + 1]; u[j] = y[9 + j], u[9 + j] = -y[8 - j].
  for (int j = 0; j < 9; ++j) {
    u[j] = dct[9 + j] + dct[10 + j];
    u[9 + j] = -(dct[8 - j] + dct[9 - j]);
  }
}

// The 36-point inverse MDCT of subbands first ... first + 7 with the window
// of `block_type`, added to the overlap; the outputs of odd subbands change
// sign at odd times (frequency inversion). Lanes of subbands at or above
// `subbands` take no input.
[[gnu::always_inline]] inline void long_group(const float* lines, float (*overlap)[SUBBANDS], int first, int subbands,
                                              int block_type, float (*blocks)[SUBBANDS]) {
  float8 in[18], u[18];
  gather_inputs(lines, first, subbands, in);
  long_outputs(in, u);
  // Outputs 9-17 mirror 0-8 with the opposite sign, 27-35 mirror 18-26.
  const float* w = l3_tables().long_window[block_type];
  const float8 odd_subbands = {0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f};
  for (int i = 0; i < 18; ++i) {
    const float8 z = i < 9 ? u[i] : -u[17 - i];
    const float8 z2 = i < 9 ? u[9 + i] : u[26 - i];
    float8 out;
    load8(overlap[i] + first, &out);
    out += z * w[i];
    const float8 kept = z2 * w[18 + i];
    store8(overlap[i] + first, &kept);
    if (i & 1) out = (float8)((int8v)out ^ (int8v)odd_subbands);
    store8(blocks[i] + first, &out);
  }
}

// The three 12-point transforms of one short-block subband, added to its
// overlap, with frequency inversion.
void short_subband(const float* in, float (*overlap)[SUBBANDS], int sb, float (*blocks)[SUBBANDS]) {
  const auto& w = l3_tables().short_window;
  float z[36] = {};
  for (int win = 0; win < 3; ++win)
    for (int i = 0; i < 12; ++i) {
      float sum = 0.0f;
      for (int k = 0; k < 6; ++k) sum += in[3 * k + win] * w[i][k];
      z[6 + 6 * win + i] += sum;
    }
  for (int i = 0; i < 18; ++i) {
    const float out = z[i] + overlap[i][sb];
    overlap[i][sb] = z[18 + i];
    blocks[i][sb] = (sb & i & 1) ? -out : out;
  }
}

}  // namespace

void long_groups_sse2(const float* lines, float (*overlap)[SUBBANDS], int groups, int subbands, int block_type,
                      float (*blocks)[SUBBANDS]) {
  for (int g = 0; g < groups; ++g) long_group(lines, overlap, LANES * g, subbands, block_type, blocks);
}

// The same on processors with AVX2: the same operations in the same order,
// so the same results.
__attribute__((target("avx2"))) void long_groups_avx2(const float* lines, float (*overlap)[SUBBANDS], int groups,
                                                      int subbands, int block_type, float (*blocks)[SUBBANDS]) {
  for (int g = 0; g < groups; ++g) long_group(lines, overlap, LANES * g, subbands, block_type, blocks);
}

void hybrid_transform(const granule_channel_info& g, const float* lines, float (*overlap)[SUBBANDS], int subbands,
                      float (*blocks)[SUBBANDS]) {
  static const auto long_groups = __builtin_cpu_supports("avx2") ? long_groups_avx2 : long_groups_sse2;
  const bool short_blocks = g.window_switching && g.block_type == 2;
  // Subbands past the last group with input or overlap come out silent.
  const int groups = (subbands + LANES - 1) / LANES;
  for (int i = 0; i < 18; ++i) std::memset(blocks[i] + LANES * groups, 0, sizeof(float) * (SUBBANDS - LANES * groups));
  if (!short_blocks) {
    long_groups(lines, overlap, groups, subbands, g.window_switching ? g.block_type : 0, blocks);
    return;
  }
  // Mixed blocks: the two lowest subbands are long ones (normal window).
  int first_short = 0;
  if (g.mixed_block) {
    float keep[18][LANES];
    for (int i = 0; i < 18; ++i) std::memcpy(keep[i], overlap[i], sizeof keep[i]);
    long_groups(lines, overlap, 1, std::min(subbands, 2), 0, blocks);
    for (int i = 0; i < 18; ++i) std::memcpy(overlap[i] + 2, keep[i] + 2, sizeof(float) * (LANES - 2));
    first_short = 2;
  }
  // Past `subbands` the lines are silent: those subbands give their overlap.
  for (int sb = first_short; sb < LANES * groups; ++sb) short_subband(lines + 18 * sb, overlap, sb, blocks);
}

}  // namespace mpa_detail
